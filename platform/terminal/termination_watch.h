#pragma once

// What would end a program without a window from outside (Ctrl-C, a closing terminal or console,
// a logoff, a termination request), taken in hand so that the program ends when its work allows.

#include "platform/terminal/wakeup.h"

#include <functional>
#include <memory>

namespace quenlor {

// On POSIX SIGINT, SIGTERM and SIGHUP: blocked in every thread and waited for by one thread of
// this watch. On Windows the console's control events: Ctrl-C and Ctrl-Break, and the close of the
// console, the logoff and the shutdown, whose handler holds the system's end of the process until
// Finish. A termination that the handler does not take is held: the first one is kept, and
// Held() is raised so that a prompt waiting for an answer gives up.
class TerminationWatch {
public:
    // Blocks the signals in the calling thread, which every thread started later inherits:
    // construct it before any other thread. One watch per process.
    TerminationWatch();
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // Called on a thread of the watch with each termination, `interrupt` for a Ctrl-C (on Windows
    // Ctrl-Break too); true when it dealt with it (which is then not held). None set: every
    // termination is held.
    void SetHandler(std::function<bool(bool interrupt)> handler);

    // Raised once a termination is held.
    const Wakeup& Held() const;

    // Ends the watch; a termination that arrived meanwhile is held too. Whether one is held.
    bool Finish();

    // Ends the process as the held termination's default action does.
    [[noreturn]] void EndAsHeld();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quenlor
