// The run's front on the native Win32 window: the shared window front over TForm1's controls;
// texts cross as UTF-8 and reach Win32 as UTF-16.

#include "app/win32/window_front.h"

#include "platform/text/secret_wipe.h"
#include "platform/win32/control_text.h"
#include "platform/win32/message_boxes.h"

#include <commctrl.h>

namespace quenlor {

Win32WindowFront::~Win32WindowFront() {
    KillTimer(window_, kStatusTimer);
}

WindowFront::FieldTexts Win32WindowFront::Fields() const {
    std::string typed = ControlText(controls_.db_pwd);
    FieldTexts fields{ControlText(controls_.db_name), ControlText(controls_.sv_name), ControlText(controls_.db_user),
                      SecretText(typed)};
    WipeSecret(typed);
    return fields;
}

void Win32WindowFront::ShowChoice(const DataFileChoice& choice) {
    SetControlText(controls_.Edit1, choice.path);
    SetControlText(controls_.db_name, choice.proposedName);
    SetControlText(controls_.FileLine, choice.fileLine);
}

// An empty status line is hidden; a changed text is painted at once.
void Win32WindowFront::SetStatusLine(const std::string& text) {
    if (ControlText(controls_.StatusLine) != text) {
        SetControlText(controls_.StatusLine, text);
        UpdateWindow(controls_.StatusLine);
    }
    ShowWindow(controls_.StatusLine, text.empty() ? SW_HIDE : SW_SHOWNA);
}

void Win32WindowFront::SetStatusTimer(bool running) {
    if (running) {
        SetTimer(window_, kStatusTimer, static_cast<UINT>(kStatusRefresh.count()), nullptr);
    } else {
        KillTimer(window_, kStatusTimer);
    }
}

void Win32WindowFront::SetProgress(std::optional<int> percent) {
    if (percent) SendMessageW(controls_.ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(*percent), 0);
    ShowWindow(controls_.ProgressBar1, percent ? SW_SHOWNA : SW_HIDE);
}

void Win32WindowFront::SetButton2(std::string_view caption, bool enabled) {
    SetControlText(controls_.Button2, std::string(caption));
    EnableWindow(controls_.Button2, enabled ? TRUE : FALSE);
}

bool Win32WindowFront::CheckBox1Checked() const {
    return SendMessageW(controls_.CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32WindowFront::SetCheckBox1(bool checked, bool enabled) {
    SendMessageW(controls_.CheckBox1, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(controls_.CheckBox1, enabled ? TRUE : FALSE);
}

}  // namespace quenlor
