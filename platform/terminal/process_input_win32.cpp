// The environment and standard input on Windows: the wide environment, and standard input read
// byte by byte from a file or a pipe, or as Unicode from a console.

#include "platform/terminal/process_input.h"

#include "platform/text/secret_wipe.h"
#include "platform/text/utf16.h"

#include <windows.h>

#include <vector>

namespace quenlor {

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const std::u16string wideName = Utf8ToUtf16(name);
    const wchar_t* key = reinterpret_cast<const wchar_t*>(wideName.c_str());
    std::vector<wchar_t> value(256);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(key, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            std::u16string text(reinterpret_cast<const char16_t*>(value.data()), length);
            SecureZeroMemory(value.data(), value.size() * sizeof(wchar_t));
            std::string narrow = Utf16ToUtf8(text);
            WipeSecret(text);
            return narrow;
        }
        SecureZeroMemory(value.data(), value.size() * sizeof(wchar_t));
        value.assign(length, L'\0');
    }
}

std::optional<std::string> ReadStandardInputLine() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        std::u16string line;
        bool any = false;
        for (wchar_t c = 0;;) {
            DWORD read = 0;
            if (!ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0 || c == 0x1a) break;
            any = true;
            if (c == L'\n') break;
            line.push_back(static_cast<char16_t>(c));
        }
        if (!any) return std::nullopt;
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        std::string text = Utf16ToUtf8(line);
        WipeSecret(line);
        return text;
    }
    std::string line;
    bool any = false;
    for (char c = 0;;) {
        DWORD read = 0;
        if (!ReadFile(input, &c, 1, &read, nullptr) || read == 0) break;
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace quenlor
