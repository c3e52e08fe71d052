#pragma once

#include "platform/terminal/terminal.h"
#include "platform/window_services.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quenlor {

// What the command line gives the run in place of the window's fields, check box and answers.
struct TerminalRunSettings {
    std::string server;
    std::string login;
    std::string password;
    std::string dataFile;
    bool safetyCopy = true;
    bool yes = false;  // the plan is taken without asking
    bool dryRun = false;
    bool allowUpgrade = false;
    bool allowUnrecognisedHeader = false;
    bool inPlace = false;
    // How the note of a run's end begins when the report could not be saved: the report then
    // follows the other texts.
    std::string unsavedReportNote;
};

// Where the run's texts go: the steps, the dialogs and the plan to `errors`, the outcome and the
// report's path to `output` (the plan too with dryRun). With statusInPlace (errors is a
// terminal) the status line is rewritten in place; otherwise it is a line of its own when a step
// starts and again every 10 s.
struct TerminalOutput {
    int output = 1;
    int errors = 2;
    bool statusInPlace = false;
};

// The window services of `quenlor repair`: the run's questions are asked on the terminal
// ("…[y/N]", no by default) or answered by the command line's options; without a terminal a
// question not answered by an option is no. Thread-safe: the run calls it from the main thread,
// the termination watch from its own, and a thread of its own refreshes the status line.
class TerminalWindowServices : public WindowServices {
public:
    // heldDescriptor becomes readable once a termination signal is held: a question waiting for
    // its answer then takes no.
    TerminalWindowServices(const Terminal& terminal, int heldDescriptor, TerminalRunSettings settings,
                           TerminalOutput output);
    ~TerminalWindowServices() override;
    TerminalWindowServices(const TerminalWindowServices&) = delete;
    TerminalWindowServices& operator=(const TerminalWindowServices&) = delete;

    std::string ServerName() const override { return settings_.server; }
    std::string UserName() const override { return settings_.login; }
    std::string Password() const override { return settings_.password; }
    std::string DatabaseName() const override;

    void SetEdit1Text(const std::string&) override {}
    void SetDatabaseName(const std::string& text) override;
    void SetFileLine(const std::string& text) override;

    void SetButton2Caption(const std::string&) override {}
    void SetButton2Enabled(bool) override {}

    // The file is the command line's: the dialog is confirmed at once.
    bool RunOpenDialog() override { return true; }
    std::string OpenDialogFileName() const override { return settings_.dataFile; }

    void ShowInformation(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowStop(const std::string& text) override;
    bool Ask(Question about, const std::string& question) override;
    // Prints the plan; goes on with --yes or the user's yes. With --dry-run the plan goes to the
    // output and the run ends here.
    bool ConfirmPlan(const std::string& plan) override;

    bool SafetyCopyWanted() const override;
    void RequireSafetyCopy(bool required) override;
    void ShowStatus(std::function<std::string(std::chrono::seconds)> text) override;
    void ShowProgress(std::optional<int> percent) override;
    void OfferStop(const std::string& question, std::function<void()> stop) override;
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) override;

    // A Ctrl-C: while the run offers to stop its check and a terminal is there, asks "停止检查？[y/N]"
    // and stops on yes; true then, whatever the answer. False otherwise: the signal is to be held.
    bool StopRequested();

    // Whether the plan was printed for --dry-run.
    bool PlanShown() const;

    // The run has ended: the status line stops, and texts held back for the outcome go out.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;

    void Tick();
    void EndLine();
    void Print(int fd, const std::string& text);
    void WriteStatus(const std::string& text);
    void Refresh(bool force);
    void FlushEndTexts(int fd);
    std::optional<std::string> Prompt(const std::string& prompt, std::initializer_list<int> interrupts);

    const Terminal& terminal_;
    const int held_;
    TerminalRunSettings settings_;
    const TerminalOutput out_;

    mutable std::mutex mutex_;  // everything below but the stop offer
    std::string databaseName_;
    bool copyRequired_ = false;
    bool planShown_ = false;
    std::function<std::string(std::chrono::seconds)> status_;
    Clock::time_point statusSince_;
    std::string shownText_;      // the status text written last
    Clock::time_point shownAt_;  // and when
    bool lineOpen_ = false;      // a status line in place without its line end
    bool progress_ = false;      // the copy's progress: its status moves its own line
    bool prompting_ = false;
    bool statusShown_ = false;
    bool ending_ = false;  // the status was cleared: what follows is the run's end
    std::vector<std::string> endTexts_;
    bool finished_ = false;
    std::condition_variable tick_;
    std::thread ticker_;

    std::mutex stopMutex_;  // the stop offer, and the stop while it runs
    std::string stopQuestion_;
    std::function<void()> stop_;
    unsigned offer_ = 0;
    int withdrawn_[2] = {-1, -1};  // readable while no stop is offered
};

}  // namespace quenlor
