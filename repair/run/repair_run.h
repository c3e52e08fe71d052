#pragma once

// One repair run as the script it is: the checks before anything is touched (Preflight), then the
// batch sequences of the 2000 generation, of servers from 2005 on, and of a database repaired where
// the server keeps it, and the end of the run. Only the repair's own sources include this.

#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/server/check_verdict.h"
#include "repair/server/end_verdict.h"
#include "repair/files/file_moves.h"
#include "repair/setup/preflight.h"
#include "repair/telling/repair_cost.h"
#include "repair/telling/repair_report.h"
#include "repair/server/repair_statements.h"
#include "repair/run/run_clock.h"
#include "repair/run/run_front.h"
#include "repair/files/safety_copy.h"
#include "repair/run/step_runner.h"
#include "repair/run/stop_notice.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::repair_run {

// A check the user may stop: its step's name, its statements and its status line.
struct StoppableCheck {
    RunStep step;
    std::vector<std::string> statements;
    StatusText status;
};

class RepairRun {
public:
    // review: the front that reviews the run, when it is one.
    RepairRun(const RunRequest& request, RunFront& front, ReviewFront* review, Query& query, FileSystem& files,
              const RunClock& clock);

    RunEnd Run();

private:
    bool ConfirmPlan();
    RepairJournal Journal() const;
    // From now on each step is written into the journal before it begins.
    void JournalEachStep();

    // The stub of the database; when the server finds the size too small for a copy of its model
    // database, the statements without the size, if given.
    bool CreateStub(const std::vector<std::string>& statements, const std::vector<std::string>& withoutSize = {});
    void TellAfterFailedStub();
    bool SwapStubForDataFile();
    // The safety copy in its own step; on a failure the caller puts back what it moved.
    bool MakeSafetyCopy(const std::string& from, std::string_view failed);
    // Offers the stop of the checks that follow, until the front's stop is withdrawn: a stop, once
    // the question is confirmed, cancels the running check and skips the ones after it.
    void OfferStopOfChecks(std::string_view question);
    // One check, unless a stop came first, with what its messages say it found; kept in checks_.
    RanCheck RunCheck(RanCheck::Kind kind, const StoppableCheck& check);

    // Batches 2 to 8 on a 2000-generation server, then its final checks.
    void RunOnServer2000();
    void FinishOnServer2000();
    bool CompleteLogRebuild();
    void ReportOutcome2000();
    void ReportUpdatesSetting();
    void ReportUpdatesSetting(const ReadValue& running, const ReadValue& configured);
    void ReportOptionsReset(const ReadValue& status, const ReadValue& recovery);

    // A run cut short after the server made its stub, finished from where it stopped.
    // True when the run got through its procedure (proven or not); false when it stopped before,
    // with the files as they were or where it says.
    bool FinishCutShortRun();
    bool UndoCutShortRun();
    // The database goes off the server (offline, then detached; never dropped: its files may be the
    // user's), the server's files at these paths go, and the files the run moved come back. False,
    // having said where everything is, when the server keeps the database or a file stays away.
    bool DetachAndPutFilesBack(const std::vector<std::string>& serverFiles);
    // A run that moved the files and met a refusal no repair gets past (the server never brought the
    // database into service) leaves the server and the files as they were before it.
    void PutBackWhenNoRepairGetsPast();
    bool NoRepairGetsPast() const;

    // A database the server keeps registered on the data file, out of service without its log.
    void RunInPlace();
    bool CopyInPlace();

    // Servers from 2005 on: the attach that rebuilds the log, else the emergency repair.
    void RunOnLaterServer();
    void RunEmergencyRepair();
    void RunRepairAndVerify();
    // The checks' verdict, with what they found put into the report.
    ChecksVerdict TakeChecksVerdict(ChecksVerdict verdict);
    // Where the checks met what no repair gets past and a safety copy was made: the offer to read the
    // tables out of it.
    std::optional<std::string> ReadOutOfferFor(const ChecksVerdict& checks);
    // The end's verdict: its texts into the report, its outcome the run's.
    void TakeEnd(const EndVerdict& verdict);
    // Once the procedure returned: the put-back and the report of a run that got to its end.
    void Conclude();
    bool TryAttachRebuildingLog();
    bool NoDatabaseAfterFailedAttach();
    void ReportOutcomeLater(bool attached);

    // The user tables with their rows, read from the catalogue and counted within the request's
    // budget, which the user may stop; none when the catalogue cannot be read.
    std::optional<std::vector<TableRows>> CountTables(RunStep step);
    // The cost of the check, once the tables were counted before and after it.
    void ReportCost();

    // Right before the server is asked for a log: whether the log path is free, so that a log there
    // afterwards is this run's; a run cut short that had begun the rebuild counts it as its own.
    void NoteLogPathBeforeRebuild(bool rebuildBegunBefore = false) {
        logPathFreeBefore_ = rebuildBegunBefore || !files_.Exists(Paths().log);
    }
    // Right after the rebuild: a log at the log path is this run's when the path was free before.
    void NoteLogAfterRebuild() { newLog_ = logPathFreeBefore_ && files_.Exists(Paths().log); }
    // A new login after the server ended the connection; false when it cannot be had.
    bool LogInAgain();

    std::vector<std::string> Batch(int number) const;
    // The database's secondary data files, as the stub takes them and as the attach names them.
    std::vector<StubFile> StubSecondaries() const;
    std::vector<std::string> SecondaryPaths() const;
    const std::string& Name() const { return request_.databaseName; }
    const RunPaths& Paths() const { return setup_.paths; }
    void ExplainFailedSteps();
    void WriteReport();
    RunEnd End() const;

    const RunRequest& request_;
    RunFront& front_;
    ReviewFront* review_;
    FileSystem& files_;
    const RunClock& clock_;

    RepairReport report_;
    StopNotice notice_;
    StepRunner steps_;
    SafetyCopy copy_;
    RunSetup setup_;  // as the checks before anything is touched found it
    std::optional<FileMoves> moves_;

    std::chrono::steady_clock::time_point runStart_;
    // The report of a run that went through, and where it was written.
    std::string details_;
    std::string reportNote_;
    bool reportSaved_ = false;
    bool journalBehind_ = false;  // a step could not be written into the journal
    bool logPathFreeBefore_ = false;
    bool newLog_ = false;  // a log at the log path is this run's: it was free before the rebuild, and one is there after
    bool attachReportedNewLog_ = false;  // the server said the attach created a new log file
    std::vector<RanCheck> checks_;  // the repair checks and verifying checks, as they ran
    std::string readOutFrom_;       // the safety copy to read the tables out of, when no repair gets past
    std::atomic<bool> stopRequested_ = false;  // the user confirmed the stop of the checks
    std::atomic<bool> countStopped_ = false;   // the user stopped the counting of rows
    std::optional<std::vector<TableRows>> tablesBefore_;
    std::optional<std::vector<TableRows>> tablesAfter_;
    std::string costCsv_;
    std::string costNote_;  // where the CSV was saved
    RunOutcome outcome_ = RunOutcome::Untouched;
    bool planShownOnly_ = false;
    bool concluded_ = false;  // the run got to its end: it puts back what it must and writes its report
};

}  // namespace quenlor::repair_run
