// New files and folders on POSIX: open with O_EXCL, mkdir, and the working folder for full paths.
// A file that grows large has its space reserved ahead in large steps on Linux, so that the file
// system allocates it in a few extents instead of block by block; what was not used is given back
// when the file is closed.

#include "platform/new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace quenlor {

namespace {

constexpr off_t kReserveFrom = off_t{16} << 20;  // small files are written as they come
constexpr off_t kReserveStep = off_t{64} << 20;

class PosixNewFile final : public NewFile {
public:
    explicit PosixNewFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixNewFile() override {
        if (descriptor_ >= 0) Close();
    }
    bool Write(std::string_view text) override {
        Reserve(static_cast<off_t>(text.size()));
        while (!text.empty()) {
            const ssize_t written = ::write(descriptor_, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(written));
            written_ += written;
        }
        return true;
    }
    bool Close() override {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        // The space reserved past the end goes back; the file's bytes are whole either way.
        if (reserved_ > written_) (void)::ftruncate(descriptor, written_);
        return ::close(descriptor) == 0;
    }

private:
    void Reserve(off_t coming) {
#ifdef __linux__
        if (!reserving_ || written_ < kReserveFrom || written_ + coming <= reserved_) return;
        const off_t from = std::max(reserved_, written_);
        const off_t length = (written_ + coming - from + kReserveStep - 1) / kReserveStep * kReserveStep;
        // A file system that cannot reserve (or a disk too full for a step) is written as it comes.
        if (::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, from, length) != 0) {
            reserving_ = false;
            return;
        }
        reserved_ = from + length;
#else
        (void)coming;
#endif
    }

    int descriptor_;
    off_t written_ = 0;
    off_t reserved_ = 0;
    bool reserving_ = true;
};

}  // namespace

std::unique_ptr<NewFile> CreateNewFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    return std::make_unique<PosixNewFile>(descriptor);
}

bool CreateNewFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool PathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    char folder[PATH_MAX] = {};
    if (::getcwd(folder, sizeof folder) == nullptr) return path;
    std::string full(folder);
    std::string_view rest(path);
    while (rest.starts_with("./")) rest.remove_prefix(2);
    return (full.ends_with('/') ? full : full + "/") + std::string(rest);
}

char FolderSeparator() { return '/'; }

}  // namespace quenlor
