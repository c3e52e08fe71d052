#pragma once

#include <string>

namespace quenlor {

// The window's controls and dialogs as the two click handlers use them.
// Texts are UTF-8; an implementation converts at its own edge.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    // Texts of the four parameter fields, exactly as the fields hold them.
    virtual std::string ServerName() const = 0;    // sv_name
    virtual std::string UserName() const = 0;      // db_user
    virtual std::string Password() const = 0;      // db_pwd
    virtual std::string DatabaseName() const = 0;  // db_name

    virtual void SetEdit1Text(const std::string& text) = 0;
    virtual void SetDatabaseName(const std::string& text) = 0;  // db_name

    virtual void SetButton2Caption(const std::string& caption) = 0;
    virtual void SetButton2Enabled(bool enabled) = 0;

    // Runs OpenDialogFile modally: true when the user confirmed a file name.
    virtual bool RunOpenDialog() = 0;
    // The dialog's current file name: the last confirmed path, empty before the first.
    virtual std::string OpenDialogFileName() const = 0;

    // The modal information dialog; returns when the user has closed it.
    virtual void ShowInformation(const std::string& text) = 0;
    // The default error display, for a handler that reports an error and goes on.
    virtual void ShowError(const std::string& message) = 0;
};

}  // namespace quenlor
