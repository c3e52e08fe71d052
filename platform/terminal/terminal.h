#pragma once

// Where a program without a window asks its questions: the terminal or the console of the person
// who started it, whatever standard input and output are.

#include "platform/terminal/wakeup.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

// The person's terminal: /dev/tty on POSIX, CONIN$ and CONOUT$ on Windows. Absent when the process
// has none (a service, a pipe from cron, ssh without -t, a scheduled task, Invoke-Command).
class Terminal {
public:
    virtual ~Terminal() = default;

    virtual bool Available() const = 0;

    // Shows the prompt and reads one line, without its line end. With echo off the typed text
    // is not shown (a password) and the terminal's settings come back afterwards. No line when
    // there is no terminal, it closed, or one of the `interrupts` is raised.
    virtual std::optional<std::string> ReadLine(std::string_view prompt, bool echo,
                                                std::initializer_list<const Wakeup*> interrupts) const = 0;

    // Writes to the terminal; nothing without one.
    virtual void Write(std::string_view text) const = 0;
};

// The terminal of this process, opened now.
std::unique_ptr<Terminal> OpenTerminal();

// Whether an answer to a "[y/N]" question is yes: "y", "yes" or the run's language's word for yes
// (PlatformText::kYesAnswer, "是" in Chinese), in any case, blanks around them ignored. Anything
// else, the empty answer included, is no.
bool IsYes(std::string_view answer);

}  // namespace quenlor
