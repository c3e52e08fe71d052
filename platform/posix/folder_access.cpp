#include "platform/posix/folder_access.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace quenlor {

namespace {

// The groups of a user: its primary group from the user database and its supplementary groups;
// the file's group when the system does not know the user.
std::vector<gid_t> GroupsOf(uid_t user, gid_t fileGroup, std::string& name) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        name = std::to_string(user);
        return {fileGroup};
    }
    name = entry.pw_name;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        ::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count);
    }
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (groups.empty()) groups.push_back(entry.pw_gid);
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

    const uid_t owner = fileStat.st_uid;
    const std::vector<gid_t> groups = GroupsOf(owner, fileStat.st_gid, access.ownerName);
    mode_t needed = S_IROTH | S_IXOTH;
    if (owner == 0) {
        needed = 0;
    } else if (owner == folderStat.st_uid) {
        needed = S_IRUSR | S_IXUSR;
    } else if (std::find(groups.begin(), groups.end(), folderStat.st_gid) != groups.end()) {
        needed = S_IRGRP | S_IXGRP;
    }
    access.ownerMayRead = (folderStat.st_mode & needed) == needed;
    return access;
}

}  // namespace quenlor
