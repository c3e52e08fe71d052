#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

// The process's controlling terminal (/dev/tty), where questions and the password prompt go
// whatever standard input and output are. Absent when the process has none (a service, a pipe
// from cron, ssh without -t).
class Terminal {
public:
    Terminal();
    // A terminal already open (-1: none), which this one closes.
    explicit Terminal(int descriptor) : fd_(descriptor) {}
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Available() const { return fd_ >= 0; }

    // Shows the prompt and reads one line, without its line end. With echo off the typed text
    // is not shown (a password) and the terminal's settings come back afterwards. No line when
    // there is no terminal, it closed, or one of the `interrupts` (descriptors) is readable.
    std::optional<std::string> ReadLine(std::string_view prompt, bool echo, std::initializer_list<int> interrupts) const;

    // Writes to the terminal; nothing without one.
    void Write(std::string_view text) const;

private:
    int fd_ = -1;
};

// Whether an answer to a "[y/N]" question is yes: "y", "yes" or the run's language's word for yes
// (PlatformText::kYesAnswer, "是" in Chinese), in any case, blanks around them ignored. Anything
// else, the empty answer included, is no.
bool IsYes(std::string_view answer);

// Writes the whole text to a descriptor, going on after interruptions.
void WriteAll(int fd, std::string_view text);

}  // namespace quenlor
