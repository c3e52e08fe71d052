#pragma once

// The identities of data_file_texts (both languages' wordings are in texts/zh/ and texts/en/).

#include "texts/zh/data_file_texts.h"
#include "texts/en/data_file_texts.h"
#include "platform/text/text.h"

namespace quenlor::DataFileText {

QUENLOR_TEXT(DataFileText, kSeparator);
QUENLOR_TEXT(DataFileText, kUnrecognised);
QUENLOR_TEXT(DataFileText, kProduct);
QUENLOR_TEXT(DataFileText, kDataFile);
QUENLOR_TEXT(DataFileText, kLogFile);
QUENLOR_TEXT(DataFileText, kSecondaryDataFile);
QUENLOR_TEXT(DataFileText, kBackupFile);
QUENLOR_TEXT(DataFileText, kVersionOpen);
QUENLOR_TEXT(DataFileText, kVersionClose);
QUENLOR_TEXT(DataFileText, kDatabase);
QUENLOR_TEXT(DataFileText, kCleanlyShutDown);
QUENLOR_TEXT(DataFileText, kNotCleanlyShutDown);
QUENLOR_TEXT(DataFileText, kBootPageUnreadable);
QUENLOR_TEXT(DataFileText, kBootPageDamaged);
QUENLOR_TEXT(DataFileText, kStoredName);
QUENLOR_TEXT(DataFileText, kGigabytes);
QUENLOR_TEXT(DataFileText, kMegabytes);

}  // namespace quenlor::DataFileText

namespace quenlor::FileCheckText {

QUENLOR_TEXT(FileCheckText, kUnreadable);
QUENLOR_TEXT(FileCheckText, kLineUnreadable);
QUENLOR_TEXT(FileCheckText, kLogFile);
QUENLOR_TEXT(FileCheckText, kSecondaryDataFile);
QUENLOR_TEXT(FileCheckText, kBackupFile);
QUENLOR_TEXT(FileCheckText, kUnrecognisedQuestion);
QUENLOR_TEXT(FileCheckText, kFrom);
QUENLOR_TEXT(FileCheckText, kOfVersion);
QUENLOR_TEXT(FileCheckText, kServer);
QUENLOR_TEXT(FileCheckText, kCannotOpen);
QUENLOR_TEXT(FileCheckText, kOpenedBy);
QUENLOR_TEXT(FileCheckText, kOpenedByNone);
QUENLOR_TEXT(FileCheckText, kListSeparator);
QUENLOR_TEXT(FileCheckText, kUpgradeOpen);
QUENLOR_TEXT(FileCheckText, kUpgradeClose);
QUENLOR_TEXT(FileCheckText, kWayAttachClean);
QUENLOR_TEXT(FileCheckText, kWayAttachUnknown);
QUENLOR_TEXT(FileCheckText, kWayEmergency);

}  // namespace quenlor::FileCheckText

namespace quenlor::DatabaseFilesText {

QUENLOR_COMPOSED_TEXT(DatabaseFilesText, FileCount)
QUENLOR_TEXT(DatabaseFilesText, kListUnknown);
QUENLOR_COMPOSED_TEXT(DatabaseFilesText, SecondaryMissing)
QUENLOR_COMPOSED_TEXT(DatabaseFilesText, SecondaryInUse)
QUENLOR_COMPOSED_TEXT(DatabaseFilesText, NotItsSecondary)
QUENLOR_TEXT(DatabaseFilesText, kReportHeading);
QUENLOR_TEXT(DatabaseFilesText, kDataFile);
QUENLOR_TEXT(DatabaseFilesText, kPrimary);
QUENLOR_TEXT(DatabaseFilesText, kLogFile);
QUENLOR_TEXT(DatabaseFilesText, kRecordedAt);
QUENLOR_TEXT(DatabaseFilesText, kNowAt);
QUENLOR_TEXT(DatabaseFilesText, kNotFound);

}  // namespace quenlor::DatabaseFilesText
