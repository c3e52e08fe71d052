// The names a repair journal gives its steps.

#include "repair/journal_step_names.h"

#include "repair/cost_texts.h"
#include "repair/report_texts.h"
#include "repair/repair_texts.h"

#include <array>
#include <utility>
#include <vector>

namespace quenlor {

namespace {

// Every step a run journals, in both languages.
const std::vector<std::pair<std::string, std::string>>& StepNames() {
    static const std::vector<std::pair<std::string, std::string>> names = [] {
        using namespace RepairText;
        const std::array fixed = {
            kStepServerCheck, kStepCopy, kStepStubOffline, kStepOfflineForDetach, kStepDetach,
            kStepEmergencyForDetach, kStepRemoveServerFiles, kStepStub, kStepStubWithoutSize, kStepSwap,
            kStepFinalChecks, kStepMoves, kStepUpdatesOnAgain, kStepEmergencyStatusAgain, kStepOnlineAgain,
            kStepRebuildLogAgain, kStepUpdatesOff, kStepOffline, kStepMoveLog, kStepAttach, kStepMoveData,
            kStepOnline, kStepEmergency, kStepSingleUser, kStepEmergencyCheck, kStepVerifyCheck,
            kStepEmergencyCheckAgain, kStepVerifyCheckAgain, kStepMultiUser,
            CostText::kStepCountBefore, CostText::kStepCountAfter};
        std::vector<std::pair<std::string, std::string>> all;
        for (const Text& name : fixed)
            all.emplace_back(std::string(name.in(Language::Chinese)), std::string(name.in(Language::English)));
        for (int batch = 1; batch <= 8; ++batch)
            all.emplace_back(zh::ReportText::BatchStep(batch), en::ReportText::BatchStep(batch));
        return all;
    }();
    return names;
}

}  // namespace

std::string JournalStepName(std::string_view stepName) {
    if (RunLanguage() == Language::English) {
        for (const auto& [chinese, english] : StepNames())
            if (english == stepName) return chinese;
    }
    return std::string(stepName);
}

std::string StepNameOfJournal(std::string_view journalName) {
    if (RunLanguage() == Language::English) {
        for (const auto& [chinese, english] : StepNames())
            if (chinese == journalName) return english;
    }
    return std::string(journalName);
}

}  // namespace quenlor
