#pragma once

// Standard output and standard error of a program without a window, as texts in UTF-8.

#include <cstdint>
#include <string_view>

namespace quenlor {

// Where a program's texts go. To a terminal or a console the texts are shown as written (on
// Windows as Unicode, through WriteConsoleW); to a file or a pipe they go as UTF-8 bytes, without
// a byte order mark, since such output is read line by line, appended to and compared by scripts.
class TextStream {
public:
    static TextStream StandardOutput();
    static TextStream StandardError();
    // A stream already open: a descriptor on POSIX, a handle on Windows; not closed by this one.
    explicit TextStream(std::intptr_t native) : native_(native) {}

    // The whole text, going on after interruptions; nothing when the stream is gone.
    void Write(std::string_view text) const;
    // Whether it is shown to a person (a terminal, a console), where a line can be rewritten.
    bool Interactive() const;
    // Rewrites the current line with the text, without ending it (an interactive stream only).
    void RewriteLine(std::string_view text) const;

private:
    std::intptr_t native_;
};

}  // namespace quenlor
