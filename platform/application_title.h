#pragma once

// The application's title, as task bars and window captions show it.

#include <functional>
#include <string>
#include <string_view>

namespace quenlor {

// The application title, taken from the program file's path (UTF-8): the part after the last
// separator, cut before its first full stop, every character after the first turned to lower
// case by the window system's own rule (toLower). It captions the information dialog and the
// default error display of both windows.
std::string ApplicationTitleFromPath(std::string_view programPath, char separator,
                                     const std::function<std::string(std::string_view)>& toLower);

}  // namespace quenlor
