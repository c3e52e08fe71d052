// The console program's command line: each argument quoted so that CommandLineToArgvW (and the C run
// time, which reads it alike) gives it back as it was; a table of the cases that break naive quoting.
#include "app/win32/command_line.h"
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace quenlor {
namespace {

std::vector<std::wstring> SplitBack(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(commandLine.c_str(), &count);
    EXPECT_NE(split, nullptr);
    std::vector<std::wstring> arguments;
    for (int i = 0; split != nullptr && i < count; ++i) arguments.emplace_back(split[i]);
    LocalFree(split);
    return arguments;
}

TEST(ConsoleCommandLine, EachArgumentComesBackAsItWas) {
    const struct {
        std::wstring argument;
        std::wstring quoted;
    } cases[] = {
        {L"export", L"export"},
        {L"", L"\"\""},
        {L"C:\\data\\pubs.mdf", L"C:\\data\\pubs.mdf"},
        {L"C:\\Program Files\\SQL\\pubs.mdf", L"\"C:\\Program Files\\SQL\\pubs.mdf\""},
        // A trailing backslash in quotes would escape the closing quote: doubled.
        {L"D:\\read out\\", L"\"D:\\read out\\\\\""},
        {L"D:\\read out\\\\", L"\"D:\\read out\\\\\\\\\""},
        // Unquoted, backslashes are themselves, even at the end.
        {L"D:\\out\\", L"D:\\out\\"},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"\"", L"\"\\\"\""},
        {L"tab\there", L"\"tab\there\""},
        {L"\\\\server\\share\\pubs.mdf", L"\\\\server\\share\\pubs.mdf"},
        {L"\\\\server\\share name\\", L"\"\\\\server\\share name\\\\\""},
        {L"销售 数据.mdf", L"\"销售 数据.mdf\""},
        {L"--to", L"--to"},
    };
    std::vector<std::wstring> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.argument));
        EXPECT_EQ(QuotedArgument(c.argument), c.quoted);
        const std::vector<std::wstring> back = SplitBack(L"\"C:\\p\\quenlor-cli.exe\" " + QuotedArgument(c.argument));
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[1], c.argument);
        all.push_back(c.argument);
    }
    // All at once, after a program whose path has a blank: each comes back in its place.
    const std::wstring program = L"C:\\Program Files\\Quenlor\\quenlor-cli.exe";
    std::vector<std::wstring> expected = {program};
    expected.insert(expected.end(), all.begin(), all.end());
    EXPECT_EQ(SplitBack(CommandLineOf(program, all)), expected);
}

}  // namespace
}  // namespace quenlor
