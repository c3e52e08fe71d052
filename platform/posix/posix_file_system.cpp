#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlor {

namespace {

bool ExistsAtAll(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// For file systems that refuse RENAME_NOREPLACE: a hard link fails when the target
// exists, and only then is the source removed.
bool RenameByLink(const std::string& from, const std::string& to, bool& linksUnsupported) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        linksUnsupported = errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS;
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool PosixFileSystem::Exists(const std::string& path) const {
    if (path.empty()) return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;

    bool linksUnsupported = false;
    if (RenameByLink(from, to, linksUnsupported)) return true;
    if (!linksUnsupported) return false;

    if (ExistsAtAll(to) || !ExistsAtAll(from)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::Delete(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

}  // namespace quenlor
