#include "platform/posix/folder_access.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

namespace {

// The user database's entry of a user: its name and primary group; nothing when the system does
// not know the user.
struct UserEntry {
    std::string name;
    gid_t group = 0;
};

std::optional<UserEntry> EntryOf(uid_t user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
    return UserEntry{entry.pw_name, entry.pw_gid};
}

// The groups of a user: its primary group and its supplementary groups; the file's group when the
// system does not know the user.
std::vector<gid_t> GroupsOf(const std::optional<UserEntry>& user, gid_t fileGroup) {
    if (!user) return {fileGroup};
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(user->name.c_str(), user->group, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        ::getgrouplist(user->name.c_str(), user->group, groups.data(), &count);
    }
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (groups.empty()) groups.push_back(user->group);
    return groups;
}

}  // namespace

FolderAccess CheckFolderAccess(const std::string& folder, const std::string& dataFile) {
    FolderAccess access;
    struct stat folderStat{};
    struct stat fileStat{};
    if (::stat(folder.c_str(), &folderStat) != 0 || ::stat(dataFile.c_str(), &fileStat) != 0) return access;
    access.readable = true;
    access.userMayRename = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;

    // The user database is asked only when the owner's groups or name matter: it may be slow
    // (a directory service) and mostly is not needed.
    const uid_t owner = fileStat.st_uid;
    std::optional<std::optional<UserEntry>> entry;
    const auto ownerEntry = [&]() -> const std::optional<UserEntry>& {
        if (!entry) entry = EntryOf(owner);
        return *entry;
    };
    mode_t needed = S_IROTH | S_IXOTH;
    if (owner == 0) {
        needed = 0;
    } else if (owner == folderStat.st_uid) {
        needed = S_IRUSR | S_IXUSR;
    } else if (const std::vector<gid_t> groups = GroupsOf(ownerEntry(), fileStat.st_gid);
               std::find(groups.begin(), groups.end(), folderStat.st_gid) != groups.end()) {
        needed = S_IRGRP | S_IXGRP;
    }
    access.ownerMayRead = (folderStat.st_mode & needed) == needed;
    if (!access.ownerMayRead) access.ownerName = ownerEntry() ? ownerEntry()->name : std::to_string(owner);
    return access;
}

}  // namespace quenlor
