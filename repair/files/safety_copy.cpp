// The safety copy of the data file.

#include "repair/files/safety_copy.h"

#include "repair/telling/repair_texts.h"
#include "repair/setup/run_paths.h"
#include "repair/telling/status_texts.h"
#include "repair/telling/text_parts.h"

#include <chrono>
#include <map>
#include <optional>

namespace quenlor {

namespace {

std::string SafetyCopyBase(std::string_view dataFilePath) {
    return Join(dataFilePath, ".before-repair");
}

}  // namespace

CopyPlace SafetyCopyPlaceFor(std::string_view dataFilePath, const FileSystem& files) {
    CopyPlace place{std::string(dataFilePath), {}};
    for (int number = 1; number <= kLastPathNumber; ++number) {
        std::string path = NumberedPath(SafetyCopyBase(dataFilePath), number, "");
        if (place.copy.empty() && !files.Exists(path)) place.copy = path;
        std::string unfinished = UnfinishedCopyPathFor(path);
        if (files.Exists(unfinished)) place.unfinished.push_back(std::move(unfinished));
    }
    return place;
}

std::string UnfinishedCopyPathFor(std::string_view copyPath) {
    return Join(copyPath, ".partial");
}

std::vector<std::string> RemoveUnfinishedCopies(const std::vector<std::string>& unfinished, FileSystem& files) {
    std::vector<std::string> removed;
    for (const std::string& path : unfinished) {
        if (files.Delete(path)) removed.push_back(path);
    }
    return removed;
}

bool CopyDurably(FileSystem& files, const std::string& from, const std::string& copyPath,
                 const std::function<void(std::uint64_t copied, std::uint64_t total)>& progress) {
    const std::string unfinished = UnfinishedCopyPathFor(copyPath);
    // CopyToNew leaves nothing when it fails; each later step's failure removes what this copy made.
    if (!files.CopyToNew(from, unfinished, progress)) return false;
    if (!files.Flush(unfinished) || !files.Rename(unfinished, copyPath)) {
        files.Delete(unfinished);
        return false;
    }
    if (!files.Flush(FolderToFlush(copyPath))) {
        files.Delete(copyPath);
        return false;
    }
    return true;
}

bool SafetyCopy::Make(const std::string& from, const CopyPlace& place, std::string_view failed) {
    if (!Copy(from, place, failed)) return false;
    madeAt_ = place.copy;
    report_.safetyCopyPath = place.copy;
    return true;
}

// An unfinished copy that cannot be deleted keeps its name taken: the copy meant for that name fails.
bool SafetyCopy::Copy(const std::string& from, const CopyPlace& place, std::string_view failed) {
    const std::vector<std::string> removed = RemoveUnfinishedCopies(place.unfinished, files_);
    report_.unfinishedCopiesRemoved.insert(report_.unfinishedCopiesRemoved.end(), removed.begin(), removed.end());
    const std::optional<std::uint64_t> size = files_.FileSize(from);
    const std::string& copyPath = place.copy;
    if (!size || copyPath.empty()) {
        notice_.Tell(Join(failed, copyPath.empty() ? place.dataFile : copyPath));
        return false;
    }
    const std::optional<std::uint64_t> free = files_.FreeSpace(std::string(FolderOf(place.dataFile)));
    if (free && *free < *size) {
        notice_.Tell(RepairText::NotEnoughSpace(MegabytesNeeded(*size), MegabytesFree(*free)));
        return false;
    }
    const auto copyStart = clock_.Now();
    front_.ShowStatus(Fixed(CopyStatus(0, *size, std::nullopt)));
    front_.ShowProgress(0);
    const bool copied = CopyDurably(files_, from, copyPath, [&](std::uint64_t done, std::uint64_t total) {
        const std::chrono::duration<double> seconds = clock_.Now() - copyStart;
        const std::optional<double> rate =
            seconds.count() > 0 ? std::optional<double>(static_cast<double>(done) / seconds.count()) : std::nullopt;
        front_.ShowStatus(Fixed(CopyStatus(done, total, rate)));
        front_.ShowProgress(total == 0 ? 100 : static_cast<int>(done * 100 / total));
    });
    front_.ShowProgress(std::nullopt);
    if (!copied) {
        notice_.Tell(Join(failed, copyPath));
        return false;
    }
    return true;
}

bool SafetyCopy::RoomForAll(const std::vector<std::pair<std::string, std::string>>& fromAndDataFile) {
    std::map<std::string, std::uint64_t> needed;
    for (const auto& [from, dataFile] : fromAndDataFile) needed[std::string(FolderOf(dataFile))] += files_.FileSize(from).value_or(0);
    for (const auto& [folder, bytes] : needed) {
        const std::optional<std::uint64_t> free = files_.FreeSpace(folder);
        if (free && *free < bytes) {
            notice_.Tell(RepairText::NotEnoughSpace(MegabytesNeeded(bytes), MegabytesFree(*free)));
            return false;
        }
    }
    return true;
}

bool SafetyCopy::MakeOfSecondary(const std::string& from, const CopyPlace& place, std::string_view failed) {
    if (!Copy(from, place, failed)) return false;
    report_.secondaryCopyPaths.push_back(place.copy);
    return true;
}

void SafetyCopy::TellKept() {
    if (!madeAt_.empty()) notice_.Tell(Join(RepairText::kCopyKeptAt, madeAt_));
    for (const std::string& copy : report_.secondaryCopyPaths) notice_.Tell(Join(RepairText::kCopyKeptAt, copy));
}

}  // namespace quenlor
