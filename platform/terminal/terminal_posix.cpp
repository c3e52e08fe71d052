// The terminal on POSIX: prompts and answers on /dev/tty, the echo turned off by termios.

#include "platform/terminal/posix_terminal.h"

#include "platform/terminal/text_stream.h"
#include "platform/text/secret_wipe.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quenlor {

std::unique_ptr<Terminal> OpenTerminal() {
    return std::make_unique<PosixTerminal>();
}

PosixTerminal::PosixTerminal() {
    fd_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

PosixTerminal::~PosixTerminal() {
    if (fd_ >= 0) ::close(fd_);
}

void PosixTerminal::Write(std::string_view text) const {
    if (fd_ >= 0) TextStream(fd_).Write(text);
}

std::optional<std::string> PosixTerminal::ReadLine(std::string_view prompt, bool echo,
                                                   std::initializer_list<const Wakeup*> interrupts) const {
    if (fd_ < 0) return std::nullopt;
    termios saved{};
    const bool echoOff = !echo && ::tcgetattr(fd_, &saved) == 0;
    if (echoOff) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd_, TCSAFLUSH, &quiet);
    }
    Write(prompt);
    std::string line;
    bool complete = false;
    std::vector<pollfd> watched = {{fd_, POLLIN, 0}};
    for (const Wakeup* interrupt : interrupts) watched.push_back({static_cast<int>(interrupt->Native()), POLLIN, 0});
    for (;;) {
        const int ready = ::poll(watched.data(), watched.size(), -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || std::any_of(watched.begin() + 1, watched.end(),
                                     [](const pollfd& entry) { return (entry.revents & POLLIN) != 0; }))
            break;
        char c = 0;
        const ssize_t n = ::read(fd_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n') {
            complete = true;
            break;
        }
        line.push_back(c);
    }
    if (echoOff) ::tcsetattr(fd_, TCSAFLUSH, &saved);
    if (!complete) {
        // Whatever was typed stays on the line: the next output starts on a line of its own.
        Write("\n");
        WipeSecret(line);
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace quenlor
