#pragma once

// A console program run by a test under Wine: its arguments, environment and standard input, its
// standard output and error read through pipes, its exit status; with a console of its own, or
// none (as in a scheduled task or Invoke-Command).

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
    std::string input;         // standard input, then its end
    bool ownConsole = false;   // a new console (and process group) instead of none
};

// Started at once; its output is gathered while it runs. The destructor ends a child still running.
class ConsoleChild {
public:
    ConsoleChild(const std::string& program, const ConsoleChildOptions& options);
    ~ConsoleChild();
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    // Whether standard error holds the text, waited for up to the deadline.
    bool WaitForErrors(const std::string& text, std::chrono::milliseconds deadline);
    // Whether the child's console shows the text, waited for up to the deadline (ownConsole).
    bool WaitForScreen(const std::string& text, std::chrono::milliseconds deadline);
    // Ctrl-Break to the child's process group (ownConsole).
    void SendBreak();
    // Types the text on the child's console (ownConsole); "\r" is the Enter key.
    void Type(const std::string& text);

    // The exit status, once the child has ended (at most the deadline; -1 past it).
    int Wait(std::chrono::milliseconds deadline = std::chrono::minutes(2));
    std::string Output();
    std::string Errors();

private:
    struct Parts;
    Parts* parts_;
};

}  // namespace quenlor::testing
