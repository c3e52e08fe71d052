// The files a run moves, with its journal.

#include "repair/files/file_moves.h"

#include "repair/telling/repair_texts.h"
#include "repair/telling/text_parts.h"

#include <algorithm>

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
    otherLogsMoved_.clear();
    for (const FilePlace& log : paths_.otherLogs) otherLogsMoved_.push_back(files_.Exists(log.aside));
    if (logMoved_) report_.oldLogPath = paths_.logBackup;
}

bool FileMoves::RecordStep(const JournalStep& step, bool changes) {
    return AppendJournalStep(files_, paths_.journal, step, changes);
}

bool FileMoves::MoveOldLogAside() {
    logMoved_ = files_.Rename(paths_.log, paths_.logBackup);
    logWasMoved_ = logMoved_;
    if (logMoved_) report_.oldLogPath = paths_.logBackup;
    bool durable = !logMoved_ || FlushFolderOf(paths_.logBackup);
    otherLogsMoved_.assign(paths_.otherLogs.size(), false);
    for (std::size_t i = 0; durable && i < paths_.otherLogs.size(); ++i) {
        const FilePlace& log = paths_.otherLogs[i];
        otherLogsMoved_[i] = files_.Rename(log.path, log.aside);
        durable = !otherLogsMoved_[i] || FlushFolderOf(log.aside);
    }
    if (durable) return true;
    PutOldLogBack();
    if (!logMoved_) report_.oldLogPath.clear();
    TellFilesNotBack();
    return false;
}

bool FileMoves::ParkDataFile() {
    parkTried_ = true;
    if (!files_.Rename(paths_.dataFile, paths_.parked)) {
        PutOldLogBack();
        if (!logMoved_) report_.oldLogPath.clear();
        notice_.Tell(Join(kDataFileNotMoved, paths_.dataFile));
        return false;
    }
    bool durable = FlushFolderOf(paths_.parked);
    for (const FilePlace& secondary : paths_.secondaries) {
        if (!durable) break;
        if (!files_.Rename(secondary.path, secondary.aside)) {
            PutFilesBack();
            notice_.Tell(Join(kDataFileNotMoved, secondary.path));
            TellFilesNotBack();
            return false;
        }
        durable = FlushFolderOf(secondary.aside);
    }
    if (durable) return true;
    PutFilesBack();
    TellFilesNotBack();
    return false;
}

bool FileMoves::SwapStubForDataFile() {
    // The stub's file at each real data file's path, and its log.
    std::vector<FilePlace> dataFiles = {{paths_.dataFile, paths_.parked}};
    dataFiles.insert(dataFiles.end(), paths_.secondaries.begin(), paths_.secondaries.end());
    for (const FilePlace& file : dataFiles) files_.Delete(file.path);
    files_.Delete(paths_.log);
    bool stubLeft = false;
    bool everyFileBack = true;
    std::vector<std::string> notBack;
    for (const FilePlace& file : dataFiles) {
        const bool stubDataLeft = files_.Exists(file.path);
        if (stubDataLeft) {
            notice_.Tell(Join(kStubFileNotDeleted, file.path));
            stubLeft = true;
        }
        if (stubDataLeft || !files_.Rename(file.aside, file.path)) {
            everyFileBack = false;
            notBack.push_back(file.aside);
        }
    }
    const bool stubLogLeft = files_.Exists(paths_.log);
    if (stubLogLeft) notice_.Tell(Join(kStubFileNotDeleted, paths_.log));
    if (!stubLeft && !stubLogLeft) {
        for (const std::string& parked : notBack) notice_.Tell(Join(kDataFileNotPutBack, parked));
        if (!everyFileBack) return false;
        for (const FilePlace& file : dataFiles) {
            if (!FlushFolderOf(file.path)) return false;
        }
        return true;
    }
    for (const std::string& parked : notBack) notice_.Tell(Join(kDataFileNowAt, parked));
    return false;
}

void FileMoves::PutOldLogBack() {
    if (logMoved_) logMoved_ = !files_.Rename(paths_.logBackup, paths_.log);
    for (std::size_t i = 0; i < otherLogsMoved_.size(); ++i) {
        if (otherLogsMoved_[i]) otherLogsMoved_[i] = !files_.Rename(paths_.otherLogs[i].aside, paths_.otherLogs[i].path);
    }
}

void FileMoves::PutSecondariesBack() {
    for (const FilePlace& secondary : paths_.secondaries) files_.Rename(secondary.aside, secondary.path);
}

void FileMoves::PutFilesBack() {
    if (parkTried_) {
        files_.Rename(paths_.parked, paths_.dataFile);
        PutSecondariesBack();
    }
    PutOldLogBack();
}

bool FileMoves::FlushFolderOf(const std::string& path) {
    const std::string folder = FolderToFlush(path);
    if (files_.Flush(folder)) return true;
    notice_.Tell(Join(kMoveNotFlushed, folder));
    return false;
}

bool FileMoves::DataFileBack() const {
    const auto back = [this](const std::string& path, const std::string& parked) {
        return (!parkTried_ || !files_.Exists(parked)) && files_.Exists(path);
    };
    if (!back(paths_.dataFile, paths_.parked)) return false;
    for (const FilePlace& secondary : paths_.secondaries) {
        if (!back(secondary.path, secondary.aside)) return false;
    }
    return true;
}

bool FileMoves::LogMoved() const {
    return logMoved_ || std::find(otherLogsMoved_.begin(), otherLogsMoved_.end(), true) != otherLogsMoved_.end();
}

void FileMoves::TellFilesNotBack() {
    if ((parkTried_ && files_.Exists(paths_.parked)) || !files_.Exists(paths_.dataFile))
        notice_.Tell(Join(kDataFileNowAt, paths_.parked));
    for (const FilePlace& secondary : paths_.secondaries) {
        if (parkTried_ && files_.Exists(secondary.aside)) notice_.Tell(Join(kDataFileNowAt, secondary.aside));
    }
    if (logMoved_) notice_.Tell(Join(kOldLogNowAt, paths_.logBackup));
    for (std::size_t i = 0; i < otherLogsMoved_.size(); ++i) {
        if (otherLogsMoved_[i]) notice_.Tell(Join(kOldLogNowAt, paths_.otherLogs[i].aside));
    }
}

}  // namespace quenlor
