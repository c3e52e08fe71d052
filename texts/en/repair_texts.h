#pragma once

// The English wordings of the texts of a repair run that the user reads: questions, stops,
// outcomes, status lines and the names of the report's steps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::en {

// The window's texts of a repair run.
namespace RepairText {
inline constexpr std::string_view kIdleCaption = "Repair";
inline constexpr std::string_view kRunningCaption = "Repairing...";
inline constexpr std::string_view kChooseFileFirst = "Choose a file first.";
#ifdef _WIN32
inline constexpr std::string_view kNameHoldsSeparator = "A database name cannot contain any of these characters: \\ / : * ? \" < > |";
#else
inline constexpr std::string_view kNameHoldsSeparator = "A database name cannot contain a path separator.";
#endif

// Before any file is touched.
inline constexpr std::string_view kServerCheckFailed =
    "Could not check the server's version and existing databases; the repair stopped and nothing was changed: ";
inline constexpr std::string_view kVersionUnreadable =
    "Could not recognise this server's version; the repair stopped and nothing was changed.";
inline constexpr std::string_view kVersionAsRead = " Version reported by the server: ";
inline std::string ServerVersionNotSupported(std::string_view version) {
    return "This server's version is " + std::string(version) +
           "; this tool's repair steps apply only to SQL Server 2000 to 2022. Nothing was changed.";
}
inline std::string DatabaseAlreadyExists(std::string_view name) {
    return "The server already has a database named " + std::string(name) +
           "; the repair stopped and nothing was changed. Check the database name; if it is the database to repair, "
           "detach it on the server first (sp_detach_db).";
}
inline std::string DataFileInUse(std::string_view name) {
    return "The data file is in use by database " + std::string(name) +
           " on the server; the repair stopped and nothing was changed.";
}
inline std::string LogFileInUse(std::string_view name) {
    return "The log file is in use by database " + std::string(name) +
           " on the server; the repair stopped and nothing was changed.";
}
inline constexpr std::string_view kDataFileNotMoved = "Could not move the data file; nothing was changed. Data file: ";
// A read of the server's catalogue that gave no result set.
inline std::string NoResultFrom(std::string_view source) {
    return std::string(source) + " returned no result";
}

// A database of the chosen name that the server keeps registered on the chosen data file, out of
// service and without its log: repaired where it is, on the user's yes.
inline std::string ContinueInPlaceQuestion(std::string_view name, std::string_view state) {
    return "The server already has database " + std::string(name) + " registered (state: " + std::string(state) +
           "), and its data file is the chosen file. Repair it in place?";
}
inline constexpr std::string_view kInPlaceCopyFailed =
    "Could not copy the data file; the repair stopped and the data file was not changed. Safety copy location: ";
inline std::string DatabaseLeftOffline(std::string_view name) {
    return "Database " + std::string(name) + " was taken offline (OFFLINE) to copy the data file.";
}

// The journal of a run, and the runs cut short that it reveals.
inline constexpr std::string_view kJournalNotWritten =
    "Could not write the repair journal; the repair stopped and nothing was changed. Repair journal: ";
inline constexpr std::string_view kJournalFound = "Found the journal left by a repair that did not finish: ";
inline constexpr std::string_view kJournalDatabase = "Database: ";
inline constexpr std::string_view kJournalServer = "Server: ";
inline constexpr std::string_view kJournalStarted = "Started: ";
inline constexpr std::string_view kJournalDataFile = "Data file's original location: ";
inline constexpr std::string_view kJournalParked = "Data file's parked location: ";
inline constexpr std::string_view kJournalLog = "Original log file's location: ";
inline constexpr std::string_view kJournalLogBackup = "Original log file's backup location: ";
inline constexpr std::string_view kFileThere = " (a file is there now)";
inline constexpr std::string_view kNoFileThere = " (no file there now)";
inline constexpr std::string_view kAskPutBack = "Put the files back where they were before this repair started?";
inline constexpr std::string_view kCutShortFilesBack =
    "The files are back where they were before the repair started, and the repair journal was deleted.";
inline std::string NotPutBack(std::string_view from, std::string_view to) {
    return "Could not put back: " + std::string(from) + " → " + std::string(to);
}
inline constexpr std::string_view kJournalKept = "The repair journal is kept at: ";
inline constexpr std::string_view kJournalRemovedAfterNo = "The repair journal was deleted and you will not be asked again: ";
inline constexpr std::string_view kJournalUnreadable = "Could not read the repair journal: ";
inline constexpr std::string_view kJournalNotUpdated = "Could not record this choice in the repair journal: ";
inline constexpr std::string_view kJournalStepsDone = "Steps this repair had started:";
inline constexpr std::string_view kJournalStepsBehind =
    "Could not record the repair's steps in the repair journal, which may be incomplete: ";
inline constexpr std::string_view kCutShortAfterStub =
    "This repair was interrupted after the server had created its database, so putting the files back cannot finish "
    "it. Repair this data file again: Quenlor will check the server first, then finish this repair.";
inline constexpr std::string_view kFinishStubThere =
    "The database on the server is the stub database this repair created, and the data file is parked under another "
    "name. Continuing will take the stub database offline, delete the files the server created, put the data file "
    "back, and then finish the repair from the log rebuild on.";
inline constexpr std::string_view kFinishDataFileBack =
    "The data file is back, and the server has it registered as this database. Continuing will finish the repair from "
    "where it was interrupted: rebuild the log (if it has not been rebuilt yet), run the repair checks, restore the "
    "status and options, and forbid catalogue updates.";
inline constexpr std::string_view kAskFinishCutShort = "Finish this repair?";
inline constexpr std::string_view kUndoStubThere =
    "Undoing this repair will take the stub database offline and detach it from the server (without dropping it), "
    "delete the files the server created, and put the data file and the original log file back where they were before "
    "the repair started.";
inline constexpr std::string_view kUndoDataFileBack =
    "Warning: the data file was put back and the server has opened it, so the server may have changed it (log rebuild, "
    "repair checks); undoing cannot bring back its content from before those changes. Only the safety copy made before "
    "the repair (if there is one) is the original. Undoing will take the database offline and detach it from the "
    "server (without dropping it), delete the log file the server created, and put the original log file back.";
inline constexpr std::string_view kAskUndoCutShort = "Undo this repair?";
inline constexpr std::string_view kNothingToUndo =
    "This data file has no interrupted repair for which the server had created a database, so there is nothing to "
    "undo; the repair stopped and no database was repaired.";
inline constexpr std::string_view kCutShortUndone =
    "The interrupted repair was undone: the database was detached from the server, and the files are back where they "
    "were before the repair started.";
inline constexpr std::string_view kCutShortUndoneAfterServerOpened =
    "The interrupted repair was undone: the database was detached from the server, and the original log file is back. "
    "The server may have changed the data file.";
inline constexpr std::string_view kPutBackAfterRefusal =
    "No repair can go ahead until the cause of the server's refusal is removed: the database was detached from the "
    "server, and the files are back where they were before the repair started. Deal with the cause as the server's "
    "message explains, then repair again.";
inline std::string NotDetached(std::string_view name) {
    return "Could not detach database " + std::string(name) +
           " from the server; the undo stopped and the files were left as they are.";
}
inline constexpr std::string_view kCutShortDataFileMissing =
    "The data file of the interrupted repair is neither at its original location nor at its parked location; the "
    "repair stopped and nothing was changed. Parked location: ";
inline std::string CutShortRunOfAnotherName(std::string_view journalName) {
    return "A repair of database " + std::string(journalName) +
           " on this data file was interrupted. To finish that repair, repair again with that database name; the repair "
           "stopped and nothing was changed.";
}
inline std::string CutShortDatabaseNotItsOwn(std::string_view name, bool registered) {
    return (registered ? "The files of database " + std::string(name) +
                             " on the server differ from those the interrupted repair recorded: that repair did not "
                             "create it, and Quenlor will not touch it."
                       : "The server has no database named " + std::string(name) +
                             ", so the database the interrupted repair created is not there to finish.") +
           " The repair stopped and nothing was changed; check the database on the server and the file locations in "
           "the repair journal.";
}

// After the stub batch failed or the stub was not made here.
inline constexpr std::string_view kFilesPutBack =
    "The data file and the log file are back where they were; the database was not changed.";
inline constexpr std::string_view kDataFilePutBack = "The data file is back where it was; the database was not changed.";
inline constexpr std::string_view kFilesBack = "The data file and the log file are back where they were.";
inline constexpr std::string_view kDataFileBack = "The data file is back where it was.";
inline constexpr std::string_view kDataFileNowAt = "The data file is now at: ";
inline constexpr std::string_view kOldLogNowAt = "The original log file is now at: ";
inline std::string DatabaseLeftOnServer(std::string_view name) {
    return "The server now has a database named " + std::string(name) +
           " (there was none when the repair started); check it on the server.";
}
inline std::string ServerChangeUnknown(std::string_view name) {
    return "Could not confirm whether the server has created a database named " + std::string(name) + ": ";
}
inline constexpr std::string_view kStubNotHere =
    "The server did not create the data file on this computer, so the repair stopped. Run this tool on the computer "
    "where the database server runs.";

// Between the stub and the log rebuild.
inline constexpr std::string_view kStubFileNotDeleted = "Could not delete a file the server created, so the repair stopped: ";
inline constexpr std::string_view kDataFileNotPutBack =
    "Could not put the data file back where it was, so the repair stopped. The data file is now at: ";

// The end of a run.
inline constexpr std::string_view kOtherErrors = "The database has other errors; run DBCC checkdb for details.";
inline constexpr std::string_view kStatusUnreadable = "Could not read the database's status: ";
inline constexpr std::string_view kRepairIncomplete = "Repair not complete; the database's status: ";
inline constexpr std::string_view kLogNotRebuilt = "Repair not complete; the log file could not be rebuilt: ";
inline constexpr std::string_view kDatabaseUnreadable = "Repair not complete; the database cannot be accessed: ";
inline constexpr std::string_view kUpdatesStillAllowed =
    "The system catalogue still allows direct updates; run: sp_configure 'allow updates', 0 reconfigure with override";
inline constexpr std::string_view kUpdatesUnreadable =
    "Could not read the 'allow updates' setting; check it on the server: sp_configure 'allow updates'";
inline constexpr std::string_view kRepairDone = "Repair complete";
// The emergency status written to the catalogue takes effect only when the server restarts.
inline constexpr std::string_view kRestartNeeded =
    "The SQL Server service must be restarted before the database can enter emergency mode. Restart the service, then "
    "click Repair again: this tool will continue from the log rebuild.";
// The status reset writes the options too: the recovery model and the options it left.
inline std::string OptionsReset(std::string_view recoveryModel, std::string_view options) {
    return "The database's options were reset: recovery model " + std::string(recoveryModel) + ", options " +
           std::string(options) + ". Set them back to the database's earlier settings.";
}

// Servers from 2005 on.
inline constexpr std::string_view kAttachedWithNewLog =
    "The database was attached and its log rebuilt; no repair check was run and no data was deleted.";
inline constexpr std::string_view kAttachedWithItsLog =
    "The database was attached; no repair check was run and no data was deleted.";
inline constexpr std::string_view kNewLogAt = " New log file: ";
inline constexpr std::string_view kLogAt = " Log file: ";
inline constexpr std::string_view kConfirmStopEmergency =
    "Stop the running check? An emergency-mode repair cannot be rolled back: the repairs made before the stop stay, "
    "and the database is left as the server leaves it; this tool will still restore multi-user access to the database "
    "afterwards and say what state it is in.";
inline constexpr std::string_view kEmergencyCheckStopped =
    "Repair not complete: the repair check was stopped, so the repair was not verified. An emergency-mode repair "
    "cannot be rolled back, and the repairs made before the stop stay; check the database later with DBCC CHECKDB.";
inline constexpr std::string_view kVerifyCheckStopped =
    "Repair not complete: the verifying check was stopped; the repair check had finished, but its result was not "
    "verified. Check the database later with DBCC CHECKDB.";

// What the repair checks and the verifying checks found, fixed and left.
inline constexpr std::string_view kRepairCheckCutOff = "Repair not complete: the repair check did not finish: ";
inline constexpr std::string_view kConnectionEndedInCheck =
    "Repair not complete: the server ended the connection during the repair check: ";
inline constexpr std::string_view kVerifyCheckCutOff = "Repair not complete: the verifying check did not finish: ";
inline std::string VerifyFoundErrors(int errors, std::string_view named) {
    return "Repair not complete: the verifying check still finds " + std::to_string(errors) +
           (errors == 1 ? " error: " : " errors: ") + std::string(named) +
           ". The repair check cannot repair " + (errors == 1 ? "it" : "them") +
           ": restore the database from a backup; the data of the tables the server can still read can be read out and "
           "saved first.";
}
inline std::string SecondCheckFoundErrors(int errors, int fixed) {
    return "Repair not complete: the second repair check still found " + std::to_string(errors) +
           (errors == 1 ? " error" : " errors") + " (" + std::to_string(fixed) +
           " repaired), and no check has proven the database free of errors; check it again with DBCC CHECKDB.";
}
// "the repair check found 3 errors and repaired them all"; round 0 is the only one of its kind, 1 and 2
// are counted.
inline std::string RepairCheckFound(int round, int found, int fixed) {
    const std::string check = round == 1   ? "the first repair check"
                              : round == 2 ? "the second repair check"
                                           : "the repair check";
    if (found == 0) return check + " found no errors";
    const std::string errors = check + " found " + std::to_string(found) + (found == 1 ? " error" : " errors");
    if (fixed >= found) return errors + (found == 1 ? " and repaired it" : " and repaired them all");
    if (fixed == 0) return errors + " and could not repair " + (found == 1 ? "it" : "them");
    return errors + " and repaired " + std::to_string(fixed);
}
inline std::string VerifyCheckFound(int round, int found) {
    const std::string check = round == 2 ? "the second verifying check" : "the verifying check";
    if (found == 0) return check + " found no errors";
    return check + " found " + std::to_string(found) + (found == 1 ? " error" : " errors");
}
inline std::string CheckCutOff(std::string_view check) { return std::string(check) + " did not finish"; }
inline constexpr std::string_view kRepairCheckName = "the repair check";
inline constexpr std::string_view kVerifyCheckName = "the verifying check";
inline std::string ReadOutOffer(std::string_view copy) {
#ifdef _WIN32
    return "Most of the data of a database the server cannot repair is still in its file: the tables can be read out "
           "of the safety copy without a server (quenlor-cli.exe export " + std::string(copy) + ").";
#else
    return "Most of the data of a database the server cannot repair is still in its file: the tables can be read out "
           "of the safety copy without a server (quenlor export " + std::string(copy) + ").";
#endif
}
// The window's offer to read the tables out of the safety copy, and its progress.
inline std::string ReadOutQuestion(std::string_view folder) {
    return "Read the tables out of the safety copy without a server, into the new folder " + std::string(folder) +
           "? One CSV file per table, with a script that creates the tables, one that loads them and a report; the "
           "data file and the copy are not changed.";
}
inline constexpr std::string_view kReadingOutCaption = "Reading out...";
inline std::string ReadOutStatus(std::string_view table, std::size_t number, std::size_t count, std::string_view rows,
                                 std::string_view elapsed) {
    return "Reading table " + std::string(table) + " out of the copy (" + std::to_string(number) + " of " +
           std::to_string(count) + "), " + std::string(rows) + " rows so far… " + std::string(elapsed) + " elapsed";
}
inline std::string ReadOutDone(std::size_t tables, std::string_view rows, bool allRead, std::string_view folder) {
    return "Read out " + std::to_string(tables) + (tables == 1 ? " table" : " tables") + ", " + std::string(rows) +
           " rows in all" + (allRead ? std::string() : std::string("; some tables, pages or rows could not be read (see the report)")) +
           ". Saved in: " + std::string(folder);
}
inline constexpr std::string_view kReadOutNothing = "No table could be read out of the copy; see the report: ";
inline constexpr std::string_view kReadOutFailed = "Could not read the tables out of the copy: ";
// The Windows window leaves the reading out to the console program beside it.
inline std::string ReadOutProgramMissing(std::string_view program, std::string_view command) {
    return "Could not read the tables out of the copy: the console program that reads them is not beside this program (" +
           std::string(program) + "). Put quenlor-cli.exe from the same zip beside quenlor.exe, or run it by hand in a "
           "command prompt: " + std::string(command);
}
inline std::string ReadOutProgramEnded(unsigned status) {
    return "the console program quenlor-cli.exe ended abnormally, with exit status " + std::to_string(status) + ".";
}
inline constexpr std::string_view kOwnFolderUnknown = "the folder of this program could not be found.";
inline constexpr std::string_view kNoPipeForConsoleProgram = "no pipe could be made for the console program's output.";
inline std::string ConsoleProgramNotStarted(std::string_view program, unsigned error) {
    return std::string(program) + " could not be started (error " + std::to_string(error) + ").";
}

// One check as the report lists it: its step, what it found, and what ended it when it did not finish.
inline std::string CheckReportLine(std::string_view step, std::string_view found, std::string_view cause) {
    return std::string(step) + ": " + std::string(found) + (cause.empty() ? "." : ": " + std::string(cause));
}
// The findings of the checks in one sentence.
inline std::string FindingsLine(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : "; ") + part;
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
    return line.empty() ? line : line + ".";
}
inline constexpr std::string_view kErrorsSeparator = "; ";

// The safety copy of the data file, made before the server opens it.
inline std::string NotEnoughSpace(std::uint64_t neededMegabytes, std::uint64_t freeMegabytes) {
    return "Not enough disk space to copy the data file (" + std::to_string(neededMegabytes) + " MB needed, " +
           std::to_string(freeMegabytes) + " MB free). Nothing was changed.";
}
inline constexpr std::string_view kCopyFailed =
    "Could not copy the data file; the repair stopped and nothing was changed. Safety copy location: ";
inline constexpr std::string_view kCopyKeptAt = "The safety copy of the data file from before the repair is kept at: ";

// A move the server depends on whose folder could not be written to the disk.
inline constexpr std::string_view kMoveNotFlushed =
    "Could not confirm that the file move was written to the disk, so the repair stopped. Folder: ";

// Stopping the repair checks.
inline constexpr std::string_view kStopCaption = "Stop checks";
inline constexpr std::string_view kConfirmStop =
    "Stop the running repair check? The server will roll back the repairs this check has made; this tool will still "
    "restore the database's status and options afterwards.";
inline constexpr std::string_view kChecksStopped =
    "The repair checks were stopped: the database's check and repair did not finish; its status and options have been "
    "restored. Check it later with DBCC checkdb.";

// The report of a run.
inline constexpr std::string_view kReportSaved = "Run report saved to: ";
inline constexpr std::string_view kReportNotSaved = "Could not save the run report to: ";

// The final checks' reads that found nothing to read.
inline std::string NotInCatalogue(std::string_view catalogue, std::string_view name) {
    return std::string(catalogue) + " has no database " + std::string(name);
}
inline std::string NoLiveState(std::string_view name) {
    return "DATABASEPROPERTYEX gave no status for database " + std::string(name);
}
inline std::string NoLogRegistered(std::string_view name) {
    return "sys.master_files has no log file for database " + std::string(name);
}
inline constexpr std::string_view kOptionsUnreadable = "(unreadable)";
inline constexpr std::string_view kNoOptions = "(none)";
inline constexpr std::string_view kCutShortWay = "Finish the interrupted repair";
inline constexpr std::string_view kUndoWay = "Undo the interrupted repair";
inline std::string InPlaceWay(std::string_view state) {
    return "Repair in place the database the server has registered (state: " + std::string(state) + ")";
}

// The steps of a run, as the report names them.
inline constexpr std::string_view kStepServerCheck = "Check the server";
inline constexpr std::string_view kStepCopy = "Copy the data file";
inline constexpr std::string_view kStepStubOffline = "Take the stub database offline";
inline constexpr std::string_view kStepOfflineForDetach = "Take the database offline to detach it";
inline constexpr std::string_view kStepDetach = "Detach the database from the server";
inline constexpr std::string_view kStepEmergencyForDetach = "Enter emergency mode to detach the database";
inline constexpr std::string_view kStepRemoveServerFiles = "Delete the files the server created and put the files back";
inline constexpr std::string_view kStepStub = "Create the stub database (batch 1)";
inline constexpr std::string_view kStepStubWithoutSize = "Create the stub database at the server's default size";
inline constexpr std::string_view kStepSwap = "Delete the stub's files and put the data file back";
inline constexpr std::string_view kStepFinalChecks = "Check the repair's result";
// On a 2000-generation server.
inline constexpr std::string_view kStepMoves = "Move the original log file and the data file aside";
inline constexpr std::string_view kStepUpdatesOnAgain = "Sent alone: allow catalogue updates";
inline constexpr std::string_view kStepEmergencyStatusAgain = "Sent alone: write the emergency status";
inline constexpr std::string_view kStepOnlineAgain = "Sent alone: start the database";
inline constexpr std::string_view kStepRebuildLogAgain = "Sent alone: rebuild the log";
inline constexpr std::string_view kStepUpdatesOff = "Forbid catalogue updates";
// In place.
inline constexpr std::string_view kStepOffline = "Take the database offline to copy the data file";
// On a server from 2005 on.
inline constexpr std::string_view kStepMoveLog = "Move the original log file aside";
inline constexpr std::string_view kStepAttach = "Attach the database and rebuild the log";
inline constexpr std::string_view kStepMoveData = "Move the data file aside";
inline constexpr std::string_view kStepOnline = "Start the database";
inline constexpr std::string_view kStepEmergency = "Enter emergency mode";
inline constexpr std::string_view kStepSingleUser = "Set single-user mode";
inline constexpr std::string_view kStepEmergencyCheck = "Emergency-mode repair check";
inline constexpr std::string_view kStepVerifyCheck = "Verifying check (DBCC CHECKDB)";
inline constexpr std::string_view kStepEmergencyCheckAgain = "Second emergency-mode repair check";
inline constexpr std::string_view kStepVerifyCheckAgain = "Second verifying check (DBCC CHECKDB)";
inline constexpr std::string_view kStepMultiUser = "Restore multi-user access";

// The status line.
inline constexpr std::string_view kStatusServerCheck = "Checking the server…";
inline constexpr std::string_view kStatusStub = "The server is creating the stub database…";
inline constexpr std::string_view kStatusLogRebuild = "Rebuilding the log…";
inline constexpr std::string_view kStatusOptions = "Setting the database's options…";
inline constexpr std::string_view kStatusStopping = "Stopping the repair check…";
inline constexpr std::string_view kStatusReset = "Restoring the database's status and options…";
inline constexpr std::string_view kStatusAttach = "Trying to attach the database and rebuild the log…";
inline constexpr std::string_view kStatusOffline = "Taking the database offline to copy the data file…";
inline constexpr std::string_view kStatusStubOffline = "Taking the stub database offline…";
inline constexpr std::string_view kStatusUndo = "Undoing the interrupted repair…";
inline constexpr std::string_view kStatusPutBack =
    "The server cannot repair this database; detaching the database and putting the files back…";
inline constexpr std::string_view kStatusEmergency = "Opening the database in emergency mode…";
inline constexpr std::string_view kStatusFinalChecks = "Checking the repair's result…";
inline constexpr std::string_view kStatusCloseRefused = "A repair is running; please wait until it finishes.";
}  // namespace RepairText

}  // namespace quenlor::en
