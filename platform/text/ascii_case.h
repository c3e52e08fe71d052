#pragma once

#include <string>
#include <string_view>

namespace quenlor {

// ASCII letters in the other case, every other byte unchanged: the comparisons of connection-string
// keys, driver names and the server's names, none of which folds other letters.
char LowerAscii(char c);
std::string UpperAscii(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quenlor
