#include "tests/support/program_session.h"

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quenlor::testing {

namespace {

using Clock = std::chrono::steady_clock;

// This process's environment less the variables to remove, with those to set. Our programs speak
// Chinese, which the tests expect, whatever the machine's locale, unless a test sets or removes
// QUENLOR_LANG itself.
std::vector<std::string> EnvironmentOf(const ProgramOptions& options) {
    std::vector<std::string> environment;
    for (const std::string& entry : EnvironmentWith({{"QUENLOR_LANG", "zh"}})) {
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(options.unset.begin(), options.unset.end(), name) == options.unset.end())
            environment.push_back(entry);
    }
    for (const auto& [name, value] : options.set) {
        std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name + "="); });
        environment.push_back(name + "=" + value);
    }
    return environment;
}

[[noreturn]] void Execute(const ProgramOptions& options, const std::vector<std::string>& environment) {
    std::vector<char*> args;
    for (const std::string& arg : options.argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // The test's own signal mask and dispositions are not the program's.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

}  // namespace

ProgramSession::ProgramSession(const ProgramOptions& options) {
    const std::vector<std::string> environment = EnvironmentOf(options);
    if (options.terminal) {
        pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) Execute(options, environment);
        if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
        ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
        return;
    }
    const int input = ::memfd_create("quenlor-test-input", MFD_CLOEXEC);
    if (input < 0 || ::write(input, options.input.data(), options.input.size()) !=
                         static_cast<ssize_t>(options.input.size()))
        throw std::runtime_error("cannot prepare the program's input");
    ::lseek(input, 0, SEEK_SET);
    int output[2];
    int errors[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();  // no controlling terminal
        ::dup2(input, 0);
        ::dup2(output[1], 1);
        ::dup2(errors[1], 2);
        Execute(options, environment);
    }
    ::close(input);
    ::close(output[1]);
    ::close(errors[1]);
    outputFd_ = output[0];
    errorsFd_ = errors[0];
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
}

ProgramSession::~ProgramSession() {
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    for (const int fd : {terminal_, outputFd_, errorsFd_}) {
        if (fd >= 0) ::close(fd);
    }
}

bool ProgramSession::ReadSome(std::chrono::milliseconds within) {
    std::vector<pollfd> watched;
    std::vector<std::string*> into;
    const std::pair<int, std::string*> streams[] = {{terminal_, &errors_}, {outputFd_, &output_}, {errorsFd_, &errors_}};
    for (const auto& [fd, text] : streams) {
        if (fd < 0) continue;
        watched.push_back({fd, POLLIN, 0});
        into.push_back(text);
    }
    if (watched.empty()) return false;
    if (::poll(watched.data(), watched.size(), static_cast<int>(std::max<long>(within.count(), 0))) <= 0) return true;
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if (watched[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            into[i]->append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The end of a stream (a pseudo-terminal's is EIO once the program has gone).
        for (int* fd : {&terminal_, &outputFd_, &errorsFd_}) {
            if (*fd == watched[i].fd) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }
    return true;
}

bool ProgramSession::WaitFor(const std::string& text, std::chrono::milliseconds deadline, std::size_t from) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (errors_.find(text, from) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || !ReadSome(left)) return errors_.find(text, from) != std::string::npos;
    }
}

void ProgramSession::Type(const std::string& text) {
    if (terminal_ < 0) throw std::runtime_error("the program has no terminal");
    if (::write(terminal_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot type on the terminal");
}

void ProgramSession::Signal(int signal) {
    if (!ended_) ::kill(pid_, signal);
}

ProgramEnd ProgramSession::Wait(std::chrono::milliseconds deadline) {
    if (ended_) return end_;
    const auto end = Clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            end_.timedOut = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        // Output is read while waiting, so that a full pipe cannot hold the program; once every
        // stream has ended, the end is near.
        if (!ReadSome(std::min(left, std::chrono::milliseconds(50)))) {
            ::waitpid(pid_, &status, 0);
            break;
        }
    }
    while (ReadSome(std::chrono::milliseconds(0)) && (terminal_ >= 0 || outputFd_ >= 0 || errorsFd_ >= 0)) {
        pollfd check[3];
        int count = 0;
        for (const int fd : {terminal_, outputFd_, errorsFd_}) {
            if (fd >= 0) check[count++] = {fd, POLLIN, 0};
        }
        if (::poll(check, count, 0) <= 0) break;
    }
    ended_ = true;
    if (!end_.timedOut) {
        if (WIFEXITED(status)) end_.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) end_.signal = WTERMSIG(status);
    }
    return end_;
}

ProgramEnd RunProgram(const ProgramOptions& options, std::string* output, std::string* errors,
                      std::chrono::milliseconds deadline) {
    ProgramSession session(options);
    const ProgramEnd end = session.Wait(deadline);
    if (output) *output = session.Output();
    if (errors) *errors = session.Errors();
    return end;
}

}  // namespace quenlor::testing
