// Standard output and standard error on POSIX: bytes to a descriptor.

#include "platform/terminal/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quenlor {

TextStream TextStream::StandardOutput() {
    return TextStream(STDOUT_FILENO);
}

TextStream TextStream::StandardError() {
    return TextStream(STDERR_FILENO);
}

void TextStream::Write(std::string_view text) const {
    while (!text.empty()) {
        const ssize_t n = ::write(static_cast<int>(native_), text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool TextStream::Interactive() const {
    return ::isatty(static_cast<int>(native_)) == 1;
}

void TextStream::RewriteLine(std::string_view text) const {
    // Back to the line's start, the rest of the line erased.
    Write("\r\033[K" + std::string(text));
}

}  // namespace quenlor
