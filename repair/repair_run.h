#pragma once

// One repair run, shared by the procedure for 2000-generation servers and the one for servers
// from 2005 on. Only the repair's own sources include this.

#include "platform/file_system.h"
#include "platform/query.h"
#include "platform/window_services.h"
#include "repair/data_file_header.h"
#include "repair/repair_procedure.h"
#include "repair/repair_report.h"
#include "repair/repair_texts.h"
#include "repair/run_clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::repair_run {

std::string Join(std::string_view a, std::string_view b);
std::string JoinAll(const std::vector<std::string>& texts, std::string_view separator);
void AddDistinct(std::vector<std::string>& texts, const std::string& text);
// A status line that does not change while it is shown.
std::function<std::string(std::chrono::seconds)> Fixed(std::string_view text);
// The folder part of a path, its last separator included.
std::string_view FolderOf(std::string_view path);
// The folder whose entries hold a path's name, as FileSystem::Flush takes it ("." for a bare name).
std::string FolderToFlush(std::string_view path);

// The whole text as a decimal number, or none.
std::optional<long> Number(std::string_view text);

// The one state in which a database is in service, as both generations name it.
inline constexpr std::string_view kOnline = "ONLINE";

// What one read of one value gave: its text (a NULL reads as the empty text), or why there
// is none.
struct ReadValue {
    std::optional<std::string> value;
    std::string problem;
};

// The value read as a whole decimal number, or none.
inline std::optional<long> NumberIn(const ReadValue& read) {
    return read.value ? Number(*read.value) : std::nullopt;
}

// Bits of a 2000-generation database's catalogue status: opened in bypass (emergency) mode when the
// server starts it, and not recovered (suspect).
inline constexpr long kEmergencyStatusBit = 32768;
inline constexpr long kSuspectStatusBit = 256;

// A file the server has registered for a database.
struct RegisteredFile {
    enum class Kind { Data, Log, Other };
    std::string database;
    std::string path;  // as the server gives it, without padding
    Kind kind = Kind::Other;
};

// A check the user may stop: its step's name, its statements and its status line.
struct StoppableCheck {
    std::string stepName;
    std::vector<std::string> statements;
    std::function<std::string(std::chrono::seconds)> status;
};

class RepairRun {
public:
    RepairRun(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir,
              const RunClock& clock);

    void Run();
    RunOutcome Outcome() const { return outcome_; }

private:
    enum class Procedure { Server2000, LaterServer };

    // The steps both procedures share. Each bool: true when the run goes on.
    bool CheckServer();
    bool ServerAllowsTheRepair();
    std::optional<std::vector<RegisteredFile>> ReadRegisteredFiles();
    bool NoDatabaseUsesTheFiles(const std::vector<RegisteredFile>& registered);
    bool DataFileFitsTheServer();
    bool ConfirmPlan();
    bool StartJournal();
    void EndJournal();
    bool MoveOldLogAside();
    bool ParkDataFile();
    bool MakeSafetyCopy(const std::string& from, std::string_view failed = RepairText::kCopyFailed);
    bool FlushFolderOf(const std::string& path);
    // The stub of the database; when the server finds the size too small for a copy of its model
    // database, the statements without the size, if given.
    bool CreateStub(const std::vector<std::string>& statements, const std::vector<std::string>& withoutSize = {});
    bool SwapStubForDataFile();
    bool RemoveStubFiles();
    // Runs the checks in order; a stop, once the question is confirmed, cancels the running one
    // and skips the rest. Each failed check that was not stopped goes to onFailure with its index
    // and the server's error.
    void RunStoppableChecks(std::string_view question, const std::vector<StoppableCheck>& checks,
                            const std::function<void(std::size_t, const std::string&)>& onFailure);
    void RunReported(std::string_view stepName, const std::vector<std::string>& statements);
    // The status line and the report's step of the final checks.
    void StartFinalChecks();

    // Batches 2 to 8 on a 2000-generation server, then its final checks.
    void RunOnServer2000();
    void FinishOnServer2000(bool logPathFreeBefore);
    bool CompleteLogRebuild();
    void ReportOutcome2000();
    void ReportUpdatesSetting();
    void ReportOptionsReset(const ReadValue& status);

    // A database the server keeps registered on the data file, out of service without its log.
    bool FitsRepairInPlace(const std::vector<RegisteredFile>& registered);
    void RunInPlace();
    bool CopyInPlace();

    // Servers from 2005 on: the attach that rebuilds the log, else the emergency repair.
    void RunOnLaterServer();
    void RunEmergencyRepair(bool logPathFreeBefore);
    bool TryAttachRebuildingLog();
    bool NoDatabaseAfterFailedAttach();
    void ReportOutcomeLater(bool attached, bool logPathFreeBefore);

    void StartStep(std::string_view name);
    void EndStep(ReportStep::Outcome outcome = ReportStep::Outcome::Done, std::string problem = {});
    void KeepMessages();
    // Whether the server's messages to the last execution include this number.
    bool ServerSaid(int number) const;
    void Load(const std::vector<std::string>& statements);
    void Execute(const std::vector<std::string>& statements);
    void ExecuteWithoutTimeout(const std::vector<std::string>& statements);
    ReadValue Read(const std::string& statement, std::string_view noValue);
    // Runs one statement whose rows are read as one column each; throws what the server says.
    std::vector<std::string> ReadColumn(const std::string& statement);

    std::string LogPath() const;
    std::vector<std::string> Batch(int number) const;
    void PutOldLogBack();
    void PutFilesBack();
    bool DataFileBack() const;
    void ReportCopyKept();
    void ReportFilesNotBack();
    void ReportAfterFailedStub();
    void WriteReport();
    // The texts of the dialog of a run that stops: the server's error first, then the tool's own.
    void Tell(std::string text);
    void TellServerError(std::string message);
    void ClearStatus();
    void EndRun();

    WindowServices& window_;
    Query& query_;
    FileSystem& files_;
    std::string sourceDir_;
    const RunClock& clock_;

    RepairReport report_;
    // Why the run stopped and what became of the files, shown together when it ends; in the
    // error display when the server refused or files had moved.
    struct StopNotice {
        std::optional<std::string> serverError;
        std::vector<std::string> texts;
        bool errorDisplay = false;
    } stop_;
    // The report of a run that went through, and where it was written.
    std::string details_;
    std::string reportNote_;
    std::chrono::steady_clock::time_point runStart_;
    std::string stepName_;
    std::chrono::steady_clock::time_point stepStart_;

    Procedure procedure_ = Procedure::Server2000;
    std::string dataFilePath_;
    std::string logPath_;
    std::string logBackupPath_;
    std::string parkedPath_;
    std::string journalPath_;
    bool logMoved_ = false;     // the old log is at its backup path by this run's move
    bool logWasMoved_ = false;  // this run moved the old log aside
    bool newLog_ = false;
    bool attachReportedNewLog_ = false;  // the server said the attach created a new log file
    std::optional<std::string> emergencyCheckError_;
    std::string serverVersion_;             // the product version the server gave
    DataFileHeader dataFileHeader_;         // as read at the run's start
    bool safetyCopyRequired_ = false;       // this run holds the check box checked
    std::atomic<bool> stopRequested_ = false;  // the user confirmed the stop of the checks
    bool inPlace_ = false;                  // the database is repaired where the server keeps it
    std::string inPlaceState_;              // its state, as the question names it
    std::string registeredLogPath_;         // in place: the log's path as the server registered it
    RunOutcome outcome_ = RunOutcome::Untouched;
};

}  // namespace quenlor::repair_run
