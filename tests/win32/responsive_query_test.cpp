#include "platform/errors.h"
#include "platform/win32/responsive_query.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace quenlor {
namespace {

constexpr UINT kPing = WM_APP + 1;

// A query component whose executions run a given function.
class ScriptedQuery : public Query {
public:
    std::function<void()> onWork = [] {};
    std::string connectionString;
    std::vector<std::string> lines;
    std::optional<std::chrono::milliseconds> lastTimeout{std::chrono::milliseconds(-1)};

    void SetConnectionString(const std::string& text) override { connectionString = text; }
    void Open() override { onWork(); }
    void ClearLines() override { lines.clear(); }
    void AddLine(const std::string& line) override { lines.push_back(line); }
    std::string Text() const override { return lines.empty() ? "" : lines.front(); }
    void Execute() override { onWork(); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override {
        lastTimeout = timeout;
        onWork();
    }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return sets_; }
    void Cancel() override { ++cancels; }
    int cancels = 0;

private:
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> sets_;
};

std::vector<UINT> received;
std::atomic<bool> pinged{false};

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(message);
    if (message == kPing) pinged = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A plain top-level window of this thread that records what reaches it.
class RecordingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Record;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuenlorRecording";
        RegisterClassW(&windowClass);
        window = CreateWindowW(L"QuenlorRecording", L"recording", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        received.clear();
        pinged = false;
    }
    void TearDown() override { DestroyWindow(window); }

    bool Received(UINT message) const { return std::find(received.begin(), received.end(), message) != received.end(); }

    HWND window = nullptr;
};

TEST_F(RecordingWindowTest, TheWindowIsServedWhileInputAndCloseRequestsAreDropped) {
    auto inner = std::make_unique<ScriptedQuery>();
    DWORD workThread = 0;
    inner->onWork = [&] {
        workThread = GetCurrentThreadId();
        PostMessageW(window, WM_KEYDOWN, 'A', 0);
        PostMessageW(window, WM_LBUTTONDOWN, 0, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
        PostMessageW(window, kPing, 0, 0);
        // The user-interface thread dispatches the ping while this work still runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pinged && std::chrono::steady_clock::now() < deadline) Sleep(5);
    };
    ResponsiveQuery query(std::move(inner));
    query.Execute();

    EXPECT_TRUE(pinged);
    EXPECT_NE(workThread, GetCurrentThreadId());
    EXPECT_FALSE(Received(WM_KEYDOWN));
    EXPECT_FALSE(Received(WM_LBUTTONDOWN));
    EXPECT_FALSE(Received(WM_CLOSE));
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, window, 0, 0, PM_REMOVE)) << "dropped, not queued: " << left.message;
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(RecordingWindowTest, AQuitRequestedMeanwhileIsKeptForTheLoop) {
    const DWORD userInterface = GetCurrentThreadId();
    auto inner = std::make_unique<ScriptedQuery>();
    inner->onWork = [&] { PostThreadMessageW(userInterface, WM_QUIT, 7, 0); };
    ResponsiveQuery query(std::move(inner));
    query.Open();
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST(ResponsiveQuery, AnErrorOfTheWorkIsRaisedOnTheCaller) {
    auto inner = std::make_unique<ScriptedQuery>();
    inner->onWork = [] { throw DatabaseError("Login failed for user 'sa'."); };
    ResponsiveQuery query(std::move(inner));
    try {
        query.ExecuteWithTimeout(std::nullopt);
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "Login failed for user 'sa'.");
    }
}

TEST(ResponsiveQuery, PassesEverythingElseThrough) {
    auto owned = std::make_unique<ScriptedQuery>();
    ScriptedQuery& inner = *owned;
    ResponsiveQuery query(std::move(owned));
    query.SetConnectionString("Provider=SQLOLEDB.1");
    query.ClearLines();
    query.AddLine("use master");
    query.ExecuteWithTimeout(std::chrono::milliseconds(1500));
    EXPECT_EQ(inner.connectionString, "Provider=SQLOLEDB.1");
    EXPECT_EQ(query.Text(), "use master");
    EXPECT_EQ(inner.lastTimeout, std::chrono::milliseconds(1500));
    EXPECT_EQ(&query.Inner(), &inner);
    query.Cancel();
    EXPECT_EQ(inner.cancels, 1);
}

}  // namespace
}  // namespace quenlor
