#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quenlor {

// The program's version, from the build.
std::string ProgramVersion();

// Answers --help (-h) and --version (-v) on `out` and gives the exit code; for any other
// command line it gives nothing, and the window opens as usual.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out);

}  // namespace quenlor
