// The safety copy of the data file.

#include "repair/safety_copy.h"

#include <map>

#include "repair/repair_texts.h"
#include "repair/run_paths.h"
#include "repair/status_texts.h"
#include "repair/text_parts.h"

#include <chrono>
#include <optional>

namespace quenlor {

namespace {

std::string SafetyCopyBase(std::string_view dataFilePath) {
    return Join(dataFilePath, ".before-repair");
}

}  // namespace

std::string SafetyCopyPathFor(std::string_view dataFilePath, const FileSystem& files) {
    for (int number = 1; number <= kLastPathNumber; ++number) {
        std::string path = NumberedPath(SafetyCopyBase(dataFilePath), number, "");
        if (!files.Exists(path) && !files.Exists(UnfinishedCopyPathFor(path))) return path;
    }
    return {};
}

std::string UnfinishedCopyPathFor(std::string_view copyPath) {
    return Join(copyPath, ".partial");
}

std::vector<std::string> RemoveUnfinishedCopies(std::string_view dataFilePath, FileSystem& files) {
    std::vector<std::string> removed;
    for (int number = 1; number <= kLastPathNumber; ++number) {
        std::string path = UnfinishedCopyPathFor(NumberedPath(SafetyCopyBase(dataFilePath), number, ""));
        if (files.Exists(path) && files.Delete(path)) removed.push_back(std::move(path));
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

bool SafetyCopy::Make(const std::string& from, const std::string& dataFilePath, std::string_view failed) {
    report_.unfinishedCopiesRemoved = RemoveUnfinishedCopies(dataFilePath, files_);
    const std::optional<std::uint64_t> size = files_.FileSize(from);
    const std::string copyPath = SafetyCopyPathFor(dataFilePath, files_);
    if (!size || copyPath.empty()) {
        notice_.Tell(Join(failed, copyPath.empty() ? dataFilePath : copyPath));
        return false;
    }
    const std::optional<std::uint64_t> free = files_.FreeSpace(std::string(FolderOf(dataFilePath)));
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
    report_.safetyCopyPath = copyPath;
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

bool SafetyCopy::MakeOfSecondary(const std::string& from, const std::string& dataFilePath, std::string_view failed) {
    const std::string primaryCopy = report_.safetyCopyPath;
    const bool made = Make(from, dataFilePath, failed);
    if (made) report_.secondaryCopyPaths.push_back(report_.safetyCopyPath);
    report_.safetyCopyPath = primaryCopy;
    return made;
}

void SafetyCopy::TellKept() {
    if (!report_.safetyCopyPath.empty()) notice_.Tell(Join(RepairText::kCopyKeptAt, report_.safetyCopyPath));
    for (const std::string& copy : report_.secondaryCopyPaths) notice_.Tell(Join(RepairText::kCopyKeptAt, copy));
}

}  // namespace quenlor
