#pragma once

#include "platform/window_services.h"

class QLineEdit;
class QPushButton;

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
};

// The window services on Qt widgets; texts cross as UTF-8.
class QtWindowServices : public WindowServices {
public:
    explicit QtWindowServices(const WindowControls& controls) : controls_(controls) {}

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

private:
    WindowControls controls_;
};

}  // namespace quenlor
