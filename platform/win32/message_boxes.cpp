#include "platform/win32/message_boxes.h"

#include "platform/error_message.h"
#include "platform/win32/application_title.h"
#include "platform/win32/result_dialog.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace quenlor {

namespace {

std::string ClassName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace

void InformationDialog::Show(const std::string& text) {
    if (testHook().answering()) {
        testHook().record(text);
        return;
    }
    MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(ApplicationTitle()).c_str(), MB_OK);
}

void InformationDialog::ShowResult(const std::string& text, const std::string& note, const std::string& details) {
    if (testHook().answering()) {
        testHook().record(ShownTexts::Result{text, note, details});
        return;
    }
    ResultDialog::Run(GetActiveWindow(), text, note, details);
}

ShownTexts& InformationDialog::testHook() {
    static ShownTexts hook;
    return hook;
}

bool QuestionDialog::Ask(const std::string& question) {
    if (testHook().answering) {
        testHook().asked.push_back(question);
        return testHook().answer;
    }
    return MessageBoxW(GetActiveWindow(), Widen(question).c_str(), Widen(ApplicationTitle()).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

QuestionDialog::TestHook& QuestionDialog::testHook() {
    static TestHook hook;
    return hook;
}

void ErrorDisplay::Show(const std::string& message) {
    ShowAsWritten(WithFullStop(message));
}

void ErrorDisplay::ShowAsWritten(const std::string& text) {
    if (testHook().answering()) {
        testHook().record(text);
        return;
    }
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(ApplicationTitle()).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

ShownTexts& ErrorDisplay::testHook() {
    static ShownTexts hook;
    return hook;
}

std::string ApplicationErrorText(const std::string& errorClass, const std::string& program, const void* address,
                                 const std::string& message) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    return "Exception " + errorClass + " in module " + program + " at " + offset + ".\n" + WithFullStop(message);
}

void ShowApplicationError(const std::exception& error) {
    // The code address as an offset into the program's image, where the error was shown from.
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const std::string text = ApplicationErrorText(ClassName(error), ProgramFileName(),
                                                  reinterpret_cast<const void*>(caller - base), error.what());
    if (ApplicationErrorTestHook().answering()) {
        ApplicationErrorTestHook().record(text);
        return;
    }
    MessageBoxW(nullptr, Widen(text).c_str(), L"Application Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

ShownTexts& ApplicationErrorTestHook() {
    static ShownTexts hook;
    return hook;
}

}  // namespace quenlor
