#pragma once

// The life of the one main window Form1, written once for both toolkits: made (an error then is
// shown in the last-resort box and ends the program before any window), known as Form1 while the
// toolkit's loop runs, and gone when the loop ends.

#include <exception>
#include <functional>
#include <memory>

namespace quenlor {

// runLoop(window) shows the window and runs the event loop, giving its exit code; showError is the
// toolkit's last-resort box. Gives 1 when the window could not be made.
template <typename Form, typename RunLoop, typename ShowError>
int RunForm(Form*& current, const std::function<std::unique_ptr<Form>()>& createWindow, RunLoop&& runLoop,
            ShowError&& showError) {
    std::unique_ptr<Form> window;
    try {
        window = createWindow();
    } catch (const std::exception& error) {
        showError(error);
        return 1;
    }
    current = window.get();
    const int exitCode = runLoop(*window);
    current = nullptr;
    window.reset();
    return exitCode;
}

}  // namespace quenlor
