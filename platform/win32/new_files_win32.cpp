// New files and folders on Windows: CreateFileW with CREATE_NEW, CreateDirectoryW, GetFullPathNameW.

#include "platform/new_files.h"

#include "platform/text/utf16.h"

#include <windows.h>

#include <vector>

namespace quenlor {

namespace {

std::u16string Wide(const std::string& path) { return Utf8ToUtf16(path); }
const wchar_t* Chars(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

class Win32NewFile final : public NewFile {
public:
    explicit Win32NewFile(HANDLE handle) : handle_(handle) {}
    ~Win32NewFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool Write(std::string_view text) override {
        while (!text.empty()) {
            const DWORD chunk = text.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(text.size());
            DWORD written = 0;
            if (!WriteFile(handle_, text.data(), chunk, &written, nullptr) || written == 0) return false;
            text.remove_prefix(written);
        }
        return true;
    }
    bool Close() override {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<NewFile> CreateNewFile(const std::string& path) {
    const std::u16string wide = Wide(path);
    const HANDLE handle = CreateFileW(Chars(wide), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32NewFile>(handle);
}

bool CreateNewFolder(const std::string& path) { return CreateDirectoryW(Chars(Wide(path)), nullptr) != 0; }

bool PathExists(const std::string& path) { return GetFileAttributesW(Chars(Wide(path))) != INVALID_FILE_ATTRIBUTES; }

std::string AbsolutePath(const std::string& path) {
    const std::u16string wide = Wide(path);
    const DWORD needed = GetFullPathNameW(Chars(wide), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<wchar_t> full(needed);
    const DWORD length = GetFullPathNameW(Chars(wide), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(full.data()), length));
}

char FolderSeparator() { return '\\'; }

}  // namespace quenlor
