#include "platform/terminal/terminal.h"

#include "platform/platform_texts.h"
#include "platform/text/ascii_case.h"
#include "platform/text/secret_wipe.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quenlor {

Terminal::Terminal() {
    fd_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

Terminal::~Terminal() {
    if (fd_ >= 0) ::close(fd_);
}

void Terminal::Write(std::string_view text) const {
    if (fd_ >= 0) WriteAll(fd_, text);
}

std::optional<std::string> Terminal::ReadLine(std::string_view prompt, bool echo,
                                              std::initializer_list<int> interrupts) const {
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
    for (const int interrupt : interrupts) watched.push_back({interrupt, POLLIN, 0});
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

bool IsYes(std::string_view answer) {
    const std::size_t first = answer.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    answer = answer.substr(first, answer.find_last_not_of(" \t") - first + 1);
    return EqualIgnoringCase(answer, "y") || EqualIgnoringCase(answer, "yes") ||
           EqualIgnoringCase(answer, PlatformText::kYesAnswer);
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace quenlor
