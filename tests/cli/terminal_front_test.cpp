#include "platform/terminal/terminal_window_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>

namespace quenlor {
namespace {

using Question = WindowServices::Question;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A pipe whose reading end collects what was written.
class Collected {
public:
    Collected() {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
    }
    ~Collected() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int In() const { return fds_[1]; }
    std::string Text() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
        return text_;
    }

private:
    int fds_[2];
    std::string text_;
};

// The services over pipes, and a pseudo-terminal whose other side answers when there is one.
class Harness {
public:
    Harness(TerminalRunSettings settings, bool withTerminal) {
        if (::pipe2(held_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        int terminalFd = -1;
        if (withTerminal && ::openpty(&other_, &terminalFd, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        terminal_ = std::make_unique<Terminal>(terminalFd);
        services = std::make_unique<TerminalWindowServices>(*terminal_, held_[0], std::move(settings),
                                                            TerminalOutput{output.In(), errors.In(), false});
    }
    ~Harness() {
        services.reset();
        terminal_.reset();
        if (other_ >= 0) ::close(other_);
        ::close(held_[0]);
        ::close(held_[1]);
    }
    void HoldASignal() {
        if (::write(held_[1], "x", 1) != 1) throw std::runtime_error("write");
    }
    // Types the answer once the terminal shows the prompt.
    std::thread AnswerAfter(const std::string& prompt, const std::string& answer) {
        return std::thread([this, prompt, answer] {
            std::string shown;
            char buffer[256];
            while (shown.find(prompt) == std::string::npos) {
                pollfd entry{other_, POLLIN, 0};
                if (::poll(&entry, 1, 10000) <= 0) return;
                const ssize_t n = ::read(other_, buffer, sizeof buffer);
                if (n <= 0) return;
                shown.append(buffer, static_cast<std::size_t>(n));
            }
            [[maybe_unused]] const ssize_t written = ::write(other_, answer.data(), answer.size());
        });
    }

    Collected output;
    Collected errors;
    std::unique_ptr<TerminalWindowServices> services;

private:
    int held_[2] = {-1, -1};
    int other_ = -1;
    std::unique_ptr<Terminal> terminal_;
};

TerminalRunSettings Settings(const std::function<void(TerminalRunSettings&)>& change = {}) {
    TerminalRunSettings settings;
    if (change) change(settings);
    return settings;
}

// Each question is answered by its own option, else on the terminal, else no; --yes answers none.
TEST(TerminalServices, QuestionsAreAnsweredByTheirOptionsElseOnTheTerminalElseNo) {
    struct Row {
        std::string name;
        Question about;
        TerminalRunSettings settings;
        bool terminal;
        std::string typed;  // on the terminal
        bool answer;
        std::string said;   // on standard error
    };
    const Row rows[] = {
        {"upgrade allowed", Question::UpgradeFile, Settings([](auto& s) { s.allowUpgrade = true; }), false, "", true, "？ [y/N] y（--allow-upgrade）\n"},
        {"upgrade, --yes alone", Question::UpgradeFile, Settings([](auto& s) { s.yes = true; }), false, "", false,
         "？ [y/N] n（没有终端；可加 --allow-upgrade）\n"},
        {"header allowed", Question::UnrecognisedHeader, Settings([](auto& s) { s.allowUnrecognisedHeader = true; }), false, "", true,
         "？ [y/N] y（--allow-unrecognised-header）\n"},
        {"in place", Question::ContinueInPlace, Settings([](auto& s) { s.inPlace = true; }), false, "", true, "？ [y/N] y（--in-place）\n"},
        {"in place, no terminal", Question::ContinueInPlace, Settings(), false, "", false, "？ [y/N] n（没有终端；可加 --in-place）\n"},
        {"put back, no terminal", Question::PutFilesBack, Settings([](auto& s) { s.yes = true; }), false, "", false, "？ [y/N] n（没有终端）\n"},
        {"put back, yes typed", Question::PutFilesBack, Settings(), true, "y\n", true, ""},
        {"upgrade, yes typed", Question::UpgradeFile, Settings(), true, " YES \n", true, ""},
        {"upgrade, enter typed", Question::UpgradeFile, Settings(), true, "\n", false, ""},
        {"header, 是 typed", Question::UnrecognisedHeader, Settings(), true, "是\n", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h(row.settings, row.terminal);
        std::thread answering;
        if (row.terminal) answering = h.AnswerAfter("？ [y/N] ", row.typed);
        EXPECT_EQ(h.services->Ask(row.about, "要继续吗？"), row.answer);
        if (answering.joinable()) answering.join();
        h.services->Finish();
        EXPECT_EQ(h.errors.Text(), row.said.empty() ? "" : "要继续吗" + row.said);
        EXPECT_EQ(h.output.Text(), "");
    }
}

// A signal held meanwhile ends a question with no.
TEST(TerminalServices, AHeldSignalAnswersAWaitingQuestionNo) {
    Harness h(Settings(), true);
    h.HoldASignal();
    EXPECT_FALSE(h.services->Ask(Question::UpgradeFile, "要继续吗？"));
}

TEST(TerminalServices, ThePlanGoesOnByYesStopsWithoutATerminalAndIsTheOutputOfADryRun) {
    const std::string plan = "修复计划：数据库 sales\n";
    {
        Harness h(Settings([](auto& s) { s.dryRun = true; }), true);
        EXPECT_FALSE(h.services->ConfirmPlan(plan));
        EXPECT_TRUE(h.services->PlanShown());
        EXPECT_EQ(h.output.Text(), plan);
        EXPECT_EQ(h.errors.Text(), "");
    }
    {
        Harness h(Settings([](auto& s) { s.yes = true; }), false);
        EXPECT_TRUE(h.services->ConfirmPlan(plan));
        EXPECT_FALSE(h.services->PlanShown());
        EXPECT_EQ(h.errors.Text(), plan);
    }
    {
        Harness h(Settings(), false);
        EXPECT_FALSE(h.services->ConfirmPlan(plan));
        EXPECT_THAT(h.errors.Text(), HasSubstr("没有终端，无法确认修复计划"));
    }
    for (const auto& [typed, answer] : {std::pair{"y\n", true}, std::pair{"n\n", false}}) {
        Harness h(Settings(), true);
        std::thread answering = h.AnswerAfter("继续修复？[y/N] ", typed);
        EXPECT_EQ(h.services->ConfirmPlan(plan), answer);
        answering.join();
        EXPECT_EQ(h.errors.Text(), answer ? plan : plan + "未确认修复计划，修复已停止，未做任何修改。\n");
    }
}

std::function<std::string(std::chrono::seconds)> Status(const std::string& text) {
    return [text](std::chrono::seconds) { return text; };
}

// Steps are lines of standard error; the texts of a run's end go to standard output with the result,
// and to standard error when the run stopped.
TEST(TerminalServices, StepsAndStopsGoToErrorsTheOutcomeToOutput) {
    const auto settings = Settings([](auto& s) { s.unsavedReportNote = "运行报告无法保存到："; });
    {
        Harness h(settings, false);
        h.services->ShowStatus(Status("正在检查服务器…"));
        h.services->ShowInformation("数据库还有其他错误");
        h.services->ShowStatus(Status(""));
        h.services->ShowInformation("修复完成");
        h.services->ShowResult("系统目录仍允许直接更新", "运行报告已保存到：/d/r.txt", "the report");
        h.services->Finish();
        EXPECT_EQ(h.errors.Text(), "正在检查服务器…\n数据库还有其他错误\n");
        EXPECT_EQ(h.output.Text(), "修复完成\n系统目录仍允许直接更新\n运行报告已保存到：/d/r.txt\n");
    }
    {
        Harness h(settings, false);
        h.services->ShowStatus(Status("正在检查服务器…"));
        h.services->ShowStatus(Status(""));
        h.services->ShowInformation("服务器上已有名为 sales 的数据库");
        h.services->Finish();
        EXPECT_EQ(h.errors.Text(), "正在检查服务器…\n服务器上已有名为 sales 的数据库\n");
        EXPECT_EQ(h.output.Text(), "");
    }
    {
        // A report that could not be saved follows on standard error.
        Harness h(settings, false);
        h.services->ShowResult("修复完成", "运行报告无法保存到：/d/r.txt", "Quenlor 修复报告\n");
        h.services->Finish();
        EXPECT_EQ(h.output.Text(), "修复完成\n运行报告无法保存到：/d/r.txt\n");
        EXPECT_EQ(h.errors.Text(), "Quenlor 修复报告\n");
    }
}

// The copy's progress moves its own step; the next step is a line of its own.
TEST(TerminalServices, TheCopysProgressStaysOneStep) {
    Harness h(Settings(), false);
    h.services->ShowStatus(Status("正在复制数据文件… 0.0 MB / 8.0 MB"));
    h.services->ShowProgress(0);
    h.services->ShowStatus(Status("正在复制数据文件… 4.0 MB / 8.0 MB"));
    h.services->ShowStatus(Status("正在复制数据文件… 8.0 MB / 8.0 MB"));
    h.services->ShowProgress(std::nullopt);
    h.services->ShowStatus(Status("服务器正在创建占位数据库…"));
    h.services->Finish();
    // Within 10 s only the last state of the copy is repeated, when the copy ends.
    EXPECT_EQ(h.errors.Text(),
              "正在复制数据文件… 0.0 MB / 8.0 MB\n正在复制数据文件… 8.0 MB / 8.0 MB\n服务器正在创建占位数据库…\n");
}

// A Ctrl-C while the stop is offered asks on the terminal; yes stops, and no stop is offered afterwards.
TEST(TerminalServices, ACtrlCDuringACheckAsksAndStopsOnYes) {
    Harness h(Settings(), true);
    EXPECT_FALSE(h.services->StopRequested());  // nothing offered: the signal is held
    int stops = 0;
    h.services->OfferStop("要停止正在运行的修复检查吗？", [&] { ++stops; });
    for (const auto& [typed, expected] : {std::pair{"n\n", 0}, std::pair{"y\n", 1}}) {
        std::thread answering = h.AnswerAfter("停止检查？[y/N] ", typed);
        EXPECT_TRUE(h.services->StopRequested());
        answering.join();
        EXPECT_EQ(stops, expected);
    }
    h.services->OfferStop({}, {});
    EXPECT_FALSE(h.services->StopRequested());
}

}  // namespace
}  // namespace quenlor
