#pragma once

// The identities of platform_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "platform/text/text.h"
#include "texts/en/platform_texts.h"
#include "texts/zh/platform_texts.h"

namespace quenlor::PlatformText {

QUENLOR_COMPOSED_TEXT(PlatformText, RepeatedKey)
QUENLOR_COMPOSED_TEXT(PlatformText, MissingEquals)
QUENLOR_COMPOSED_TEXT(PlatformText, ValueWithoutKey)
QUENLOR_COMPOSED_TEXT(PlatformText, MissingClosingQuote)
QUENLOR_COMPOSED_TEXT(PlatformText, TextAfterClosingQuote)
QUENLOR_COMPOSED_TEXT(PlatformText, NotAProviderKey)
QUENLOR_TEXT(PlatformText, kNoProvider);
QUENLOR_COMPOSED_TEXT(PlatformText, UnsupportedProvider)
QUENLOR_TEXT(PlatformText, kInvalidPort);
QUENLOR_TEXT(PlatformText, kSecurityValueUnknown);
QUENLOR_TEXT(PlatformText, kCertificateUnchecked);
QUENLOR_TEXT(PlatformText, kCertificateAuthoritiesUnusable);
QUENLOR_TEXT(PlatformText, kServerNameField);
QUENLOR_TEXT(PlatformText, kLoginField);
QUENLOR_TEXT(PlatformText, kPasswordField);
QUENLOR_TEXT(PlatformText, kDriverNameField);
QUENLOR_COMPOSED_TEXT(PlatformText, FieldHasBraceSemicolon)
QUENLOR_COMPOSED_TEXT(PlatformText, FieldHasNul)
QUENLOR_TEXT(PlatformText, kDriverNameUnusable);
QUENLOR_TEXT(PlatformText, kCreationError);
QUENLOR_TEXT(PlatformText, kConnectionLost);
QUENLOR_TEXT(PlatformText, kNoConnectionString);
QUENLOR_TEXT(PlatformText, kNoCommand);
QUENLOR_TEXT(PlatformText, kNoConnectionPrepared);
QUENLOR_TEXT(PlatformText, kNotConnected);
QUENLOR_TEXT(PlatformText, kOk);
QUENLOR_TEXT(PlatformText, kYes);
QUENLOR_TEXT(PlatformText, kNo);
QUENLOR_TEXT(PlatformText, kShowDetails);
QUENLOR_TEXT(PlatformText, kHideDetails);
QUENLOR_TEXT(PlatformText, kApplicationError);
QUENLOR_COMPOSED_TEXT(PlatformText, ExceptionInModule)
QUENLOR_TEXT(PlatformText, kUnknownError);
QUENLOR_TEXT(PlatformText, kNoSignalHandling);
QUENLOR_TEXT(PlatformText, kYesAnswer);

}  // namespace quenlor::PlatformText
