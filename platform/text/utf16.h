#pragma once

#include <string>
#include <string_view>

namespace quenlor {

// UTF-8 to UTF-16 and back, for the ODBC wide API and the stand-in server's wire text. A malformed
// sequence or a lone surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends one code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(char32_t code, std::string& out);

}  // namespace quenlor
