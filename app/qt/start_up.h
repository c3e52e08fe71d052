#pragma once

#include "app/qt/main_window.h"

#include <functional>
#include <memory>

class QApplication;

namespace quenlor {

// What the whole application shows: the application title (the window class name that
// task bars show), the program's icon, and Qt's own texts (file dialog, buttons) in Chinese.
void PrepareApplication(QApplication& application);

// Installs Qt's Simplified Chinese texts; false when they are not installed.
bool LoadChineseQtTexts(QApplication& application);

// Creates Form1, shows it with the focus on Button1 and runs the event loop until the window
// is closed; gives the loop's exit code. An error from creating the window is shown in the
// last-resort box and gives exit code 1 before any window is shown. A termination signal closes
// the window, after the repair when one is running; endingSignal, when given, receives that
// signal's number (0 when the window was closed otherwise).
int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow, int* endingSignal = nullptr);

}  // namespace quenlor
