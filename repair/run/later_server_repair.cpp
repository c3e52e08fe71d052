// The repair on servers from 2005 on, which have no writable catalogue and no log rebuild of
// their own: first an attach that builds a new log (only a cleanly shut down data file allows
// it, and it changes no data), else the stub swap of the 2000 procedure followed by the
// emergency-mode repair check, which rebuilds the log.

#include "platform/errors.h"
#include "repair/setup/data_file_check.h"
#include "repair/run/repair_run.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/status_texts.h"
#include "repair/telling/text_parts.h"

namespace quenlor::repair_run {

using namespace RepairText;

namespace {

// The server's information message "New log file '...' was created."
constexpr int kNewLogFileCreated = 5182;

}  // namespace

void RepairRun::RunOnLaterServer() {
    // The file's shutdown state chooses the way: the server refuses to attach a file that was not
    // shut down cleanly, so such a file goes straight to the emergency repair.
    report_.way = std::string(WayOnLaterServer(setup_.header));
    front_.ShowStatus(Fixed(report_.way));

    // The old log moves aside first, so that the attach cannot pick up the damaged one.
    {
        StepRunner::Step step = steps_.Start(RunStep::MoveLog);
        if (!moves_->MoveOldLogAside()) return;
        step.Done();
    }

    // The safety copy is made while no database uses the data file.
    if (setup_.safetyCopy && !MakeSafetyCopy(Paths().dataFile, kCopyFailed)) {
        moves_->PutFilesBack();
        moves_->TellFilesNotBack();
        return;
    }

    // The old log could not be moved: an attach might start from it, so only the repair is left.
    NoteLogPathBeforeRebuild();
    if (logPathFreeBefore_ && AttachFirst(setup_.header)) {
        if (TryAttachRebuildingLog()) {
            ReportOutcomeLater(true);
            return;
        }
        if (!NoDatabaseAfterFailedAttach()) return;
    }

    // From here as on a 2000-generation server: the real data file under a stub of the server's
    // own making, whose log is placed beside the data file explicitly.
    {
        StepRunner::Step step = steps_.Start(RunStep::MoveData);
        if (!moves_->ParkDataFile()) {
            copy_.TellKept();
            return;
        }
        step.Done();
    }
    if (!CreateStub(BuildStubWithLog(Name(), Paths().dataFile, Paths().log, StubSecondaries()))) return;
    if (!SwapStubForDataFile()) return;

    NoteLogPathBeforeRebuild();
    RunEmergencyRepair();
}

// The start fails without a log; emergency mode opens the data file without one, and the repair
// check in single-user mode rebuilds it.
void RepairRun::RunEmergencyRepair() {
    const std::string& name = Name();
    front_.ShowStatus(Fixed(kStatusEmergency));
    steps_.RunReported(RunStep::Online, {BuildSetOnline(name)});
    steps_.RunReported(RunStep::Emergency, {BuildSetEmergency(name)});
    steps_.RunReported(RunStep::SingleUser, {BuildSetSingleUser(name)});
    // In emergency mode the database can be read: its tables are counted before the check and after.
    tablesBefore_ = CountTables(RunStep::CountBefore);
    RunRepairAndVerify();
    // The repair check rebuilds the log.
    NoteLogAfterRebuild();
    if (tablesBefore_) tablesAfter_ = CountTables(RunStep::CountAfter);
    front_.ShowStatus(Fixed(kStatusReset));
    steps_.RunReported(RunStep::MultiUser, {BuildSetMultiUser(name)});

    ReportOutcomeLater(false);
}

// The repair check, then a check without repair that proves it, while the database is still the
// run's alone: one repair can hide errors that only a second check finds, so errors the verifying
// check still finds get one more repair and one more verification, and no more.
void RepairRun::RunRepairAndVerify() {
    const std::string& name = Name();
    OfferStopOfChecks(kConfirmStopEmergency);
    const auto verify = [&](RunStep step, std::chrono::seconds repairTook) {
        return RunCheck(RanCheck::Kind::Verify,
                        {step, {BuildVerifyingCheck(name)}, [repairTook](std::chrono::seconds elapsed) {
                             return VerifyCheckStatus(elapsed, repairTook);
                         }});
    };
    const RanCheck repair =
        RunCheck(RanCheck::Kind::Repair, {RunStep::EmergencyCheck, {BuildEmergencyRepairCheck(name)}, EmergencyCheckStatus});
    if (repair.sent && !repair.stopped && repair.findings.Completed()) {
        const RanCheck verified = verify(RunStep::VerifyCheck, repair.took);
        if (verified.sent && !verified.stopped && verified.findings.Completed() && !verified.findings.ProvesClean()) {
            const RanCheck again = RunCheck(RanCheck::Kind::Repair, {RunStep::EmergencyCheckAgain,
                                                                     {BuildEmergencyRepairCheck(name)},
                                                                     SecondEmergencyCheckStatus});
            if (again.sent && !again.stopped && again.findings.Completed()) verify(RunStep::VerifyCheckAgain, again.took);
        }
    }
    front_.WithdrawStop();
}

// True when the server attached the data file; its refusal is the usual outcome after a crash.
bool RepairRun::TryAttachRebuildingLog() {
    front_.ShowStatus(Fixed(kStatusAttach));
    StepRunner::Step step = steps_.Start(RunStep::Attach);
    try {
        steps_.Execute(BuildAttachRebuildLog(Name(), Paths().dataFile, SecondaryPaths()));
    } catch (const Exception& error) {
        steps_.KeepMessages();
        step.Failed(error.what());
        return false;
    }
    steps_.KeepMessages();
    attachReportedNewLog_ = steps_.ServerSaid(kNewLogFileCreated);
    step.Done();
    return true;
}

// A refused attach registers nothing on the server; the run goes on only when the server
// confirms that.
bool RepairRun::NoDatabaseAfterFailedAttach() {
    const std::string& name = Name();
    std::string problem;
    try {
        if (steps_.ReadColumn(BuildCatalogueRowRead(name)).empty()) return true;
    } catch (const Exception& error) {
        problem = error.what();
    }
    notice_.Tell(problem.empty() ? DatabaseLeftOnServer(name) : ServerChangeUnknown(name) + problem);
    moves_->TellFilesNotBack();
    copy_.TellKept();
    return false;
}

// Success only when the database is online for every user, can be read, and its log is one
// this run brought about: after the repair, the log at the path the stub registered, new;
// after the attach, the log the server names, present. After a repair, only a verifying check that
// finds nothing proves it, whatever the state says.
void RepairRun::ReportOutcomeLater(bool attached) {
    front_.ShowStatus(Fixed(kStatusFinalChecks));
    StepRunner::Step step = steps_.Start(RunStep::FinalChecks);
    const std::string& name = Name();
    LaterEndFacts facts;
    facts.databaseName = name;
    facts.logPath = Paths().log;
    facts.attached = attached;
    facts.logPathFreeBefore = logPathFreeBefore_;
    facts.attachSaidNewLog = attachReportedNewLog_;
    facts.reads = steps_.ReadAll(
        {BuildStateRead(name), BuildUserAccessRead(name), BuildLogFilesRead(name), BuildDatabaseFilesRead(name)});
    facts.namedLogExists = files_.Exists(LogLookedFor(facts));
    facts.newLog = newLog_;
    if (!attached) {
        facts.checks = TakeChecksVerdict(JudgeEmergencyChecks(checks_));
        facts.readOut = ReadOutOfferFor(*facts.checks);
    }
    TakeEnd(JudgeLaterEnd(facts));
    step.Done();
}

}  // namespace quenlor::repair_run
