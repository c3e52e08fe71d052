#pragma once

// The window program's command line: what it asks for, and the answers it gets without a window.

#include "platform/text/language.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quenlor {

// The program's version, from the build.
std::string ProgramVersion();

// What the command line asks for: an answer and an exit code (--help, --version, a refused
// option), or else the window, with the server and the login filled in where given; and the
// language --lang names, if it names one.
struct CommandLine {
    std::optional<int> exitCode;
    std::string server;
    std::string login;
    std::optional<Language> language;
};

// Reads the command line; answers go to `out`, refusals to `errors`, in the language --lang
// names, else in the run's language (a --lang that names neither is refused in the run's
// language). A password is never taken from it: the option is refused without repeating its value.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);

}  // namespace quenlor
