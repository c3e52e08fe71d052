#pragma once

// 8-bit text in a Windows code page (936, 950, 932, 949, 1250-1258, 874...) turned into UTF-8 by
// the system's own converter: iconv on Linux, MultiByteToWideChar on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

// nullopt when the system cannot convert this code page or the text holds a byte sequence that
// has no character in it.
std::optional<std::string> SystemCodePageToUtf8(unsigned codePage, std::string_view text);

}  // namespace quenlor
