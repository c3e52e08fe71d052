#pragma once

#include <chrono>
#include <functional>
#include <optional>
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
    // The line under Edit1 that says what the chosen file is; an empty text clears it.
    virtual void SetFileLine(const std::string& text) = 0;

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
    // The same display for a run that stopped, its text shown as written.
    virtual void ShowStop(const std::string& text) = 0;
    // What a question of the run is about, for a front that answers some of them by its options.
    enum class Question { PutFilesBack, UpgradeFile, UnrecognisedHeader, ContinueInPlace };
    // A modal question with yes and no (no by default), as the stop of a check asks it: true for yes.
    virtual bool Ask(Question about, const std::string& question) = 0;
    // Called once the server and the file are checked and before anything is touched, with what
    // the run will move, copy and send: true goes on, false ends the run silently with nothing
    // touched. The windows go on without showing it.
    virtual bool ConfirmPlan(const std::string& plan) = 0;

    // Whether the check box "修复前复制数据文件（推荐）" is checked.
    virtual bool SafetyCopyWanted() const = 0;
    // While required, the check box is checked and cannot be unchecked: a run whose file the
    // server will upgrade needs the copy. Released, it shows the user's own choice again.
    virtual void RequireSafetyCopy(bool required) = 0;
    // The status line under Button2 shows text(time since this call), refreshed about once a
    // second while the run waits for the server or the file system; an empty text hides it.
    virtual void ShowStatus(std::function<std::string(std::chrono::seconds elapsed)> text) = 0;
    // The progress bar beside the status line: a percentage, or no value to hide it.
    virtual void ShowProgress(std::optional<int> percent) = 0;
    // While stop is set, Button2 takes clicks even as the run waits for the server; a click
    // asks the question (yes or no) and, on yes, calls stop on the window's thread. An empty
    // function ends the offer. The caption and state of Button2 stay the run's to set.
    virtual void OfferStop(const std::string& question, std::function<void()> stop) = 0;
    // The information dialog of a run's end: the text, a note under it, and the details of the
    // run, which the user can expand, select and copy.
    virtual void ShowResult(const std::string& text, const std::string& note, const std::string& details) = 0;
};

}  // namespace quenlor
