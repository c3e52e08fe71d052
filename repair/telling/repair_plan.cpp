// The plan of a run as the user confirms it.

#include "repair/telling/repair_plan.h"

#include "repair/setup/data_file_check.h"
#include "repair/telling/plan_texts.h"
#include "repair/telling/repair_report.h"
#include "repair/server/repair_statements.h"

#include <vector>

namespace quenlor {

using namespace PlanText;

namespace {

constexpr const char* kStepIndent = "  ";
constexpr const char* kStatementIndent = "      ";

class PlanLines {
public:
    void Line(std::string_view text) { (text_ += text) += "\n"; }
    void Step(std::string_view text) { ((text_ += kStepIndent + std::to_string(++step_) + ". ") += text) += "\n"; }
    void Statements(const std::vector<std::string>& statements) {
        for (const std::string& statement : statements) text_ += kStatementIndent + statement + "\n";
    }
    std::string All() const { return text_; }

private:
    std::string text_;
    int step_ = 0;
};

void StubSwap(PlanLines& plan, const RepairPlanFacts& f, std::string_view stubStep,
              const std::vector<std::string>& stub) {
    plan.Step(stubStep);
    plan.Statements(stub);
    plan.Step(SwapBack(f.dataFilePath, f.logPath, f.parkedPath));
    for (const FilePlace& secondary : f.secondaries) plan.Line("    " + SwapBackSecondary(secondary.path, secondary.aside));
}

// The secondary data files go aside with the primary, and each is copied where the primary is.
void MoveSecondaries(PlanLines& plan, const RepairPlanFacts& f) {
    for (const FilePlace& secondary : f.secondaries) plan.Step(FileStep(kMoveSecondary, secondary.path, secondary.aside));
}

// The unfinished copies go just before the copies are made.
void RemoveUnfinishedCopies(PlanLines& plan, const RepairPlanFacts& f) {
    for (const std::string& path : f.unfinishedCopies) plan.Line("    " + RemoveUnfinishedCopy(path));
}

void CopySecondaries(PlanLines& plan, const RepairPlanFacts& f, bool parked) {
    for (std::size_t i = 0; i < f.secondaries.size() && i < f.secondaryCopyPaths.size(); ++i) {
        plan.Step(FileStep(kCopySecondary, parked ? f.secondaries[i].aside : f.secondaries[i].path,
                           f.secondaryCopyPaths[i]));
    }
}

std::vector<std::string> SecondaryPaths(const RepairPlanFacts& f) {
    std::vector<std::string> paths;
    for (const FilePlace& secondary : f.secondaries) paths.push_back(secondary.path);
    return paths;
}

// Batches 2 to 8; what of batch 2 the server leaves undone goes again alone. In place, batch 2
// is not sent whole: only its statements whose effect the server does not show yet, each alone.
void Server2000Batches(PlanLines& plan, const RepairPlanFacts& f) {
    for (int batch = 2; batch <= kLastBatch; ++batch) {
        if (batch == 2 && f.inPlace) {
            plan.Step(kRebuildLogInPlace);
        } else {
            plan.Step(StatementsOf(BatchStepName(batch)));
        }
        plan.Statements(BuildBatch(batch, f.databaseName, f.dataFilePath, f.logPath));
        if (batch == 2 && !f.inPlace) plan.Line("    " + kSentAgainAlone);
    }
}

void EmergencyRepair(PlanLines& plan, const RepairPlanFacts& f) {
    const std::string& name = f.databaseName;
    plan.Step(kEmergencyRepair);
    plan.Statements({BuildSetOnline(name), BuildSetEmergency(name), BuildSetSingleUser(name),
                     BuildEmergencyRepairCheck(name), BuildVerifyingCheck(name)});
    plan.Step(kMultiUser);
    plan.Statements({BuildSetMultiUser(name)});
}

void Server2000Steps(PlanLines& plan, const RepairPlanFacts& f) {
    plan.Step(FileStep(kMoveDataFile, f.dataFilePath, f.parkedPath));
    MoveSecondaries(plan, f);
    if (!f.copyPath.empty()) {
        plan.Step(FileStep(kCopyDataFile, f.parkedPath, f.copyPath));
        RemoveUnfinishedCopies(plan, f);
        CopySecondaries(plan, f, true);
    }
    StubSwap(plan, f, kStub2000, BuildStub2000(f.databaseName, f.dataFilePath, f.stubSecondaries, true));
    Server2000Batches(plan, f);
}

void LaterServerSteps(PlanLines& plan, const RepairPlanFacts& f) {
    const std::string& name = f.databaseName;
    if (!f.copyPath.empty()) {
        plan.Step(FileStep(kCopyDataFile, f.dataFilePath, f.copyPath));
        RemoveUnfinishedCopies(plan, f);
        CopySecondaries(plan, f, false);
    }
    if (f.attachFirst) {
        plan.Step(kAttach);
        plan.Statements(BuildAttachRebuildLog(name, f.dataFilePath, SecondaryPaths(f)));
        plan.Line("  " + kIfAttachRefused);
    }
    plan.Step(FileStep(kMoveDataFile, f.dataFilePath, f.parkedPath));
    MoveSecondaries(plan, f);
    StubSwap(plan, f, kStub, BuildStubWithLog(name, f.dataFilePath, f.logPath, f.stubSecondaries));
    EmergencyRepair(plan, f);
}

// Nothing moves and no stub is made: the copy is taken with the database offline, then the
// generation's own way from the log rebuild on.
void InPlaceSteps(PlanLines& plan, const RepairPlanFacts& f) {
    if (!f.copyPath.empty()) {
        plan.Step(kOfflineForCopy);
        plan.Statements({BuildSetOffline(f.databaseName)});
        plan.Step(FileStep(kCopyDataFile, f.dataFilePath, f.copyPath));
        RemoveUnfinishedCopies(plan, f);
        CopySecondaries(plan, f, false);
    }
    if (f.server2000) {
        Server2000Batches(plan, f);
    } else {
        EmergencyRepair(plan, f);
    }
}

// A run cut short after the stub goes on from where it stopped: the copy, the stub's swap when the
// data file is still parked, then the generation's own way from the log rebuild on.
void FinishCutShortSteps(PlanLines& plan, const RepairPlanFacts& f) {
    plan.Step(FinishCutShort(f.journalPath));
    if (f.dataFileBack) {
        InPlaceSteps(plan, f);
        return;
    }
    if (!f.copyPath.empty()) {
        plan.Step(FileStep(kCopyDataFile, f.parkedPath, f.copyPath));
        RemoveUnfinishedCopies(plan, f);
        CopySecondaries(plan, f, true);
    }
    plan.Step(kStubOffline);
    plan.Statements({BuildSetOffline(f.databaseName)});
    plan.Step(SwapBack(f.dataFilePath, f.logPath, f.parkedPath));
    for (const FilePlace& secondary : f.secondaries) plan.Line("    " + SwapBackSecondary(secondary.path, secondary.aside));
    if (f.server2000) {
        Server2000Batches(plan, f);
    } else {
        EmergencyRepair(plan, f);
    }
}

// Its undo: the database off the server, the files the server made at the run's paths deleted, and
// every file the run moved back where it was.
void UndoCutShortSteps(PlanLines& plan, const RepairPlanFacts& f) {
    const std::string& name = f.databaseName;
    plan.Step(UndoCutShort(f.journalPath));
    if (f.updatesAllowed) {
        plan.Step(kUpdatesOff);
        plan.Statements({BuildUpdatesOff()});
    }
    plan.Step(kDetach);
    plan.Statements({BuildSetOffline(name), BuildDetachDatabase(name)});
    if (f.dataFileBack) {
        plan.Step(DeleteServerFile(f.logPath));
    } else {
        plan.Step(SwapBack(f.dataFilePath, f.logPath, f.parkedPath));
    }
    for (const FilePlace& secondary : f.secondaries) plan.Line("    " + SwapBackSecondary(secondary.path, secondary.aside));
    plan.Step(FileStep(kMoveBack, f.logBackupPath, f.logPath));
    for (const FilePlace& log : f.otherLogs) plan.Step(FileStep(kMoveBack, log.aside, log.path));
}

}  // namespace

RepairPlanFacts PlanFactsOf(const RunSetup& setup, std::string_view databaseName) {
    const RunPaths& paths = setup.paths;
    RepairPlanFacts facts{setup.procedure == Procedure::Server2000,
                          AttachFirst(setup.header),
                          setup.inPlace.has_value(),
                          setup.inPlace ? setup.inPlace->state : std::string(),
                          std::string(databaseName),
                          paths.dataFile,
                          paths.log,
                          paths.parked,
                          paths.copies.empty() ? std::string() : paths.copies.front().copy,
                          paths.journal,
                          paths.report};
    facts.stubSecondaries = StubSecondariesOf(setup, databaseName);
    facts.secondaries = paths.secondaries;
    facts.otherLogs = paths.otherLogs;
    facts.logBackupPath = paths.logBackup;
    for (std::size_t i = 0; i < paths.copies.size(); ++i) {
        if (i > 0) facts.secondaryCopyPaths.push_back(paths.copies[i].copy);
        facts.unfinishedCopies.insert(facts.unfinishedCopies.end(), paths.copies[i].unfinished.begin(),
                                      paths.copies[i].unfinished.end());
    }
    if (setup.cutShort) {
        facts.cutShort = true;
        facts.undo = setup.cutShort->undo;
        facts.dataFileBack = setup.cutShort->dataFileBack;
        facts.updatesAllowed = setup.procedure == Procedure::Server2000 && setup.cutShort->journal.Reached(BatchStep(2));
    }
    return facts;
}

std::string BuildRepairPlan(const RepairPlanFacts& f) {
    PlanLines plan;
    plan.Line(Heading(f.databaseName, f.dataFilePath));
    // An undo repairs nothing.
    if (f.cutShort && f.undo) {
        UndoCutShortSteps(plan, f);
        plan.Step(kWriteReport + f.reportPath);
        return plan.All();
    }
    plan.Line(f.server2000 ? kServer2000 : kLaterServer);
    if (f.cutShort) {
        FinishCutShortSteps(plan, f);
    } else if (f.inPlace) {
        plan.Line(InPlace(f.inPlaceState, f.logPath));
        InPlaceSteps(plan, f);
    } else {
        plan.Step(Journal(f.journalPath));
        plan.Step(FileStep(kMoveOldLogIfThere, f.logPath, f.logBackupPath));
        for (const FilePlace& log : f.otherLogs) plan.Step(FileStep(kMoveOldLog, log.path, log.aside));
        if (f.server2000) {
            Server2000Steps(plan, f);
        } else {
            LaterServerSteps(plan, f);
        }
    }
    plan.Step(kCheckAndReport + f.reportPath);
    if (f.copyPath.empty()) plan.Line(kNoCopy);
    plan.Line(kDataLossWarning);
    return plan.All();
}

}  // namespace quenlor
