#pragma once

// What both windows do as a run's front, written once without a toolkit: the status line with its
// elapsed time and the close-refused notice over it, the stop offer on Button2, the safety copy's
// requirement on CheckBox1, the end of a run; and the window's choice of a data file.

#include "app/front_clock.h"
#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/run/run_front.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

// How long the status line says that a close request was refused.
inline constexpr auto kCloseNoticeTime = std::chrono::seconds(4);
// How often the status line's text is asked for again while it stands.
inline constexpr auto kStatusRefresh = std::chrono::milliseconds(250);

// The run's front as a window: each toolkit gives its controls and dialogs (the protected part);
// everything else is here. Called on the window's thread only.
class WindowFront : public RunFront {
public:
    explicit WindowFront(const FrontClock& clock) : clock_(clock) {}

    // Edit1, db_name and the line under Edit1 show the choice.
    void FileChosen(const DataFileChoice& choice) final;
    // Button2 is disabled and says the repair is running.
    void RunStarted() final;
    // The question dialog: yes or no, no by default.
    bool Ask(Question about, const std::string& text) final;
    // The status line shows text(time since this call), refreshed by the window's timer (Tick).
    void ShowStatus(StatusText text) final;
    // The progress bar beside the status line: shown with a value, hidden without.
    void ShowProgress(std::optional<int> percent) final;
    // The information dialog.
    void Tell(const std::string& text) final;
    // CheckBox1 checked and locked while required; released, it shows the user's choice again.
    void RequireSafetyCopy(bool required) final;
    // Button2 says "停止检查" and takes clicks even while the run waits; a click asks (RequestStop).
    void OfferStop(const std::string& question, std::function<void()> stop) final;
    // Button2 disabled and running again.
    void WithdrawStop() final;
    // The status line and progress bar go, the stop and the copy's requirement are released, each
    // notice is shown in order, and Button2 is idle again.
    void RunEnded(const RunEnd& end) final;

    // A click on Button2 during a run: while a stop is offered, asks the question and, on yes,
    // stops. False when no stop is offered.
    bool RequestStop();
    // A close request refused during a run: the status line says so for kCloseNoticeTime, then
    // shows its status again.
    void CloseRefused();
    // The status timer's tick: the status line's text for the time now.
    void Tick();
    // After the run's call returned, or left by an error: a run that never said it ended leaves
    // the window as RunEnded would, without notices.
    void RunReturned();
    // The user's wish for the safety copy, as CheckBox1 shows it.
    bool SafetyCopyWanted() const { return CheckBox1Checked(); }
    // The run the fields and CheckBox1 ask for now, for the data file chosen last. The click on
    // Button2 is the user's yes: the window shows no plan and answers no question in advance.
    RunRequest Request(const std::string& dataFile) const;
    // The repair run of a click on Button2; the window is idle again however the run returns. When
    // the run met what no repair gets past, the window offers to read the tables out of the safety
    // copy into a new folder beside the data file: with the reader of data files in the Linux window,
    // through the console program beside it in the Windows window.
    void Run(const std::string& dataFile, Query& query, FileSystem& files);

protected:
    // The four parameter fields, as they hold their texts now.
    struct FieldTexts {
        std::string database;  // db_name
        std::string server;    // sv_name
        std::string login;     // db_user
        SecretText password;   // db_pwd
    };

    // The window's controls.
    virtual FieldTexts Fields() const = 0;
    virtual void ShowChoice(const DataFileChoice& choice) = 0;  // Edit1, db_name, the file line
    virtual void SetStatusLine(const std::string& text) = 0;    // empty: none
    virtual void SetStatusTimer(bool running) = 0;              // calls Tick every kStatusRefresh
    virtual void SetProgress(std::optional<int> percent) = 0;
    virtual void SetButton2(std::string_view caption, bool enabled) = 0;
    // While the run waits for the server, clicks reach Button2 (and no other control).
    virtual void LetClicksReachButton2(bool allowed) = 0;
    virtual bool CheckBox1Checked() const = 0;
    virtual void SetCheckBox1(bool checked, bool enabled) = 0;
    // The window's dialogs.
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void ShowError(const std::string& message) = 0;       // the default error display
    virtual void ShowAsWritten(const std::string& text) = 0;      // the same, the text as it is
    virtual void ShowResult(const std::string& text, const std::string& note, const std::string& details) = 0;
    // Runs work on another thread while the window keeps painting and its status line's timer runs;
    // an error of the work is raised here.
    virtual void WaitFor(const std::function<void()>& work) = 0;

private:
    void OfferReadOut(const std::string& copy, const std::string& dataFile);

    void ClearRun();
    void Idle();

    const FrontClock& clock_;
    bool running_ = false;
    StatusText status_;
    FrontClock::TimePoint statusSince_{};
    FrontClock::TimePoint noticeUntil_{};
    std::string stopQuestion_;
    std::function<void()> stop_;
    std::optional<bool> choiceBeforeRequired_;  // the user's choice while the copy is required
};

}  // namespace quenlor
