// New files and folders on POSIX: open with O_EXCL, mkdir, and the working folder for full paths.

#include "platform/new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace quenlor {

namespace {

class PosixNewFile final : public NewFile {
public:
    explicit PosixNewFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixNewFile() override {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    bool Write(std::string_view text) override {
        while (!text.empty()) {
            const ssize_t written = ::write(descriptor_, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    bool Close() override {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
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
