#pragma once

#include "platform/qt/window_wait.h"
#include "platform/window_services.h"

#include <chrono>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quenlor {

class ErrorDisplay;
class InformationDialog;
class OpenFileDialog;

// The controls and dialogs of the main window that the click handlers reach.
struct WindowControls {
    QLineEdit* Edit1 = nullptr;
    QLineEdit* sv_name = nullptr;
    QLineEdit* db_user = nullptr;
    QLineEdit* db_pwd = nullptr;
    QLineEdit* db_name = nullptr;
    QPushButton* Button2 = nullptr;
    OpenFileDialog* OpenDialogFile = nullptr;
    InformationDialog* information = nullptr;
    ErrorDisplay* errors = nullptr;
    QCheckBox* safetyCopy = nullptr;
    QLabel* status = nullptr;
    QProgressBar* progress = nullptr;
    std::shared_ptr<WaitPolicy> wait;  // lets clicks reach Button2 while a stop is offered
    QLabel* fileLine = nullptr;        // under Edit1: what the chosen file is  // lets clicks reach Button2 while a stop is offered
};

// The window services on Qt widgets; texts cross as UTF-8.
class QtWindowServices : public WindowServices {
public:
    explicit QtWindowServices(const WindowControls& controls);
    ~QtWindowServices() override;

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

private:
    void RefreshStatus();

    WindowControls controls_;
    std::function<std::string(std::chrono::seconds)> status_;
    std::chrono::steady_clock::time_point statusSince_;
    std::chrono::steady_clock::time_point noticeUntil_;
    std::string stopQuestion_;
    std::function<void()> stop_;
    QTimer* statusTimer_ = nullptr;
    std::optional<bool> choiceBeforeRequired_;  // the user's choice while the copy is required
};

}  // namespace quenlor
