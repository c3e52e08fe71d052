#pragma once

// Runs a program as a child for a test and talks to it while it runs: through pipes (standard
// output and standard error apart, in a session of its own, so without a controlling terminal),
// or through a pseudo-terminal that is its controlling terminal and all three standard streams.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quenlor::testing {

struct ProgramOptions {
    std::vector<std::string> argv;            // argv[0] is a path
    std::vector<std::pair<std::string, std::string>> set;  // environment variables to set
    std::vector<std::string> unset;           // environment variables to remove
    std::string input;                        // standard input (pipes only), then its end
    bool terminal = false;                    // a pseudo-terminal instead of pipes
};

// How the program ended.
struct ProgramEnd {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it, 0 when it exited
    bool timedOut = false;
};

class ProgramSession {
public:
    explicit ProgramSession(const ProgramOptions& options);
    // Kills a program still running and waits for it.
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Reads until the output (the terminal's, or standard error's with pipes) holds the text after
    // the position given, or the deadline passes; true when it does.
    bool WaitFor(const std::string& text, std::chrono::milliseconds deadline, std::size_t from = 0);
    // Types on the terminal.
    void Type(const std::string& text);
    void Signal(int signal);
    // Waits for the end, reading all output; kills the program at the deadline.
    ProgramEnd Wait(std::chrono::milliseconds deadline = std::chrono::seconds(90));

    // What the program wrote so far: the terminal's output (everything) or, with pipes, each stream.
    const std::string& Terminal() const { return errors_; }
    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }

private:
    // Reads what is there within the time; false when every stream has ended.
    bool ReadSome(std::chrono::milliseconds within);

    pid_t pid_ = -1;
    int terminal_ = -1;
    int outputFd_ = -1;
    int errorsFd_ = -1;
    std::string output_;
    std::string errors_;
    bool ended_ = false;
    ProgramEnd end_;
};

// Runs the program to its end.
ProgramEnd RunProgram(const ProgramOptions& options, std::string* output, std::string* errors,
                      std::chrono::milliseconds deadline = std::chrono::seconds(90));

}  // namespace quenlor::testing
