#pragma once

#include "platform/text/ascii_case.h"

#include <string>
#include <string_view>

namespace quenlor::testserver {

// UTF-16 little-endian bytes (as TDS carries text) to UTF-8; broken pairs become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// UTF-8 to UTF-16 little-endian bytes; invalid sequences become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

// The number of UTF-16 code units the text needs.
std::size_t Utf16Length(std::string_view text);

// The server's case-insensitive comparisons fold ASCII letters only: UpperAscii and
// EqualIgnoringCase of platform/text/ascii_case.h.

}  // namespace quenlor::testserver
