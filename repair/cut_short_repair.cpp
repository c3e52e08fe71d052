// The end of a run cut short after the server created its stub: the stub lets go of the data
// file's path and the data file takes its place, if that had not happened yet, then the
// generation's own way from the log rebuild on, as the run would have gone on.

#include "repair/repair_run.h"
#include "repair/repair_statements.h"
#include "repair/repair_texts.h"
#include "repair/text_parts.h"

namespace quenlor::repair_run {

using namespace RepairText;

void RepairRun::FinishCutShortRun() {
    report_.way = std::string(kCutShortWay);
    const CutShortRun& cutShort = *setup_.cutShort;
    if (!cutShort.dataFileBack) {
        if (setup_.safetyCopy && !MakeSafetyCopy(Paths().parked, kCopyFailed)) return;
        // Offline the stub holds no file open; a stub already offline stays so.
        front_.ShowStatus(Fixed(kStatusStubOffline));
        steps_.RunReported(kStepStubOffline, {BuildSetOffline(Name())});
        if (!SwapStubForDataFile()) return;
    } else if (setup_.safetyCopy && !CopyInPlace()) {
        return;
    }

    // A log at the log path counts as the repair's own only when the run cut short had begun to
    // rebuild it: the stub's own log goes at the swap.
    const bool later = setup_.procedure == Procedure::LaterServer;
    const std::string rebuildStep = later ? std::string(kStepEmergencyCheck) : BatchStepName(2);
    const bool logPathFree = !files_.Exists(Paths().log) || cutShort.journal.Reached(rebuildStep);
    if (later) {
        RunEmergencyRepair(logPathFree);
        return;
    }
    front_.ShowStatus(Fixed(kStatusLogRebuild));
    if (!files_.Exists(Paths().log)) steps_.RunReported(BatchStepName(2), Batch(2));
    FinishOnServer2000(logPathFree);
}

}  // namespace quenlor::repair_run
