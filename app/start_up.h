#pragma once

#include "app/main_window.h"

#include <functional>
#include <memory>

class QApplication;

namespace quenlor {

// What the whole application shows: the application title (the window class name that
// task bars show) and the program's icon.
void PrepareApplication(QApplication& application);

// Creates Form1, shows it with the focus on Button1 and runs the event loop until the window
// is closed; gives the loop's exit code. An error from creating the window is shown in the
// last-resort box and gives exit code 1 before any window is shown.
int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow);

}  // namespace quenlor
