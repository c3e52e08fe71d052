#pragma once

// The texts of a run that carry numbers or join others: the status line's progress, the chosen
// file's facts for the report, the refusals of a NUL in a connection's field, and the separators
// of the lists a run's outcome is made of.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor::en::RunText {

// The status line while it changes: sizes and times come formatted.
inline std::string CopyStatus(std::string_view copied, std::string_view total,
                              std::optional<std::uint64_t> megabytesPerSecond) {
    std::string text = "Copying the data file… " + std::string(copied) + " / " + std::string(total);
    if (megabytesPerSecond) text += " (" + std::to_string(*megabytesPerSecond) + " MB/s)";
    return text;
}
inline std::string RepairCheckStatus(int check, std::string_view elapsed) {
    return "Running repair check " + std::to_string(check) + " of 2… " + std::string(elapsed) + " elapsed";
}
inline std::string EmergencyCheckStatus(std::string_view elapsed) {
    return "Running the repair check in emergency mode… " + std::string(elapsed) + " elapsed";
}
inline std::string SecondEmergencyCheckStatus(std::string_view elapsed) {
    return "Running the second repair check in emergency mode… " + std::string(elapsed) + " elapsed";
}
// The verifying check takes about as long as the repair check took.
inline std::string VerifyCheckStatus(std::string_view elapsed, std::string_view repairTook) {
    return "Verifying the repair (DBCC CHECKDB)… " + std::string(elapsed) + " elapsed; the repair check took " +
           std::string(repairTook);
}

// The chosen file's facts, one line each, as the report lists them.
inline constexpr std::string_view kFileType = "File type: ";
inline constexpr std::string_view kPrimaryDataFile = "primary data file";
inline constexpr std::string_view kLogFile = "log file";
inline constexpr std::string_view kSecondaryDataFile = "secondary data file";
inline constexpr std::string_view kBackupFile = "backup file";
inline constexpr std::string_view kStoredName = "Database name in the file: ";
inline constexpr std::string_view kDatabaseVersion = "Database version: ";
inline constexpr std::string_view kCreateVersion = "Version it was created with: ";
// A version with the release that writes it: "539 (SQL Server 2000)".
inline std::string VersionOfRelease(int version, std::string_view release) {
    return std::to_string(version) + " (" + std::string(release) + ")";
}
inline constexpr std::string_view kUnknownRelease = "unknown release";
inline constexpr std::string_view kCleanlyShutDown = "Shut down cleanly: ";
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";
inline constexpr std::string_view kUnknown = "unknown";
inline std::string PageFact(int page, std::string_view check) {
    return "Page " + std::to_string(page) + ": " + std::string(check);
}
inline constexpr std::string_view kPageNotRead = "not read";
inline constexpr std::string_view kPageUnprotected = "no checksum";
inline constexpr std::string_view kPageTornBits = "torn page detection (not checked)";
inline constexpr std::string_view kChecksumPassed = "checksum matches";
inline constexpr std::string_view kChecksumFailed = "checksum does not match";
inline constexpr std::string_view kListEnd = ".";

// A NUL cannot be passed inside a connection string's value.
inline constexpr std::string_view kNulInServerName =
    "The server name contains a NUL character: the tool cannot connect to the server.";
inline constexpr std::string_view kNulInLogin =
    "The login contains a NUL character: the tool cannot connect to the server.";
inline constexpr std::string_view kNulInPassword =
    "The password contains a NUL character: the tool cannot connect to the server.";
inline constexpr std::string_view kNulInConnectionValue = "A value of the connection string contains a NUL character.";
inline std::string NoSuchBatch(int batch) { return "There is no repair batch " + std::to_string(batch) + "."; }

// The lists of an outcome's line: the states that are not in service, the reads that failed, the
// options a status reset left.
inline constexpr std::string_view kStateSeparator = ", ";
inline constexpr std::string_view kProblemSeparator = "; ";
inline constexpr std::string_view kOptionSeparator = ", ";
// What a figure is followed by when it is not what it seems: "about 1,204 (unreadable before the repair)".
inline std::string FigureNote(std::string_view note) { return " (" + std::string(note) + ")"; }

}  // namespace quenlor::en::RunText
