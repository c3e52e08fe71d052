#pragma once

#include "platform/win32/window_wait.h"
#include "platform/window_services.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>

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
    HWND window = nullptr;      // the main window, which serves the status line's timer
    HWND safetyCopy = nullptr;  // the check box "修复前复制数据文件（推荐）"
    HWND status = nullptr;
    HWND progress = nullptr;
    std::shared_ptr<WaitPolicy> wait;  // lets clicks reach Button2 while a stop is offered
    HWND fileLine = nullptr;           // under Edit1: what the chosen file is
};

// The timer of the main window that refreshes the status line (WM_TIMER, this identifier).
inline constexpr UINT_PTR kStatusTimer = 1;

// The text of a control (UTF-8), exactly as it holds it.
std::string ControlText(HWND control);
void SetControlText(HWND control, const std::string& text);

// The window services on Win32 controls; texts cross as UTF-8 and reach Win32 as UTF-16.
class Win32WindowServices : public WindowServices {
public:
    explicit Win32WindowServices(const WindowControls& controls) : controls_(controls) {}
    ~Win32WindowServices() override;

    std::string ServerName() const override;
    std::string UserName() const override;
    std::string Password() const override;
    std::string DatabaseName() const override;

    void SetEdit1Text(const std::string& text) override;
    void SetDatabaseName(const std::string& text) override;
    void SetFileLine(const std::string& text) override;

    void SetButton2Caption(const std::string& caption) override;
    void SetButton2Enabled(bool enabled) override;

    bool RunOpenDialog() override;
    std::string OpenDialogFileName() const override;

    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowStop(const std::string& text) override;
    bool Ask(Question about, const std::string& question) override;
    // The window goes on without showing the plan.
    bool ConfirmPlan(const std::string&) override { return true; }

    bool SafetyCopyWanted() const override;
    void RequireSafetyCopy(bool required) override;
    void ShowStatus(std::function<std::string(std::chrono::seconds)> text) override;
    void ShowProgress(std::optional<int> percent) override;
    void OfferStop(const std::string& question, std::function<void()> stop) override;
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) override;

    // A click on Button2 while a stop is offered: asks, and stops on yes. False when no stop
    // is offered.
    bool RequestStop();
    // Shows the notice in the status line for the given time; the status comes back after it.
    void ShowNotice(const std::string& notice, std::chrono::milliseconds duration);
    // The status line's text for the time now (the status timer's tick).
    void RefreshStatus();

private:
    void SetStatusText(const std::string& text);
    void StartTimer();
    void StopTimer();

    WindowControls controls_;
    std::function<std::string(std::chrono::seconds)> status_;
    std::chrono::steady_clock::time_point statusSince_;
    std::chrono::steady_clock::time_point noticeUntil_;
    std::string stopQuestion_;
    std::function<void()> stop_;
    std::optional<bool> choiceBeforeRequired_;  // the user's choice while the copy is required
};

}  // namespace quenlor
