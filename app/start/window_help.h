// The window program's answers that need no window: its help (CommandLineText::kWindowHelp) and
// its version line, which the command line gives too when asked for nothing else.
#pragma once

#include "app/start/command_line_texts.h"

#include <string>

namespace quenlor {

// The window program's exit status for a command line it refuses; the command line refuses a
// --lang for it with the same.
inline constexpr int kExitWindowRefused = 2;

// The answer to --version.
inline std::string VersionLine(const std::string& version) {
    return "Quenlor " + version + "\n";
}

}  // namespace quenlor
