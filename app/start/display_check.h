// Whether the window can be shown, read from the environment only: no window toolkit is needed
// to ask, so the command line asks before it starts the window program.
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

// What the program says when there is none.
inline constexpr const char* kNoDisplay =
    "quenlor：窗口需要图形桌面，但没有找到（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）。\n"
    "没有桌面时（例如通过 SSH）请用 quenlor repair 在终端中修复，用法见 quenlor repair --help。\n";

}  // namespace quenlor
