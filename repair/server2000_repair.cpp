// The repair on 2000-generation servers: the real data file under a stub of the server's own
// making, then the log rebuild through a raw write of the catalogue status (batch 2), the options,
// the two repair checks and the status reset (batches 3 to 8), and the final checks.

#include "platform/errors.h"
#include "repair/repair_procedure.h"
#include "repair/repair_run.h"
#include "repair/repair_statements.h"
#include "repair/repair_texts.h"
#include "repair/status_texts.h"

namespace quenlor::repair_run {

using namespace RepairText;

namespace {

constexpr std::string_view kStepMoves = "移开原日志文件和数据文件";

}  // namespace

void RepairRun::RunOnServer2000() {
    // The old log and the real data file move aside.
    StartStep(kStepMoves);
    if (!MoveOldLogAside()) return;
    if (!ParkDataFile()) return;
    EndStep();

    // The safety copy is made while the server has not opened the data file.
    if (window_.SafetyCopyWanted() && !MakeSafetyCopy(parkedPath_)) {
        PutFilesBack();
        ReportFilesNotBack();
        return;
    }

    // Batch 1: the server creates an empty stub of the database on the data file's path.
    if (!CreateStub(Batch(1))) return;

    if (!SwapStubForDataFile()) return;

    // Log rebuild, options, the two repair checks, status reset. The log counts as this run's
    // only if its path was free before the rebuild.
    const auto runBatch = [this](int number) { RunReported(BatchStepName(number), Batch(number)); };
    const bool logPathFreeBefore = !files_.Exists(LogPath());
    window_.ShowStatus(Fixed(kStatusLogRebuild));
    runBatch(2);
    newLog_ = logPathFreeBefore && files_.Exists(LogPath());
    window_.ShowStatus(Fixed(kStatusOptions));
    runBatch(3);
    runBatch(4);
    std::vector<StoppableCheck> checks;
    for (int check = 1; check <= 2; ++check) {
        checks.push_back({BatchStepName(4 + check), Batch(4 + check),
                          [check](std::chrono::seconds elapsed) { return RepairCheckStatus(check, elapsed); }});
    }
    RunStoppableChecks(kConfirmStop, checks, [this](std::size_t check, const std::string&) {
        if (check == 1) window_.ShowInformation(std::string(kOtherErrors));
    });
    window_.ShowStatus(Fixed(kStatusReset));
    runBatch(7);
    runBatch(8);

    StartFinalChecks();
    ReportOutcome2000();
}

// "修复完成" only when the log this run asked for is there, the database is in service by its
// catalogue status and by the server's live state, and it can be read. Each check is a batch
// of its own, so that an error of one does not hide another.
void RepairRun::ReportOutcome2000() {
    const std::string name = window_.DatabaseName();
    const ReadValue status = Read(BuildStatusRead(name), "master..sysdatabases 中没有数据库 " + name);
    const ReadValue liveState = Read(BuildLiveStateRead(name), "DATABASEPROPERTYEX 没有给出数据库 " + name + " 的状态");
    std::optional<std::string> unreadable;
    try {
        Execute({BuildFileListRead(name)});
    } catch (const Exception& error) {
        unreadable = error.what();
    }

    std::vector<std::string> notInService;
    std::vector<std::string> problems;
    if (status.value) {
        const std::optional<long> bits = Number(*status.value);
        if (!bits) {
            AddDistinct(problems, "status " + *status.value);
        } else if ((*bits & kStatusNotInService) != 0) {
            notInService.push_back(*status.value);
        }
    } else {
        AddDistinct(problems, status.problem);
    }
    if (liveState.value) {
        if (*liveState.value != kOnline) notInService.push_back(liveState.value->empty() ? "NULL" : *liveState.value);
    } else {
        AddDistinct(problems, liveState.problem);
    }

    std::vector<std::string>& end = report_.outcome;
    if (report_.checksStopped) end.emplace_back(kChecksStopped);
    if (!newLog_) end.push_back(Join(kLogNotRebuilt, LogPath()));
    if (!notInService.empty()) end.push_back(Join(kRepairIncomplete, JoinAll(notInService, "，")));
    if (!problems.empty()) end.push_back(Join(kStatusUnreadable, JoinAll(problems, "；")));
    if (unreadable) end.push_back(Join(kDatabaseUnreadable, *unreadable));
    if (newLog_ && notInService.empty() && problems.empty() && !unreadable) {
        end.emplace_back(kRepairDone);
        outcome_ = RunOutcome::Proven;
    }
    ReportUpdatesSetting();
    EndStep();
    WriteReport();
}

// Catalogue updates still allowed, running or configured, are always pointed out.
void RepairRun::ReportUpdatesSetting() {
    const ReadValue running = Read(BuildRunningUpdatesRead(), "");
    const ReadValue configured = Read(BuildConfiguredUpdatesRead(), "");
    const std::optional<long> runningValue = running.value ? Number(*running.value) : std::nullopt;
    const std::optional<long> configuredValue = configured.value ? Number(*configured.value) : std::nullopt;
    if (runningValue.value_or(0) != 0 || configuredValue.value_or(0) != 0) {
        report_.outcome.emplace_back(kUpdatesStillAllowed);
    } else if (!runningValue || !configuredValue) {
        report_.outcome.emplace_back(kUpdatesUnreadable);
    }
}

}  // namespace quenlor::repair_run
