#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quenlor {

// What the application lets through while the window waits for work on another thread.
struct WaitPolicy {
    // When set: this widget, and a modal dialog opened meanwhile, take input; all else is discarded.
    QPointer<QWidget> inputAllowedTo;
    // Called on the window's thread for each close request discarded during a wait.
    std::function<void()> closeRefused;
};

// Runs work on a worker thread while the user-interface thread waits in a local event loop:
// the window keeps painting; input to the application is discarded (not queued) but for what
// the policy allows; close requests are ignored. tick, when set, runs on the user-interface
// thread about every 100 ms. Returns when the work is done; an error of the work is raised
// here. Without an application object the work runs on the calling thread.
void RunWhileWindowWaits(const std::function<void()>& work, const WaitPolicy& policy,
                         const std::function<void()>& tick = {});

}  // namespace quenlor
