#pragma once

// The safety copy of the data file, made before the server opens it: the folder's free space, the
// copy under a name that says it is unfinished, its progress, and the rename to the name the user
// is told to keep.

#include "platform/file_system.h"
#include "repair/telling/repair_report.h"
#include "repair/run/run_clock.h"
#include "repair/run/run_front.h"
#include "repair/setup/run_paths.h"
#include "repair/run/stop_notice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor {

// Where the safety copy of a data file goes: beside it as "<data file name>.before-repair",
// numbered when a copy of that name is there; and the unfinished copies that runs stopped in the
// middle of their copy left under this data file's copy names (numbered or not), which the run
// deletes first, so that their numbers are free again.
CopyPlace SafetyCopyPlaceFor(std::string_view dataFilePath, const FileSystem& files);

// The name a copy has while it is written: the copy's path and ".partial".
std::string UnfinishedCopyPathFor(std::string_view copyPath);

// Deletes the unfinished copies named; returns those it deleted. One it cannot delete stays.
std::vector<std::string> RemoveUnfinishedCopies(const std::vector<std::string>& unfinished, FileSystem& files);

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

    // Copies `from` (the data file, or where it is parked) to the place's copy, after removing the
    // unfinished copies an earlier run left and checking the folder's free space. On a stop it
    // says why, beginning with `failed` where the copy itself failed; the caller puts the files back.
    bool Make(const std::string& from, const CopyPlace& place, std::string_view failed);
    // Before the copies of several data files: each folder has room for all the copies made in it.
    bool RoomForAll(const std::vector<std::pair<std::string, std::string>>& fromAndDataFile);
    // The copy of a secondary data file, after the primary's: the same, kept in the report's list.
    bool MakeOfSecondary(const std::string& from, const CopyPlace& place, std::string_view failed);
    // A run that stops before its report still names the copy it made.
    void TellKept();
    // Where the copy of the data file was made whole; empty while none was.
    const std::string& MadeAt() const { return madeAt_; }

private:
    // The copy itself; true when it is whole under its name.
    bool Copy(const std::string& from, const CopyPlace& place, std::string_view failed);

    FileSystem& files_;
    RunFront& front_;
    const RunClock& clock_;
    StopNotice& notice_;
    RepairReport& report_;
    std::string madeAt_;
};

}  // namespace quenlor
