#include "platform/win32/win32_window_services.h"

#include "platform/win32/message_boxes.h"
#include "platform/win32/open_file_dialog.h"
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

std::string Win32WindowServices::ServerName() const { return ControlText(controls_.sv_name); }
std::string Win32WindowServices::UserName() const { return ControlText(controls_.db_user); }
std::string Win32WindowServices::Password() const { return ControlText(controls_.db_pwd); }
std::string Win32WindowServices::DatabaseName() const { return ControlText(controls_.db_name); }

void Win32WindowServices::SetEdit1Text(const std::string& text) { SetControlText(controls_.Edit1, text); }
void Win32WindowServices::SetDatabaseName(const std::string& text) { SetControlText(controls_.db_name, text); }
void Win32WindowServices::SetButton2Caption(const std::string& caption) { SetControlText(controls_.Button2, caption); }
void Win32WindowServices::SetButton2Enabled(bool enabled) { EnableWindow(controls_.Button2, enabled ? TRUE : FALSE); }

bool Win32WindowServices::RunOpenDialog() { return controls_.OpenDialogFile->Execute(); }
std::string Win32WindowServices::OpenDialogFileName() const { return controls_.OpenDialogFile->FileName(); }

void Win32WindowServices::ShowInformation(const std::string& text) { controls_.information->Show(text); }
void Win32WindowServices::ShowError(const std::string& message) { controls_.errors->Show(message); }

void Win32WindowServices::ShowResult(const std::string& text, const std::string& note, const std::string&) {
    controls_.information->Show(note.empty() ? text : text + "\n\n" + note);
}

}  // namespace quenlor
