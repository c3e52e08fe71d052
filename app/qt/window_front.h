#pragma once

// The run's front on the Qt window: the shared window front (app/window_core.h) over the Qt
// widgets and dialogs of TForm1.

#include "app/window_core.h"
#include "platform/qt/window_wait.h"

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

// The controls and dialogs of the main window that the front reaches.
struct WindowControls {
    QLineEdit* Edit1 = nullptr;
    QLineEdit* sv_name = nullptr;
    QLineEdit* db_user = nullptr;
    QLineEdit* db_pwd = nullptr;
    QLineEdit* db_name = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* StatusLine = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* FileLine = nullptr;
    InformationDialog* information = nullptr;
    ErrorDisplay* errors = nullptr;
    std::shared_ptr<WaitPolicy> wait;  // lets clicks reach Button2 while a stop is offered
};

class QtWindowFront final : public WindowFront {
public:
    QtWindowFront(const WindowControls& controls, const FrontClock& clock);
    ~QtWindowFront() override;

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
    QTimer* statusTimer_ = nullptr;
};

}  // namespace quenlor
