/*
 * Drives the result dialog through window messages, as a user's clicks would, and reads the
 * outcome back from its controls. The details field starts hidden; one click on its button shows
 * it and makes the dialog taller, and a second click restores the first height. The field's text
 * is compared after its line ends were converted, which the second test checks alone.
 */
#include "platform/win32/application_title.h"
#include "platform/win32/result_dialog.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/control_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace quenlor {
namespace {

std::string Text(HWND control) { return ControlText(control); }

LONG Style(HWND control) { return GetWindowLongW(control, GWL_STYLE); }

int Height(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

TEST(ResultDialog, ShowsTheTextAndTheNoteAndOpensTheDetailsReadOnlyToSelectAndCopy) {
    const std::string details = "步骤：停止检查\n消息 2571：\tDBCC 完成\n";
    const HWND dialog = ResultDialog::Create(nullptr, "修复完成", "报告已保存：Z:\\data\\sales_repair.txt", details);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog), ApplicationTitle());
    EXPECT_EQ(Text(GetDlgItem(dialog, ResultDialog::kText)), "修复完成");
    EXPECT_EQ(Text(GetDlgItem(dialog, ResultDialog::kNote)), "报告已保存：Z:\\data\\sales_repair.txt");
    EXPECT_EQ(Text(GetDlgItem(dialog, IDOK)), "确定");
    EXPECT_TRUE(Style(GetDlgItem(dialog, IDOK)) & BS_DEFPUSHBUTTON);
    const HWND button = GetDlgItem(dialog, ResultDialog::kDetailsButton);
    EXPECT_EQ(Text(button), "显示详细信息");
    const HWND field = GetDlgItem(dialog, ResultDialog::kDetails);
    ASSERT_NE(field, nullptr);
    // The style bit tells whether the field itself is shown. IsWindowVisible would also depend on
    // the dialog being visible.
    EXPECT_FALSE(Style(field) & WS_VISIBLE);

    const int collapsed = Height(dialog);
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(Style(field) & WS_VISIBLE);
    EXPECT_GT(Height(dialog), collapsed);
    EXPECT_EQ(Text(button), "隐藏详细信息");
    EXPECT_TRUE(Style(field) & ES_MULTILINE);
    EXPECT_TRUE(Style(field) & ES_READONLY);
    EXPECT_TRUE(IsWindowEnabled(field));  // a disabled field could not be selected
    // Each bare \n has become \r\n, which a multiline edit control needs to break a line; the tab
    // stays.
    EXPECT_EQ(Text(field), "步骤：停止检查\r\n消息 2571：\tDBCC 完成\r\n");

    SendMessageW(field, EM_SETSEL, 0, -1);
    // Both start with values the checks below would reject, so a message that filled in nothing
    // cannot pass.
    DWORD start = 1, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(field)));

    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_FALSE(Style(field) & WS_VISIBLE);
    EXPECT_EQ(Height(dialog), collapsed);

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST(ResultDialog, LineEndsBecomeTheControlsOwn) {
    // A line end that is already \r\n is not doubled: "a\r\nb\n" gains only one \r, before the
    // last \n.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } rows[] = {{L"", L""}, {L"a", L"a"}, {L"a\nb", L"a\r\nb"}, {L"a\r\nb\n", L"a\r\nb\r\n"}, {L"\n\n", L"\r\n\r\n"}};
    for (const auto& row : rows) EXPECT_EQ(WithControlLineEnds(row.in), row.out) << Narrow(row.in);
}

}  // namespace
}  // namespace quenlor
