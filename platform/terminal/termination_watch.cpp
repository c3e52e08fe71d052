#include "platform/terminal/termination_watch.h"

#include "platform/errors.h"
#include "platform/platform_texts.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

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

TerminationWatch::TerminationWatch() {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) throw Exception(PlatformText::kNoSignalHandling.str());
    const sigset_t set = WatchedSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this] { Watch(); });
}

TerminationWatch::~TerminationWatch() {
    Finish();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationWatch::SetHandler(std::function<bool(int)> handler) {
    const std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

int TerminationWatch::Finish() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        // A signal queued to the watch's own thread by this process, with its mark, ends its wait.
        ::pthread_sigqueue(thread_.native_handle(), SIGHUP, sigval{.sival_int = kWakeMark});
        thread_.join();
        // A signal that came to the process after the watch ended is still pending.
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        const sigset_t set = WatchedSet();
        timespec none{};
        for (siginfo_t info{}; ::sigismember(&pending, SIGINT) || ::sigismember(&pending, SIGTERM) ||
                               ::sigismember(&pending, SIGHUP);) {
            if (::sigtimedwait(&set, &info, &none) <= 0) break;
            Hold(info.si_signo);
            sigemptyset(&pending);
            ::sigpending(&pending);
        }
    }
    const std::lock_guard lock(mutex_);
    return held_;
}

void TerminationWatch::Watch() {
    const sigset_t set = WatchedSet();
    for (;;) {
        siginfo_t info{};
        if (::sigwaitinfo(&set, &info) < 0) continue;
        std::function<bool(int)> handler;
        {
            const std::lock_guard lock(mutex_);
            if (finishing_ && info.si_code == SI_QUEUE && info.si_pid == ::getpid() &&
                info.si_value.sival_int == kWakeMark)
                return;
            handler = handler_;
        }
        if (!handler || !handler(info.si_signo)) Hold(info.si_signo);
    }
}

void TerminationWatch::Hold(int signal) {
    const std::lock_guard lock(mutex_);
    if (held_ != 0) return;
    held_ = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &byte, 1);
}

void TerminationWatch::EndAsBy(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace quenlor
