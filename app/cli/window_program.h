// The window program, which the command line starts for everything but `quenlor repair`: where it
// lies, starting it in this process's place, and what is said when it is not installed.
#pragma once

#include <filesystem>
#include <string>

namespace quenlor::cli {

// The window program's path: at the same place relative to the running program's own folder in
// the build tree as in the installed layout (bin/quenlor beside lib/quenlor/quenlor-window).
// Empty when the running program's own path cannot be read.
std::filesystem::path WindowProgramPath();

// Replaces this process by `program` with the same arguments (argv[0] included, so the window is
// still called quenlor). Returns only when it could not be started, with its errno.
int StartWindowProgram(const std::filesystem::path& program, char* argv[]);

// What the command line says when the window program cannot be started: only the command line
// is installed (package quenlor-cli without quenlor), or the file cannot be run.
std::string WindowProgramMissing(const std::filesystem::path& program, int error);

}  // namespace quenlor::cli
