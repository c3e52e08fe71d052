#pragma once

// What the repair needs of the data file and its folder on a POSIX system, by the permission bits as
// each account's uid and groups are.

#include <optional>
#include <string>

namespace quenlor {

// The effective user renames and creates files in the folder (write and search permission); the data
// file's owner (the server's account, as a rule) can list the folder and reach the files (read and
// search permission); the owner may write the data file; and the server's account, where the system
// knows it, may read and write the data file and create files beside it.
struct FolderAccess {
    bool readable = false;        // the folder and the data file could be examined at all
    bool userMayRename = false;
    bool ownerMayRead = false;
    bool ownerMayWriteFile = false;
    bool serverAccountMay = true;  // true when the system knows no such account
    std::string ownerName;         // when the owner may not read: the data file's owner, by name where known
};

FolderAccess CheckFolderAccess(const std::string& folder, const std::string& dataFile,
                               const std::optional<std::string>& serverAccount = std::nullopt);

}  // namespace quenlor
