#pragma once

// The files a run moves, with its journal: the old log aside, the data file parked and put back
// in the stub's place, each move flushed to the disk before the server relies on it, and what is
// where when a run stops.

#include "platform/file_system.h"
#include "repair/files/repair_journal.h"
#include "repair/telling/repair_report.h"
#include "repair/setup/run_paths.h"
#include "repair/run/stop_notice.h"

#include <string>
#include <vector>

namespace quenlor {

class FileMoves {
public:
    FileMoves(FileSystem& files, const RunPaths& paths, StopNotice& notice, RepairReport& report)
        : files_(files), paths_(paths), notice_(notice), report_(report) {}

    // Before the first move: what the run will move, beside the data file, so that a run cut short
    // is found again (repair_journal.h). A journal that cannot be written, or one an earlier run
    // left there, stops the run.
    bool StartJournal(const RepairJournal& journal);
    // The run has ended, whatever its outcome, and said where the files are.
    void EndJournal();
    // A run that finishes one cut short takes over its journal and the moves it made.
    void TakeOverCutShortRun();
    // Each step goes into the journal before it begins; false when the journal could not take it.
    // The line of a step that changes a file or the server is on the disk before the step begins;
    // the line of one that only reads goes there with the next.
    bool RecordStep(const JournalStep& step, bool changes);

    // An old log that cannot be moved stays, and the run goes on (the database's other old logs
    // alike); a move that cannot be made durable is undone where it can be and stops the run. True
    // when the run goes on.
    bool MoveOldLogAside();
    // Moves the data file, then each secondary data file, to its parked path; when one cannot
    // move, puts back what moved and says so. A move that cannot be made durable is undone where
    // it can be.
    bool ParkDataFile();
    // Deletes the stub's files (its data files and its log); each real data file takes its stub
    // file's place once that is gone. When one stays, or a data file cannot go back, says so: the
    // run stops.
    bool SwapStubForDataFile();

    // Undoes this run's moves where the original places are free.
    void PutFilesBack();
    void PutOldLogBack();
    // The server is asked to act on a moved file only once the move is on the disk. When the
    // folder cannot be flushed, says so; the caller stops the run.
    bool FlushFolderOf(const std::string& path);

    bool DataFileBack() const;
    // An old log (the one beside the data file or another of the database's) is at its backup path
    // by this run's move.
    bool LogMoved() const;
    bool LogWasMoved() const { return logWasMoved_; }  // this run moved the old log aside
    // Where the files are that could not be put back.
    void TellFilesNotBack();

private:
    FileSystem& files_;
    const RunPaths& paths_;
    StopNotice& notice_;
    RepairReport& report_;
    // Puts back the secondary data files this run parked, where their places are free.
    void PutSecondariesBack();

    bool logMoved_ = false;
    bool logWasMoved_ = false;
    bool parkTried_ = false;
    std::vector<bool> otherLogsMoved_;  // by index of paths_.otherLogs
};

}  // namespace quenlor
