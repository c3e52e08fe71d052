// Standard output and standard error on Windows: Unicode to a console, UTF-8 bytes to a file or a pipe.

#include "platform/terminal/text_stream.h"

#include "platform/text/utf16.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace quenlor {

namespace {

HANDLE HandleOf(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void WriteBytes(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
        if (!WriteFile(handle, text.data(), size, &written, nullptr) || written == 0) return;
        text.remove_prefix(written);
    }
}

void WriteUnicode(HANDLE handle, std::string_view text) {
    const std::u16string wide = Utf8ToUtf16(text);
    const wchar_t* next = reinterpret_cast<const wchar_t*>(wide.data());
    std::size_t left = wide.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
        if (!WriteConsoleW(handle, next, size, &written, nullptr) || written == 0) return;
        next += written;
        left -= written;
    }
}

}  // namespace

TextStream TextStream::StandardOutput() {
    return TextStream(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)));
}

TextStream TextStream::StandardError() {
    return TextStream(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_ERROR_HANDLE)));
}

void TextStream::Write(std::string_view text) const {
    const HANDLE handle = HandleOf(native_);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    if (IsConsole(handle)) {
        WriteUnicode(handle, text);
    } else {
        WriteBytes(handle, text);
    }
}

bool TextStream::Interactive() const {
    return IsConsole(HandleOf(native_));
}

void TextStream::RewriteLine(std::string_view text) const {
    const HANDLE handle = HandleOf(native_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(handle, &info)) {
        Write("\r" + std::string(text));
        return;
    }
    // The console of Windows XP knows no escape sequences: the line is blanked through its buffer.
    COORD start = info.dwCursorPosition;
    start.X = 0;
    DWORD blanked = 0;
    FillConsoleOutputCharacterW(handle, L' ', static_cast<DWORD>(info.dwSize.X), start, &blanked);
    SetConsoleCursorPosition(handle, start);
    Write(text);
}

}  // namespace quenlor
