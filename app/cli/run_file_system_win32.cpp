// The files of a command-line repair on Windows: full paths by GetFullPathNameW, Windows' file functions.

#include "app/cli/run_file_system.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <vector>

namespace quenlor::cli {

std::string AbsoluteDataFilePath(const std::string& dataFile) {
    const std::wstring wide = Widen(dataFile);
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return dataFile;
        if (length < full.size()) return Narrow(std::wstring_view(full.data(), length));
        full.resize(length);
    }
}

std::unique_ptr<FileSystem> PlatformFileSystem() {
    return std::make_unique<Win32FileSystem>();
}

std::unique_ptr<FileSystem> ForTheDataFilesOwner(std::unique_ptr<FileSystem> files, const std::string&) {
    return files;
}

}  // namespace quenlor::cli
