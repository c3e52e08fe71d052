// The native window: its controls from the form's table, keys and tab order, the two click
// handlers, its front on the controls with an advanced clock, and its start and end.

#include "app/win32/main_window.h"
#include "app/win32/start_up.h"
#include "app/window_core.h"
#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/responsive_query.h"
#include "platform/win32/control_text.h"
#include "platform/window_placement.h"
#include "repair/telling/repair_texts.h"
#include "app/form_controls.h"
#include "platform/win32/wide_text.h"
#include "tests/repair/composed_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace quenlor {
namespace {

// A query component that refuses to connect: the window tests never reach a server.
class UnreachableQuery : public Query {
public:
    int opened = 0;
    void SetConnectionString(const std::string&) override {}
    void Open() override {
        ++opened;
        throw DatabaseError("Unable to connect: Adaptive Server is unavailable or does not exist");
    }
    void ClearLines() override {}
    void AddLine(const std::string&) override {}
    std::string Text() const override { return {}; }
    void Execute() override { Open(); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds>) override { Open(); }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return sets_; }
    void Cancel() override {}

private:
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> sets_;
};

// A query component whose opening runs a given function on the worker thread and then fails,
// which ends the run.
class ScriptedQuery : public UnreachableQuery {
public:
    explicit ScriptedQuery(std::function<void()> onOpen) : onOpen_(std::move(onOpen)) {}
    void Open() override {
        onOpen_();
        UnreachableQuery::Open();
    }

private:
    std::function<void()> onOpen_;
};

std::atomic<bool> sentinelSeen{false};

LRESULT CALLBACK NoteSentinel(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) sentinelSeen = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Waits, on any thread, until the condition holds or a generous deadline passes.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(5);
    }
    return true;
}

// Files that exist only by name.
class NamedFiles : public FileSystem {
public:
    std::vector<std::string> existing;
    bool Exists(const std::string& path) const override {
        return std::find(existing.begin(), existing.end(), path) != existing.end();
    }
    bool Rename(const std::string&, const std::string&) override { return false; }
    bool Delete(const std::string&) override { return false; }
    std::optional<std::uint64_t> FileSize(const std::string&) const override { return std::nullopt; }
    std::optional<std::uint64_t> FreeSpace(const std::string&) const override { return std::nullopt; }
    bool CopyToNew(const std::string&, const std::string&,
                   const std::function<void(std::uint64_t, std::uint64_t)>&) override {
        return false;
    }
    bool Flush(const std::string&) override { return false; }
    bool WriteNew(const std::string&, const std::string&) override { return false; }
    bool AppendDurably(const std::string&, const std::string&) override { return false; }
    bool Append(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ReadText(const std::string&) const override { return std::nullopt; }
    std::optional<std::string> ReadStart(const std::string&, std::size_t) const override { return std::nullopt; }
    std::vector<std::string> FileNames(const std::string&) const override { return {}; }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenFileDialog::testHook() = {};
        InformationDialog::testHook().setAnswering(true);
        ErrorDisplay::testHook().setAnswering(true);
        FormParts parts;
        auto query = std::make_unique<UnreachableQuery>();
        query_ = query.get();
        parts.query = std::move(query);
        auto files = std::make_unique<NamedFiles>();
        files_ = files.get();
        parts.fileSystem = std::move(files);
        auto clock = std::make_unique<ManualFrontClock>();
        clock_ = clock.get();
        parts.clock = std::move(clock);
        form = std::make_unique<TForm1>(std::move(parts));
    }
    // The window again, made in the run's language as it now is.
    void MakeTheWindowAgain() {
        form.reset();
        SetUp();
    }
    void TearDown() override {
        form.reset();
        SetRunLanguage(Language::Chinese);
        InformationDialog::testHook().setAnswering(false);
        ErrorDisplay::testHook().setAnswering(false);
        QuestionDialog::testHook() = {};
    }

    // A new window whose run waits, in the responsive runner, for the given work on the worker
    // thread, with a data file chosen.
    void OpenWindowWaitingFor(std::function<void()> work) {
        form.reset();
        FormParts parts;
        parts.query = std::make_unique<ResponsiveQuery>(std::make_unique<ScriptedQuery>(std::move(work)));
        auto files = std::make_unique<NamedFiles>();
        files->existing = {R"(D:\data\sales_Data.MDF)"};
        parts.fileSystem = std::move(files);
        auto clock = std::make_unique<ManualFrontClock>();
        clock_ = clock.get();
        parts.clock = std::move(clock);
        form = std::make_unique<TForm1>(std::move(parts));
        form->Show();
        OpenFileDialog::setNextFileName(R"(D:\data\sales_Data.MDF)");
        form->Button1Click(form->Button1);
    }

    static std::string Text(HWND control) { return ControlText(control); }

    // The control's rectangle in its parent's client area.
    static RECT Place(HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    static LOGFONTW FontOf(HWND control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
        return font;
    }

    void Key(HWND target, WPARAM key) {
        MSG message{target, WM_KEYDOWN, key, 0, 0, {}};
        form->Process(message);
    }

    std::unique_ptr<TForm1> form;
    UnreachableQuery* query_ = nullptr;
    NamedFiles* files_ = nullptr;
    ManualFrontClock* clock_ = nullptr;
};

TEST_F(MainWindowTest, StartsWithItsCaptionEmptyFieldsAndTheIdleButton) {
    form->Show();
    wchar_t className[32] = {};
    GetClassNameW(form->Handle, className, 32);
    EXPECT_EQ(std::wstring(className), L"TForm1");
    EXPECT_EQ(Text(form->Handle), "Quenlor");
    for (HWND field : {form->Edit1, form->sv_name, form->db_user, form->db_pwd, form->db_name})
        EXPECT_EQ(Text(field), "");
    EXPECT_EQ(Text(form->Button2), "点击修复");
    EXPECT_TRUE(IsWindowEnabled(form->Button2));
    EXPECT_EQ(GetFocus(), form->Button1);
}

TEST_F(MainWindowTest, ControlsSitAtTheirScaledPlacesWithTheirTexts) {
    struct Row {
        HWND control;
        int left, top, width, height;
        const char* text;
    };
    const Row rows[] = {
        {form->Button1, 440, 14, 113, 25, "打开MDF文件"},
        {form->Edit1, 16, 16, 409, 21, ""},
        // The line about the chosen file, and everything under it one row lower.
        {form->FileLine, 16, 42, 545, 17, ""},
        {form->Button2, 192, 180, 185, 33, "点击修复"},
        {form->GroupBox1, 24, 68, 537, 105, "填写参数"},
        {form->db_name, 368, 32, 137, 21, ""},
        {form->db_user, 112, 64, 137, 21, ""},
        {form->sv_name, 112, 32, 137, 21, ""},
        {form->db_pwd, 368, 64, 137, 21, ""},
        {form->CheckBox1, 24, 220, 200, 21, "修复前复制数据文件（推荐）"},
        {form->StatusLine, 232, 220, 329, 21, ""},
        {form->ProgressBar1, 385, 190, 168, 14, ""},
        // Two rows further down than in the original window: the line about the file, and the
        // safety copy with the status line.
        {form->GroupBox2, 24, 248, 537, 105, "软件说明"},
    };
    for (const Row& row : rows) {
        const RECT r = Place(row.control);
        EXPECT_EQ(r.left, form->scaled(row.left)) << row.text;
        EXPECT_EQ(r.top, form->scaled(row.top)) << row.text;
        EXPECT_EQ(r.right - r.left, form->scaled(row.width)) << row.text;
        EXPECT_EQ(r.bottom - r.top, form->scaled(row.height)) << row.text;
        EXPECT_EQ(Text(row.control), row.text);
    }
    const std::pair<HWND, const char*> labels[] = {
        {form->Label1, "服务器名称"},
        {form->Label2, "用户名"},
        {form->Label3, "密码"},
        {form->Label4, "数据库名称"},
        {form->Label6, "1.使用软件前,请备份数据,使用本软件导致的数据丢失则由使用者自行承担后果。"},
        {form->Label7, "2.请慎重使用"},
        {form->Label8, "软件可以附加无日志、日志损坏、并对其进行修复,当中可能会造成记录丢失"},
    };
    for (const auto& [label, text] : labels) EXPECT_EQ(Text(label), text);
    EXPECT_EQ(GetParent(form->Label1), form->GroupBox1);
    EXPECT_EQ(GetParent(form->db_pwd), form->GroupBox1);
    EXPECT_EQ(GetParent(form->Label8), form->GroupBox2);
    EXPECT_EQ(Place(form->Label3).left, form->scaled(272));
    EXPECT_EQ(Place(form->Label5).top, form->scaled(360));
    EXPECT_EQ(form->controlsExtent().cy, std::max<LONG>(form->scaled(373), Place(form->Label5).bottom));
}

TEST_F(MainWindowTest, OpensWithItsOuterSizeAtItsPlaceWhenItFits) {
    RECT outer{};
    GetWindowRect(form->Handle, &outer);
    EXPECT_EQ(outer.right - outer.left, form->scaled(589));
    EXPECT_EQ(outer.bottom - outer.top, form->scaled(424));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const ScreenPoint expected = PlaceOnScreen({806, 295}, outer.right - outer.left, outer.bottom - outer.top,
                                               {work.left, work.top, work.right - work.left, work.bottom - work.top});
    EXPECT_EQ(outer.left, expected.x);
    EXPECT_EQ(outer.top, expected.y);
    const LONG style = GetWindowLongW(form->Handle, GWL_STYLE);
    for (const LONG bit : {WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) EXPECT_TRUE(style & bit);
    EXPECT_EQ(GetMenu(form->Handle), nullptr);
}

// In either language and at 100 % and 200 %, every text fits its control (measured in the face and
// size the window gives it), and an English window shows no Chinese character of its own.
TEST_F(MainWindowTest, EveryTextFitsItsControlInBothLanguagesAt100And200Percent) {
    for (const Language language : {Language::Chinese, Language::English}) {
        SetRunLanguage(language);
        MakeTheWindowAgain();
        if (language == Language::English) {
            for (HWND child = GetWindow(form->Handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                const std::string text = Text(child);
                EXPECT_EQ(testing::FirstChineseCharacter(text), "") << text;
                for (HWND inner = GetWindow(child, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT))
                    EXPECT_EQ(testing::FirstChineseCharacter(Text(inner)), "") << Text(inner);
            }
        }
        const HDC screen = GetDC(nullptr);
        for (const double scale : {1.0, 2.0}) {
            const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
            for (const form::Control& control : form::kControls) {
                if (control.text.empty()) continue;
                const bool windowFont = control.font == form::Font::Window;
                const HFONT font = CreateFontW(-scaled(form::PixelsOf(control.font)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                               windowFont ? DEFAULT_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                               Widen(windowFont ? form::kWindowFontFace : form::kNoteFontFace.view()).c_str());
                const HGDIOBJ before = SelectObject(screen, font);
                const std::wstring text = Widen(control.text);
                SIZE extent{};
                GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
                SelectObject(screen, before);
                DeleteObject(font);
                const int parentWidth =
                    control.parent.empty() ? form::kControlsExtent.width : form::ControlNamed(control.parent).width;
                // Room for what a control draws beside its text: the check box, a button's edges, a
                // group box's frame.
                const int beside = control.kind == form::Kind::CheckBox ? 20 : control.kind == form::Kind::Label ? 0 : 12;
                const int room = control.kind == form::Kind::Label ? parentWidth - control.left : control.width;
                EXPECT_LE(extent.cx + scaled(beside), scaled(room))
                    << control.name << " at " << scale * 100 << " %: " << control.text;
            }
        }
        ReleaseDC(nullptr, screen);
    }
}

TEST_F(MainWindowTest, UsesTheThreeFonts) {
    const struct {
        HWND control;
        const wchar_t* face;
        int pixels;
    } rows[] = {
        {form->Edit1, L"MS Sans Serif", 11}, {form->GroupBox1, L"MS Sans Serif", 11}, {form->db_pwd, L"MS Sans Serif", 11},
        {form->Button1, L"宋体", 13},        {form->Label1, L"宋体", 13},             {form->GroupBox2, L"宋体", 13},
        {form->Label8, L"宋体", 13},         {form->Label5, L"宋体", 13},             {form->Button2, L"宋体", 16},
        {form->CheckBox1, L"宋体", 13},      {form->StatusLine, L"宋体", 13},
    };
    for (const auto& row : rows) {
        const LOGFONTW font = FontOf(row.control);
        EXPECT_EQ(std::wstring(font.lfFaceName), row.face);
        EXPECT_EQ(font.lfHeight, -form->scaled(row.pixels));
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_FALSE(font.lfItalic || font.lfUnderline);
    }
    EXPECT_EQ(FontOf(form->Label1).lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(FontOf(form->Edit1).lfCharSet, DEFAULT_CHARSET);
}

TEST_F(MainWindowTest, Edit1IsDisabledAndReadOnlyAndThePasswordIsMasked) {
    EXPECT_FALSE(IsWindowEnabled(form->Edit1));
    EXPECT_TRUE(GetWindowLongW(form->Edit1, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongW(form->db_pwd, GWL_STYLE) & ES_PASSWORD);
    EXPECT_NE(SendMessageW(form->db_pwd, EM_GETPASSWORDCHAR, 0, 0), 0);
    SetWindowTextW(form->db_pwd, L"p;w}=密");
    EXPECT_EQ(form->front().Request("").password.Reveal(), "p;w}=密");
}

TEST_F(MainWindowTest, TabVisitsTheButtonsThenTheFieldsAndSkipsADisabledButton2) {
    form->Show();
    const std::vector<HWND> order = {form->Button1, form->Button2, form->db_name,   form->db_user,
                                     form->sv_name, form->db_pwd,  form->CheckBox1, form->Button1};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        EXPECT_EQ(GetNextDlgTabItem(form->Handle, order[i], FALSE), order[i + 1]) << i;
        EXPECT_EQ(GetNextDlgTabItem(form->Handle, order[i + 1], TRUE), order[i]) << i;
    }
    EnableWindow(form->Button2, FALSE);
    EXPECT_EQ(GetNextDlgTabItem(form->Handle, form->Button1, FALSE), form->db_name);
}

TEST_F(MainWindowTest, Button1PutsThePathInEdit1AndProposesTheName) {
    OpenFileDialog::setNextFileName(R"(D:\data\sales_Data.MDF)");
    SendMessageW(form->Button1, BM_CLICK, 0, 0);
    EXPECT_EQ(Text(form->Edit1), R"(D:\data\sales_Data.MDF)");
    EXPECT_EQ(Text(form->db_name), "sales");

    SetWindowTextW(form->db_name, L"edited");
    OpenFileDialog::setNextCancel();
    form->Button1Click(form->Button1);
    EXPECT_EQ(Text(form->db_name), "edited");
    EXPECT_EQ(OpenFileDialog::testHook().offeredFileNames.back(), R"(D:\data\sales_Data.MDF)");
}

TEST_F(MainWindowTest, EnterClicksTheFocusedButtonAndNothingElse) {
    form->Show();
    OpenFileDialog::setNextFileName(R"(D:\data\hr_Data.mdf)");
    Key(form->Button1, VK_RETURN);
    EXPECT_EQ(Text(form->db_name), "hr");

    Key(form->db_name, VK_RETURN);
    Key(form->db_name, VK_ESCAPE);
    EXPECT_TRUE(OpenFileDialog::testHook().nextAnswers.empty());
    EXPECT_TRUE(InformationDialog::testHook().texts().empty());
    EXPECT_EQ(query_->opened, 0);
}

TEST_F(MainWindowTest, SpaceClicksTheFocusedButton) {
    form->Show();
    SetForegroundWindow(form->Handle);
    SetFocus(form->Button1);
    OpenFileDialog::setNextFileName(R"(D:\data\web_Data.mdf)");
    SendMessageW(form->Button1, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(form->Button1, WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_EQ(Text(form->db_name), "web");
}

TEST_F(MainWindowTest, Button2BeforeAnyChoiceAsksForAFileAndConnectsNowhere) {
    Key(form->Button2, VK_RETURN);
    EXPECT_EQ(InformationDialog::testHook().texts(), (std::vector<std::string>{"请先选择文件"}));
    EXPECT_EQ(Text(form->Button2), "点击修复");
    EXPECT_TRUE(IsWindowEnabled(form->Button2));
    EXPECT_EQ(query_->opened, 0);
}

TEST_F(MainWindowTest, AnUnreachableServerIsShownAndTheButtonComesBack) {
    files_->existing = {R"(D:\data\sales_Data.MDF)"};
    OpenFileDialog::setNextFileName(R"(D:\data\sales_Data.MDF)");
    form->Button1Click(form->Button1);
    form->Show();
    SendMessageW(form->Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(form->Button2), BN_CLICKED),
                 reinterpret_cast<LPARAM>(form->Button2));
    EXPECT_EQ(query_->opened, 1);
    EXPECT_EQ(ErrorDisplay::testHook().texts(),
              (std::vector<std::string>{"Unable to connect: Adaptive Server is unavailable or does not exist."}));
    EXPECT_EQ(Text(form->Button2), "点击修复");
    EXPECT_TRUE(IsWindowEnabled(form->Button2));
    EXPECT_EQ(GetFocus(), form->Button2);
}

TEST_F(MainWindowTest, ANameThatNamesNoWindowsFileIsRefusedBeforeAnythingIsTouched) {
    files_->existing = {R"(D:\data\sales_Data.MDF)"};
    OpenFileDialog::setNextFileName(R"(D:\data\sales_Data.MDF)");
    form->Button1Click(form->Button1);
    for (const char* name : {"a\\b", "a/b", "x:y", "a*", "a?", "say\"hi\"", "<a", "a>", "a|b"}) {
        InformationDialog::testHook().setAnswering(true);
        SetControlText(form->db_name, name);
        form->Button2Click(form->Button2);
        EXPECT_EQ(InformationDialog::testHook().texts(),
                  (std::vector<std::string>{"数据库名称不能包含以下字符：\\ / : * ? \" < > |"}))
            << name;
        EXPECT_EQ(Text(form->Button2), "点击修复");
    }
    EXPECT_EQ(query_->opened, 0);
}

TEST_F(MainWindowTest, TheSafetyCopyIsWantedUntilTheBoxIsUnchecked) {
    EXPECT_EQ(GetWindowLongW(form->CheckBox1, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_TRUE(GetWindowLongW(form->CheckBox1, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(SendMessageW(form->CheckBox1, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(form->front().Request("").safetyCopy);
    SendMessageW(form->CheckBox1, BM_CLICK, 0, 0);
    EXPECT_FALSE(form->front().Request("").safetyCopy);
    SendMessageW(form->CheckBox1, BM_CLICK, 0, 0);
    EXPECT_TRUE(form->front().Request("").safetyCopy);
}

// The status timer's tick asks for the text again for the clock's time; the close notice stands
// over it for a while; the run's end hides the line and the progress bar.
TEST_F(MainWindowTest, TheStatusLineCountsItsTimeOnTheTimerGivesWayToTheNoticeAndHidesAtTheEnd) {
    form->Show();
    EXPECT_FALSE(IsWindowVisible(form->StatusLine));
    EXPECT_FALSE(IsWindowVisible(form->ProgressBar1));
    form->front().ShowStatus([](std::chrono::seconds elapsed) { return "正在重建日志… 已用时 " + std::to_string(elapsed.count()); });
    EXPECT_TRUE(IsWindowVisible(form->StatusLine));
    EXPECT_EQ(Text(form->StatusLine), "正在重建日志… 已用时 0");
    const auto tick = [&] { SendMessageW(form->Handle, WM_TIMER, kStatusTimer, 0); };
    clock_->Advance(std::chrono::seconds(3));
    tick();
    EXPECT_EQ(Text(form->StatusLine), "正在重建日志… 已用时 3");
    form->CloseRefused();
    clock_->Advance(std::chrono::seconds(1));
    tick();
    EXPECT_EQ(Text(form->StatusLine), RepairText::kStatusCloseRefused);
    clock_->Advance(kCloseNoticeTime);
    tick();
    EXPECT_EQ(Text(form->StatusLine), "正在重建日志… 已用时 8");

    form->front().ShowProgress(40);
    EXPECT_TRUE(IsWindowVisible(form->ProgressBar1));
    EXPECT_EQ(SendMessageW(form->ProgressBar1, PBM_GETPOS, 0, 0), 40);
    form->front().RunEnded({});
    EXPECT_FALSE(IsWindowVisible(form->StatusLine));
    EXPECT_EQ(Text(form->StatusLine), "");
    EXPECT_FALSE(IsWindowVisible(form->ProgressBar1));
}

TEST_F(MainWindowTest, ACloseRequestDuringARunIsRefusedAndTheStatusLineSaysSo) {
    std::string shown;
    OpenWindowWaitingFor([&] {
        PostMessageW(form->Handle, WM_CLOSE, 0, 0);
        WaitFor([&] { return ControlText(form->StatusLine) == RepairText::kStatusCloseRefused; });
        shown = ControlText(form->StatusLine);
    });
    form->Button2Click(form->Button2);
    EXPECT_EQ(shown, RepairText::kStatusCloseRefused);
    EXPECT_TRUE(IsWindow(form->Handle));
    EXPECT_EQ(ErrorDisplay::testHook().texts().size(), 1u);
    EXPECT_FALSE(IsWindowVisible(form->StatusLine));  // the notice ends with the run
}

TEST_F(MainWindowTest, WhileAStopIsOfferedAClickOnButton2DuringAWaitAsksAndStopsOnYes) {
    WNDCLASSW sentinelClass{};
    sentinelClass.lpfnWndProc = NoteSentinel;
    sentinelClass.hInstance = GetModuleHandleW(nullptr);
    sentinelClass.lpszClassName = L"QuenlorSentinel";
    RegisterClassW(&sentinelClass);
    const HWND sentinel = CreateWindowW(L"QuenlorSentinel", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(sentinel, nullptr);

    const struct {
        bool offered;
        bool answer;
        bool asked;
        bool stopped;
    } cases[] = {{false, true, false, false}, {true, false, true, false}, {true, true, true, true}};
    for (const auto& c : cases) {
        QuestionDialog::testHook() = {};
        QuestionDialog::testHook().answering = true;
        QuestionDialog::testHook().answer = c.answer;
        ErrorDisplay::testHook().setAnswering(true);
        bool stopped = false;
        sentinelSeen = false;
        OpenWindowWaitingFor([&] {
            // The run disabled Button2; it offers the stop with the button enabled.
            EnableWindow(form->Button2, TRUE);
            PostMessageW(form->Button2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageW(form->Button2, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            // Served in order: once the sentinel is seen, so were the clicks.
            PostMessageW(sentinel, WM_APP, 0, 0);
            WaitFor([] { return sentinelSeen.load(); });
        });
        if (c.offered) form->front().OfferStop(std::string(RepairText::kConfirmStop), [&] { stopped = true; });
        form->Button2Click(form->Button2);

        EXPECT_TRUE(sentinelSeen);
        EXPECT_EQ(QuestionDialog::testHook().asked,
                  c.asked ? std::vector<std::string>{std::string(RepairText::kConfirmStop)} : std::vector<std::string>{})
            << c.offered << c.answer;
        EXPECT_EQ(stopped, c.stopped) << c.offered << c.answer;
        EXPECT_EQ(ErrorDisplay::testHook().texts().size(), 1u) << "the run ended as its query failed";
    }
    DestroyWindow(sentinel);
}

TEST_F(MainWindowTest, TheResultShowsTheTextTheNoteAndTheDetails) {
    form->front().RunEnded(
        {RunOutcome::Proven, {{EndNotice::Kind::Result, "修复完成", "报告已保存：D:\\data\\sales_repair.txt", "步骤\n消息", true}}, false});
    const auto& results = InformationDialog::testHook().results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].text, "修复完成");
    EXPECT_EQ(results[0].note, "报告已保存：D:\\data\\sales_repair.txt");
    EXPECT_EQ(results[0].details, "步骤\n消息");
}

TEST_F(MainWindowTest, TheWindowFollowsTheScreensResolution) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_DOUBLE_EQ(form->scale(), dpi / 96.0);
    EXPECT_EQ(form->scaled(589), static_cast<int>(std::lround(589 * dpi / 96.0)));
}

TEST(StartUp, AMissingDatabaseClientStopsTheProgramBeforeTheWindow) {
    ApplicationErrorTestHook().setAnswering(true);
    const int exitCode = RunMainWindow([]() -> std::unique_ptr<TForm1> {
        throw Exception(
            "Error creating object.  Please verify that the Microsoft Data Access Components 2.1 (or later) have been "
            "properly installed");
    });
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(ApplicationErrorTestHook().texts().size(), 1u);
    const std::string& text = ApplicationErrorTestHook().texts().front();
    EXPECT_EQ(text.rfind("Exception quenlor::Exception in module window_tests.exe at ", 0), 0u) << text;
    EXPECT_NE(text.find("\nError creating object.  Please verify that the Microsoft Data Access Components 2.1 (or "
                        "later) have been properly installed."),
              std::string::npos);
    EXPECT_EQ(Form1, nullptr);
    ApplicationErrorTestHook().setAnswering(false);
}

TEST(StartUp, WithoutASqlServerDriverTheRealClientStopsTheProgramWithMicrosoftsText) {
    ApplicationErrorTestHook().setAnswering(true);
    const int exitCode = RunMainWindow([] {
        FormParts parts;
        parts.query = std::make_unique<OdbcQuery>("Quenlor Missing Driver");
        return std::make_unique<TForm1>(std::move(parts));
    });
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(ApplicationErrorTestHook().texts().size(), 1u);
    EXPECT_THAT(ApplicationErrorTestHook().texts().front(),
                ::testing::EndsWith("\nError creating object.  Please verify that the Microsoft Data Access Components "
                                    "2.1 (or later) have been properly installed."));
    ApplicationErrorTestHook().setAnswering(false);
}

TEST(StartUp, ClosingTheWindowEndsTheLoop) {
    const int exitCode = RunMainWindow([] {
        FormParts parts;
        parts.query = std::make_unique<UnreachableQuery>();
        auto window = std::make_unique<TForm1>(std::move(parts));
        PostMessageW(window->Handle, WM_CLOSE, 0, 0);
        return window;
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Form1, nullptr);
}

}  // namespace
}  // namespace quenlor
