#include "app/win32/start_up.h"

#include "app/form_controls.h"
#include "app/run_form.h"
#include "platform/errors.h"
#include "platform/text/language_option.h"

#include <objbase.h>

#include <exception>

namespace quenlor {

ComApartment::ComApartment() : prepared_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
    if (prepared_) CoUninitialize();
}

Language WindowLanguage(const std::vector<std::string>& arguments) {
    const Language fromEnvironment = LanguageOfThisEnvironment();
    // The window takes no other option with a value.
    const LanguageOption option = ReadLanguageOption(arguments, [](std::string_view) { return false; });
    if (option.value && !LanguageNamed(*option.value)) {
        SetRunLanguage(fromEnvironment);
        throw Exception(FormText::LanguageRefused(*option.value));
    }
    return ChooseLanguage(option, fromEnvironment);
}

int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow) {
    return RunForm(
        Form1, createWindow,
        [](TForm1& window) {
            window.Show();
            MSG message;
            while (true) {
                const BOOL got = GetMessageW(&message, nullptr, 0, 0);
                if (got == 0 || got == -1) return got == 0 ? static_cast<int>(message.wParam) : 1;
                window.Process(message);
            }
        },
        [](const std::exception& error) { ShowApplicationError(error); });
}

}  // namespace quenlor
