#pragma once

// A child program's command line as Windows passes it: one string, split back into arguments by the
// child (CommandLineToArgvW and the C run time read it alike), so each argument is quoted for them.

#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// One argument so that it is read back as it is: as it stands when it holds no blank, tab or quote
// and is not empty; else in quotes, each quote escaped with a backslash and the backslashes before a
// quote, or before the closing one, doubled. Other backslashes stay single.
std::wstring QuotedArgument(std::wstring_view argument);

// The program's full path in quotes (a path holds no quote, and a program's name is read without
// escapes), then each argument quoted, separated by blanks.
std::wstring CommandLineOf(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace quenlor
