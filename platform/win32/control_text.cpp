// The text of a Win32 control as UTF-8.

#include "platform/win32/control_text.h"

#include "platform/win32/wide_text.h"

#include <vector>

namespace quenlor {

std::string ControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    return Narrow(std::wstring_view(text.data(), static_cast<std::size_t>(copied)));
}

void SetControlText(HWND control, const std::string& text) {
    SetWindowTextW(control, Widen(text).c_str());
}

}  // namespace quenlor
