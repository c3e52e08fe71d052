// A file opened read-only for reads at any offset on POSIX: open and pread.

#include "platform/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quenlor {

namespace {

class PosixFile final : public RandomAccessFile {
public:
    PosixFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~PosixFile() override { ::close(descriptor_); }
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        if (offset > size_ || size_ - offset < count) return false;
        while (count > 0) {
            const ssize_t read = ::pread(descriptor_, into, count, static_cast<off_t>(offset));
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) return false;
            into += read;
            offset += static_cast<std::uint64_t>(read);
            count -= static_cast<std::size_t>(read);
        }
        return true;
    }

private:
    int descriptor_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<PosixFile>(descriptor, static_cast<std::uint64_t>(status.st_size));
}

}  // namespace quenlor
