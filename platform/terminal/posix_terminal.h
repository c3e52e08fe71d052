#pragma once

// The terminal on POSIX: the controlling terminal, /dev/tty.

#include "platform/terminal/terminal.h"

namespace quenlor {

class PosixTerminal final : public Terminal {
public:
    PosixTerminal();  // /dev/tty, when the process has one
    // A terminal already open (-1: none), which this one closes.
    explicit PosixTerminal(int descriptor) : fd_(descriptor) {}
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool Available() const override { return fd_ >= 0; }
    std::optional<std::string> ReadLine(std::string_view prompt, bool echo,
                                        std::initializer_list<const Wakeup*> interrupts) const override;
    void Write(std::string_view text) const override;

private:
    int fd_ = -1;
};

}  // namespace quenlor
