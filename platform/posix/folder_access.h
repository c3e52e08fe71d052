#pragma once

#include <string>

namespace quenlor {

// What the repair needs of the data file's folder on a POSIX system: the effective user renames
// and creates files in it (write and search permission), and the data file's owner (the
// server's account) can list it and reach the files (read and search permission).
struct FolderAccess {
    bool readable = false;        // the folder and the data file could be examined at all
    bool userMayRename = false;
    bool ownerMayRead = false;
    std::string ownerName;        // when the owner may not read: the data file's owner, by name where the system knows it
};

FolderAccess CheckFolderAccess(const std::string& folder, const std::string& dataFile);

}  // namespace quenlor
