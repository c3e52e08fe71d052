#pragma once

// Runs work in a child process and kills it (SIGKILL) while it writes a file: the way a crash or
// a kill hits a program in the middle of a copy.

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace quenlor::testing {

struct Interruption {
    bool killedWhileWriting = false;  // the file was there with some bytes, and the child still ran
    std::uint64_t sizeSeen = 0;       // the file's size when the kill was sent
};

// Forks; the child runs work and ends without running this process's exit handlers. The parent
// waits until `written` exists with more than zero bytes, then kills the child and waits for it.
// At the deadline, or when the child ends by itself first, the child is stopped all the same and
// killedWhileWriting is false.
inline Interruption KillWhileWriting(const std::function<void()>& work, const std::string& written,
                                     std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    Interruption result;
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    if (child < 0) return result;
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < until) {
        struct stat info {};
        if (::stat(written.c_str(), &info) == 0 && info.st_size > 0) {
            result.sizeSeen = static_cast<std::uint64_t>(info.st_size);
            result.killedWhileWriting = ::waitpid(child, &status, WNOHANG) == 0;
            ended = !result.killedWhileWriting;
            break;
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    return result;
}

}  // namespace quenlor::testing
