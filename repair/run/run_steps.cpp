// The steps of a run and their names.

#include "repair/run/run_steps.h"

#include "platform/errors.h"
#include "repair/telling/cost_texts.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/report_texts.h"

namespace quenlor {

namespace {

constexpr int kFirstBatch = static_cast<int>(RunStep::Batch1);
constexpr int kStepCount = static_cast<int>(RunStep::Batch8) + 1;

// The catalogues' name of every step but the batches.
Text NameOf(RunStep step) {
    using namespace RepairText;
    switch (step) {
    case RunStep::ServerCheck: return kStepServerCheck;
    case RunStep::Moves: return kStepMoves;
    case RunStep::MoveLog: return kStepMoveLog;
    case RunStep::Copy: return kStepCopy;
    case RunStep::MoveData: return kStepMoveData;
    case RunStep::Stub: return kStepStub;
    case RunStep::StubWithoutSize: return kStepStubWithoutSize;
    case RunStep::StubOffline: return kStepStubOffline;
    case RunStep::Swap: return kStepSwap;
    case RunStep::Attach: return kStepAttach;
    case RunStep::Online: return kStepOnline;
    case RunStep::Emergency: return kStepEmergency;
    case RunStep::SingleUser: return kStepSingleUser;
    case RunStep::CountBefore: return CostText::kStepCountBefore;
    case RunStep::EmergencyCheck: return kStepEmergencyCheck;
    case RunStep::VerifyCheck: return kStepVerifyCheck;
    case RunStep::EmergencyCheckAgain: return kStepEmergencyCheckAgain;
    case RunStep::VerifyCheckAgain: return kStepVerifyCheckAgain;
    case RunStep::CountAfter: return CostText::kStepCountAfter;
    case RunStep::MultiUser: return kStepMultiUser;
    case RunStep::UpdatesOnAgain: return kStepUpdatesOnAgain;
    case RunStep::EmergencyStatusAgain: return kStepEmergencyStatusAgain;
    case RunStep::OnlineAgain: return kStepOnlineAgain;
    case RunStep::RebuildLogAgain: return kStepRebuildLogAgain;
    case RunStep::UpdatesOff: return kStepUpdatesOff;
    case RunStep::Offline: return kStepOffline;
    case RunStep::OfflineForDetach: return kStepOfflineForDetach;
    case RunStep::EmergencyForDetach: return kStepEmergencyForDetach;
    case RunStep::Detach: return kStepDetach;
    case RunStep::RemoveServerFiles: return kStepRemoveServerFiles;
    case RunStep::FinalChecks: return kStepFinalChecks;
    case RunStep::Batch1:
    case RunStep::Batch2:
    case RunStep::Batch3:
    case RunStep::Batch4:
    case RunStep::Batch5:
    case RunStep::Batch6:
    case RunStep::Batch7:
    case RunStep::Batch8: break;
    }
    return Text::Same({});
}

std::optional<int> BatchOf(RunStep step) {
    const int index = static_cast<int>(step);
    if (index < kFirstBatch) return std::nullopt;
    return index - kFirstBatch + 1;
}

}  // namespace

RunStep BatchStep(int batch) {
    if (batch < 1 || batch > 8) throw Exception("no batch " + std::to_string(batch));
    return static_cast<RunStep>(kFirstBatch + batch - 1);
}

std::string StepName(RunStep step) {
    if (const std::optional<int> batch = BatchOf(step)) return ReportText::BatchStep(*batch);
    return NameOf(step).str();
}

std::string JournalName(RunStep step) {
    if (const std::optional<int> batch = BatchOf(step)) return zh::ReportText::BatchStep(*batch);
    return std::string(NameOf(step).in(Language::Chinese));
}

std::optional<RunStep> StepOfJournalName(std::string_view name) {
    for (int index = 0; index < kStepCount; ++index) {
        const auto step = static_cast<RunStep>(index);
        if (JournalName(step) == name) return step;
    }
    return std::nullopt;
}

bool IsRepairCheck(RunStep step) {
    return step == RunStep::Batch5 || step == RunStep::Batch6 || step == RunStep::EmergencyCheck ||
           step == RunStep::EmergencyCheckAgain;
}

bool IsExpectedRefusal(RunStep step) { return step == RunStep::Batch2 || step == RunStep::Online; }

bool OnlyReads(RunStep step) {
    return step == RunStep::CountBefore || step == RunStep::CountAfter || step == RunStep::FinalChecks;
}

}  // namespace quenlor
