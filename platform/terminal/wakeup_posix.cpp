// The wakeup on POSIX: a non-blocking pipe, raised by a byte in it.

#include "platform/terminal/wakeup.h"

#include "platform/errors.h"
#include "platform/platform_texts.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quenlor {

Wakeup::Wakeup() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw Exception(PlatformText::kNoSignalHandling.str());
    waitable_ = fds[0];
    raiser_ = fds[1];
}

Wakeup::~Wakeup() {
    ::close(static_cast<int>(waitable_));
    ::close(static_cast<int>(raiser_));
}

void Wakeup::Raise() {
    const char byte = 1;
    while (::write(static_cast<int>(raiser_), &byte, 1) < 0 && errno == EINTR) {
    }
}

void Wakeup::Clear() {
    char bytes[16];
    while (::read(static_cast<int>(waitable_), bytes, sizeof bytes) > 0) {
    }
}

bool Wakeup::Raised() const {
    pollfd entry{static_cast<int>(waitable_), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

}  // namespace quenlor
