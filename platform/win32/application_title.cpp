#include "platform/win32/application_title.h"

#include "platform/application_title.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quenlor {

namespace {

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string LowerCase(std::string_view text) {
    std::wstring wide = Widen(text);
    if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Narrow(wide);
}

}  // namespace

std::string ApplicationTitleFromPath(const std::string& programPath) {
    return ApplicationTitleFromPath(programPath, '\\', LowerCase);
}

std::string ApplicationTitle() {
    return ApplicationTitleFromPath(Narrow(ProgramPath()));
}

std::string ProgramFileName() {
    const std::string path = Narrow(ProgramPath());
    return path.substr(path.rfind('\\') + 1);
}

}  // namespace quenlor
