#include "app/win32/start_up.h"
#include "platform/errors.h"
#include "platform/win32/message_boxes.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i) arguments.push_back(quenlor::Narrow(__wargv[i]));
    try {
        quenlor::SetRunLanguage(quenlor::WindowLanguage(arguments));
    } catch (const quenlor::Exception& error) {
        quenlor::ShowApplicationError(error);
        return 2;
    }
    const quenlor::ComApartment apartment;
    return quenlor::RunMainWindow([] { return std::make_unique<quenlor::TForm1>(); });
}
