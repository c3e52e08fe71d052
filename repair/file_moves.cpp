// The files a run moves, with its journal.

#include "repair/file_moves.h"

#include "repair/repair_texts.h"
#include "repair/text_parts.h"

namespace quenlor {

using namespace RepairText;

bool FileMoves::StartJournal(const RepairJournal& journal) {
    if (WriteJournal(files_, paths_.journal, journal, false)) return true;
    notice_.Tell(Join(kJournalNotWritten, paths_.journal));
    return false;
}

void FileMoves::EndJournal() {
    if (!files_.Delete(paths_.journal)) notice_.Tell(Join(kJournalKept, paths_.journal));
}

void FileMoves::TakeOverCutShortRun() {
    parkTried_ = true;
    logMoved_ = logWasMoved_ = files_.Exists(paths_.logBackup);
    if (logMoved_) report_.oldLogPath = paths_.logBackup;
}

bool FileMoves::RecordStep(const JournalStep& step) {
    return AppendJournalStep(files_, paths_.journal, step);
}

bool FileMoves::MoveOldLogAside() {
    logMoved_ = files_.Rename(paths_.log, paths_.logBackup);
    logWasMoved_ = logMoved_;
    if (logMoved_) report_.oldLogPath = paths_.logBackup;
    if (!logMoved_ || FlushFolderOf(paths_.logBackup)) return true;
    PutOldLogBack();
    if (!logMoved_) report_.oldLogPath.clear();
    TellFilesNotBack();
    return false;
}

bool FileMoves::ParkDataFile() {
    parkTried_ = true;
    if (files_.Rename(paths_.dataFile, paths_.parked)) {
        if (FlushFolderOf(paths_.parked)) return true;
        PutFilesBack();
        TellFilesNotBack();
        return false;
    }
    PutOldLogBack();
    if (!logMoved_) report_.oldLogPath.clear();
    notice_.Tell(Join(kDataFileNotMoved, paths_.dataFile));
    return false;
}

bool FileMoves::SwapStubForDataFile() {
    files_.Delete(paths_.dataFile);
    files_.Delete(paths_.log);
    const bool stubDataLeft = files_.Exists(paths_.dataFile);
    const bool stubLogLeft = files_.Exists(paths_.log);
    const bool dataFileBack = !stubDataLeft && files_.Rename(paths_.parked, paths_.dataFile);
    if (!stubDataLeft && !stubLogLeft) {
        if (!dataFileBack) notice_.Tell(Join(kDataFileNotPutBack, paths_.parked));
        return dataFileBack && FlushFolderOf(paths_.dataFile);
    }
    if (stubDataLeft) notice_.Tell(Join(kStubFileNotDeleted, paths_.dataFile));
    if (stubLogLeft) notice_.Tell(Join(kStubFileNotDeleted, paths_.log));
    if (!dataFileBack) notice_.Tell(Join(kDataFileNowAt, paths_.parked));
    return false;
}

void FileMoves::PutOldLogBack() {
    if (logMoved_) logMoved_ = !files_.Rename(paths_.logBackup, paths_.log);
}

void FileMoves::PutFilesBack() {
    if (parkTried_) files_.Rename(paths_.parked, paths_.dataFile);
    PutOldLogBack();
}

bool FileMoves::FlushFolderOf(const std::string& path) {
    const std::string folder = FolderToFlush(path);
    if (files_.Flush(folder)) return true;
    notice_.Tell(Join(kMoveNotFlushed, folder));
    return false;
}

bool FileMoves::DataFileBack() const {
    return (!parkTried_ || !files_.Exists(paths_.parked)) && files_.Exists(paths_.dataFile);
}

void FileMoves::TellFilesNotBack() {
    if (!DataFileBack()) notice_.Tell(Join(kDataFileNowAt, paths_.parked));
    if (logMoved_) notice_.Tell(Join(kOldLogNowAt, paths_.logBackup));
}

}  // namespace quenlor
