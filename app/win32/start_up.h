#pragma once

#include "app/win32/main_window.h"

#include "platform/text/language.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenlor {

// Prepares the component object run time on this thread (single-threaded apartment) for the
// system dialogs and the database client, undone when it goes; a failure is not reported.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool prepared_ = false;
};

// The window's language: the one `--lang zh|en` (or `--lang=zh|en`) names on its command line,
// else QUENLOR_LANG's, else the user's interface language. Exception, in that language, for
// `--lang` without one of those two; every other argument is left alone.
Language WindowLanguage(const std::vector<std::string>& arguments);

// Creates Form1, shows it with the focus on Button1 and runs the message loop until the window
// is closed; gives the loop's exit code. An error from creating the window is shown in the
// last-resort box and gives exit code 1 before any window is shown.
int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow);

}  // namespace quenlor
