// One repair run: the checks before anything is touched, the plan, the journal around the moves,
// the parts both generations' sequences share (the stub, the safety copy, the stoppable checks),
// and the end of the run as the front is told it.

#include "repair/run/repair_procedure.h"

#include "repair/run/run_steps.h"

#include "platform/error_message.h"
#include "platform/errors.h"
#include "repair/telling/cost_texts.h"
#include "repair/setup/data_file_check.h"
#include "repair/setup/name_derivation.h"
#include "repair/telling/repair_plan.h"
#include "repair/run/repair_run.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/refusal_texts.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/text_parts.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quenlor {

namespace repair_run {

using namespace RepairText;

namespace {

// "The CREATE DATABASE statement failed. The primary file must be at least N MB to accommodate a
// copy of the model database."
constexpr int kModelLargerThanStub = 1803;

EndNotice Notice(EndNotice::Kind kind, std::string text) {
    EndNotice notice;
    notice.kind = kind;
    notice.text = std::move(text);
    return notice;
}

}  // namespace

RepairRun::RepairRun(const RunRequest& request, RunFront& front, ReviewFront* review, Query& query, FileSystem& files,
                     const RunClock& clock)
    : request_(request),
      front_(front),
      review_(review),
      files_(files),
      clock_(clock),
      steps_(query, report_, clock),
      copy_(files, front, clock, notice_, report_) {}

RunEnd RepairRun::Run() {
    // Nothing chosen yet, or the file is gone: say so and change nothing. A name with a separator
    // would move the log paths out of the data file's folder.
    const bool noFile = !files_.Exists(request_.dataFilePath);
    if (noFile || Name().find_first_of(kNameForbiddenCharacters) != std::string::npos) {
        const RunEnd end{RunOutcome::Untouched,
                         {Notice(EndNotice::Kind::Information, std::string(noFile ? kChooseFileFirst : kNameHoldsSeparator))}};
        front_.RunEnded(end);
        return end;
    }

    front_.RunStarted();
    runStart_ = clock_.Now();
    report_.started = clock_.LocalNow();
    report_.databaseName = Name();
    report_.dataFilePath = request_.dataFilePath;
    report_.serverName = request_.serverName;
    report_.userName = request_.login;
    Preflight preflight(request_, front_, review_, steps_, files_, notice_, report_);
    try {
        if (std::optional<RunSetup> setup = preflight.Run()) {
            setup_ = std::move(*setup);
            if (!ConfirmPlan()) {
                // Stopped before anything was touched.
            } else if (setup_.cutShort) {
                // The files are where the run cut short left them, and its journal stays theirs.
                moves_.emplace(files_, Paths(), notice_, report_);
                moves_->TakeOverCutShortRun();
                notice_.errorDisplay = true;
                outcome_ = RunOutcome::Unproven;
                JournalEachStep();
                // A run that could not finish the one cut short leaves its journal for the next.
                const bool finished = FinishCutShortRun();
                Conclude();
                if (finished) {
                    moves_->EndJournal();
                } else {
                    notice_.Tell(Join(kJournalKept, Paths().journal));
                }
            } else if (setup_.inPlace) {
                // Nothing moves: the server keeps the database where it is. A stop may leave it
                // offline: it shows the error display.
                moves_.emplace(files_, Paths(), notice_, report_);
                notice_.errorDisplay = true;
                outcome_ = RunOutcome::Unproven;
                RunInPlace();
                Conclude();
            } else if (moves_.emplace(files_, Paths(), notice_, report_); moves_->StartJournal(Journal())) {
                // From here on a stop may leave files moved: it shows the error display.
                notice_.errorDisplay = true;
                outcome_ = RunOutcome::Unproven;
                JournalEachStep();
                if (setup_.procedure == Procedure::LaterServer) {
                    RunOnLaterServer();
                } else {
                    RunOnServer2000();
                }
                Conclude();
                moves_->EndJournal();
            }
        }
    } catch (const Exception& error) {
        // The run may have been anywhere: the journal stays, and the next choice of a file in that
        // folder offers to put the files back.
        notice_.TellServerError(error.what());
        notice_.Explain(steps_.Messages());
        if (outcome_ == RunOutcome::Untouched && moves_) outcome_ = RunOutcome::Unproven;
    }
    // A safety copy required for this run only is released however the run ends.
    if (preflight.CopyRequired()) front_.RequireSafetyCopy(false);
    // A run that wrote its report explained its refusals there.
    if (outcome_ != RunOutcome::Proven && reportNote_.empty()) ExplainFailedSteps();
    const RunEnd end = End();
    front_.RunEnded(end);
    return end;
}

// What the run is about to do, for the user's yes; a no ends the run with nothing touched. The
// question about a run cut short was its yes: its plan is shown.
bool RepairRun::ConfirmPlan() {
    if (!review_ || request_.plan == PlanReview::NotShown) return true;
    const std::string plan = BuildRepairPlan(PlanFactsOf(setup_, Name()));
    switch (request_.plan) {
    case PlanReview::NotShown: return true;
    case PlanReview::Confirmed: review_->ShowPlan(plan); return true;
    case PlanReview::Asked:
        if (!setup_.cutShort) return review_->ConfirmPlan(plan);
        review_->ShowPlan(plan);
        return true;
    case PlanReview::ShownOnly:
        review_->ShowPlan(plan);
        planShownOnly_ = true;
        return false;
    }
    return false;
}

// A step that changes a file or the server begins once its line is on the disk, so that a run cut
// short is found where it stopped; the line of one that only reads reaches the disk with the next.
void RepairRun::JournalEachStep() {
    steps_.BeforeEachStep([this](RunStep step) {
        if (!moves_->RecordStep({FormatTime(clock_.LocalNow()).substr(11), JournalName(step)}, !OnlyReads(step)) &&
            !journalBehind_) {
            journalBehind_ = true;
            notice_.Tell(Join(kJournalStepsBehind, Paths().journal));
        }
    });
}

RepairJournal RepairRun::Journal() const {
    RepairJournal journal{Paths().dataFile, Paths().parked,      Paths().log,
                          Paths().logBackup, Name(), request_.serverName, FormatTime(report_.started)};
    journal.secondaries = Paths().secondaries;
    journal.otherLogs = Paths().otherLogs;
    return journal;
}

std::vector<std::string> RepairRun::Batch(int number) const {
    return BuildBatch(number, Name(), Paths().dataFile, Paths().log);
}

std::vector<StubFile> RepairRun::StubSecondaries() const { return StubSecondariesOf(setup_, Name()); }

std::vector<std::string> RepairRun::SecondaryPaths() const {
    std::vector<std::string> paths;
    for (const FilePlace& secondary : Paths().secondaries) paths.push_back(secondary.path);
    return paths;
}

bool RepairRun::MakeSafetyCopy(const std::string& from, std::string_view failed) {
    StepRunner::Step step = steps_.Start(RunStep::Copy);
    // The copies go where the setup named them: the data file's first, then each secondary's, each
    // copied from wherever the run has it now.
    const std::vector<CopyPlace>& places = Paths().copies;
    std::vector<std::pair<std::string, std::string>> sources = {{from, Paths().dataFile}};
    for (const FilePlace& secondary : Paths().secondaries)
        sources.emplace_back(files_.Exists(secondary.aside) ? secondary.aside : secondary.path, secondary.path);
    if (places.size() != sources.size()) {
        notice_.Tell(Join(failed, Paths().dataFile));
        return false;
    }
    if (sources.size() > 1 && !copy_.RoomForAll(sources)) return false;
    if (!copy_.Make(from, places.front(), failed)) return false;
    for (std::size_t i = 1; i < sources.size(); ++i) {
        if (copy_.MakeOfSecondary(sources[i].first, places[i], failed)) continue;
        copy_.TellKept();  // the copies made so far are whole
        return false;
    }
    step.Done();
    return true;
}

// The server creates an empty stub of the database on the data file's path, on this machine.
bool RepairRun::CreateStub(const std::vector<std::string>& statements, const std::vector<std::string>& withoutSize) {
    front_.ShowStatus(Fixed(kStatusStub));
    std::optional<StepRunner::Step> step(steps_.Start(RunStep::Stub));
    try {
        try {
            steps_.Execute(statements);
        } catch (const Exception& error) {
            if (withoutSize.empty() || !steps_.ServerSaid(kModelLargerThanStub)) throw;
            steps_.KeepMessages();
            step->Failed(error.what());
            step.emplace(steps_.Start(RunStep::StubWithoutSize));
            steps_.Execute(withoutSize);
        }
    } catch (const Exception& error) {
        notice_.Explain(steps_.Messages());
        step->Failed(error.what());
        moves_->PutFilesBack();
        notice_.TellServerError(error.what());
        TellAfterFailedStub();
        copy_.TellKept();
        return false;
    }
    if (!files_.Exists(Paths().dataFile)) {
        moves_->PutFilesBack();
        notice_.Tell(std::string(kStubNotHere));
        moves_->TellFilesNotBack();
        copy_.TellKept();
        return false;
    }
    step->Done();
    return true;
}

// The stub batch failed and the files were put back: says where they are and whether the server
// now holds a database of that name (the stub may have been created before the batch failed).
// "Nothing changed" only when both are known.
void RepairRun::TellAfterFailedStub() {
    std::optional<bool> databaseThere;
    std::string problem;
    try {
        steps_.Execute({BuildDatabaseRowRead(Name())});
        if (steps_.ResultSets().empty()) {
            problem = NoResultFrom("master..sysdatabases");
        } else {
            databaseThere = !steps_.ResultSets().front().rows.empty();
        }
    } catch (const Exception& error) {
        problem = error.what();
    }
    const bool serverUnchanged = databaseThere == false;
    const bool logWasMoved = moves_->LogWasMoved();
    if (moves_->DataFileBack() && !moves_->LogMoved()) {
        if (serverUnchanged) {
            notice_.Tell(std::string(logWasMoved ? kFilesPutBack : kDataFilePutBack));
        } else {
            notice_.Tell(std::string(logWasMoved ? kFilesBack : kDataFileBack));
        }
    } else {
        if (moves_->DataFileBack()) notice_.Tell(std::string(kDataFileBack));
        moves_->TellFilesNotBack();
    }
    if (databaseThere == true) notice_.Tell(DatabaseLeftOnServer(Name()));
    if (!databaseThere) notice_.Tell(ServerChangeUnknown(Name()) + problem);
}

// The stub's files go, and the real data file takes the stub's place. True when the run goes on.
bool RepairRun::SwapStubForDataFile() {
    StepRunner::Step step = steps_.Start(RunStep::Swap);
    if (!moves_->SwapStubForDataFile()) {
        copy_.TellKept();
        return false;
    }
    step.Done();
    return true;
}

void RepairRun::OfferStopOfChecks(std::string_view question) {
    // The front may call the stop from another thread while this one waits for the server.
    front_.OfferStop(std::string(question), [this] {
        if (stopRequested_.exchange(true)) return;
        front_.ShowStatus(Fixed(kStatusStopping));
        steps_.query().Cancel();
    });
}

RanCheck RepairRun::RunCheck(RanCheck::Kind kind, const StoppableCheck& check) {
    RanCheck ran;
    ran.kind = kind;
    ran.stepName = StepName(check.step);
    StepRunner::Step step = steps_.Start(check.step);
    if (stopRequested_) {
        ran.stopped = true;
        step.Skipped();
        checks_.push_back(ran);
        return ran;
    }
    front_.ShowStatus(check.status);
    const auto start = clock_.Now();
    std::optional<std::string> problem;
    try {
        ran.sent = steps_.ExecuteUnlessStopped(check.statements, stopRequested_);
    } catch (const Exception& error) {
        ran.sent = true;
        problem = error.what();
    }
    ran.took = std::chrono::duration_cast<std::chrono::seconds>(clock_.Now() - start);
    if (ran.sent) {
        if (kind == RanCheck::Kind::Repair) report_.repairCheckRan = true;
        steps_.KeepMessages();
        ran.messages = steps_.Messages();
        ran.findings = ReadCheckFindings(ran.messages, problem);
    }
    report_.checksStopped = report_.checksStopped || stopRequested_;
    if (stopRequested_) {
        ran.stopped = true;
        step.Stopped(problem.value_or(""));
    } else if (!ran.sent || !ran.findings.Completed()) {
        // A check that raised its findings at severity 16 and finished is done; one that did not finish failed.
        notice_.Explain(steps_.Messages());
        const std::optional<ServerMessage>& cause = ran.findings.cutOffBy;
        step.Failed(cause ? cause->text : problem.value_or(""));
    } else {
        step.Done();
    }
    // An error of severity 20 or more ended the connection: the resets after the check need a new one,
    // and the final checks say what became of the database when none can be had.
    if (ran.findings.ConnectionEnded()) LogInAgain();
    checks_.push_back(ran);
    return ran;
}

ChecksVerdict RepairRun::TakeChecksVerdict(ChecksVerdict verdict) {
    report_.checkFindings = verdict.findings;
    report_.checkLines = verdict.lines;
    return verdict;
}

// What no repair gets past may still be read out of the file, from the copy the server never opened.
std::optional<std::string> RepairRun::ReadOutOfferFor(const ChecksVerdict& checks) {
    if (!checks.noRepairGetsPast || copy_.MadeAt().empty() || !files_.Exists(copy_.MadeAt())) return std::nullopt;
    readOutFrom_ = copy_.MadeAt();
    return ReadOutOffer(readOutFrom_);
}

void RepairRun::TakeEnd(const EndVerdict& verdict) {
    report_.outcome.insert(report_.outcome.end(), verdict.texts.begin(), verdict.texts.end());
    if (verdict.proven) outcome_ = RunOutcome::Proven;
    concluded_ = true;
}

// A run that got to its end puts back what a refusal no repair gets past leaves moved, then writes
// its report: once, whichever way it ended.
void RepairRun::Conclude() {
    if (!concluded_) return;
    PutBackWhenNoRepairGetsPast();
    WriteReport();
}

std::optional<std::vector<TableRows>> RepairRun::CountTables(RunStep stepId) {
    using namespace CostText;
    StepRunner::Step step = steps_.Start(stepId);
    const bool later = setup_.procedure == Procedure::LaterServer;
    const std::vector<ReadSet> read = steps_.ReadAll({later ? BuildTablesReadLater(Name()) : BuildTablesRead2000(Name())});
    std::optional<std::vector<TableRows>> tables = read[0].set ? TablesOfCatalogue(*read[0].set) : std::nullopt;
    if (!tables) {
        step.Done();
        return std::nullopt;
    }
    // The largest last, so that a budget running out leaves the fewest tables uncounted.
    std::vector<TableRows*> order;
    for (TableRows& table : *tables) order.push_back(&table);
    std::stable_sort(order.begin(), order.end(), [](const TableRows* a, const TableRows* b) {
        return a->catalogue.value_or(INT64_MAX) < b->catalogue.value_or(INT64_MAX);
    });
    const auto until = clock_.Now() + request_.countBudget;
    countStopped_ = false;
    if (request_.countBudget.count() > 0 && !order.empty()) {
        front_.OfferStop(std::string(kConfirmStopCount), [this] {
            if (countStopped_.exchange(true)) return;
            steps_.query().Cancel();
        });
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        TableRows& table = *order[i];
        if (request_.countBudget.count() == 0) {
            table.problem = std::string(kNotCounted);
            continue;
        }
        if (countStopped_ || clock_.Now() >= until) {
            table.problem = std::string(countStopped_ ? kCountStopped : kCountOutOfTime);
            continue;
        }
        front_.ShowStatus(Fixed(CountStatus(table.name, i + 1, order.size())));
        try {
            if (!steps_.ExecuteUnlessStopped({BuildRowCount(Name(), table.schema, table.name)}, countStopped_)) {
                table.problem = std::string(kCountStopped);
                continue;
            }
            const std::vector<ResultSet>& sets = steps_.ResultSets();
            if (!sets.empty() && !sets.front().rows.empty() && !sets.front().rows.front().empty())
                table.counted = RowCountOf(sets.front().rows.front().front());
            if (!table.counted) table.problem = std::string(kUnreadableBefore);
        } catch (const Exception&) {
            // A page the server cannot read: the catalogue's count stands in, marked. An error of
            // that severity (824) ends the connection: the run logs in again before it goes on, and
            // counts no more when it cannot.
            table.problem = std::string(countStopped_ ? kCountStopped : kUnreadableBefore);
            if (!LogInAgain()) countStopped_ = true;
        }
    }
    if (request_.countBudget.count() > 0 && !order.empty()) front_.WithdrawStop();
    step.Done();
    return tables;
}

bool RepairRun::LogInAgain() {
    try {
        LogIn(steps_.query(), request_);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void RepairRun::ReportCost() {
    if (!tablesBefore_ || !tablesAfter_) return;
    // The repair checks in turn; a verifying check after the last one says what is left.
    std::vector<std::vector<ServerMessage>> repairs;
    std::vector<ServerMessage> left;
    for (const RanCheck& check : checks_) {
        if (!check.sent) continue;
        if (check.kind == RanCheck::Kind::Repair) repairs.push_back(check.messages);
        left = check.kind == RanCheck::Kind::Verify ? check.messages : std::vector<ServerMessage>{};
    }
    // A 2000-generation server's second check finds only what the first left: both count whole.
    const bool eachWhole = setup_.procedure == Procedure::Server2000;
    std::vector<ServerMessage> all;
    for (const std::vector<ServerMessage>& messages : repairs) all.insert(all.end(), messages.begin(), messages.end());
    const std::vector<TableCost> costs = CompareTables(*tablesBefore_, *tablesAfter_,
                                                       eachWhole ? FindingsOf(all) : FindingsOfRepairs(repairs), FindingsOf(left));
    report_.costLine = CostLine(costs);
    report_.costTable = CostLines(costs);
    if (!costs.empty()) costCsv_ = CostCsv(costs);
}

bool RepairRun::DetachAndPutFilesBack(const std::vector<std::string>& serverFiles) {
    const std::string& name = Name();
    steps_.RunReported(RunStep::OfflineForDetach, {BuildSetOffline(name)});
    bool detached = steps_.RunReported(RunStep::Detach, {BuildDetachDatabase(name)});
    // From 2005 on a database the server could not recover is let go of in emergency mode.
    if (!detached && setup_.procedure == Procedure::LaterServer &&
        steps_.RunReported(RunStep::EmergencyForDetach, {BuildSetEmergency(name)})) {
        detached = steps_.RunReported(RunStep::Detach, {BuildDetachDatabase(name)});
    }
    if (!detached) {
        notice_.Tell(NotDetached(name));
        moves_->TellFilesNotBack();
        return false;
    }
    StepRunner::Step step = steps_.Start(RunStep::RemoveServerFiles);
    for (const std::string& path : serverFiles) files_.Delete(path);
    moves_->PutFilesBack();
    if (!moves_->DataFileBack() || moves_->LogMoved() || !moves_->FlushFolderOf(Paths().dataFile)) {
        step.Failed({});
        moves_->TellFilesNotBack();
        return false;
    }
    step.Done();
    return true;
}

// Only a run of its own moves puts back: a database repaired in place was registered before the run,
// and a run cut short has its own undo. No repair check went through, so the data file is as the run
// found it.
void RepairRun::PutBackWhenNoRepairGetsPast() {
    if (outcome_ == RunOutcome::Proven || setup_.inPlace || setup_.cutShort || !moves_ || !NoRepairGetsPast()) return;
    front_.ShowStatus(Fixed(kStatusPutBack));
    // A log at the log path is the server's when this run made the path free and a new log appeared.
    std::vector<std::string> serverFiles;
    if (newLog_) serverFiles.push_back(Paths().log);
    if (!DetachAndPutFilesBack(serverFiles)) return;
    // Each file the server could not open is named, but the log the repair was to rebuild.
    std::vector<std::string> named;
    for (const SaidUnder& group : steps_.Said()) {
        if (IsExpectedRefusal(group.step)) continue;
        for (const ServerMessage& message : group.messages) {
            const std::optional<std::string> path = FileNamedIn(message);
            if (path && !SameServerPath(*path, Paths().log) && std::find(named.begin(), named.end(), *path) == named.end())
                named.push_back(*path);
        }
    }
    for (const std::string& path : named) report_.outcome.push_back(RefusalText::ServerCannotOpen(path));
    report_.outcome.emplace_back(kPutBackAfterRefusal);
}

bool RepairRun::NoRepairGetsPast() const {
    bool blocked = false;
    for (const StepRecord& step : steps_.Steps()) {
        if (IsRepairCheck(step.step) && step.outcome == ReportStep::Outcome::Done) return false;
        if (step.outcome != ReportStep::Outcome::Failed || IsExpectedRefusal(step.step)) continue;
        for (const SaidUnder& group : steps_.Said()) {
            if (group.step != step.step) continue;
            for (const ServerMessage& message : group.messages) blocked = blocked || BlocksEveryRepair(message);
        }
    }
    return blocked;
}

// The refusals of the steps that failed or were stopped, explained; but for the two steps whose
// refusal the procedures expect.
void RepairRun::ExplainFailedSteps() {
    for (const StepRecord& step : steps_.Steps()) {
        if (step.outcome != ReportStep::Outcome::Failed && step.outcome != ReportStep::Outcome::Stopped) continue;
        if (IsExpectedRefusal(step.step)) continue;
        for (const SaidUnder& group : steps_.Said()) {
            if (group.step == step.step) notice_.Explain(group.messages);
        }
    }
}

// Writes the report beside the data file; the run's end shows it.
void RepairRun::WriteReport() {
    report_.duration = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - runStart_);
    if (outcome_ != RunOutcome::Proven) {
        ExplainFailedSteps();
        report_.explanations = notice_.explanations;
    }
    ReportCost();
    details_ = FormatReport(report_);
    const std::string& reportPath = Paths().report;
    reportSaved_ = !reportPath.empty() && files_.WriteNew(reportPath, details_);
    reportNote_ = Join(reportSaved_ ? kReportSaved : kReportNotSaved, reportPath);
    // The table of rows beside the report, for a spreadsheet.
    if (reportSaved_ && !costCsv_.empty()) {
        const std::string csvPath = reportPath.substr(0, reportPath.size() - 4) + ".csv";
        if (files_.WriteNew(csvPath, costCsv_)) costNote_ = Join(CostText::kCsvSaved, csvPath);
    }
}

// A run that went through says how it ended: every text of the end but the last on its own, the
// last one with the report. A run that stopped says in one notice why, and what became of the
// files and the copy.
RunEnd RepairRun::End() const {
    RunEnd end;
    end.outcome = outcome_;
    end.planShownOnly = planShownOnly_;
    end.readOutFrom = readOutFrom_;
    const std::vector<std::string>& texts = report_.outcome;
    // Under the server's words, what they mean and what to do, when the run did not prove the repair.
    const std::string explained = outcome_ == RunOutcome::Proven || notice_.explanations.empty()
                                      ? std::string()
                                      : Join(RefusalText::kExplained, Join("\n", JoinAll(notice_.explanations, "\n")));
    if (!reportNote_.empty() && !texts.empty()) {
        // What went wrong after the report was written (the journal could not be removed).
        if (!notice_.texts.empty()) end.notices.push_back(Notice(EndNotice::Kind::Information, JoinAll(notice_.texts, "\n")));
        if (!explained.empty()) end.notices.push_back(Notice(EndNotice::Kind::Information, explained));
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) end.notices.push_back(Notice(EndNotice::Kind::Information, texts[i]));
        EndNotice result = Notice(EndNotice::Kind::Result, texts.back());
        result.note = costNote_.empty() ? reportNote_ : Join(reportNote_, Join("\n", costNote_));
        // A database without user tables has nothing to cost: the report alone says so.
        if (!report_.costTable.empty()) {
            result.cost = report_.costLine;
            result.costTable = report_.costTable;
        }
        result.checks = report_.checkFindings;
        result.details = details_;
        result.reportSaved = reportSaved_;
        end.notices.push_back(std::move(result));
    } else if (notice_.serverError && notice_.texts.empty()) {
        end.notices.push_back(Notice(EndNotice::Kind::Error, explained.empty() ? *notice_.serverError
                                                                               : Join(WithFullStop(*notice_.serverError),
                                                                                      Join("\n", explained))));
    } else if (notice_.serverError) {
        // The server's message as the error display would show it alone, then the tool's own texts.
        std::vector<std::string> lines = notice_.texts;
        if (!explained.empty()) lines.push_back(explained);
        end.notices.push_back(
            Notice(EndNotice::Kind::Stop, Join(WithFullStop(*notice_.serverError), Join("\n", JoinAll(lines, "\n")))));
    } else if (!notice_.texts.empty()) {
        std::vector<std::string> lines = notice_.texts;
        if (!explained.empty()) lines.push_back(explained);
        end.notices.push_back(Notice(notice_.errorDisplay ? EndNotice::Kind::Stop : EndNotice::Kind::Information,
                                     JoinAll(lines, "\n")));
    }
    return end;
}

}  // namespace repair_run

RunEnd RunRepair(const RunRequest& request, RunFront& front, Query& query, FileSystem& files, const RunClock& clock) {
    repair_run::RepairRun run(request, front, nullptr, query, files, clock);
    return run.Run();
}

RunEnd RunRepair(const RunRequest& request, ReviewFront& front, Query& query, FileSystem& files,
                 const RunClock& clock) {
    repair_run::RepairRun run(request, front, &front, query, files, clock);
    return run.Run();
}

}  // namespace quenlor
