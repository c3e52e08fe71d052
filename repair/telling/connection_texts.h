#pragma once

// The identities of connection_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/connection_texts.h"
#include "texts/en/connection_texts.h"
#include "platform/text/text.h"

namespace quenlor::ConnectionText {

QUENLOR_TEXT(ConnectionText, kNothingListens);
QUENLOR_TEXT(ConnectionText, kNameNotResolved);
QUENLOR_TEXT(ConnectionText, kNoAnswer);
QUENLOR_TEXT(ConnectionText, kLoginFailed);
QUENLOR_TEXT(ConnectionText, kLoginDisabled);
QUENLOR_TEXT(ConnectionText, kPasswordExpired);
QUENLOR_TEXT(ConnectionText, kPasswordMustChange);
QUENLOR_TEXT(ConnectionText, kLoginDatabase);
QUENLOR_TEXT(ConnectionText, kClosedAtLogin);
QUENLOR_TEXT(ConnectionText, kStrictEncryption);
QUENLOR_TEXT(ConnectionText, kDriverSaid);
QUENLOR_TEXT(ConnectionText, kSessionEncrypted);
QUENLOR_TEXT(ConnectionText, kLoginOnlyEncrypted);
QUENLOR_TEXT(ConnectionText, kEncryptionUnknown);
QUENLOR_TEXT(ConnectionText, kCertificateTrustedHere);
QUENLOR_TEXT(ConnectionText, kCertificateTrustedAsked);
QUENLOR_TEXT(ConnectionText, kCertificateChecked);
QUENLOR_TEXT(ConnectionText, kNotEncryptedRefused);
QUENLOR_TEXT(ConnectionText, kEncryptionUnconfirmed);
QUENLOR_TEXT(ConnectionText, kCertificateRefused);
QUENLOR_TEXT(ConnectionText, kServerCannotEncrypt);
QUENLOR_COMPOSED_TEXT(ConnectionText, CertificateCheckedAgainst)
QUENLOR_TEXT(ConnectionText, kStateUnknownUser);
QUENLOR_TEXT(ConnectionText, kStateWindowsName);
QUENLOR_TEXT(ConnectionText, kStateDisabledWrongPassword);
QUENLOR_TEXT(ConnectionText, kStateWrongPassword);
QUENLOR_TEXT(ConnectionText, kStateNoServerAccess);
QUENLOR_TEXT(ConnectionText, kStatePaused);
QUENLOR_TEXT(ConnectionText, kStateMustChange);
QUENLOR_TEXT(ConnectionText, kStateDatabase);
QUENLOR_TEXT(ConnectionText, kStateWindowsOnly);
QUENLOR_COMPOSED_TEXT(ConnectionText, LoginFailedState)
QUENLOR_COMPOSED_TEXT(ConnectionText, NotSysadmin2000)
QUENLOR_COMPOSED_TEXT(ConnectionText, NotSysadminLater)

}  // namespace quenlor::ConnectionText
