// The terminal as a run's front: where each text goes, the questions and their answers, the status
// line on an advanced clock, and the stop by Ctrl-C.

#include "app/cli/terminal_front.h"
#include "platform/terminal/posix_terminal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>
#include <tuple>

namespace quenlor {
namespace {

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

// The front over pipes, and a pseudo-terminal whose other side answers when there is one.
class Harness {
public:
    explicit Harness(bool withTerminal, TerminalRunSettings settings = {}) {
        int terminalFd = -1;
        if (withTerminal && ::openpty(&other_, &terminalFd, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        terminal_ = std::make_unique<PosixTerminal>(terminalFd);
        front = std::make_unique<TerminalFront>(*terminal_, held_, settings,
                                                TerminalOutput{TextStream(output.In()), TextStream(errors.In()), false},
                                                clock);
    }
    ~Harness() {
        front.reset();
        terminal_.reset();
        if (other_ >= 0) ::close(other_);
    }
    void HoldASignal() {
        held_.Raise();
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

    ManualFrontClock clock;
    Collected output;
    Collected errors;
    std::unique_ptr<TerminalFront> front;

private:
    Wakeup held_;
    int other_ = -1;
    std::unique_ptr<PosixTerminal> terminal_;
};

// A question the options answered is said with its option; another is asked on the terminal, or
// is no without one, with the option that would answer it.
TEST(TerminalFront, QuestionsAreAskedOnTheTerminalElseNoAndTheAnsweredOnesAreSaid) {
    struct Row {
        std::string name;
        Question about;
        bool answeredBefore;  // by an option: TakeAnswer
        bool terminal;
        std::string typed;  // on the terminal
        bool answer;
        std::string said;  // on standard error
    };
    const Row rows[] = {
        {"upgrade allowed", Question::UpgradeFile, true, false, "", true, "？ [y/N] y（--allow-upgrade）\n"},
        {"header allowed", Question::UnrecognisedHeader, true, false, "", true,
         "？ [y/N] y（--allow-unrecognised-header）\n"},
        {"in place", Question::ContinueInPlace, true, false, "", true, "？ [y/N] y（--in-place）\n"},
        {"upgrade, no terminal", Question::UpgradeFile, false, false, "", false,
         "？ [y/N] n（没有终端；可加 --allow-upgrade）\n"},
        {"in place, no terminal", Question::ContinueInPlace, false, false, "", false,
         "？ [y/N] n（没有终端；可加 --in-place）\n"},
        {"put back, no terminal", Question::PutFilesBack, false, false, "", false,
         "？ [y/N] n（没有终端；可加 --finish-cut-short continue）\n"},
        {"put back, yes typed", Question::PutFilesBack, false, true, "y\n", true, ""},
        {"upgrade, yes typed", Question::UpgradeFile, false, true, " YES \n", true, ""},
        {"upgrade, enter typed", Question::UpgradeFile, false, true, "\n", false, ""},
        {"header, 是 typed", Question::UnrecognisedHeader, false, true, "是\n", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h(row.terminal);
        std::thread answering;
        if (row.terminal) answering = h.AnswerAfter("？ [y/N] ", row.typed);
        if (row.answeredBefore) {
            h.front->TakeAnswer(row.about, "要继续吗？");
        } else {
            EXPECT_EQ(h.front->Ask(row.about, "要继续吗？"), row.answer);
        }
        if (answering.joinable()) answering.join();
        EXPECT_EQ(h.errors.Text(), row.said.empty() ? "" : "要继续吗" + row.said);
        EXPECT_EQ(h.output.Text(), "");
    }
}

// A signal held meanwhile ends a question with no.
TEST(TerminalFront, AHeldSignalAnswersAWaitingQuestionNo) {
    Harness h(true);
    h.HoldASignal();
    EXPECT_FALSE(h.front->Ask(Question::UpgradeFile, "要继续吗？"));
}

// The plan: the output of a dry run, on standard error when taken in advance, else asked for.
TEST(TerminalFront, ThePlanIsTheOutputOfADryRunAndIsConfirmedOnTheTerminalOnly) {
    const std::string plan = "修复计划：数据库 sales\n";
    for (const auto& [review, output, errors] :
         {std::tuple{PlanReview::ShownOnly, plan, std::string()}, std::tuple{PlanReview::Confirmed, std::string(), plan}}) {
        Harness h(true, {true, review});
        h.front->ShowPlan(plan);
        EXPECT_EQ(h.output.Text(), output);
        EXPECT_EQ(h.errors.Text(), errors);
    }
    {
        Harness h(false);
        EXPECT_FALSE(h.front->ConfirmPlan(plan));
        EXPECT_EQ(h.errors.Text(), plan + "没有终端，无法确认修复计划：修复已停止，未做任何修改。确认计划后请加 --yes 再运行。\n");
    }
    for (const auto& [typed, answer] : {std::pair{"y\n", true}, std::pair{"n\n", false}}) {
        Harness h(true);
        std::thread answering = h.AnswerAfter("继续修复？[y/N] ", typed);
        EXPECT_EQ(h.front->ConfirmPlan(plan), answer);
        answering.join();
        EXPECT_EQ(h.errors.Text(), answer ? plan : plan + "未确认修复计划，修复已停止，未做任何修改。\n");
    }
}

StatusText Status(const std::string& text) {
    return [text](std::chrono::seconds) { return text; };
}

EndNotice Notice(EndNotice::Kind kind, const std::string& text) {
    return EndNotice{kind, text, {}, {}, true};
}

// Steps and what is told during the run go to standard error; the notices of its end go to standard
// output with a result, to standard error without one; a report that could not be saved follows
// on standard error.
TEST(TerminalFront, StepsGoToErrorsTheEndsNoticesWhereItsOutcomeGoes) {
    using Kind = EndNotice::Kind;
    EndNotice saved{Kind::Result, "系统目录仍允许直接更新", "运行报告已保存到：/d/r.txt", "the report", true};
    EndNotice unsaved{Kind::Result, "修复完成", "运行报告无法保存到：/d/r.txt", "Quenlor 修复报告\n", false};
    struct Row {
        std::string name;
        RunEnd end;
        std::string errors;
        std::string output;
    };
    const Row rows[] = {
        {"result", {RunOutcome::Proven, {Notice(Kind::Information, "修复完成"), saved}, false},
         "正在检查服务器…\n数据库还有其他错误\n",
         "修复完成\n系统目录仍允许直接更新\n运行报告已保存到：/d/r.txt\n"},
        {"stopped", {RunOutcome::Untouched, {Notice(Kind::Information, "服务器上已有名为 sales 的数据库")}, false},
         "正在检查服务器…\n数据库还有其他错误\n服务器上已有名为 sales 的数据库\n", ""},
        {"error and stop", {RunOutcome::Unproven, {Notice(Kind::Error, "登录失败"), Notice(Kind::Stop, "文件在：/d")}, false},
         "正在检查服务器…\n数据库还有其他错误\n登录失败\n文件在：/d\n", ""},
        {"report not saved", {RunOutcome::Proven, {unsaved}, false},
         "正在检查服务器…\n数据库还有其他错误\nQuenlor 修复报告\n", "修复完成\n运行报告无法保存到：/d/r.txt\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h(false);
        h.front->RunStarted();
        h.front->ShowStatus(Status("正在检查服务器…"));
        h.front->Tell("数据库还有其他错误");
        h.front->RunEnded(row.end);
        EXPECT_EQ(h.errors.Text(), row.errors);
        EXPECT_EQ(h.output.Text(), row.output);
    }
}

// A step is a line when it starts and again every 10 s with its time; the copy's progress moves its
// own step, whose last state is repeated when the copy ends; the next step is a line of its own.
TEST(TerminalFront, TheStatusIsALineEveryTenSecondsAndTheCopysProgressOneStep) {
    Harness h(false);
    h.front->ShowStatus([](std::chrono::seconds elapsed) { return "正在重建日志… " + std::to_string(elapsed.count()) + " 秒"; });
    h.clock.Advance(std::chrono::seconds(9));
    h.front->Refresh();
    h.clock.Advance(std::chrono::seconds(1));
    h.front->Refresh();
    h.front->ShowStatus(Status("正在复制数据文件… 0.0 MB / 8.0 MB"));
    h.front->ShowProgress(0);
    h.front->ShowStatus(Status("正在复制数据文件… 4.0 MB / 8.0 MB"));
    h.front->ShowStatus(Status("正在复制数据文件… 8.0 MB / 8.0 MB"));
    h.front->ShowProgress(std::nullopt);
    h.front->ShowStatus(Status("服务器正在创建占位数据库…"));
    EXPECT_EQ(h.errors.Text(),
              "正在重建日志… 0 秒\n正在重建日志… 10 秒\n"
              "正在复制数据文件… 0.0 MB / 8.0 MB\n正在复制数据文件… 8.0 MB / 8.0 MB\n服务器正在创建占位数据库…\n");
}

// The copy is said to be required only against the user's wish; the line about a chosen file is said.
TEST(TerminalFront, ARequiredCopyIsSaidAgainstNoCopyAndTheChosenFilesLineIsSaid) {
    for (const bool wished : {true, false}) {
        Harness h(false, {wished, PlanReview::Asked});
        h.front->FileChosen({"/d/sales_Data.mdf", "sales", "数据文件：SQL Server 2019"});
        h.front->FileChosen({"/d/none.mdf", "none", ""});
        h.front->RequireSafetyCopy(true);
        h.front->RequireSafetyCopy(false);
        EXPECT_EQ(h.errors.Text(), wished ? "数据文件：SQL Server 2019\n"
                                          : "数据文件：SQL Server 2019\n服务器将升级数据文件：这次修复先复制数据文件（不受 "
                                            "--no-copy 影响）。\n");
    }
}

// A Ctrl-C while the stop is offered asks on the terminal; yes stops, and no stop is offered afterwards.
TEST(TerminalFront, ACtrlCDuringACheckAsksAndStopsOnYes) {
    Harness h(true);
    EXPECT_FALSE(h.front->StopRequested());  // nothing offered: the signal is held
    int stops = 0;
    h.front->OfferStop("要停止正在运行的修复检查吗？", [&] { ++stops; });
    for (const auto& [typed, expected] : {std::pair{"n\n", 0}, std::pair{"y\n", 1}}) {
        std::thread answering = h.AnswerAfter("停止检查？[y/N] ", typed);
        EXPECT_TRUE(h.front->StopRequested());
        answering.join();
        EXPECT_EQ(stops, expected);
    }
    h.front->WithdrawStop();
    EXPECT_FALSE(h.front->StopRequested());
}

}  // namespace
}  // namespace quenlor
