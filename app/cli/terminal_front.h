#pragma once

// The run's front of `quenlor repair` on a terminal: the steps on standard error, the questions on
// the person's terminal or console or answered by the options, the outcome on standard output.

#include "app/front_clock.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/text_stream.h"
#include "platform/terminal/wakeup.h"
#include "repair/run/run_front.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quenlor {

// What the command line asked for that the front says something about.
struct TerminalRunSettings {
    bool safetyCopy = true;                  // without --no-copy
    PlanReview plan = PlanReview::Asked;     // --yes: Confirmed; --dry-run: ShownOnly
};

// Where the run's texts go: the steps, the questions and the plan to `errors`, the outcome and the
// report's path to `output` (the plan too on a dry run). With statusInPlace (errors is a terminal)
// the status line is rewritten in place; otherwise it is a line of its own when a step starts and
// again every 10 s.
struct TerminalOutput {
    TextStream output = TextStream::StandardOutput();
    TextStream errors = TextStream::StandardError();
    bool statusInPlace = false;
};

// Questions are asked on the terminal ("…[y/N]", no by default); without a terminal a question
// not answered by an option is no. Thread-safe: the run calls it from the main thread, the
// termination watch from its own, and between RunStarted and RunEnded a thread of its own
// refreshes the status line every second.
class TerminalFront : public ReviewFront {
public:
    // `held` is raised once a termination is held: a question waiting for its answer then takes no.
    TerminalFront(const Terminal& terminal, const Wakeup& held, TerminalRunSettings settings, TerminalOutput output,
                  const FrontClock& clock);
    ~TerminalFront() override;
    TerminalFront(const TerminalFront&) = delete;
    TerminalFront& operator=(const TerminalFront&) = delete;

    // The line about the file, on standard error.
    void FileChosen(const DataFileChoice& choice) override;
    // The status line's refresher starts.
    void RunStarted() override;
    // On the terminal; without one, no, with the option that would say yes.
    bool Ask(Question about, const std::string& text) override;
    // The question with the answer its option gave: "…[y/N] y", then the option.
    void TakeAnswer(Question about, const std::string& text) override;
    // The plan on standard error, then the question whether to go on (CommandLineText::kConfirmPlan);
    // without a terminal, no, and why.
    bool ConfirmPlan(const std::string& plan) override;
    // The plan: the output of a dry run, else on standard error.
    void ShowPlan(const std::string& plan) override;
    void ShowStatus(StatusText text) override;
    void ShowProgress(std::optional<int> percent) override;
    void Tell(const std::string& text) override;
    // Says so when the copy is required against --no-copy.
    void RequireSafetyCopy(bool required) override;
    void OfferStop(const std::string& question, std::function<void()> stop) override;
    void WithdrawStop() override;
    // The refresher stops; the notices go out: information to standard output when the end holds
    // a result, else to standard error; errors and stops to standard error; a result's text and
    // note to standard output and, when the report could not be saved, the report to standard error.
    void RunEnded(const RunEnd& end) override;

    // A Ctrl-C (on Windows Ctrl-Break too): while the run offers to stop its check and a terminal is
    // there, asks whether to stop (CommandLineText::kConfirmStop) and stops on yes; true then,
    // whatever the answer. False otherwise: the termination is to be held.
    bool StopRequested();


    // The status line again for the clock's time, as the refresher does every second.
    void Refresh();

private:
    void StartTicker();
    void StopTicker();
    void Tick();
    void EndLine();
    void Print(const TextStream& stream, const std::string& text);
    void WriteStatus(const std::string& text);
    void RefreshLocked(bool force);
    std::optional<std::string> Prompt(const std::string& prompt, std::initializer_list<const Wakeup*> interrupts);

    const Terminal& terminal_;
    const Wakeup& held_;
    const TerminalRunSettings settings_;
    const TerminalOutput out_;
    const FrontClock& clock_;

    mutable std::mutex mutex_;  // everything below but the stop offer
    StatusText status_;
    FrontClock::TimePoint statusSince_{};
    std::string shownText_;           // the status text written last
    FrontClock::TimePoint shownAt_{};  // and when
    bool lineOpen_ = false;           // a status line in place without its line end
    bool progress_ = false;           // the copy's progress: its status moves its own line
    bool prompting_ = false;
    bool ticking_ = false;
    std::condition_variable tick_;
    std::thread ticker_;

    std::mutex stopMutex_;  // the stop offer, and the stop while it runs
    std::string stopQuestion_;
    std::function<void()> stop_;
    unsigned offer_ = 0;
    Wakeup withdrawn_;  // raised while no stop is offered
};

}  // namespace quenlor
