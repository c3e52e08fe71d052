#pragma once

// A console program run by a test under Wine: its arguments, environment and standard input, its
// standard output and error read through pipes, its exit status; without a console, as in a
// scheduled task or Invoke-Command.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenlor::testing {

struct ConsoleChildOptions {
    std::vector<std::string> arguments;  // after the program's path
    // Variables set (a value) or removed (none) in the test's own environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    std::string input;  // standard input, then its end
};

// Started at once; its output is gathered while it runs. The destructor ends a child still running.
class ConsoleChild {
public:
    ConsoleChild(const std::string& program, const ConsoleChildOptions& options);
    ~ConsoleChild();
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    // The exit status, once the child has ended (at most the deadline; -1 past it).
    int Wait(std::chrono::milliseconds deadline = std::chrono::minutes(2));
    std::string Output();
    std::string Errors();

private:
    struct Parts;
    Parts* parts_;
};

}  // namespace quenlor::testing
