// The run's front of `quenlor repair` on a terminal: steps, questions, the plan and the outcome.

#include "app/cli/terminal_front.h"

#include "app/start/command_line_texts.h"

#include <algorithm>

namespace quenlor {

namespace {

constexpr auto kTick = std::chrono::seconds(1);
constexpr auto kLineInterval = std::chrono::seconds(10);
// The copy reports its progress far more often than a terminal needs to show it.
constexpr auto kInPlaceInterval = std::chrono::milliseconds(200);

constexpr const char* kYesNo = " [y/N] ";

// The option that answers a question; empty when none does.
std::string_view OptionFor(Question about) {
    switch (about) {
    case Question::UpgradeFile: return "--allow-upgrade";
    case Question::UnrecognisedHeader: return "--allow-unrecognised-header";
    case Question::ContinueInPlace: return "--in-place";
    case Question::FinishCutShortRun: return "--finish-cut-short continue";
    case Question::UndoCutShortRun: return "--finish-cut-short undo";
    case Question::PutFilesBack: return "--finish-cut-short continue";
    }
    return {};
}

}  // namespace

TerminalFront::TerminalFront(const Terminal& terminal, const Wakeup& held, TerminalRunSettings settings,
                             TerminalOutput output, const FrontClock& clock)
    : terminal_(terminal), held_(held), settings_(settings), out_(output), clock_(clock) {}

TerminalFront::~TerminalFront() {
    WithdrawStop();
    StopTicker();
}

void TerminalFront::FileChosen(const DataFileChoice& choice) {
    if (choice.fileLine.empty()) return;
    const std::lock_guard lock(mutex_);
    Print(out_.errors, choice.fileLine);
}

void TerminalFront::RunStarted() {
    StartTicker();
}

bool TerminalFront::Ask(Question about, const std::string& text) {
    if (!terminal_.Available()) {
        const std::lock_guard lock(mutex_);
        Print(out_.errors, text + kYesNo + "n" + CommandLineText::NoTerminalToAnswer(OptionFor(about)));
        return false;
    }
    const std::optional<std::string> answer = Prompt(text + kYesNo, {&held_});
    return answer && IsYes(*answer);
}

void TerminalFront::TakeAnswer(Question about, const std::string& text) {
    const std::lock_guard lock(mutex_);
    Print(out_.errors, text + kYesNo + "y" + CommandLineText::AnsweredBy(OptionFor(about)));
}

bool TerminalFront::ConfirmPlan(const std::string& plan) {
    {
        const std::lock_guard lock(mutex_);
        EndLine();
        out_.errors.Write(plan);
        if (!terminal_.Available()) {
            Print(out_.errors, CommandLineText::kNoTerminalForPlan.str());
            return false;
        }
    }
    const std::optional<std::string> answer = Prompt(CommandLineText::kConfirmPlan.str(), {&held_});
    if (answer && IsYes(*answer)) return true;
    const std::lock_guard lock(mutex_);
    Print(out_.errors, CommandLineText::kPlanNotConfirmed.str());
    return false;
}

void TerminalFront::ShowPlan(const std::string& plan) {
    const std::lock_guard lock(mutex_);
    EndLine();
    (settings_.plan == PlanReview::ShownOnly ? out_.output : out_.errors).Write(plan);
}

void TerminalFront::ShowStatus(StatusText text) {
    const std::lock_guard lock(mutex_);
    const std::string now = text ? text(std::chrono::seconds(0)) : std::string();
    if (now.empty()) {
        EndLine();
        status_ = nullptr;
        shownText_.clear();
        return;
    }
    status_ = std::move(text);
    if (progress_) {
        RefreshLocked(false);
        return;
    }
    statusSince_ = clock_.Now();
    EndLine();
    WriteStatus(now);
}

void TerminalFront::ShowProgress(std::optional<int> percent) {
    const std::lock_guard lock(mutex_);
    progress_ = percent.has_value();
    // The last state of the copy stays on the screen.
    if (!progress_) RefreshLocked(true);
}

void TerminalFront::Tell(const std::string& text) {
    const std::lock_guard lock(mutex_);
    Print(out_.errors, text);
}

void TerminalFront::RequireSafetyCopy(bool required) {
    if (!required || settings_.safetyCopy) return;
    const std::lock_guard lock(mutex_);
    Print(out_.errors, CommandLineText::kCopyRequired.str());
}

void TerminalFront::OfferStop(const std::string& question, std::function<void()> stop) {
    const std::lock_guard lock(stopMutex_);
    stopQuestion_ = question;
    stop_ = std::move(stop);
    ++offer_;
    withdrawn_.Clear();
}

void TerminalFront::WithdrawStop() {
    const std::lock_guard lock(stopMutex_);
    stopQuestion_.clear();
    stop_ = nullptr;
    ++offer_;
    // A question about the stop waits no more.
    withdrawn_.Raise();
}

void TerminalFront::RunEnded(const RunEnd& end) {
    WithdrawStop();
    StopTicker();
    const std::lock_guard lock(mutex_);
    EndLine();
    status_ = nullptr;
    shownText_.clear();
    progress_ = false;
    const bool result = std::any_of(end.notices.begin(), end.notices.end(),
                                    [](const EndNotice& notice) { return notice.kind == EndNotice::Kind::Result; });
    for (const EndNotice& notice : end.notices) {
        switch (notice.kind) {
        case EndNotice::Kind::Information: Print(result ? out_.output : out_.errors, notice.text); break;
        case EndNotice::Kind::Error:
        case EndNotice::Kind::Stop: Print(out_.errors, notice.text); break;
        case EndNotice::Kind::Result:
            Print(out_.output, notice.text);
            // What the check cost, and its table of tables, before the note on the report.
            if (!notice.checks.empty()) Print(out_.output, notice.checks);
            if (!notice.cost.empty()) Print(out_.output, notice.cost);
            for (const std::string& line : notice.costTable) Print(out_.output, "  " + line);
            Print(out_.output, notice.note);
            // A report that could not be saved is not lost: it goes with the other texts of the run.
            if (!notice.reportSaved) out_.errors.Write(notice.details);
            break;
        }
    }
}

bool TerminalFront::StopRequested() {
    std::string question;
    unsigned offer = 0;
    {
        const std::lock_guard lock(stopMutex_);
        if (!stop_ || !terminal_.Available()) return false;
        question = stopQuestion_;
        offer = offer_;
    }
    // The question is given up when the check ends meanwhile.
    const std::optional<std::string> answer = Prompt(question + "\n" + CommandLineText::kConfirmStop, {&withdrawn_});
    if (answer && IsYes(*answer)) {
        const std::lock_guard lock(stopMutex_);
        if (offer_ == offer && stop_) stop_();
    }
    return true;
}

void TerminalFront::Refresh() {
    const std::lock_guard lock(mutex_);
    RefreshLocked(false);
}

void TerminalFront::StartTicker() {
    const std::lock_guard lock(mutex_);
    if (ticking_) return;
    ticking_ = true;
    ticker_ = std::thread([this] { Tick(); });
}

void TerminalFront::StopTicker() {
    {
        const std::lock_guard lock(mutex_);
        ticking_ = false;
    }
    tick_.notify_all();
    if (ticker_.joinable()) ticker_.join();
}

void TerminalFront::Tick() {
    std::unique_lock lock(mutex_);
    while (ticking_) {
        tick_.wait_for(lock, kTick, [this] { return !ticking_; });
        if (ticking_) RefreshLocked(false);
    }
}

std::optional<std::string> TerminalFront::Prompt(const std::string& prompt,
                                                std::initializer_list<const Wakeup*> interrupts) {
    {
        const std::lock_guard lock(mutex_);
        EndLine();
        prompting_ = true;
    }
    std::optional<std::string> answer = terminal_.ReadLine(prompt, true, interrupts);
    const std::lock_guard lock(mutex_);
    prompting_ = false;
    return answer;
}

// Ends a status line written in place, so that the next text starts on a line of its own.
void TerminalFront::EndLine() {
    if (!lineOpen_) return;
    out_.errors.Write("\n");
    lineOpen_ = false;
}

void TerminalFront::Print(const TextStream& stream, const std::string& text) {
    EndLine();
    stream.Write(text + "\n");
}

void TerminalFront::WriteStatus(const std::string& text) {
    if (out_.statusInPlace) {
        out_.errors.RewriteLine(text);
        lineOpen_ = true;
    } else {
        out_.errors.Write(text + "\n");
    }
    shownText_ = text;
    shownAt_ = clock_.Now();
}

// The status again with its time: in place when it changed, as a new line every 10 s otherwise;
// forced, at once when it changed.
void TerminalFront::RefreshLocked(bool force) {
    if (!status_ || prompting_) return;
    const FrontClock::TimePoint now = clock_.Now();
    const std::string text = status_(std::chrono::duration_cast<std::chrono::seconds>(now - statusSince_));
    if (text.empty() || (force && text == shownText_)) return;
    if (!force) {
        if (out_.statusInPlace && (text == shownText_ || now - shownAt_ < kInPlaceInterval)) return;
        if (!out_.statusInPlace && now - shownAt_ < kLineInterval) return;
    }
    WriteStatus(text);
}

}  // namespace quenlor
