#pragma once

// The English texts that describe a data file and the verdicts on it.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::en {

// The window's texts about a chosen file, before it is touched.
namespace DataFileText {
inline constexpr std::string_view kSeparator = " · ";
inline constexpr std::string_view kUnrecognised = "Unrecognised file header (the file may be damaged)";
inline constexpr std::string_view kProduct = "SQL Server";
inline constexpr std::string_view kDataFile = "data file";
inline constexpr std::string_view kLogFile = "SQL Server log file";
inline constexpr std::string_view kSecondaryDataFile = "SQL Server secondary data file";
inline constexpr std::string_view kBackupFile = "SQL Server backup file";
// After kDataFile when the version names no known release: " (version 999)".
inline constexpr std::string_view kVersionOpen = " (version ";
inline constexpr std::string_view kVersionClose = ")";
inline constexpr std::string_view kDatabase = "database ";
inline constexpr std::string_view kCleanlyShutDown = "shut down cleanly";
inline constexpr std::string_view kNotCleanlyShutDown = "not shut down cleanly";
inline constexpr std::string_view kBootPageUnreadable = "boot page unreadable (the file may be damaged)";
inline constexpr std::string_view kBootPageDamaged = "boot page checksum does not match (the file may be damaged)";
inline constexpr std::string_view kStoredName = "database name in the file: ";
inline constexpr std::string_view kGigabytes = " GB";
inline constexpr std::string_view kMegabytes = " MB";
}  // namespace DataFileText

}  // namespace quenlor::en

namespace quenlor::en {

// The texts of the check of the chosen file at a run's start.
namespace FileCheckText {
inline constexpr std::string_view kUnreadable =
    "The repair stopped; nothing was changed. The start of the chosen file cannot be read: ";
inline constexpr std::string_view kLineUnreadable = "The chosen file cannot be read";
inline constexpr std::string_view kLogFile =
    "The chosen file is a log file, not a primary data file (.mdf). The repair stopped; nothing was changed.";
inline constexpr std::string_view kSecondaryDataFile =
    "The chosen file is a secondary data file (.ndf), not a primary data file (.mdf). The repair stopped; nothing "
    "was changed.";
inline constexpr std::string_view kBackupFile =
    "The chosen file is a backup file, not a primary data file (.mdf). The repair stopped; nothing was changed.";
inline constexpr std::string_view kUnrecognisedQuestion =
    "The data file's header is not recognised (the file may be damaged). Go on with the repair anyway?";
// "This data file is from SQL Server 2019 (version 904); the server (SQL Server 2000) cannot open it. Nothing
// was changed."
inline constexpr std::string_view kFrom = "This data file is from ";
inline constexpr std::string_view kOfVersion = "This data file is of version ";
inline constexpr std::string_view kServer = "; the server (";
inline constexpr std::string_view kCannotOpen = ") cannot open it. Nothing was changed.";
inline constexpr std::string_view kOpenedBy = " Servers that can open it: ";
inline constexpr std::string_view kOpenedByNone = " No server known to this tool can open it.";
inline constexpr std::string_view kListSeparator = ", ";
inline constexpr std::string_view kUpgradeOpen = "The server will upgrade this data file to the format of ";
inline constexpr std::string_view kUpgradeClose =
    ". The upgrade cannot be undone: afterwards only the safety copy made before the repair can bring back the "
    "original version. Continue?";
// The way on servers from 2005 on.
inline constexpr std::string_view kWayAttachClean =
    "The data file was shut down cleanly: first try to attach it without loss and rebuild the log";
inline constexpr std::string_view kWayAttachUnknown =
    "Whether the data file was shut down cleanly is unknown: first try to attach it without loss and rebuild the log";
inline constexpr std::string_view kWayEmergency =
    "The data file was not shut down cleanly and the server would refuse to attach it: repair it in emergency mode "
    "straight away";
}  // namespace FileCheckText

}  // namespace quenlor::en

namespace quenlor::en {

// The texts about a database's other files, learned from its primary file before anything moves.
namespace DatabaseFilesText {
inline std::string FileCount(std::string_view database, std::size_t dataFiles, std::size_t logFiles) {
    return "The database " + std::string(database) + " has " + std::to_string(dataFiles) +
           (dataFiles == 1 ? " data file" : " data files") + " and " + std::to_string(logFiles) +
           (logFiles == 1 ? " log file." : " log files.");
}
inline constexpr std::string_view kListUnknown =
    "The server could not read the list of files in the primary data file; the repair goes on as for one data file "
    "and one log file.";
inline std::string SecondaryMissing(std::string_view database, std::string_view fileName, std::string_view recorded,
                                    std::string_view folder) {
    return "The database " + std::string(database) + " also has the data file " + std::string(fileName) +
           " (recorded at " + std::string(recorded) + "), which cannot be found in " + std::string(folder) +
           ". The repair stopped; nothing was changed.";
}
inline std::string SecondaryInUse(std::string_view database, std::string_view path, std::string_view user) {
    return "The data file " + std::string(path) + " of the database " + std::string(database) +
           " is in use by the database " + std::string(user) +
           " on the server. The repair stopped; nothing was changed.";
}
inline std::string NotItsSecondary(std::string_view database, std::string_view path) {
    return "The file " + std::string(path) + " is not a secondary data file of the database " + std::string(database) +
           " (its header does not match). The repair stopped; nothing was changed.";
}
// The report's lines, one per file.
inline constexpr std::string_view kReportHeading = "The database's files (before the repair):";
inline constexpr std::string_view kDataFile = "Data file ";
inline constexpr std::string_view kPrimary = " (primary data file)";
inline constexpr std::string_view kLogFile = "Log file ";
inline constexpr std::string_view kRecordedAt = ": recorded at ";
inline constexpr std::string_view kNowAt = ", now at ";
inline constexpr std::string_view kNotFound = ", not found";
}  // namespace DatabaseFilesText

}  // namespace quenlor::en
