/*
 * Keeps a ComApartment alive around the whole window run and returns that run's exit code.
 */
#include "app/win32/start_up.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const quenlor::ComApartment apartment;
    return quenlor::RunMainWindow([] { return std::make_unique<quenlor::TForm1>(); });
}
