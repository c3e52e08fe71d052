#pragma once

#include <string>
#include <string_view>

namespace quenlor {

// UTF-8 inside, UTF-16 at every Win32 call. A malformed sequence becomes U+FFFD.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace quenlor
