#include "platform/errors.h"
#include "platform/responsive_file_system.h"
#include "platform/responsive_query.h"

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
std::vector<HWND> receivedBy;
std::atomic<bool> pinged{false};

LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(message);
    receivedBy.push_back(window);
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
        receivedBy.clear();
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

// Waits on the worker until the ping has been served, and with it everything posted before it.
void PingAndWait(HWND window) {
    PostMessageW(window, kPing, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pinged && std::chrono::steady_clock::now() < deadline) Sleep(5);
}

TEST_F(RecordingWindowTest, ThePolicyLetsInputToOneWindowThroughAndHearsOfEachRefusedClose) {
    const HWND other = CreateWindowW(L"QuenlorRecording", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    received.clear();
    receivedBy.clear();
    WaitPolicy policy;
    policy.inputAllowedTo = window;
    int refused = 0;
    policy.closeRefused = [&] { ++refused; };
    RunWhileWindowWaits(
        [&] {
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
            PostMessageW(other, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            PostMessageW(window, WM_CLOSE, 0, 0);
            PostMessageW(other, WM_SYSCOMMAND, SC_CLOSE, 0);
            PostMessageW(other, WM_NCLBUTTONDOWN, HTCLOSE, 0);
            PingAndWait(window);
        },
        policy);

    const auto got = [](HWND target, UINT message) {
        for (std::size_t i = 0; i < received.size(); ++i)
            if (receivedBy[i] == target && received[i] == message) return true;
        return false;
    };
    EXPECT_TRUE(got(window, WM_LBUTTONDOWN));
    EXPECT_TRUE(got(window, WM_KEYDOWN));
    EXPECT_FALSE(got(other, WM_LBUTTONDOWN));
    EXPECT_FALSE(Received(WM_CLOSE));
    EXPECT_FALSE(Received(WM_SYSCOMMAND));
    EXPECT_EQ(refused, 3);
    EXPECT_TRUE(IsWindow(window) && IsWindow(other));
    DestroyWindow(other);
}

TEST(WindowWait, TheTickRunsOnTheWaitingThreadWhileTheWorkRuns) {
    const DWORD waiting = GetCurrentThreadId();
    std::atomic<int> ticks{0};
    std::atomic<bool> elsewhere{false};
    RunWhileWindowWaits(
        [&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (ticks < 3 && std::chrono::steady_clock::now() < deadline) Sleep(5);
        },
        {},
        [&] {
            if (GetCurrentThreadId() != waiting) elsewhere = true;
            ++ticks;
        });
    EXPECT_GE(ticks, 3);
    EXPECT_FALSE(elsewhere);
}

// Files whose copy reports its progress in steps, on whatever thread runs it.
class SteppedCopy : public FileSystem {
public:
    DWORD copiedOn = 0;
    bool Exists(const std::string&) const override { return false; }
    bool Rename(const std::string&, const std::string&) override { return false; }
    bool Delete(const std::string&) override { return false; }
    std::optional<std::uint64_t> FileSize(const std::string&) const override { return 300; }
    std::optional<std::uint64_t> FreeSpace(const std::string&) const override { return 1000; }
    bool CopyToNew(const std::string&, const std::string&,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) override {
        copiedOn = GetCurrentThreadId();
        for (std::uint64_t done = 100; done <= 300; done += 100) progress(done, 300);
        return true;
    }
    DWORD flushedOn = 0;
    bool Flush(const std::string& path) override {
        flushedOn = GetCurrentThreadId();
        return path == "Z:\\b";
    }
    bool WriteNew(const std::string&, const std::string&) override { return false; }
    bool AppendDurably(const std::string&, const std::string&) override { return false; }
    bool Append(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ReadText(const std::string&) const override { return std::nullopt; }
    // A file of ten bytes at the one path that exists.
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override {
        if (!(path == "Z:\\b")) return std::nullopt;
        return std::string("0123456789").substr(0, maxBytes);
    }
    std::vector<std::string> FileNames(const std::string&) const override { return {}; }
};

TEST(ResponsiveFileSystem, CopiesOnAWorkerAndReportsTheProgressOnTheCallersThread) {
    auto owned = std::make_unique<SteppedCopy>();
    SteppedCopy& inner = *owned;
    ResponsiveFileSystem files(std::move(owned), std::make_shared<WaitPolicy>());
    std::vector<std::uint64_t> reported;
    const DWORD caller = GetCurrentThreadId();
    bool elsewhere = false;
    EXPECT_TRUE(files.CopyToNew("Z:\\a", "Z:\\b", [&](std::uint64_t done, std::uint64_t total) {
        if (GetCurrentThreadId() != caller) elsewhere = true;
        EXPECT_EQ(total, 300u);
        reported.push_back(done);
    }));
    EXPECT_NE(inner.copiedOn, GetCurrentThreadId());
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 300u);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(files.FileSize("Z:\\a"), 300u);
    EXPECT_EQ(files.FreeSpace("Z:\\"), 1000u);
    EXPECT_EQ(&files.Inner(), &inner);
    // The flush of a large copy waits as long as a copy: on the worker too, its answer as given.
    EXPECT_TRUE(files.Flush("Z:\\b"));
    EXPECT_NE(inner.flushedOn, 0u);
    EXPECT_NE(inner.flushedOn, GetCurrentThreadId());
    EXPECT_FALSE(files.Flush("Z:\\a"));
    // The first bytes of a file: straight from the inner file system.
    EXPECT_EQ(files.ReadStart("Z:\\b", 4), "0123");
    EXPECT_EQ(files.ReadStart("Z:\\a", 4), std::nullopt);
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
