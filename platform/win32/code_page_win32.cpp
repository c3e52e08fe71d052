// 8-bit text in a Windows code page turned into UTF-8 by the system's MultiByteToWideChar.
#include "platform/code_page.h"

#include <windows.h>

namespace quenlor {

std::optional<std::string> SystemCodePageToUtf8(unsigned codePage, std::string_view text) {
    if (text.empty()) return std::string();
    const int inLength = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), inLength, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring units(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), inLength, units.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace quenlor
