#pragma once

// The identities of refusal_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/refusal_texts.h"
#include "texts/en/refusal_texts.h"
#include "platform/text/text.h"

namespace quenlor::RefusalText {

QUENLOR_TEXT(RefusalText, kExplained);
QUENLOR_TEXT(RefusalText, kFileNotFound);
QUENLOR_TEXT(RefusalText, kFolderNotFound);
QUENLOR_TEXT(RefusalText, kAccessDenied);
QUENLOR_TEXT(RefusalText, kFileInUse);
QUENLOR_TEXT(RefusalText, kFileNotOpened);
QUENLOR_TEXT(RefusalText, kReadOnly);
QUENLOR_TEXT(RefusalText, kCompressed);
QUENLOR_TEXT(RefusalText, kNetworkPath);
QUENLOR_TEXT(RefusalText, kMirroredOrInGroup);
QUENLOR_TEXT(RefusalText, kEncrypted);
QUENLOR_TEXT(RefusalText, kFilesDoNotMatch);
QUENLOR_TEXT(RefusalText, kMemoryOptimized);
QUENLOR_TEXT(RefusalText, kNotCleanlyShutDown);
QUENLOR_TEXT(RefusalText, kUnrepairable);
QUENLOR_TEXT(RefusalText, kDamaged);
QUENLOR_TEXT(RefusalText, kCheckCouldNotStart);
QUENLOR_COMPOSED_TEXT(RefusalText, ServerCannotOpen)
QUENLOR_COMPOSED_TEXT(RefusalText, FolderUnreadable)
QUENLOR_COMPOSED_TEXT(RefusalText, FolderNotWritable)
QUENLOR_COMPOSED_TEXT(RefusalText, OwnerCannotRead)
QUENLOR_COMPOSED_TEXT(RefusalText, DataFileReadOnly)
QUENLOR_COMPOSED_TEXT(RefusalText, ServerAccountCannot)
QUENLOR_COMPOSED_TEXT(RefusalText, DataFileCompressed)
QUENLOR_COMPOSED_TEXT(RefusalText, DataFileOnNetworkPath)
QUENLOR_COMPOSED_TEXT(RefusalText, DatabaseInGroup)
QUENLOR_COMPOSED_TEXT(RefusalText, DatabaseMirrored)
QUENLOR_COMPOSED_TEXT(RefusalText, EncryptedCaution)
QUENLOR_COMPOSED_TEXT(RefusalText, ContainerCaution)

}  // namespace quenlor::RefusalText
