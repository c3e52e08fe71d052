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

// Whether the account has the permission bits on the file: as its owner, through a group, or as
// any other; root needs none.
bool Permitted(const struct stat& file, uid_t account, const std::vector<gid_t>& groups, mode_t user, mode_t group,
               mode_t other) {
    if (account == 0) return true;
    if (account == file.st_uid) return (file.st_mode & user) == user;
    if (std::find(groups.begin(), groups.end(), file.st_gid) != groups.end()) return (file.st_mode & group) == group;
    return (file.st_mode & other) == other;
}

}  // namespace

FolderAccess CheckFolderAccess(const std::string& folder, const std::string& dataFile,
                               const std::optional<std::string>& serverAccount) {
    FolderAccess access;
    struct stat folderStat{};
    struct stat fileStat{};
    if (::stat(folder.c_str(), &folderStat) != 0 || ::stat(dataFile.c_str(), &fileStat) != 0) return access;
    access.readable = true;
    access.userMayRename = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    access.ownerMayWriteFile = fileStat.st_uid == 0 || (fileStat.st_mode & S_IWUSR) != 0;

    // The user database is asked only when the owner's groups or name matter: it may be slow
    // (a directory service) and mostly is not needed.
    const uid_t owner = fileStat.st_uid;
    std::optional<std::optional<UserEntry>> entry;
    const auto ownerEntry = [&]() -> const std::optional<UserEntry>& {
        if (!entry) entry = EntryOf(owner);
        return *entry;
    };
    const bool ownerNeedsGroups = owner != 0 && owner != folderStat.st_uid;
    access.ownerMayRead = Permitted(folderStat, owner,
                                    ownerNeedsGroups ? GroupsOf(ownerEntry(), fileStat.st_gid) : std::vector<gid_t>{},
                                    S_IRUSR | S_IXUSR, S_IRGRP | S_IXGRP, S_IROTH | S_IXOTH);
    if (!access.ownerMayRead) access.ownerName = ownerEntry() ? ownerEntry()->name : std::to_string(owner);

    if (serverAccount) {
        std::vector<char> buffer(16384);
        passwd server{};
        passwd* found = nullptr;
        if (::getpwnam_r(serverAccount->c_str(), &server, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            const std::vector<gid_t> groups = GroupsOf(UserEntry{server.pw_name, server.pw_gid}, server.pw_gid);
            access.serverAccountMay =
                Permitted(fileStat, server.pw_uid, groups, S_IRUSR | S_IWUSR, S_IRGRP | S_IWGRP, S_IROTH | S_IWOTH) &&
                Permitted(folderStat, server.pw_uid, groups, S_IRWXU, S_IRWXG, S_IRWXO);
        }
    }
    return access;
}

}  // namespace quenlor
