// A file opened read-only for reads at any offset, with the standard library's streams (the same
// code on every platform; the path is UTF-8 and reaches Windows as UTF-16).
#include "platform/random_access_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace quenlor {

namespace {

class StreamFile final : public RandomAccessFile {
public:
    StreamFile(std::ifstream stream, std::uint64_t size) : stream_(std::move(stream)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        if (offset > size_ || size_ - offset < count) return false;
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(offset));
        stream_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
        return stream_.good() && static_cast<std::size_t>(stream_.gcount()) == count;
    }

private:
    std::ifstream stream_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path) {
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return nullptr;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return nullptr;
    return std::make_unique<StreamFile>(std::move(stream), static_cast<std::uint64_t>(size));
}

}  // namespace quenlor
