// The window program's options as the program `quenlor` must know them to find --lang among them
// (platform/text/language_option.h reads it; the repair's: RepairOptionTakesValue).
#pragma once

#include <string_view>

namespace quenlor::cli {

// Whether an argument of the window program is an option whose value is the next argument, as its
// command line (app/qt/command_line.cpp) reads them.
bool WindowOptionTakesValue(std::string_view argument);

}  // namespace quenlor::cli
