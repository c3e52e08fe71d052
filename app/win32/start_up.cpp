#include "app/win32/start_up.h"

#include "app/window_core.h"

#include <objbase.h>

#include <exception>

namespace quenlor {

ComApartment::ComApartment() : prepared_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
    if (prepared_) CoUninitialize();
}

int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow) {
    std::unique_ptr<TForm1> window;
    try {
        window = createWindow();
    } catch (const std::exception& error) {
        ShowApplicationError(error);
        return 1;
    }
    Form1 = window.get();
    window->Show();

    int exitCode = 0;
    MSG message;
    while (true) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            exitCode = got == 0 ? static_cast<int>(message.wParam) : 1;
            break;
        }
        window->Process(message);
    }

    Form1 = nullptr;
    window.reset();
    SourceDir.clear();
    SourceBaseName.clear();
    return exitCode;
}

}  // namespace quenlor
