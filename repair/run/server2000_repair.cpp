// The repair on 2000-generation servers: the real data file under a stub of the server's own
// making, then the log rebuild through a raw write of the catalogue status (batch 2), the options,
// the two repair checks and the status reset (batches 3 to 8), and the final checks.

#include "platform/errors.h"
#include "repair/telling/cost_texts.h"
#include "repair/run/repair_run.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/run_texts.h"
#include "repair/telling/status_texts.h"
#include "repair/telling/text_parts.h"

namespace quenlor::repair_run {

using namespace RepairText;

namespace {

// "Database must be put in bypass recovery mode to rebuild the log."
constexpr int kBypassModeNeeded = 5023;

}  // namespace

void RepairRun::RunOnServer2000() {
    // The old log and the real data file move aside.
    {
        StepRunner::Step step = steps_.Start(RunStep::Moves);
        if (!moves_->MoveOldLogAside() || !moves_->ParkDataFile()) return;
        step.Done();
    }

    // The safety copy is made while the server has not opened the data file.
    if (setup_.safetyCopy && !MakeSafetyCopy(Paths().parked, kCopyFailed)) {
        moves_->PutFilesBack();
        moves_->TellFilesNotBack();
        return;
    }

    // Batch 1: the server creates an empty stub of the database on the data file's path.
    if (!CreateStub(BuildStub2000(Name(), Paths().dataFile, StubSecondaries(), true),
                    BuildStub2000(Name(), Paths().dataFile, StubSecondaries(), false)))
        return;

    if (!SwapStubForDataFile()) return;

    NoteLogPathBeforeRebuild();
    front_.ShowStatus(Fixed(kStatusLogRebuild));
    steps_.RunReported(BatchStep(2), Batch(2));
    FinishOnServer2000();
}

// From the log rebuild on, after batch 2 or in place: what batch 2 left undone, the options, the
// two repair checks, the status reset, and the final checks.
void RepairRun::FinishOnServer2000() {
    if (!CompleteLogRebuild()) return;
    NoteLogAfterRebuild();

    const auto runBatch = [this](int number) { steps_.RunReported(BatchStep(number), Batch(number)); };
    // A log rebuild refused for a cause no repair gets past leaves nothing for the options and the
    // checks to work on: only the status reset, which forbids catalogue updates again, still runs.
    if (!files_.Exists(Paths().log) && NoRepairGetsPast()) {
        for (const int skipped : {3, 4, 5, 6}) steps_.Start(BatchStep(skipped)).Skipped();
        front_.ShowStatus(Fixed(kStatusReset));
        runBatch(7);
        steps_.Start(BatchStep(8)).Skipped();
        ReportOutcome2000();
        return;
    }
    front_.ShowStatus(Fixed(kStatusOptions));
    runBatch(3);
    runBatch(4);
    // With the log rebuilt the database can be read: its tables are counted before the checks and after.
    tablesBefore_ = CountTables(RunStep::CountBefore);
    OfferStopOfChecks(kConfirmStop);
    for (int check = 1; check <= 2; ++check) {
        const RanCheck ran =
            RunCheck(RanCheck::Kind::Repair, {BatchStep(4 + check), Batch(4 + check), [check](std::chrono::seconds elapsed) {
                         return RepairCheckStatus(check, elapsed);
                     }});
        // What the second check still finds is the database's other errors.
        if (check == 2 && ran.sent && !ran.stopped && (!ran.findings.Completed() || ran.findings.Found() > 0))
            front_.Tell(std::string(kOtherErrors));
    }
    front_.WithdrawStop();
    if (tablesBefore_) tablesAfter_ = CountTables(RunStep::CountAfter);
    front_.ShowStatus(Fixed(kStatusReset));
    runBatch(7);
    runBatch(8);

    ReportOutcome2000();
}

// Servers differ in when batch 2's statements take effect: one refuses the whole batch when it is
// compiled while catalogue updates are off, one ends the batch at the failed start, one reads the
// written status only when it restarts. Whatever of batch 2 the server shows undone goes again,
// alone and once, in order. False when the server must restart before the log can be rebuilt:
// the run then ends here, with the database as it is and the report saying what to do.
bool RepairRun::CompleteLogRebuild() {
    const std::string& log = Paths().log;
    if (files_.Exists(log)) return true;
    const std::string& name = Name();
    const auto again = [&](LogRebuildStep step, RunStep stepId) {
        steps_.RunReported(stepId, {BuildLogRebuildStep(step, name, log)});
    };
    const auto statusStored = [&] {
        const std::optional<long> bits = NumberIn(steps_.Read(BuildStatusRead(name), ""));
        return bits && (*bits & kEmergencyStatusBit) != 0;
    };

    if (!statusStored()) {
        const ReadValue running = steps_.Read(BuildRunningUpdatesRead(), "");
        if (NumberIn(running) != 1) again(LogRebuildStep::UpdatesOn, RunStep::UpdatesOnAgain);
        again(LogRebuildStep::EmergencyStatus, RunStep::EmergencyStatusAgain);
    }
    if (files_.Exists(log)) return true;
    // Offline, the database has not been started since the status was written.
    const ReadValue state = steps_.Read(BuildLiveStateRead(name), "");
    if (state.value == "OFFLINE") again(LogRebuildStep::Online, RunStep::OnlineAgain);
    if (files_.Exists(log)) return true;
    again(LogRebuildStep::RebuildLog, RunStep::RebuildLogAgain);
    // A restart would not get past a refusal that stops every repair: the run ends as it does then.
    if (files_.Exists(log) || !steps_.ServerSaid(kBypassModeNeeded) || NoRepairGetsPast() || !statusStored()) return true;

    // The status is stored, and only a restart of the server puts the database in bypass mode.
    steps_.RunReported(RunStep::UpdatesOff, {BuildUpdatesOff()});
    front_.ShowStatus(Fixed(kStatusFinalChecks));
    StepRunner::Step step = steps_.Start(RunStep::FinalChecks);
    ReportUpdatesSetting();
    report_.outcome.emplace_back(kRestartNeeded);
    step.Done();
    concluded_ = true;
    return false;
}

// "Repair complete" only when the log this run asked for is there, the database is in service by its
// catalogue status and by the server's live state, and it can be read. Each check is a batch
// of its own, so that an error of one does not hide another.
void RepairRun::ReportOutcome2000() {
    front_.ShowStatus(Fixed(kStatusFinalChecks));
    StepRunner::Step step = steps_.Start(RunStep::FinalChecks);
    const std::string& name = Name();
    const std::vector<ReadSet> reads =
        steps_.ReadAll({BuildStatusRead(name), BuildLiveStateRead(name), BuildFileListRead(name),
                        BuildRunningUpdatesRead(), BuildConfiguredUpdatesRead(), BuildRecoveryModelRead(name)});
    End2000Facts facts;
    facts.databaseName = name;
    facts.logPath = Paths().log;
    facts.newLog = newLog_;
    facts.status = FirstValue(reads[0], NotInCatalogue("master..sysdatabases", name));
    facts.liveState = FirstValue(reads[1], NoLiveState(name));
    if (!reads[2].problem.empty()) facts.unreadable = reads[2].problem;
    if (!checks_.empty()) {
        facts.checks = TakeChecksVerdict(JudgeChecks2000(checks_));
        facts.readOut = ReadOutOfferFor(*facts.checks);
    }
    TakeEnd(JudgeEnd2000(facts));
    ReportUpdatesSetting(FirstValue(reads[3], ""), FirstValue(reads[4], ""));
    ReportOptionsReset(facts.status, FirstValue(reads[5], ""));
    step.Done();
}

// Batch 7's write of the status set the database's options as well: the report says what they
// are now, so that the administrator sets back the ones the database had.
void RepairRun::ReportOptionsReset(const ReadValue& status, const ReadValue& recovery) {
    static const std::pair<long, std::string_view> kOptionBits[] = {
        {1, "autoclose"},       {4, "select into/bulkcopy"}, {8, "trunc. log on chkpt."}, {16, "torn page detection"},
        {1024, "read only"},    {2048, "dbo use only"},      {4096, "single user"},          {4194304, "autoshrink"},
    };
    const std::optional<long> bits = NumberIn(status);
    std::vector<std::string> options;
    for (const auto& [bit, option] : kOptionBits) {
        if (bits && (*bits & bit) != 0) options.emplace_back(option);
    }
    const std::string unknown(kOptionsUnreadable);
    report_.optionsAfterReset =
        OptionsReset(recovery.value && !recovery.value->empty() ? *recovery.value : unknown,
                     !bits ? unknown : options.empty() ? std::string(kNoOptions) : JoinAll(options, RunText::kOptionSeparator));
}

// Catalogue updates still allowed, running or configured, are always pointed out.
void RepairRun::ReportUpdatesSetting() {
    const std::vector<ReadSet> reads = steps_.ReadAll({BuildRunningUpdatesRead(), BuildConfiguredUpdatesRead()});
    ReportUpdatesSetting(FirstValue(reads[0], ""), FirstValue(reads[1], ""));
}

void RepairRun::ReportUpdatesSetting(const ReadValue& running, const ReadValue& configured) {
    const std::optional<long> runningValue = NumberIn(running);
    const std::optional<long> configuredValue = NumberIn(configured);
    if (runningValue.value_or(0) != 0 || configuredValue.value_or(0) != 0) {
        report_.outcome.emplace_back(kUpdatesStillAllowed);
    } else if (!runningValue || !configuredValue) {
        report_.outcome.emplace_back(kUpdatesUnreadable);
    }
}

}  // namespace quenlor::repair_run
