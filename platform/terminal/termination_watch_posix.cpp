// The termination watch on POSIX: the signals blocked, and waited for by a thread of their own.

#include "platform/terminal/termination_watch.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace quenlor {

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};
// The value that marks the signal Finish sends, told apart from one a user sends.
constexpr int kWakeMark = 0x51554e4c;

sigset_t WatchedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kWatched) sigaddset(&set, signal);
    return set;
}

}  // namespace

struct TerminationWatch::State {
    void Watch();
    void Hold(int signal);

    Wakeup held;
    std::mutex mutex;
    std::function<bool(bool)> handler;
    int heldSignal = 0;
    bool finishing = false;
    std::thread thread;
};

TerminationWatch::TerminationWatch() : state_(std::make_unique<State>()) {
    const sigset_t set = WatchedSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    state_->thread = std::thread([state = state_.get()] { state->Watch(); });
}

TerminationWatch::~TerminationWatch() {
    Finish();
}

void TerminationWatch::SetHandler(std::function<bool(bool interrupt)> handler) {
    const std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

const Wakeup& TerminationWatch::Held() const {
    return state_->held;
}

bool TerminationWatch::Finish() {
    State& state = *state_;
    if (state.thread.joinable()) {
        {
            const std::lock_guard lock(state.mutex);
            state.finishing = true;
        }
        // A signal queued to the watch's own thread by this process, with its mark, ends its wait.
        ::pthread_sigqueue(state.thread.native_handle(), SIGHUP, sigval{.sival_int = kWakeMark});
        state.thread.join();
        // A signal that came to the process after the watch ended is still pending.
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        const sigset_t set = WatchedSet();
        timespec none{};
        for (siginfo_t info{}; ::sigismember(&pending, SIGINT) || ::sigismember(&pending, SIGTERM) ||
                               ::sigismember(&pending, SIGHUP);) {
            if (::sigtimedwait(&set, &info, &none) <= 0) break;
            state.Hold(info.si_signo);
            sigemptyset(&pending);
            ::sigpending(&pending);
        }
    }
    const std::lock_guard lock(state.mutex);
    return state.heldSignal != 0;
}

void TerminationWatch::State::Watch() {
    const sigset_t set = WatchedSet();
    for (;;) {
        siginfo_t info{};
        if (::sigwaitinfo(&set, &info) < 0) continue;
        std::function<bool(bool)> taker;
        {
            const std::lock_guard lock(mutex);
            if (finishing && info.si_code == SI_QUEUE && info.si_pid == ::getpid() &&
                info.si_value.sival_int == kWakeMark)
                return;
            taker = handler;
        }
        if (!taker || !taker(info.si_signo == SIGINT)) Hold(info.si_signo);
    }
}

void TerminationWatch::State::Hold(int signal) {
    const std::lock_guard lock(mutex);
    if (heldSignal != 0) return;
    heldSignal = signal;
    held.Raise();
}

void TerminationWatch::EndAsHeld() {
    int signal = 0;
    {
        const std::lock_guard lock(state_->mutex);
        signal = state_->heldSignal;
    }
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace quenlor
