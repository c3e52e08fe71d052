// A `quenlor repair` run killed (SIGKILL) at each step against the stand-in server, both
// generations: the stand-in holds one statement until its client is gone, so the next run meets the
// server and the files exactly as that moment left them. The next run, told to finish what was cut
// short, ends repaired and proven, with catalogue updates off and nothing of the stub left.

#include "repair/telling/repair_texts.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/program_session.h"
#include "tests/support/test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quenlor {
namespace {

namespace fs = std::filesystem;
using testing::ProgramEnd;
using testing::ProgramOptions;
using testing::ProgramSession;
using testing::TestServer;
using testing::TestServerOptions;
using ::testing::HasSubstr;

constexpr auto kDeadline = std::chrono::seconds(60);

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct KillPoint {
    std::string name;
    bool later = false;    // a server from 2005 on (SQL Server 2019), else the 2000 generation
    std::string held;      // the statement the run is killed at, before the server runs it
    bool dataFileUntouched = false;  // the server has not opened the real data file by then
    std::string answer = "continue";  // what the administrator tells the next run
};

void PrintTo(const KillPoint& point, std::ostream* out) {
    *out << point.name;
}

// A folder of its own for each test, the stand-in, and `quenlor repair` on sales_Data.mdf there.
class CutShortRuns : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder = fs::temp_directory_path() / ("quenlor-cut-short-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        data = folder / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(folder);
    }

    ProgramOptions Repair(std::vector<std::string> arguments) const {
        ProgramOptions options;
        options.argv = {QUENLOR_PROGRAM, "repair", "-S", server->Address(), "-U", server->Login(), "--yes", "--no-copy"};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.argv.push_back((data / "sales_Data.mdf").string());
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SQLCMDSERVER", "SQLCMDUSER"};
        options.set = {{"LANG", "C"}, {"SQLCMDPASSWORD", server->Password()}};
        return options;
    }

    // Waits until the server has received the held statement.
    bool ServerHolds(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            if (server->BatchLog().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A run killed (SIGKILL) once the server holds that statement.
    void KillAt(const std::string& held) {
        ProgramSession killed(Repair({}));
        ASSERT_TRUE(ServerHolds(held)) << killed.Errors();
        killed.Signal(SIGKILL);
        EXPECT_EQ(killed.Wait().signal, SIGKILL);
    }

    fs::path folder;
    fs::path data;
    std::unique_ptr<TestServer> server;
};

class CutShort : public CutShortRuns, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(CutShort, TheNextRunFinishesTheRepair) {
    const KillPoint& point = GetParam();
    TestServerOptions options;
    options.extraArgs = {"--hold-statement", point.held};
    if (point.later) options.extraArgs.insert(options.extraArgs.end(), {"--product-version", "15.0.2000.5"});
    server = std::make_unique<TestServer>(options);
    const int version = point.later ? 904 : 539;
    const std::string dataContent =
        testing::DataFileBytes({.version = version, .createVersion = version, .cleanlyShutDown = false});
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    const std::size_t databasesBefore = server->State().databases.size();

    KillAt(point.held);
    if (HasFatalFailure()) return;
    // The data file is whole under one of its two names.
    const bool atItsPath = Read(data / "sales_Data.mdf") == dataContent;
    const bool parked = Read(data / "sales_Data.mdf1") == dataContent;
    if (point.dataFileUntouched) {
        EXPECT_TRUE(atItsPath || parked);
    }
    EXPECT_TRUE(fs::exists(data / "sales_Data.mdf.repair-journal"));
    // Before the stub the data file's path is free; the stub's file takes it, then the data file.
    const bool dataFileParked = fs::exists(data / "sales_Data.mdf1");
    const bool stubMade = fs::exists(data / "sales_Data.mdf");

    std::string out;
    std::string err;
    const ProgramEnd end = testing::RunProgram(Repair({"--finish-cut-short", point.answer}), &out, &err);
    const testing::ServerState state = server->State();
    EXPECT_EQ(state.allowUpdates, 0);
    EXPECT_EQ(state.allowUpdatesConfigured, 0);
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf.repair-journal"));
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf1"));
    if (point.answer == "continue") {
        EXPECT_EQ(end.exitCode, 0) << out << err;
        EXPECT_THAT(out, HasSubstr(std::string(RepairText::kRepairDone))) << err;
        ASSERT_NE(state.Find("sales"), nullptr);
        EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
        EXPECT_EQ(state.databases.size(), databasesBefore + 1) << "nothing registered that the user did not have";
        return;
    }
    // Undone: no database of the run on the server, every file back where it was before the first run.
    EXPECT_EQ(end.exitCode, 1) << out << err;
    if (!stubMade) {
        EXPECT_THAT(err, HasSubstr(std::string(RepairText::kCutShortFilesBack)));
    } else {
        EXPECT_THAT(out, HasSubstr(std::string(dataFileParked ? RepairText::kCutShortUndone
                                                      : RepairText::kCutShortUndoneAfterServerOpened)))
            << err;
    }
    EXPECT_EQ(state.Find("sales"), nullptr);
    EXPECT_EQ(state.databases.size(), databasesBefore);
    EXPECT_EQ(Read(data / "sales_log.ldf"), "damaged log");
    EXPECT_FALSE(fs::exists(data / "sales_log.ldf_bak"));
    if (point.dataFileUntouched) {
        EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
    } else {
        EXPECT_TRUE(fs::exists(data / "sales_Data.mdf"));
    }
}

// The server refuses to let the stub go: the undo stops with the files where they are and keeps the
// journal, so that a later run still finishes the run cut short.
TEST_F(CutShortRuns, AnUndoTheServerRefusesKeepsTheJournalForTheNextRun) {
    TestServerOptions options;
    options.extraArgs = {"--hold-statement", "SET OFFLINE", "--fail-statement", "0:3703:sp_detach_db"};
    server = std::make_unique<TestServer>(options);
    const std::string dataContent = testing::DataFileBytes({.version = 539, .createVersion = 539, .cleanlyShutDown = false});
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    KillAt("SET OFFLINE");
    if (HasFatalFailure()) return;

    std::string out;
    std::string err;
    EXPECT_EQ(testing::RunProgram(Repair({"--finish-cut-short", "undo"}), &out, &err).exitCode, 1) << out << err;
    EXPECT_THAT(err, HasSubstr(RepairText::NotDetached("sales")));
    EXPECT_THAT(err, HasSubstr(std::string(RepairText::kJournalKept)));
    EXPECT_TRUE(fs::exists(data / "sales_Data.mdf.repair-journal"));
    EXPECT_EQ(Read(data / "sales_Data.mdf1"), dataContent);

    EXPECT_EQ(testing::RunProgram(Repair({"--finish-cut-short", "continue"}), &out, &err).exitCode, 0) << out << err;
    EXPECT_THAT(out, HasSubstr(std::string(RepairText::kRepairDone)));
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf.repair-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, CutShort,
    ::testing::Values(
        // The 2000 generation: moves, stub (batch 1), swap, log rebuild (batch 2), batches 3 to 8.
        KillPoint{"Server2000BeforeTheStub", false, "CREATE DATABASE", true},
        KillPoint{"Server2000StubMadeNotYetOffline", false, "SET OFFLINE", true},
        KillPoint{"Server2000DataFileBackBeforeUpdatesOn", false, "ALLOW UPDATES',1", true},
        KillPoint{"Server2000UpdatesOnBeforeTheStatus", false, "SET STATUS = 32768", true},
        KillPoint{"Server2000BeforeTheLogRebuild", false, "rebuild_log", false},
        KillPoint{"Server2000LogRebuiltBeforeTheOptions", false, "dbo use only", false},
        KillPoint{"Server2000BeforeTheSingleUser", false, "'single user', 'true'", false},
        KillPoint{"Server2000BeforeTheFirstCheck", false, "checkdb", false},
        KillPoint{"Server2000BeforeTheStatusReset", false, "status = 28", false},
        KillPoint{"Server2000BeforeMultiUser", false, "'single user', 'false'", false},
        // From 2005 on: moves, stub, swap, then the emergency repair.
        KillPoint{"LaterBeforeTheStub", true, "LOG ON", true},
        KillPoint{"LaterStubMadeNotYetOffline", true, "SET OFFLINE", true},
        KillPoint{"LaterDataFileBackBeforeOnline", true, "SET ONLINE", true},
        KillPoint{"LaterBeforeEmergency", true, "SET EMERGENCY", false},
        KillPoint{"LaterBeforeSingleUser", true, "SINGLE_USER", false},
        KillPoint{"LaterBeforeTheCheck", true, "CHECKDB", false},
        KillPoint{"LaterBeforeMultiUser", true, "MULTI_USER", false},
        // Undone instead: the stub goes, or the database the data file is back under.
        KillPoint{"Server2000BeforeTheStubUndone", false, "CREATE DATABASE", true, "undo"},
        KillPoint{"Server2000StubUndone", false, "SET OFFLINE", true, "undo"},
        KillPoint{"Server2000UpdatesOnUndone", false, "SET STATUS = 32768", true, "undo"},
        KillPoint{"Server2000FirstCheckUndone", false, "checkdb", false, "undo"},
        KillPoint{"LaterStubUndone", true, "SET OFFLINE", true, "undo"},
        KillPoint{"LaterBeforeTheCheckUndone", true, "CHECKDB", false, "undo"}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return info.param.name; });

}  // namespace
}  // namespace quenlor
