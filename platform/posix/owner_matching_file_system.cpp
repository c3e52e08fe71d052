#include "platform/posix/owner_matching_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quenlor {

OwnerMatchingFileSystem::OwnerMatchingFileSystem(std::unique_ptr<FileSystem> inner, Owner owner)
    : inner_(std::move(inner)), owner_(owner) {}

std::optional<OwnerMatchingFileSystem::Owner> OwnerMatchingFileSystem::OwnerOf(const std::string& path) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return Owner{status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
}

bool OwnerMatchingFileSystem::CopyToNew(const std::string& from, const std::string& to,
                                        const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    return inner_->CopyToNew(from, to, progress) && Match(to);
}

bool OwnerMatchingFileSystem::WriteNew(const std::string& path, const std::string& content) {
    return inner_->WriteNew(path, content) && Match(path);
}

bool OwnerMatchingFileSystem::AppendDurably(const std::string& path, const std::string& text) {
    return inner_->AppendDurably(path, text);
}

bool OwnerMatchingFileSystem::Append(const std::string& path, const std::string& text) {
    return inner_->Append(path, text);
}

std::vector<FileObstacle> OwnerMatchingFileSystem::ObstaclesFor(const std::string& dataFile) const {
    return inner_->ObstaclesFor(dataFile);
}

// The owner first: a change of owner clears the set-user and set-group bits, which the mode
// then gives back.
bool OwnerMatchingFileSystem::Match(const std::string& path) {
    if (::chown(path.c_str(), owner_.user, owner_.group) == 0 && ::chmod(path.c_str(), owner_.mode) == 0) return true;
    inner_->Delete(path);
    return false;
}

}  // namespace quenlor
