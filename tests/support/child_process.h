#pragma once

// Runs a program to its end for a test, with a deadline, and collects its output.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quenlor::testing {

struct ProcessResult {
    int exitCode = -1;      // -1 when it was killed at the deadline or by a signal
    std::string output;     // standard output and standard error, interleaved
    bool timedOut = false;
};

// This process's environment with the given variables (NAME, VALUE) set, as NAME=VALUE entries.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& overrides);

// Runs argv[0] (searched in PATH) with the given standard input and extra environment variables
// (NAME, VALUE); kills it when the deadline passes.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::pair<std::string, std::string>>& environment = {},
                         std::chrono::milliseconds deadline = std::chrono::seconds(60));

}  // namespace quenlor::testing
