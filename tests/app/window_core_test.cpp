// What both windows share, on a recording window: the status line on an advanced clock, the
// close-refused notice, the stop offer on Button2, the safety copy's requirement, the run's end in
// order; and the form's table.

#include "app/form_controls.h"
#include "app/window_core.h"
#include "repair/telling/repair_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using ::testing::ElementsAre;

// A window that records what the front does to its controls and dialogs, one line each.
class RecordingWindow final : public WindowFront {
public:
    explicit RecordingWindow(const FrontClock& clock) : WindowFront(clock) {}

    std::vector<std::string> done;
    std::string statusLine;
    bool timer = false;
    std::string button2 = std::string(RepairText::kIdleCaption);
    bool button2Enabled = true;
    bool clicksReachButton2 = false;
    bool box = true;
    bool boxEnabled = true;
    bool answer = false;

private:
    FieldTexts Fields() const override { return {"sales", "db1", "sa", SecretText("pw")}; }
    void ShowChoice(const DataFileChoice& choice) override { done.push_back("choice " + choice.path); }
    void SetStatusLine(const std::string& text) override { statusLine = text; }
    void SetStatusTimer(bool running) override { timer = running; }
    void SetProgress(std::optional<int> percent) override {
        done.push_back("progress " + (percent ? std::to_string(*percent) : std::string("none")));
    }
    void SetButton2(std::string_view caption, bool enabled) override {
        button2 = caption;
        button2Enabled = enabled;
    }
    void LetClicksReachButton2(bool allowed) override { clicksReachButton2 = allowed; }
    bool CheckBox1Checked() const override { return box; }
    void SetCheckBox1(bool checked, bool enabled) override {
        box = checked;
        boxEnabled = enabled;
    }
    bool AskYesNo(const std::string& question) override {
        done.push_back("ask " + question);
        return answer;
    }
    void ShowInformation(const std::string& text) override { done.push_back("information " + text); }
    void ShowError(const std::string& message) override {
        done.push_back("error " + message + " / status '" + statusLine + "', Button2 " + button2);
    }
    void ShowAsWritten(const std::string& text) override { done.push_back("as written " + text); }
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) override {
        done.push_back("result " + text + " | " + note + " | " + details);
    }
    void WaitFor(const std::function<void()>& work) override {
        done.push_back("wait");
        work();
    }
};

class WindowCore : public ::testing::Test {
protected:
    ManualFrontClock clock;
    RecordingWindow window{clock};
};

TEST_F(WindowCore, TheStatusLineCountsItsTimeAndGivesWayToTheNoticeForFourSeconds) {
    window.ShowStatus([](std::chrono::seconds elapsed) { return "第 " + std::to_string(elapsed.count()) + " 秒"; });
    EXPECT_EQ(window.statusLine, "第 0 秒");
    EXPECT_TRUE(window.timer);
    struct Step {
        int advanceMs;
        bool closeRefused;
        std::string shown;
    };
    const Step steps[] = {
        {1000, false, "第 1 秒"},
        {500, true, "修复进行中，请等待完成"},
        {3999, false, "修复进行中，请等待完成"},
        {1, false, "第 5 秒"},
        {2000, false, "第 7 秒"},
    };
    for (const Step& step : steps) {
        clock.Advance(std::chrono::milliseconds(step.advanceMs));
        if (step.closeRefused) window.CloseRefused();
        window.Tick();
        EXPECT_EQ(window.statusLine, step.shown) << step.advanceMs;
        EXPECT_TRUE(window.timer);
    }
    window.ShowStatus([](std::chrono::seconds) { return std::string(); });
    EXPECT_EQ(window.statusLine, "");
    EXPECT_FALSE(window.timer);
}

TEST_F(WindowCore, ANoticeWithoutAStatusClearsTheLineAndStopsTheTimerWhenItsTimeIsUp) {
    window.CloseRefused();
    EXPECT_EQ(window.statusLine, RepairText::kStatusCloseRefused);
    EXPECT_TRUE(window.timer);
    clock.Advance(kCloseNoticeTime);
    window.Tick();
    EXPECT_EQ(window.statusLine, "");
    EXPECT_FALSE(window.timer);
}

TEST_F(WindowCore, TheStopIsOfferedOnButton2AskedOnAClickAndWithdrawn) {
    window.RunStarted();
    EXPECT_EQ(window.button2, RepairText::kRunningCaption);
    EXPECT_FALSE(window.button2Enabled);
    EXPECT_FALSE(window.RequestStop());

    int stops = 0;
    window.OfferStop("要停止吗？", [&] { ++stops; });
    EXPECT_EQ(window.button2, RepairText::kStopCaption);
    EXPECT_TRUE(window.button2Enabled);
    EXPECT_TRUE(window.clicksReachButton2);
    for (const bool yes : {false, true}) {
        window.answer = yes;
        EXPECT_TRUE(window.RequestStop());
    }
    EXPECT_EQ(stops, 1);
    EXPECT_THAT(window.done, ElementsAre("ask 要停止吗？", "ask 要停止吗？"));

    window.WithdrawStop();
    EXPECT_EQ(window.button2, RepairText::kRunningCaption);
    EXPECT_FALSE(window.button2Enabled);
    EXPECT_FALSE(window.clicksReachButton2);
    EXPECT_FALSE(window.RequestStop());
}

TEST_F(WindowCore, TheRequiredCopyLocksCheckBox1AndTheEndGivesBackTheUsersChoice) {
    for (const bool choice : {true, false}) {
        window.box = choice;
        window.RequireSafetyCopy(true);
        window.RequireSafetyCopy(true);
        EXPECT_TRUE(window.box);
        EXPECT_FALSE(window.boxEnabled);
        EXPECT_TRUE(window.SafetyCopyWanted());
        window.RunEnded({});
        EXPECT_EQ(window.box, choice);
        EXPECT_TRUE(window.boxEnabled);
        EXPECT_EQ(window.SafetyCopyWanted(), choice);
    }
}

// The status line and the progress bar go first, each notice follows in order on its own display,
// and Button2 is idle after the last one.
TEST_F(WindowCore, TheEndClearsTheRunThenShowsEachNoticeInOrderThenButton2IsIdle) {
    using Kind = EndNotice::Kind;
    window.RunStarted();
    window.ShowStatus([](std::chrono::seconds) { return std::string("正在重建日志…"); });
    window.OfferStop("要停止吗？", [] {});
    window.RunEnded({RunOutcome::Unproven,
                     {{Kind::Information, "数据库还有其他错误", {}, {}, true},
                      {Kind::Error, "登录失败", {}, {}, true},
                      {Kind::Stop, "文件在：/d", {}, {}, true},
                      {Kind::Result, "修复完成", "报告已保存", "步骤", true}},
                     false});
    EXPECT_THAT(window.done,
                ElementsAre("progress none", "information 数据库还有其他错误",
                            "error 登录失败 / status '', Button2 " + std::string(RepairText::kRunningCaption),
                            "as written 文件在：/d", "result 修复完成 | 报告已保存 | 步骤"));
    EXPECT_EQ(window.button2, RepairText::kIdleCaption);
    EXPECT_TRUE(window.button2Enabled);
    EXPECT_FALSE(window.clicksReachButton2);
    EXPECT_FALSE(window.timer);
    EXPECT_FALSE(window.RequestStop());
}

// A run that returns, or leaves by an error, without its end leaves the window as its end would.
TEST_F(WindowCore, ARunThatReturnedWithoutItsEndLeavesTheWindowIdle) {
    window.RunReturned();
    EXPECT_TRUE(window.done.empty());
    window.RunStarted();
    window.RequireSafetyCopy(true);
    window.ShowStatus([](std::chrono::seconds) { return std::string("正在检查服务器…"); });
    window.RunReturned();
    EXPECT_EQ(window.statusLine, "");
    EXPECT_EQ(window.button2, RepairText::kIdleCaption);
    EXPECT_TRUE(window.button2Enabled);
    EXPECT_TRUE(window.boxEnabled);
}

// The questions and what is told go to the window's own dialogs; a chosen file fills the fields.
// The click that starts a run is the user's yes: the window's request shows no plan and answers no
// question in advance.
TEST_F(WindowCore, QuestionsAndTextsGoToTheDialogsAndAChoiceToTheFields) {
    window.answer = true;
    EXPECT_TRUE(window.Ask(Question::UpgradeFile, "升级？"));
    window.Tell("文件已放回");
    window.FileChosen({"/data/sales_Data.mdf", "sales", ""});
    EXPECT_THAT(window.done, ElementsAre("ask 升级？", "information 文件已放回", "choice /data/sales_Data.mdf"));
    const RunRequest request = window.Request("/data/sales_Data.mdf");
    EXPECT_EQ(request.plan, PlanReview::NotShown);
    EXPECT_TRUE(request.answeredYes.empty());
}

// Every parent comes before its children; names are unique; the tab stops are numbered 1 to 7 in
// creation order (the Win32 window's tab order is its creation order).
TEST(FormTable, ParentsComeFirstNamesAreUniqueAndTheTabOrderIsTheCreationOrder) {
    std::set<std::string_view> seen;
    int lastTab = 0;
    for (const form::Control& control : form::kControls) {
        if (!control.parent.empty()) {
            EXPECT_TRUE(seen.count(control.parent)) << control.name;
            EXPECT_EQ(form::ControlNamed(control.parent).kind, form::Kind::GroupBox) << control.name;
        }
        EXPECT_TRUE(seen.insert(control.name).second) << control.name;
        if (control.tab > 0) {
            EXPECT_EQ(control.tab, lastTab + 1) << control.name;
            lastTab = control.tab;
        }
        EXPECT_EQ(control.kind == form::Kind::Label, control.width == 0 && control.height == 0) << control.name;
    }
    EXPECT_EQ(lastTab, 7);
    EXPECT_THAT(form::TabOrder(),
                ElementsAre("Button1", "Button2", "db_name", "db_user", "sv_name", "db_pwd", "CheckBox1"));
    EXPECT_THROW(form::ControlNamed("Button3"), Exception);
}

}  // namespace
}  // namespace quenlor
