// The end of a run cut short after the server created its stub: the stub lets go of the data
// file's path and the data file takes its place, if that had not happened yet, then the
// generation's own way from the log rebuild on, as the run would have gone on; or its undo. Each
// says whether it got through, so that the journal stays for a next run when it did not.

#include "repair/run/repair_run.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/text_parts.h"

namespace quenlor::repair_run {

using namespace RepairText;

bool RepairRun::FinishCutShortRun() {
    const CutShortRun& cutShort = *setup_.cutShort;
    if (cutShort.undo) return UndoCutShortRun();
    report_.way = std::string(kCutShortWay);
    if (!cutShort.dataFileBack) {
        if (setup_.safetyCopy && !MakeSafetyCopy(Paths().parked, kCopyFailed)) return false;
        // Offline the stub holds no file open; a stub already offline stays so.
        front_.ShowStatus(Fixed(kStatusStubOffline));
        steps_.RunReported(RunStep::StubOffline, {BuildSetOffline(Name())});
        if (!SwapStubForDataFile()) return false;
    } else if (setup_.safetyCopy && !CopyInPlace()) {
        return false;
    }

    // A log at the log path counts as the repair's own only when the run cut short had begun to
    // rebuild it: the stub's own log goes at the swap.
    const bool later = setup_.procedure == Procedure::LaterServer;
    const RunStep rebuildStep = later ? RunStep::EmergencyCheck : BatchStep(2);
    NoteLogPathBeforeRebuild(cutShort.journal.Reached(rebuildStep));
    if (later) {
        RunEmergencyRepair();
        return true;
    }
    front_.ShowStatus(Fixed(kStatusLogRebuild));
    if (!files_.Exists(Paths().log)) steps_.RunReported(BatchStep(2), Batch(2));
    FinishOnServer2000();
    return true;
}

// The database goes off the server (never dropped: its files may be the user's), then the files the
// server made give way to the ones the run moved. A database the server will not let go of stays,
// and so do the files.
bool RepairRun::UndoCutShortRun() {
    report_.way = std::string(kUndoWay);
    const CutShortRun& cutShort = *setup_.cutShort;
    front_.ShowStatus(Fixed(kStatusUndo));
    // Catalogue updates that the run cut short allowed are forbidden again, whatever comes of the undo.
    const bool updatesAllowed = setup_.procedure == Procedure::Server2000 && cutShort.journal.Reached(BatchStep(2));
    if (updatesAllowed) steps_.RunReported(RunStep::UpdatesOff, {BuildUpdatesOff()});
    // Registered on exactly these paths by the run cut short, the files there are the server's.
    // A data file's path holds the server's stub file only while the real one is parked.
    std::vector<std::string> serverFiles = {Paths().log};
    if (!cutShort.dataFileBack) serverFiles.push_back(Paths().dataFile);
    for (const FilePlace& secondary : Paths().secondaries) {
        if (files_.Exists(secondary.aside)) serverFiles.push_back(secondary.path);
    }
    if (!DetachAndPutFilesBack(serverFiles)) return false;
    if (updatesAllowed) ReportUpdatesSetting();
    report_.outcome.emplace_back(cutShort.dataFileBack ? kCutShortUndoneAfterServerOpened : kCutShortUndone);
    concluded_ = true;
    return true;
}

}  // namespace quenlor::repair_run
