#include "platform/qt/termination_signals.h"

#include "platform/errors.h"
#include "platform/platform_texts.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quenlor {

namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};

// The one place a signal handler may write to: the sending end of the instance's socket pair.
volatile sig_atomic_t signalWriteEnd = -1;
struct sigaction previousActions[std::size(kHandled)];

void OnSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (signalWriteEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &number, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        throw Exception(PlatformText::kNoSignalHandling.str());
    signalWriteEnd = fds_[0];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kHandled); ++i) ::sigaction(kHandled[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < std::size(kHandled); ++i) ::sigaction(kHandled[i], &previousActions[i], nullptr);
    signalWriteEnd = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::EndAsBy(int signal) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    std::_Exit(128 + signal);
}

void TerminationSignals::readPending() {
    unsigned char number = 0;
    while (::read(fds_[1], &number, 1) == 1) onSignal_(number);
}

}  // namespace quenlor
