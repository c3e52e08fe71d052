#pragma once

#include <string>

namespace quenlor {

// The title of the running program by the shared rule, from its own file (GetModuleFileNameW),
// with Windows' own lower-casing. It captions the information dialog and the error display.
std::string ApplicationTitle();

// The title for a given program path by the same rule.
std::string ApplicationTitleFromPath(const std::string& programPath);

// The program file's name without its folder ("quenlor.exe").
std::string ProgramFileName();

}  // namespace quenlor
