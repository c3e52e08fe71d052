#pragma once

// What a program without a window is given besides its arguments: its environment and its
// standard input, in UTF-8.

#include <optional>
#include <string>

namespace quenlor {

// The variable's value; none when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

// One line of standard input, without its line end (CR LF or LF; an empty line is an empty
// password); none when the input ends before any byte. The bytes are taken as UTF-8; a console's
// input is read as Unicode.
std::optional<std::string> ReadStandardInputLine();

}  // namespace quenlor
