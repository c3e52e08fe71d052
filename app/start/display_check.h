// Whether the window can be shown, read from the environment only: no window toolkit is needed
// to ask, so the command line asks before it starts the window program. What the programs say
// when there is none is CommandLineText::kNoDisplay.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quenlor {

// Whether the window can be shown: an X or Wayland display, or a Qt platform chosen explicitly
// (QT_QPA_PLATFORM, as the tests' offscreen one). Without any, Qt would abort on start-up.
bool DisplayAvailable(const std::function<std::optional<std::string>(const std::string&)>& environment);

// The same, of this process's environment.
bool DisplayAvailable();

}  // namespace quenlor
