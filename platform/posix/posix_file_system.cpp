#include "platform/posix/posix_file_system.h"

#include "platform/posix/folder_access.h"

#include <algorithm>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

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

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Copying in steps of this size lets the progress move on a large file.
constexpr std::size_t kCopyStep = std::size_t{64} << 20;

bool CopyFallsBack(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the rest of the source from the current offsets; true when all of total is there.
bool CopyContent(int in, int out, std::uint64_t total,
                 const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    std::uint64_t copied = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (copied < total) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyStep, total - copied));
        ssize_t done = 0;
        if (kernelCopy) {
            done = ::copy_file_range(in, nullptr, out, nullptr, step, 0);
            if (done < 0 && errno == EINTR) continue;
            if (done < 0 && CopyFallsBack(errno) && copied == 0) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.empty()) buffer.resize(std::size_t{1} << 20);
            done = ::read(in, buffer.data(), std::min(buffer.size(), step));
            if (done < 0 && errno == EINTR) continue;
            if (done > 0 && !WriteAll(out, buffer.data(), static_cast<std::size_t>(done))) return false;
        }
        if (done <= 0) return false;  // an error, or the source ended early
        copied += static_cast<std::uint64_t>(done);
        progress(copied, total);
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

std::optional<std::uint64_t> PosixFileSystem::FileSize(const std::string& path) const {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::uint64_t> PosixFileSystem::FreeSpace(const std::string& folder) const {
    struct statvfs info {};
    if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool PosixFileSystem::CopyToNew(const std::string& from, const std::string& to,
                                const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    if (from.empty() || to.empty()) return false;
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat source {};
    if (in.get() < 0 || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode)) return false;
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 0777));
    if (out.get() < 0) return false;

    const auto total = static_cast<std::uint64_t>(source.st_size);
    bool copied = ::ioctl(out.get(), FICLONE, in.get()) == 0;
    if (copied) {
        progress(total, total);
    } else {
        copied = CopyContent(in.get(), out.get(), total, progress);
    }
    struct stat target {};
    copied = copied && ::fstat(out.get(), &target) == 0 && target.st_size == source.st_size;
    copied = out.Close() && copied;
    if (!copied) ::unlink(to.c_str());
    return copied;
}

bool PosixFileSystem::Flush(const std::string& path) {
    if (path.empty()) return false;
    Descriptor target(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (target.get() < 0) return false;
    int result = 0;
    do {
        result = ::fsync(target.get());
    } while (result != 0 && errno == EINTR);
    return target.Close() && result == 0;
}

bool PosixFileSystem::WriteNew(const std::string& path, const std::string& content) {
    if (path.empty()) return false;
    Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0) return false;
    const bool written = WriteAll(out.get(), content.data(), content.size()) && ::fsync(out.get()) == 0 && out.Close();
    if (!written) ::unlink(path.c_str());
    return written;
}

bool PosixFileSystem::AppendDurably(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    Descriptor out(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    return out.get() >= 0 && WriteAll(out.get(), text.data(), text.size()) && ::fdatasync(out.get()) == 0 &&
           out.Close();
}

bool PosixFileSystem::Append(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    Descriptor out(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    return out.get() >= 0 && WriteAll(out.get(), text.data(), text.size()) && out.Close();
}

std::optional<std::string> PosixFileSystem::ReadText(const std::string& path) const {
    return ReadStart(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> PosixFileSystem::ReadStart(const std::string& path, std::size_t maxBytes) const {
    if (!Exists(path)) return std::nullopt;
    Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < maxBytes) {
        const ssize_t got = ::read(in.get(), buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::vector<std::string> PosixFileSystem::FileNames(const std::string& folder) const {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return names;
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base.push_back('/');
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && Exists(base + name)) names.push_back(name);
    }
    ::closedir(directory);
    return names;
}

std::vector<FileObstacle> PosixFileSystem::ObstaclesFor(const std::string& dataFile) const {
    const std::size_t slash = dataFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : dataFile.substr(0, slash);
    const FolderAccess access = CheckFolderAccess(folder, dataFile, serverAccount_);
    using Kind = FileObstacle::Kind;
    if (!access.readable) return {{Kind::Unreadable, {}}};
    std::vector<FileObstacle> obstacles;
    if (!access.userMayRename) obstacles.push_back({Kind::FolderNotWritable, {}});
    if (!access.ownerMayRead) obstacles.push_back({Kind::OwnerCannotRead, access.ownerName});
    if (!access.ownerMayWriteFile) obstacles.push_back({Kind::ReadOnly, {}});
    if (!access.serverAccountMay) obstacles.push_back({Kind::ServerAccountCannot, serverAccount_});
    return obstacles;
}

}  // namespace quenlor
