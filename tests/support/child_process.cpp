#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quenlor::testing {

std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : overrides) replaced = replaced || text.starts_with(name + "=");
        if (!replaced) result.push_back(text);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         std::chrono::milliseconds deadline) {
    // Standard input comes from an anonymous file, so a large input cannot block against the output.
    const int inputFd = ::memfd_create("quenlor-test-input", MFD_CLOEXEC);
    if (inputFd < 0) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
    if (::write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        ::close(inputFd);
        throw std::runtime_error("cannot write the child's input");
    }
    ::lseek(inputFd, 0, SEEK_SET);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(inputFd);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }

    const std::vector<std::string> environmentStrings = EnvironmentWith(environment);
    std::vector<char*> envp;
    for (const std::string& entry : environmentStrings) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(inputFd, 0);
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(inputFd);
    ::close(output[1]);
    if (pid < 0) {
        ::close(output[0]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }

    ProcessResult result;
    const auto end = std::chrono::steady_clock::now() + deadline;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd entry{output[0], POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = !result.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace quenlor::testing
