#pragma once

// The text of a Win32 control as UTF-8, read and written through the wide API.

#include <windows.h>

#include <string>

namespace quenlor {

// The text of a control (UTF-8), exactly as it holds it.
std::string ControlText(HWND control);
void SetControlText(HWND control, const std::string& text);

}  // namespace quenlor
