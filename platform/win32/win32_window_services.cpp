/*
 * Serves the main window's controls to the run: texts are converted between UTF-8 and UTF-16 at
 * each Win32 call, and dialogs are handed on to the objects held in controls_. The status line has
 * two sources, a callback recomputed from the elapsed seconds and a notice that covers it until
 * noticeUntil_. One window timer keeps both current through RefreshStatus, which also ends the
 * timer once no text is left. A stop offer is held as a question and a callback, and it opens the
 * wait policy for Button2 so that a click can lead to RequestStop while the window waits.
 */
#include "platform/win32/win32_window_services.h"

#include "platform/win32/message_boxes.h"
#include "platform/win32/open_file_dialog.h"
#include "platform/win32/wide_text.h"

#include <commctrl.h>

#include <vector>

namespace quenlor {

std::string ControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    // GetWindowTextW counts the terminating null in its limit, so a text of 5 characters needs 6
    // elements; an empty control still gets one.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    // The number actually copied sets the end, since GetWindowTextLengthW may report more than the
    // text holds.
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
void Win32WindowServices::SetFileLine(const std::string& text) {
    if (controls_.fileLine != nullptr) SetControlText(controls_.fileLine, text);
}
void Win32WindowServices::SetButton2Caption(const std::string& caption) { SetControlText(controls_.Button2, caption); }
void Win32WindowServices::SetButton2Enabled(bool enabled) { EnableWindow(controls_.Button2, enabled ? TRUE : FALSE); }

bool Win32WindowServices::RunOpenDialog() { return controls_.OpenDialogFile->Execute(); }
std::string Win32WindowServices::OpenDialogFileName() const { return controls_.OpenDialogFile->FileName(); }

void Win32WindowServices::ShowInformation(const std::string& text) { controls_.information->Show(text); }
void Win32WindowServices::ShowError(const std::string& message) { controls_.errors->Show(message); }
void Win32WindowServices::ShowStop(const std::string& text) { controls_.errors->ShowAsWritten(text); }

bool Win32WindowServices::Ask(Question, const std::string& question) { return QuestionDialog::Ask(question); }

Win32WindowServices::~Win32WindowServices() {
    // The timer belongs to the window and the wait policy is shared, so both can outlive this
    // object.
    StopTimer();
    if (controls_.wait) controls_.wait->inputAllowedTo = nullptr;
}

bool Win32WindowServices::SafetyCopyWanted() const {
    return controls_.safetyCopy != nullptr &&
           SendMessageW(controls_.safetyCopy, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32WindowServices::RequireSafetyCopy(bool required) {
    if (controls_.safetyCopy == nullptr) return;
    if (required) {
        // Only the first of several requiring calls saves the choice; a later one would read back
        // the check mark forced below. Unchecked, required twice and then released gives unchecked
        // again.
        if (!choiceBeforeRequired_) choiceBeforeRequired_ = SafetyCopyWanted();
        SendMessageW(controls_.safetyCopy, BM_SETCHECK, BST_CHECKED, 0);
        EnableWindow(controls_.safetyCopy, FALSE);
    } else if (choiceBeforeRequired_) {
        SendMessageW(controls_.safetyCopy, BM_SETCHECK, *choiceBeforeRequired_ ? BST_CHECKED : BST_UNCHECKED, 0);
        EnableWindow(controls_.safetyCopy, TRUE);
        // Emptied so that another release changes nothing and the next requirement saves the
        // choice afresh.
        choiceBeforeRequired_.reset();
    }
}

void Win32WindowServices::ShowStatus(std::function<std::string(std::chrono::seconds)> text) {
    status_ = std::move(text);
    statusSince_ = std::chrono::steady_clock::now();
    // A missing function and one that gives no text for zero seconds both count as no status.
    const bool empty = !status_ || status_(std::chrono::seconds(0)).empty();
    // A notice is about the running repair: the end of the run ends it.
    if (empty) noticeUntil_ = {};
    // While a notice is still running this leaves the line alone, and a later tick brings up the
    // new status.
    RefreshStatus();
    if (empty) {
        StopTimer();
    } else {
        StartTimer();
    }
}

void Win32WindowServices::ShowNotice(const std::string& notice, std::chrono::milliseconds duration) {
    if (controls_.status == nullptr) return;
    noticeUntil_ = std::chrono::steady_clock::now() + duration;
    SetStatusText(notice);
    // Needed even without a status, because the first tick after the deadline is what hides the
    // notice.
    StartTimer();
}

void Win32WindowServices::RefreshStatus() {
    if (controls_.status == nullptr || std::chrono::steady_clock::now() < noticeUntil_) return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - statusSince_);
    const std::string text = status_ ? status_(elapsed) : std::string();
    SetStatusText(text);
    // A notice that outlived its status: nothing is left to refresh.
    if (text.empty()) StopTimer();
}

// An empty status line is hidden; a changed text is painted at once.
void Win32WindowServices::SetStatusText(const std::string& text) {
    // Of the roughly four ticks in a second most find the same text, and the comparison spares the
    // control a repaint.
    if (ControlText(controls_.status) != text) {
        SetControlText(controls_.status, text);
        UpdateWindow(controls_.status);
    }
    ShowWindow(controls_.status, text.empty() ? SW_HIDE : SW_SHOWNA);
}

void Win32WindowServices::StartTimer() {
    // Setting the same identifier again replaces the running timer, so repeated calls leave just
    // one.
    if (controls_.window != nullptr) SetTimer(controls_.window, kStatusTimer, 250, nullptr);
}

void Win32WindowServices::StopTimer() {
    if (controls_.window != nullptr) KillTimer(controls_.window, kStatusTimer);
}

void Win32WindowServices::ShowProgress(std::optional<int> percent) {
    if (controls_.progress == nullptr) return;
    if (percent) SendMessageW(controls_.progress, PBM_SETPOS, static_cast<WPARAM>(*percent), 0);
    ShowWindow(controls_.progress, percent ? SW_SHOWNA : SW_HIDE);
}

void Win32WindowServices::OfferStop(const std::string& question, std::function<void()> stop) {
    stopQuestion_ = question;
    stop_ = std::move(stop);
    // The wait loop reads the policy anew for each input message, so an offer made or ended during
    // a wait that uses it takes effect at once.
    if (controls_.wait) controls_.wait->inputAllowedTo = stop_ ? controls_.Button2 : nullptr;
}

bool Win32WindowServices::RequestStop() {
    if (!stop_) return false;
    // The offer is tested again after the answer: messages are handled while the question is open,
    // and the run may have withdrawn the stop meanwhile. A no still returns true, as the click has
    // been dealt with.
    if (QuestionDialog::Ask(stopQuestion_) && stop_) stop_();
    return true;
}

void Win32WindowServices::ShowResult(const std::string& text, const std::string& note, const std::string& details) {
    controls_.information->ShowResult(text, note, details);
}

}  // namespace quenlor
