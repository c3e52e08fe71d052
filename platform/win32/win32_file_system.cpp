#include "platform/win32/win32_file_system.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quenlor {

bool Win32FileSystem::Exists(const std::string& path) const {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::Rename(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0) != 0;
}

bool Win32FileSystem::Delete(const std::string& path) {
    return !path.empty() && DeleteFileW(Widen(path).c_str()) != 0;
}

}  // namespace quenlor
