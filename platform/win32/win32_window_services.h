#pragma once

#include "platform/window_services.h"

#include <windows.h>

namespace quenlor {

class ErrorDisplay;
class InformationDialog;
class OpenFileDialog;

// The controls and dialogs of the main window that the click handlers reach.
struct WindowControls {
    HWND Edit1 = nullptr;
    HWND sv_name = nullptr;
    HWND db_user = nullptr;
    HWND db_pwd = nullptr;
    HWND db_name = nullptr;
    HWND Button2 = nullptr;
    OpenFileDialog* OpenDialogFile = nullptr;
    InformationDialog* information = nullptr;
    ErrorDisplay* errors = nullptr;
};

// The text of a control (UTF-8), exactly as it holds it.
std::string ControlText(HWND control);
void SetControlText(HWND control, const std::string& text);

// The window services on Win32 controls; texts cross as UTF-8 and reach Win32 as UTF-16.
class Win32WindowServices : public WindowServices {
public:
    explicit Win32WindowServices(const WindowControls& controls) : controls_(controls) {}

    std::string ServerName() const override;
    std::string UserName() const override;
    std::string Password() const override;
    std::string DatabaseName() const override;

    void SetEdit1Text(const std::string& text) override;
    void SetDatabaseName(const std::string& text) override;

    void SetButton2Caption(const std::string& caption) override;
    void SetButton2Enabled(bool enabled) override;

    bool RunOpenDialog() override;
    std::string OpenDialogFileName() const override;

    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& message) override;

    // The Windows window has no safety-copy check box, status line, progress bar or stop button
    // yet: the copy is always made, and the result names the report file that holds the details.
    bool SafetyCopyWanted() const override { return true; }
    void ShowStatus(std::function<std::string(std::chrono::seconds)>) override {}
    void ShowProgress(std::optional<int>) override {}
    void OfferStop(const std::string&, std::function<void()>) override {}
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) override;

private:
    WindowControls controls_;
};

}  // namespace quenlor
