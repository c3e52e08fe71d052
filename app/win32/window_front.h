#pragma once

// The run's front on the native Win32 window: the shared window front (app/window_core.h) over
// the controls and dialogs of TForm1.

#include "app/window_core.h"
#include "platform/win32/window_wait.h"

#include <windows.h>

#include <memory>

namespace quenlor {

class ErrorDisplay;
class InformationDialog;

// The controls and dialogs of the main window that the front reaches.
struct WindowControls {
    HWND window = nullptr;  // the main window, which serves the status line's timer
    HWND Edit1 = nullptr;
    HWND sv_name = nullptr;
    HWND db_user = nullptr;
    HWND db_pwd = nullptr;
    HWND db_name = nullptr;
    HWND Button2 = nullptr;
    HWND CheckBox1 = nullptr;
    HWND StatusLine = nullptr;
    HWND ProgressBar1 = nullptr;
    HWND FileLine = nullptr;
    InformationDialog* information = nullptr;
    ErrorDisplay* errors = nullptr;
    std::shared_ptr<WaitPolicy> wait;  // lets clicks reach Button2 while a stop is offered
};

// The timer of the main window that refreshes the status line (WM_TIMER, this identifier).
inline constexpr UINT_PTR kStatusTimer = 1;

class Win32WindowFront final : public WindowFront {
public:
    Win32WindowFront(const WindowControls& controls, const FrontClock& clock)
        : WindowFront(clock), controls_(controls) {}
    ~Win32WindowFront() override;

private:
    FieldTexts Fields() const override;
    void ShowChoice(const DataFileChoice& choice) override;
    void SetStatusLine(const std::string& text) override;
    void SetStatusTimer(bool running) override;
    void SetProgress(std::optional<int> percent) override;
    void SetButton2(std::string_view caption, bool enabled) override;
    void LetClicksReachButton2(bool allowed) override;
    bool CheckBox1Checked() const override;
    void SetCheckBox1(bool checked, bool enabled) override;
    bool AskYesNo(const std::string& question) override;
    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowAsWritten(const std::string& text) override;
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) override;

    WindowControls controls_;
};

}  // namespace quenlor
