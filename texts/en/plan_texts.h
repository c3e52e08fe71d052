#pragma once

// The texts of a run's plan, as the user confirms it before anything is touched.

#include <string>
#include <string_view>

namespace quenlor::en::PlanText {

inline std::string Heading(std::string_view database, std::string_view dataFile) {
    return "Repair plan: database " + std::string(database) + ", data file " + std::string(dataFile);
}
inline constexpr std::string_view kServer2000 =
    "Server: SQL Server 2000 generation (stub database, log rebuild, two repair checks)";
inline constexpr std::string_view kLaterServer = "Server: SQL Server 2005 or later";
inline std::string InPlace(std::string_view state, std::string_view logPath) {
    return "The database registered on the server (state: " + std::string(state) +
           ") is repaired in place: no file is moved and no stub database is created. Log file: " + std::string(logPath);
}
inline std::string Journal(std::string_view path) {
    return "Repair journal: " + std::string(path) + " (deleted when the run ends)";
}
// A step that moves or copies a file: "Move the data file aside: /a → /b".
inline std::string FileStep(std::string_view what, std::string_view from, std::string_view to) {
    return std::string(what) + ": " + std::string(from) + " → " + std::string(to);
}
inline constexpr std::string_view kMoveOldLogIfThere = "Move the old log file aside (if there is one)";
inline constexpr std::string_view kMoveOldLog = "Move the old log file aside";
inline constexpr std::string_view kMoveDataFile = "Move the data file aside";
inline constexpr std::string_view kMoveSecondary = "Move the secondary data file aside";
inline constexpr std::string_view kCopyDataFile = "Copy the data file";
inline constexpr std::string_view kCopySecondary = "Copy the secondary data file";
inline std::string SwapBack(std::string_view dataFile, std::string_view log, std::string_view parked) {
    return "Delete the stub files the server created, " + std::string(dataFile) + " and " + std::string(log) +
           ", and move the data file back: " + std::string(parked) + " → " + std::string(dataFile);
}
inline std::string SwapBackSecondary(std::string_view path, std::string_view aside) {
    return "Delete the stub file " + std::string(path) + " and move the secondary data file back: " + std::string(aside) +
           " → " + std::string(path);
}
// A step whose statements follow it, one a line.
inline std::string StatementsOf(std::string_view step) { return std::string(step) + ":"; }
inline constexpr std::string_view kRebuildLogInPlace =
    "Rebuild the log: each statement below that the server does not show in effect yet is sent alone:";
inline constexpr std::string_view kSentAgainAlone = "(a statement the server did not run is sent again, alone)";
inline constexpr std::string_view kEmergencyRepair =
    "Open the database in emergency mode, run the repair check, then verify its result with a check that repairs "
    "nothing (if the verifying check still finds errors, one more repair check and one more verifying check):";
inline constexpr std::string_view kMultiUser =
    "Restore multi-user access (also when the repair check fails or is stopped):";
inline constexpr std::string_view kStub2000 = "Create the stub database (batch 1):";
inline constexpr std::string_view kStub = "Create the stub database:";
inline constexpr std::string_view kAttach = "Attach the database and rebuild the log (no data is deleted):";
inline constexpr std::string_view kIfAttachRefused = "If the server refuses the attach, repair in emergency mode instead:";
inline constexpr std::string_view kOfflineForCopy = "Take the database offline to copy the data file:";
inline std::string RemoveUnfinishedCopy(std::string_view path) {
    return "Delete the unfinished copy an earlier run left: " + std::string(path);
}
inline std::string FinishCutShort(std::string_view journal) {
    return "Finish the interrupted repair from where it stopped, as its journal records it: " + std::string(journal) +
           " (deleted when the run ends)";
}
inline std::string UndoCutShort(std::string_view journal) {
    return "Undo the interrupted repair, as its journal records it: " + std::string(journal) +
           " (deleted when the run ends)";
}
inline constexpr std::string_view kStubOffline = "Take the stub database offline:";
inline constexpr std::string_view kUpdatesOff = "Forbid updates of the system catalogue again:";
inline constexpr std::string_view kDetach =
    "Take the database off the server (offline, then detached; never dropped):";
inline std::string DeleteServerFile(std::string_view path) {
    return "Delete the log file the server created: " + std::string(path);
}
inline constexpr std::string_view kMoveBack = "Move the file back";
inline constexpr std::string_view kWriteReport = "Write the run report: ";
inline constexpr std::string_view kCheckAndReport = "Check the result of the repair and write the run report: ";
inline constexpr std::string_view kNoCopy = "The data file is not copied.";
inline constexpr std::string_view kDataLossWarning =
    "Warning: the repair check DBCC CHECKDB uses REPAIR_ALLOW_DATA_LOSS and may delete data: rows, pages and index "
    "entries the server cannot repair are deleted, and the transactions of the lost log that were not yet written to "
    "the data file cannot be brought back either.";

}  // namespace quenlor::en::PlanText
