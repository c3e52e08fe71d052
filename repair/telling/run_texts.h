#pragma once

// The identities of run_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/run_texts.h"
#include "texts/en/run_texts.h"
#include "platform/text/text.h"

namespace quenlor::RunText {

QUENLOR_COMPOSED_TEXT(RunText, CopyStatus)
QUENLOR_COMPOSED_TEXT(RunText, RepairCheckStatus)
QUENLOR_COMPOSED_TEXT(RunText, EmergencyCheckStatus)
QUENLOR_COMPOSED_TEXT(RunText, SecondEmergencyCheckStatus)
QUENLOR_COMPOSED_TEXT(RunText, VerifyCheckStatus)
QUENLOR_TEXT(RunText, kFileType);
QUENLOR_TEXT(RunText, kPrimaryDataFile);
QUENLOR_TEXT(RunText, kLogFile);
QUENLOR_TEXT(RunText, kSecondaryDataFile);
QUENLOR_TEXT(RunText, kBackupFile);
QUENLOR_TEXT(RunText, kStoredName);
QUENLOR_TEXT(RunText, kDatabaseVersion);
QUENLOR_TEXT(RunText, kCreateVersion);
QUENLOR_COMPOSED_TEXT(RunText, VersionOfRelease)
QUENLOR_TEXT(RunText, kUnknownRelease);
QUENLOR_TEXT(RunText, kCleanlyShutDown);
QUENLOR_TEXT(RunText, kYes);
QUENLOR_TEXT(RunText, kNo);
QUENLOR_TEXT(RunText, kUnknown);
QUENLOR_COMPOSED_TEXT(RunText, PageFact)
QUENLOR_TEXT(RunText, kPageNotRead);
QUENLOR_TEXT(RunText, kPageUnprotected);
QUENLOR_TEXT(RunText, kPageTornBits);
QUENLOR_TEXT(RunText, kChecksumPassed);
QUENLOR_TEXT(RunText, kChecksumFailed);
QUENLOR_TEXT(RunText, kListEnd);
QUENLOR_TEXT(RunText, kNulInServerName);
QUENLOR_TEXT(RunText, kNulInLogin);
QUENLOR_TEXT(RunText, kNulInPassword);
QUENLOR_TEXT(RunText, kNulInConnectionValue);
QUENLOR_COMPOSED_TEXT(RunText, NoSuchBatch)
QUENLOR_TEXT(RunText, kStateSeparator);
QUENLOR_TEXT(RunText, kProblemSeparator);
QUENLOR_TEXT(RunText, kOptionSeparator);
QUENLOR_COMPOSED_TEXT(RunText, FigureNote)

}  // namespace quenlor::RunText
