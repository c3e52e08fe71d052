// A file opened read-only for reads at any offset on Windows: CreateFileW and ReadFile at an offset.

#include "platform/random_access_file.h"

#include "platform/text/utf16.h"

#include <windows.h>

namespace quenlor {

namespace {

class Win32File final : public RandomAccessFile {
public:
    Win32File(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
    ~Win32File() override { CloseHandle(handle_); }
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        if (offset > size_ || size_ - offset < count) return false;
        while (count > 0) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
            DWORD read = 0;
            if (!ReadFile(handle_, into, chunk, &read, &at) || read == 0) return false;
            into += read;
            offset += read;
            count -= read;
        }
        return true;
    }

private:
    HANDLE handle_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path) {
    const std::u16string wide = Utf8ToUtf16(path);
    const wchar_t* name = reinterpret_cast<const wchar_t*>(wide.c_str());
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (!GetFileAttributesExW(name, GetFileExInfoStandard, &facts) ||
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return nullptr;
    // Others may go on reading and writing it: the reader never writes.
    const HANDLE handle = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const std::uint64_t size = (static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    return std::make_unique<Win32File>(handle, size);
}

}  // namespace quenlor
