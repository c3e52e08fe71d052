#include "app/win32/main_window.h"
#include "app/win32/start_up.h"
#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/win32/win32_window_services.h"
#include "platform/window_placement.h"
#include "repair/data_file_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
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
    bool WriteNew(const std::string&, const std::string&) override { return false; }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenFileDialog::testHook() = {};
        InformationDialog::testHook().setAnswering(true);
        ErrorDisplay::testHook().setAnswering(true);
        SourceDir.clear();
        SourceBaseName.clear();
        FormParts parts;
        auto query = std::make_unique<UnreachableQuery>();
        query_ = query.get();
        parts.query = std::move(query);
        auto files = std::make_unique<NamedFiles>();
        files_ = files.get();
        parts.fileSystem = std::move(files);
        form = std::make_unique<TForm1>(std::move(parts));
    }
    void TearDown() override {
        form.reset();
        InformationDialog::testHook().setAnswering(false);
        ErrorDisplay::testHook().setAnswering(false);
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
        {form->Button2, 192, 160, 185, 33, "点击修复"},
        {form->GroupBox1, 24, 48, 537, 105, "填写参数"},
        {form->db_name, 368, 32, 137, 21, ""},
        {form->db_user, 112, 64, 137, 21, ""},
        {form->sv_name, 112, 32, 137, 21, ""},
        {form->db_pwd, 368, 64, 137, 21, ""},
        {form->GroupBox2, 24, 200, 537, 105, "软件说明"},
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
    EXPECT_EQ(Place(form->Label5).top, form->scaled(312));
}

TEST_F(MainWindowTest, OpensWithItsOuterSizeAtItsPlaceWhenItFits) {
    RECT outer{};
    GetWindowRect(form->Handle, &outer);
    EXPECT_EQ(outer.right - outer.left, form->scaled(589));
    EXPECT_EQ(outer.bottom - outer.top, form->scaled(376));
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

TEST_F(MainWindowTest, UsesTheThreeFonts) {
    const struct {
        HWND control;
        const wchar_t* face;
        int pixels;
    } rows[] = {
        {form->Edit1, L"MS Sans Serif", 11}, {form->GroupBox1, L"MS Sans Serif", 11}, {form->db_pwd, L"MS Sans Serif", 11},
        {form->Button1, L"宋体", 13},        {form->Label1, L"宋体", 13},             {form->GroupBox2, L"宋体", 13},
        {form->Label8, L"宋体", 13},         {form->Label5, L"宋体", 13},             {form->Button2, L"宋体", 16},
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
    EXPECT_EQ(form->services().Password(), "p;w}=密");
}

TEST_F(MainWindowTest, TabVisitsTheButtonsThenTheFieldsAndSkipsADisabledButton2) {
    form->Show();
    const std::vector<HWND> order = {form->Button1, form->Button2, form->db_name, form->db_user,
                                     form->sv_name, form->db_pwd,  form->Button1};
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
    EXPECT_EQ(SourceDir, R"(D:\data\)");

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

TEST(StartUp, ClosingTheWindowEndsTheLoopAndClearsTheChoice) {
    SourceDir = R"(D:\data\)";
    const int exitCode = RunMainWindow([] {
        FormParts parts;
        parts.query = std::make_unique<UnreachableQuery>();
        auto window = std::make_unique<TForm1>(std::move(parts));
        PostMessageW(window->Handle, WM_CLOSE, 0, 0);
        return window;
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_TRUE(SourceDir.empty());
}

}  // namespace
}  // namespace quenlor
