/*
 * Checks the texts and behaviour of the program's Windows dialogs, mostly without opening them. A
 * static test hook on each dialog records what Show was given or supplies queued answers, and it
 * is shared by all tests in the program, so tests that switch answering on switch it off again.
 * Pure functions for titles, full stops and placement are checked against tables. The last two
 * tests leave the hooks off, open real message boxes and read them from a second thread.
 */
#include "platform/error_message.h"
#include "platform/errors.h"
#include "platform/win32/application_title.h"
#include "platform/win32/message_boxes.h"
#include "platform/win32/open_file_dialog.h"
#include "platform/win32/wide_text.h"
#include "platform/window_placement.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quenlor {
namespace {

TEST(ApplicationTitle, FollowsTheProgramFileName) {
    // The title is the part after the last backslash, cut at its first full stop, with all but the
    // first character in lower case: MdfFix.Setup.exe gives MdfFix, then Mdffix. A name that
    // starts with a full stop leaves an empty title.
    const std::pair<std::string, std::string> cases[] = {
        {R"(C:\Tools\MdfFix.Setup.exe)", "Mdffix"},
        {R"(C:\RepairTool.EXE)", "Repairtool"},
        {R"(C:\Program Files\QUENLOR)", "Quenlor"},  // no full stop: the whole name
        {R"(C:\x.y\Tool)", "Tool"},                   // a dot in the folder does not count
        {R"(C:\工具\修复ABC.exe)", "修复abc"},
        {R"(C:\x\ÄRGER.EXE)", "Ärger"},
        {R"(C:\x\.exe)", ""},
        {"quenlor.exe", "quenlor"},                   // the first character keeps its case
        {"", ""},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitleFromPath(path), title) << path;
    // These two read the running program's own name, so they hold only while the test executable
    // is called platform_win32_tests.exe.
    EXPECT_EQ(ApplicationTitle(), "platform_win32_tests");
    EXPECT_EQ(ProgramFileName(), "platform_win32_tests.exe");
}

TEST(ErrorDisplay, AppendsAFullStopAfterALetterDigitColonOrChineseCharacter) {
    // Only the ASCII full stop counts as one already there: a message ending in the Chinese full
    // stop still gets another. Closing punctuation, white space and an empty message are left
    // alone.
    const std::pair<std::string, std::string> cases[] = {
        {"Login failed", "Login failed."},
        {"error 5", "error 5."},
        {"path:", "path:."},
        {"数据库错误", "数据库错误."},
        {"完成。", "完成。."},
        {"done.", "done."},
        {"stop!", "stop!"},
        {"a,", "a,"},
        {"(x)", "(x)"},
        {"trailing ", "trailing "},
        {"line\n", "line\n"},
        {"", ""},
    };
    ErrorDisplay display;
    ErrorDisplay::testHook().setAnswering(true);
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(WithFullStop(message), shown);
        display.Show(message);
    }
    // One text per case shows that even the empty message reaches the display. It must be an
    // ASSERT, as front() on an empty list is undefined.
    ASSERT_EQ(ErrorDisplay::testHook().texts().size(), std::size(cases));
    EXPECT_EQ(ErrorDisplay::testHook().texts().front(), "Login failed.");
    ErrorDisplay::testHook().setAnswering(false);
}

TEST(InformationDialog, ShowsTheTextAsGiven) {
    InformationDialog dialog;
    InformationDialog::testHook().setAnswering(true);
    dialog.Show("修复完成");
    dialog.Show("no stop");
    EXPECT_EQ(InformationDialog::testHook().texts(), (std::vector<std::string>{"修复完成", "no stop"}));
    InformationDialog::testHook().setAnswering(false);
}

TEST(ApplicationErrorBox, NamesTheClassTheModuleAndTheAddressThenTheMessage) {
    const std::string mdac =
        "Error creating object.  Please verify that the Microsoft Data Access Components 2.1 (or later) have been "
        "properly installed";
    // The address is padded to eight hexadecimal digits, so 0x1F2A3 reads 0001F2A3.
    EXPECT_EQ(ApplicationErrorText("quenlor::Exception", "quenlor.exe", reinterpret_cast<const void*>(0x1F2A3), mdac),
              "Exception quenlor::Exception in module quenlor.exe at 0001F2A3.\n" + mdac + ".");

    ApplicationErrorTestHook().setAnswering(true);
    ShowApplicationError(Exception(mdac));
    ASSERT_EQ(ApplicationErrorTestHook().texts().size(), 1u);
    const std::string& text = ApplicationErrorTestHook().texts().front();
    // The address differs between builds and runs, so only the text before it and the message
    // after it are compared. rfind from position 0 succeeds only when the text starts with the
    // prefix.
    EXPECT_EQ(text.rfind("Exception quenlor::Exception in module platform_win32_tests.exe at ", 0), 0u) << text;
    EXPECT_NE(text.find("\n" + mdac + "."), std::string::npos) << text;
    ApplicationErrorTestHook().setAnswering(false);
}

TEST(OpenFileDialog, TakesQueuedAnswersAndKeepsTheNameOnCancel) {
    OpenFileDialog dialog;
    // Clears queued answers and recorded names, since the whole list of offered names is compared
    // at the end.
    OpenFileDialog::testHook() = {};
    OpenFileDialog::setNextFileName(R"(D:\data\sales_Data.MDF)");
    OpenFileDialog::setNextCancel();
    OpenFileDialog::setNextFileName(R"(D:\新建\hr.mdf)");

    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), R"(D:\data\sales_Data.MDF)");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), R"(D:\data\sales_Data.MDF)");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), R"(D:\新建\hr.mdf)");
    // Each Execute offers the name held at that moment: empty at first, then the sales file twice,
    // because the cancel between left it in place.
    EXPECT_EQ(OpenFileDialog::testHook().offeredFileNames,
              (std::vector<std::string>{"", R"(D:\data\sales_Data.MDF)", R"(D:\data\sales_Data.MDF)"}));
}

TEST(OpenFileDialog, OpensCentredWithAThirdOfTheFreeHeightAbove) {
    struct Case {
        ScreenArea area;
        int width, height;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {{0, 0, 1600, 900}, 400, 300, {600, 200}},
        {{0, 0, 1024, 738}, 424, 138, {300, 200}},
        {{1600, 30, 1280, 1000}, 480, 400, {2000, 230}},
    };
    // Left is the area's left plus half the free width, top the area's top plus a third of the
    // free height. In the third case that is 1600 + (1280 - 480) / 2 = 2000 and 30 + (1000 - 400)
    // / 3 = 230.
    for (const Case& c : cases) EXPECT_EQ(PlaceDialog(c.width, c.height, c.area), c.expected);
}

// The real message boxes, answered by a thread that finds them on the screen.
class MessageBoxTest : public ::testing::Test {
protected:
    struct Seen {
        std::wstring caption;
        std::wstring text;
        bool icon = false;
    };

    // Runs show(), closes the box it opens with OK and tells what it showed.
    template <typename Show>
    static Seen ShowAndClose(Show&& show) {
        Seen seen;
        std::atomic<bool> found{false};
        // Taken before the thread starts, because inside the lambda the call would return the
        // answering thread's id.
        const DWORD showing = GetCurrentThreadId();
        std::thread answer([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < deadline) {
                // The box of this test's own thread: other test programs may show boxes meanwhile.
                HWND box = nullptr;
                EnumThreadWindows(
                    showing,
                    [](HWND window, LPARAM data) -> BOOL {
                        wchar_t kind[16] = {};
                        GetClassNameW(window, kind, 16);
                        // #32770 is the window class of Windows dialogs, message boxes included.
                        // Returning TRUE moves on to the next window, FALSE ends the search.
                        if (std::wstring(kind) != L"#32770" || !IsWindowVisible(window)) return TRUE;
                        *reinterpret_cast<HWND*>(data) = window;
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&box));
                if (box != nullptr) {
                    wchar_t buffer[1024] = {};
                    GetWindowTextW(box, buffer, 1024);
                    seen.caption = buffer;
                    // 0xFFFF is the control id of a message box's text.
                    GetDlgItemTextW(box, 0xFFFF, buffer, 1024);
                    seen.text = buffer;
                    EnumChildWindows(
                        box,
                        [](HWND child, LPARAM data) -> BOOL {
                            wchar_t kind[16] = {};
                            GetClassNameW(child, kind, 16);
                            // A Static control counts only if it is visible and really holds an
                            // icon, which the handle from STM_GETICON confirms. The box's own
                            // thread answers that message from its modal loop.
                            if (std::wstring(kind) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_ICON) &&
                                IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0)
                                *reinterpret_cast<bool*>(data) = true;
                            return TRUE;
                        },
                        reinterpret_cast<LPARAM>(&seen.icon));
                    found = true;
                    // Posted last, as if OK were pressed: the box may vanish at once, so
                    // everything must have been read by now.
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                    return;
                }
                Sleep(20);
            }
        });
        // Blocks until the box closes, which is why the answering thread has to be running
        // already.
        show();
        // After the join, seen can be read without a lock, as its only writer has ended.
        answer.join();
        EXPECT_TRUE(found);
        return seen;
    }
};

TEST_F(MessageBoxTest, InformationHasTheTitleAndNoIcon) {
    InformationDialog dialog;
    const Seen seen = ShowAndClose([&] { dialog.Show("修复完成"); });
    EXPECT_EQ(seen.caption, L"platform_win32_tests");
    EXPECT_EQ(seen.text, L"修复完成");
    EXPECT_FALSE(seen.icon);
}

TEST_F(MessageBoxTest, ErrorHasTheTitleTheStopIconAndTheFullStop) {
    ErrorDisplay display;
    // The message is given without a full stop, so the real box also proves that Show adds one.
    const Seen seen = ShowAndClose([&] { display.Show("Login failed for user sa"); });
    EXPECT_EQ(seen.caption, L"platform_win32_tests");
    EXPECT_EQ(seen.text, L"Login failed for user sa.");
    EXPECT_TRUE(seen.icon);
}

}  // namespace
}  // namespace quenlor
