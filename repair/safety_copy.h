#pragma once

// The safety copy of the data file, made before the server opens it: the folder's free space, the
// copy under a name that says it is unfinished, its progress, and the rename to the name the user
// is told to keep.

#include "platform/file_system.h"
#include "repair/repair_report.h"
#include "repair/run_clock.h"
#include "repair/run_front.h"
#include "repair/stop_notice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor {

// Where the safety copy of a data file goes: beside it as "<data file name>.before-repair",
// numbered when that name or its unfinished name is taken; empty when no name is free.
std::string SafetyCopyPathFor(std::string_view dataFilePath, const FileSystem& files);

// The name a copy has while it is written: the copy's path and ".partial".
std::string UnfinishedCopyPathFor(std::string_view copyPath);

// Deletes what a run stopped in the middle of its copy left: the unfinished name of each
// safety copy name of this data file (numbered or not). Returns the paths it deleted; one it
// cannot delete stays, and its number is not used.
std::vector<std::string> RemoveUnfinishedCopies(std::string_view dataFilePath, FileSystem& files);

// A copy that is whole under its name or not there at all, even after a crash or a power
// cut: the copy is written under its unfinished name, flushed to the disk, renamed to copyPath
// without replacing anything, and the folder flushed. A failure leaves nothing of this copy
// under either name.
bool CopyDurably(FileSystem& files, const std::string& from, const std::string& copyPath,
                 const std::function<void(std::uint64_t copied, std::uint64_t total)>& progress);

class SafetyCopy {
public:
    SafetyCopy(FileSystem& files, RunFront& front, const RunClock& clock, StopNotice& notice, RepairReport& report)
        : files_(files), front_(front), clock_(clock), notice_(notice), report_(report) {}

    // Copies `from` (the data file, or where it is parked) beside the data file, after removing
    // what an earlier run's unfinished copy left and checking the folder's free space. On a stop
    // it says why, beginning with `failed` where the copy itself failed; the caller puts the files back.
    bool Make(const std::string& from, const std::string& dataFilePath, std::string_view failed);
    // Before the copies of several data files: each folder has room for all the copies made in it.
    bool RoomForAll(const std::vector<std::pair<std::string, std::string>>& fromAndDataFile);
    // The copy of a secondary data file, after the primary's: the same, kept in the report's list.
    bool MakeOfSecondary(const std::string& from, const std::string& dataFilePath, std::string_view failed);
    // A run that stops before its report still names the copy it made.
    void TellKept();

private:
    FileSystem& files_;
    RunFront& front_;
    const RunClock& clock_;
    StopNotice& notice_;
    RepairReport& report_;
};

}  // namespace quenlor
