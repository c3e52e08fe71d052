#include "platform/terminal/terminal_window_services.h"

#include "platform/text/secret_wipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace quenlor {

namespace {

constexpr auto kTick = std::chrono::seconds(1);
constexpr auto kLineInterval = std::chrono::seconds(10);
// The copy reports its progress far more often than a terminal needs to show it.
constexpr auto kInPlaceInterval = std::chrono::milliseconds(200);

constexpr const char* kYesNo = " [y/N] ";
constexpr const char* kConfirmPlan = "继续修复？[y/N] ";
constexpr const char* kConfirmStopPrompt = "停止检查？[y/N] ";
constexpr const char* kPlanNotConfirmed = "未确认修复计划，修复已停止，未做任何修改。";
constexpr const char* kNoTerminalForPlan =
    "没有终端，无法确认修复计划：修复已停止，未做任何修改。确认计划后请加 --yes 再运行。";
constexpr const char* kCopyRequired = "服务器将升级数据文件：这次修复先复制数据文件（不受 --no-copy 影响）。";

// The option that answers a question, if any.
const char* OptionFor(WindowServices::Question about) {
    switch (about) {
    case WindowServices::Question::UpgradeFile: return "--allow-upgrade";
    case WindowServices::Question::UnrecognisedHeader: return "--allow-unrecognised-header";
    case WindowServices::Question::ContinueInPlace: return "--in-place";
    case WindowServices::Question::PutFilesBack: return nullptr;
    }
    return nullptr;
}

bool Given(const TerminalRunSettings& settings, WindowServices::Question about) {
    switch (about) {
    case WindowServices::Question::UpgradeFile: return settings.allowUpgrade;
    case WindowServices::Question::UnrecognisedHeader: return settings.allowUnrecognisedHeader;
    case WindowServices::Question::ContinueInPlace: return settings.inPlace;
    case WindowServices::Question::PutFilesBack: return false;
    }
    return false;
}

void Drain(int fd) {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

TerminalWindowServices::TerminalWindowServices(const Terminal& terminal, int heldDescriptor,
                                               TerminalRunSettings settings, TerminalOutput output)
    : terminal_(terminal), held_(heldDescriptor), settings_(std::move(settings)), out_(output) {
    if (::pipe2(withdrawn_, O_CLOEXEC | O_NONBLOCK) != 0) withdrawn_[0] = withdrawn_[1] = -1;
    ticker_ = std::thread([this] { Tick(); });
}

TerminalWindowServices::~TerminalWindowServices() {
    Finish();
    for (const int fd : withdrawn_) {
        if (fd >= 0) ::close(fd);
    }
    WipeSecret(settings_.password);
}

std::string TerminalWindowServices::DatabaseName() const {
    const std::lock_guard lock(mutex_);
    return databaseName_;
}

void TerminalWindowServices::SetDatabaseName(const std::string& text) {
    const std::lock_guard lock(mutex_);
    databaseName_ = text;
}

void TerminalWindowServices::SetFileLine(const std::string& text) {
    if (text.empty()) return;
    const std::lock_guard lock(mutex_);
    Print(out_.errors, text);
}

void TerminalWindowServices::ShowInformation(const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (ending_) {
        endTexts_.push_back(text);
    } else {
        Print(out_.errors, text);
    }
}

void TerminalWindowServices::ShowError(const std::string& message) {
    const std::lock_guard lock(mutex_);
    FlushEndTexts(out_.errors);
    Print(out_.errors, message);
}

void TerminalWindowServices::ShowStop(const std::string& text) {
    ShowError(text);
}

void TerminalWindowServices::ShowResult(const std::string& text, const std::string& note, const std::string& details) {
    const std::lock_guard lock(mutex_);
    FlushEndTexts(out_.output);
    Print(out_.output, text);
    Print(out_.output, note);
    // A report that could not be saved is not lost: it goes with the other texts of the run.
    if (!settings_.unsavedReportNote.empty() && note.starts_with(settings_.unsavedReportNote))
        WriteAll(out_.errors, details);
}

bool TerminalWindowServices::Ask(Question about, const std::string& question) {
    const char* option = OptionFor(about);
    if (Given(settings_, about)) {
        const std::lock_guard lock(mutex_);
        Print(out_.errors, question + kYesNo + "y（" + option + "）");
        return true;
    }
    if (!terminal_.Available()) {
        const std::lock_guard lock(mutex_);
        Print(out_.errors, question + kYesNo + "n（没有终端" + (option ? std::string("；可加 ") + option : "") + "）");
        return false;
    }
    const std::optional<std::string> answer = Prompt(question + kYesNo, {held_});
    return answer && IsYes(*answer);
}

bool TerminalWindowServices::ConfirmPlan(const std::string& plan) {
    {
        const std::lock_guard lock(mutex_);
        EndLine();
        if (settings_.dryRun) {
            WriteAll(out_.output, plan);
            planShown_ = true;
            return false;
        }
        WriteAll(out_.errors, plan);
        if (settings_.yes) return true;
        if (!terminal_.Available()) {
            Print(out_.errors, kNoTerminalForPlan);
            return false;
        }
    }
    const std::optional<std::string> answer = Prompt(kConfirmPlan, {held_});
    if (answer && IsYes(*answer)) return true;
    const std::lock_guard lock(mutex_);
    Print(out_.errors, kPlanNotConfirmed);
    return false;
}

bool TerminalWindowServices::SafetyCopyWanted() const {
    const std::lock_guard lock(mutex_);
    return copyRequired_ || settings_.safetyCopy;
}

void TerminalWindowServices::RequireSafetyCopy(bool required) {
    const std::lock_guard lock(mutex_);
    if (required && !settings_.safetyCopy) Print(out_.errors, kCopyRequired);
    copyRequired_ = required;
}

void TerminalWindowServices::ShowStatus(std::function<std::string(std::chrono::seconds)> text) {
    const std::lock_guard lock(mutex_);
    const std::string now = text ? text(std::chrono::seconds(0)) : std::string();
    if (now.empty()) {
        EndLine();
        status_ = nullptr;
        shownText_.clear();
        ending_ = statusShown_;
        return;
    }
    statusShown_ = true;
    ending_ = false;
    status_ = std::move(text);
    if (progress_) {
        Refresh(false);
        return;
    }
    statusSince_ = Clock::now();
    EndLine();
    WriteStatus(now);
}

void TerminalWindowServices::ShowProgress(std::optional<int> percent) {
    const std::lock_guard lock(mutex_);
    progress_ = percent.has_value();
    // The last state of the copy stays on the screen.
    if (!progress_) Refresh(true);
}

void TerminalWindowServices::OfferStop(const std::string& question, std::function<void()> stop) {
    const std::lock_guard lock(stopMutex_);
    stopQuestion_ = question;
    stop_ = std::move(stop);
    ++offer_;
    if (withdrawn_[0] < 0) return;
    if (stop_) {
        Drain(withdrawn_[0]);
    } else {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(withdrawn_[1], &byte, 1);
    }
}

bool TerminalWindowServices::StopRequested() {
    std::string question;
    unsigned offer = 0;
    {
        const std::lock_guard lock(stopMutex_);
        if (!stop_ || !terminal_.Available()) return false;
        question = stopQuestion_;
        offer = offer_;
    }
    // The question is given up when the check ends meanwhile.
    const std::optional<std::string> answer = Prompt(question + "\n" + kConfirmStopPrompt, {withdrawn_[0]});
    if (answer && IsYes(*answer)) {
        const std::lock_guard lock(stopMutex_);
        if (offer_ == offer && stop_) stop_();
    }
    return true;
}

bool TerminalWindowServices::PlanShown() const {
    const std::lock_guard lock(mutex_);
    return planShown_;
}

void TerminalWindowServices::Finish() {
    // A question about the stop waits no more.
    OfferStop({}, {});
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    tick_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    const std::lock_guard lock(mutex_);
    EndLine();
    FlushEndTexts(out_.errors);
}

std::optional<std::string> TerminalWindowServices::Prompt(const std::string& prompt,
                                                          std::initializer_list<int> interrupts) {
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

void TerminalWindowServices::Tick() {
    std::unique_lock lock(mutex_);
    while (!finished_) {
        tick_.wait_for(lock, kTick, [this] { return finished_; });
        if (!finished_) Refresh(false);
    }
}

// Ends a status line written in place, so that the next text starts on a line of its own.
void TerminalWindowServices::EndLine() {
    if (!lineOpen_) return;
    WriteAll(out_.errors, "\n");
    lineOpen_ = false;
}

void TerminalWindowServices::Print(int fd, const std::string& text) {
    EndLine();
    WriteAll(fd, text + "\n");
}

void TerminalWindowServices::WriteStatus(const std::string& text) {
    if (out_.statusInPlace) {
        WriteAll(out_.errors, "\r\033[K" + text);
        lineOpen_ = true;
    } else {
        WriteAll(out_.errors, text + "\n");
    }
    shownText_ = text;
    shownAt_ = Clock::now();
}

// The status again with its time: in place when it changed, as a new line every 10 s otherwise;
// forced, at once when it changed.
void TerminalWindowServices::Refresh(bool force) {
    if (!status_ || prompting_) return;
    const Clock::time_point now = Clock::now();
    const std::string text = status_(std::chrono::duration_cast<std::chrono::seconds>(now - statusSince_));
    if (text.empty() || (force && text == shownText_)) return;
    if (!force) {
        if (out_.statusInPlace && (text == shownText_ || now - shownAt_ < kInPlaceInterval)) return;
        if (!out_.statusInPlace && now - shownAt_ < kLineInterval) return;
    }
    WriteStatus(text);
}

void TerminalWindowServices::FlushEndTexts(int fd) {
    for (const std::string& text : endTexts_) Print(fd, text);
    endTexts_.clear();
}

}  // namespace quenlor
