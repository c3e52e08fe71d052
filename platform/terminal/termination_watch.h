#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace quenlor {

// SIGINT, SIGTERM and SIGHUP for a program without a window: blocked in every thread, and waited
// for by one thread of this watch, so that the program decides when to end instead of being cut
// off in the middle of its work. A signal that the handler does not take is held: the first
// one is kept, and a descriptor becomes readable so that a prompt waiting for an answer gives up.
class TerminationWatch {
public:
    // Blocks the signals in the calling thread, which every thread started later inherits:
    // construct it before any other thread.
    TerminationWatch();
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    // Called on the watch's thread with each signal; true when it dealt with the signal (which is
    // then not held). None set: every signal is held.
    void SetHandler(std::function<bool(int signal)> handler);

    // Readable once a signal is held.
    int HeldDescriptor() const { return pipe_[0]; }

    // Ends the watch; a signal that arrived meanwhile is held too. The held signal, 0 for none.
    int Finish();

    // Ends the process as the signal's default action does.
    [[noreturn]] static void EndAsBy(int signal);

private:
    void Watch();
    void Hold(int signal);

    int pipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::function<bool(int)> handler_;
    int held_ = 0;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace quenlor
