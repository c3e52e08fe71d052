#pragma once

#include <windows.h>

#include <functional>

namespace quenlor {

// What the message pump lets through while the window waits for work on another thread.
struct WaitPolicy {
    // When set: this control takes mouse and keyboard input; all other input is discarded.
    HWND inputAllowedTo = nullptr;
    // Called on the window's thread for each close request discarded during a wait.
    std::function<void()> closeRefused;
};

// Runs work on a worker thread and pumps the calling thread's messages until it ends: the windows
// keep painting and their timers run; input and close requests are discarded (not queued) but
// for what the policy allows. tick, when set, runs on the calling thread about every 100 ms.
// Rethrows the work's error on the calling thread.
void RunWhileWindowWaits(const std::function<void()>& work, const WaitPolicy& policy = {},
                         const std::function<void()>& tick = {});

}  // namespace quenlor
