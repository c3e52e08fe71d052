#pragma once

// The run's front on the native Win32 window: the shared window front (app/window_core.h,
// app/dialog_front.h) over the controls of TForm1, with the main window's timer for the status line.

#include "app/dialog_front.h"
#include "app/win32/win32_toolkit.h"

#include <windows.h>

#include <memory>

namespace quenlor {

// The timer of the main window that refreshes the status line (WM_TIMER, this identifier).
inline constexpr UINT_PTR kStatusTimer = 1;

class Win32WindowFront final : public DialogFront<Win32Toolkit> {
public:
    // window: the main window, which serves the status line's timer.
    Win32WindowFront(HWND window, const FormControls<Win32Toolkit>& controls, InformationDialog& information,
                     ErrorDisplay& errors, std::shared_ptr<WaitPolicy> wait, const FrontClock& clock)
        : DialogFront(controls, information, errors, std::move(wait), clock), window_(window) {}
    ~Win32WindowFront() override;

private:
    FieldTexts Fields() const override;
    void ShowChoice(const DataFileChoice& choice) override;
    void SetStatusLine(const std::string& text) override;
    void SetStatusTimer(bool running) override;
    void SetProgress(std::optional<int> percent) override;
    void SetButton2(std::string_view caption, bool enabled) override;
    bool CheckBox1Checked() const override;
    void SetCheckBox1(bool checked, bool enabled) override;

    HWND window_;
};

}  // namespace quenlor
