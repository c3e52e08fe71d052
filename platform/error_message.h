#pragma once

// An error's message as the error display shows it.

#include <string>
#include <string_view>

namespace quenlor {

// An error's message as the default error display shows it: a full stop is appended when the
// text is not empty and its last byte compares greater than the full stop. In UTF-8 the last
// byte of a multi-byte character always does.
inline std::string WithFullStop(std::string_view message) {
    std::string shown(message);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > static_cast<unsigned char>('.')) {
        shown += '.';
    }
    return shown;
}

}  // namespace quenlor
