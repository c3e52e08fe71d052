#pragma once

// A flag that a waiting prompt also watches: raised from any thread, it ends the wait.

#include <cstdint>

namespace quenlor {

// Once raised, stays raised until cleared. On POSIX a pipe whose reading end is readable while
// raised; on Windows a manual-reset event, signalled while raised.
class Wakeup {
public:
    Wakeup();  // throws Exception when the system gives none
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void Raise();
    void Clear();
    bool Raised() const;

    // What the platform's waits take: the pipe's reading end, or the event's handle.
    std::intptr_t Native() const { return waitable_; }

private:
    std::intptr_t waitable_ = -1;
    std::intptr_t raiser_ = -1;  // POSIX: the pipe's writing end
};

}  // namespace quenlor
