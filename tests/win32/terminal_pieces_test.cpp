// The terminal's pieces on Windows under Wine: the environment read as Unicode, standard output to
// a pipe as UTF-8 without a byte order mark, the wakeup that ends a prompt's wait, and no console
// for a process that has none.

#include "platform/terminal/process_input.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/text_stream.h"
#include "platform/terminal/wakeup.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace quenlor {
namespace {

TEST(TerminalPieces, TheEnvironmentIsReadAsUnicodeAndUnsetIsNone) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUENLOR_TEST_VALUE", L"口令\u00e9;x"));
    EXPECT_EQ(EnvironmentValue("QUENLOR_TEST_VALUE"), std::optional<std::string>("口令\xC3\xA9;x"));
    // Longer than a first guess of its length.
    const std::wstring longValue(1000, L'p');
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUENLOR_TEST_VALUE", longValue.c_str()));
    EXPECT_EQ(EnvironmentValue("QUENLOR_TEST_VALUE"), std::optional<std::string>(std::string(1000, 'p')));
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUENLOR_TEST_VALUE", nullptr));
    EXPECT_EQ(EnvironmentValue("QUENLOR_TEST_VALUE"), std::nullopt);
}

TEST(TerminalPieces, AStreamToAPipeCarriesUtf8AsWrittenWithoutAByteOrderMark) {
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    const TextStream stream(reinterpret_cast<std::intptr_t>(write));
    EXPECT_FALSE(stream.Interactive());
    stream.Write("修复完成\n");
    stream.Write("Repair complete\r\n");
    CloseHandle(write);
    std::string bytes;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(read);
    EXPECT_EQ(bytes, "修复完成\nRepair complete\r\n");
}

TEST(TerminalPieces, AWakeupStaysRaisedUntilCleared) {
    Wakeup wakeup;
    EXPECT_FALSE(wakeup.Raised());
    std::thread([&wakeup] { wakeup.Raise(); }).join();
    EXPECT_TRUE(wakeup.Raised());
    EXPECT_TRUE(wakeup.Raised());
    wakeup.Clear();
    EXPECT_FALSE(wakeup.Raised());
}

// A process without a console (a scheduled task): no terminal, and no line from it.
TEST(TerminalPieces, WithoutAConsoleThereIsNoTerminalToAsk) {
    FreeConsole();
    const std::unique_ptr<Terminal> terminal = OpenTerminal();
    EXPECT_FALSE(terminal->Available());
    const Wakeup never;
    EXPECT_EQ(terminal->ReadLine("?", true, {&never}), std::nullopt);
}

}  // namespace
}  // namespace quenlor
