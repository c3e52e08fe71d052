#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quenlor {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread, so that the
// program decides when to end instead of being cut off in the middle of its work. While an
// instance lives, those signals no longer end the process by themselves; the previous
// handlers come back when it is destroyed. One instance at a time.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Ends the process as the signal's default action does (after the program has tidied up).
    [[noreturn]] static void EndAsBy(int signal);

private:
    void readPending();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quenlor
