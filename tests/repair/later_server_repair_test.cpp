#include "repair/run/repair_procedure.h"

#include "platform/errors.h"
#include "repair/telling/refusal_texts.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/status_texts.h"
#include "tests/repair/fake_server.h"
#include "tests/repair/repair_fakes.h"
#include "tests/support/data_file_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using namespace RepairText;

class LaterServerRepair : public ::testing::Test {
protected:
    const std::string data = "/data/sales_Data.MDF";
    const std::string parked = "/data/sales_Data.mdf1";
    const std::string log = "/data/sales_log.ldf";
    const std::string logBackup = "/data/sales_log.ldf_bak";
    // The final checks read in one batch.
    const std::vector<std::string> finalReads = {"state+access+logs+files"};
    // The tables are read before the check and after it.
    const std::vector<std::string> emergencyRepair = {"version+row", "users+list", "attach", "catalogue",
                                                      "stub+offline", "online",    "emergency", "single",
                                                      "tables",       "check",     "verify",    "tables", "multi"};

    // A primary data file of the server's own version, named as the database is.
    const std::string realData = testing::DataFileBytes({.version = 904, .createVersion = 904, .cleanlyShutDown = true});

    FakeWindow window;
    FakeFiles files;
    FakeServer server{files};
    FakeClock clock;

    void SetUp() override {
        window.fileName = data;
        files.files = {{data, realData}, {log, "old log"}};
        server.version = "15.0.2000.5";
    }
    // The front, the files, the server and the clock as a test starts with them, for a table's next case.
    void Reset() {
        window = FakeWindow();
        files = FakeFiles();
        server = FakeServer(files);
        clock = FakeClock();
        SetUp();
    }
    void Run() { RunRepair(window.Request(), window, server, files, clock); }
    // The text of the server's first execution of that label.
    std::string TextOf(const std::string& execution) const {
        const auto at = std::find(server.executed.begin(), server.executed.end(), execution);
        if (at == server.executed.end()) return "not executed: " + execution;
        return server.texts[static_cast<std::size_t>(at - server.executed.begin())];
    }
    static std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }
    static std::string Info(std::string_view text) { return "info: " + std::string(text); }
    std::map<std::string, std::string> Files(std::initializer_list<std::pair<const std::string, std::string>> f) {
        return f;
    }
};

TEST_F(LaterServerRepair, CleanlyShutDownFileIsAttachedWithANewLogAndNoRepair) {
    struct Case {
        std::string attachLog;
        bool saysNewLog;
        std::string shown;
    };
    for (const Case& c : {
             Case{"/data/sales_log.ldf", false, "数据库已附加并重建日志，未执行修复检查，没有数据被删除。新日志文件：/data/sales_log.ldf"},
             Case{"/logs/sales_log.ldf", true, "数据库已附加并重建日志，未执行修复检查，没有数据被删除。新日志文件：/logs/sales_log.ldf"},
             // Somewhere this run did not clear, and the server does not say it built it.
             Case{"/logs/sales_log.ldf", false, "数据库已附加，未执行修复检查，没有数据被删除。日志文件：/logs/sales_log.ldf"},
         }) {
        SCOPED_TRACE(c.shown);
        Reset();
        server.cleanlyShutDown = true;
        server.attachLog = c.attachLog;
        server.attachSaysNewLog = c.saysNewLog;
        Run();
        EXPECT_EQ(server.executed, Then({"version+row", "users+list", "attach"}, finalReads));
        EXPECT_EQ(server.texts[2], FakeServer::TextOf(BuildAttachRebuildLog("sales", data)));
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(c.shown)});
        EXPECT_EQ(files.files.at(data), realData);
        EXPECT_EQ(files.files.at(logBackup), "old log");
        EXPECT_EQ(files.files.at(c.attachLog), "new log");
        EXPECT_FALSE(files.Exists(parked));
        ASSERT_EQ(window.results.size(), 1u);
        EXPECT_EQ(window.results[0].details.find("REPAIR_ALLOW_DATA_LOSS"), std::string::npos);
        EXPECT_NE(window.results[0].details.find("附加数据库并重建日志：完成"), std::string::npos);
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(LaterServerRepair, CrashedFileGoesThroughTheEmergencyRepair) {
    Run();
    EXPECT_EQ(server.executed, Then(emergencyRepair, finalReads));
    EXPECT_EQ(TextOf("stub+offline"), FakeServer::TextOf(BuildStubWithLog("sales", data, log)));
    const auto check = std::find(server.executed.begin(), server.executed.end(), "check") - server.executed.begin();
    EXPECT_TRUE(server.unlimited[static_cast<std::size_t>(check)]);
    EXPECT_TRUE(server.unlimited[static_cast<std::size_t>(check) + 1]);  // the verifying check
    EXPECT_EQ(std::count(server.unlimited.begin(), server.unlimited.end(), true), 2);
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(kRepairDone)});
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}, {log, "new log"}}));
    ASSERT_EQ(window.results.size(), 1u);
    const std::string& details = window.results[0].details;
    for (const std::string step : {"附加数据库并重建日志：出错：Could not open new database", "启动数据库：出错：",
                                   "进入紧急模式：完成", "设置单用户：完成", "紧急模式修复检查：完成", "恢复多用户：完成"})
        EXPECT_NE(details.find(step), std::string::npos) << step;
    EXPECT_NE(details.find("REPAIR_ALLOW_DATA_LOSS"), std::string::npos);
    EXPECT_NE(details.find("5029"), std::string::npos);
}

// The file's shutdown state chooses the way: a file not shut down cleanly goes straight to the
// emergency repair, with no attach; the status line and the report say which way and why.
TEST_F(LaterServerRepair, ShutdownStateOfTheFileChoosesTheWay) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<bool> answers;
        bool attachTried;
        std::string way;
    };
    const Case cases[] = {
        {"clean", realData, {}, true, "数据文件已正常关闭：先尝试无损附加并重建日志"},
        {"not clean", testing::DataFileBytes({.version = 904, .createVersion = 904, .cleanlyShutDown = false}), {},
         false, "数据文件未正常关闭，服务器会拒绝附加：直接以紧急模式修复"},
        {"unrecognised, yes", "real data", {true}, true, "无法得知数据文件是否正常关闭：先尝试无损附加并重建日志"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        files.files[data] = c.bytes;
        window.answers = c.answers;
        Run();
        std::vector<std::string> expected = emergencyRepair;
        if (!c.attachTried) expected.erase(expected.begin() + 2, expected.begin() + 4);  // attach, catalogue
        EXPECT_EQ(server.executed, Then(expected, finalReads));
        EXPECT_EQ(window.shown.back(), Info(kRepairDone));
        ASSERT_FALSE(window.statuses.empty());
        EXPECT_NE(std::find(window.statuses.begin(), window.statuses.end(), c.way), window.statuses.end());
        ASSERT_EQ(window.results.size(), 1u);
        EXPECT_NE(window.results[0].details.find("修复方式：" + c.way), std::string::npos);
    }
}

TEST_F(LaterServerRepair, VersionDecidesTheProcedure) {
    for (const auto& [version, fileVersion] : std::vector<std::pair<std::string, int>>{
             {"9.00.5000.00", 611}, {"10.50.1600.1", 661}, {"13.0.5026.0", 852}, {"16.0.1000.6", 957}}) {
        SCOPED_TRACE(version);
        Reset();
        files.files[data] = testing::DataFileBytes({.version = fileVersion, .createVersion = fileVersion});
        server.version = version;
        Run();
        EXPECT_EQ(server.executed, Then(emergencyRepair, finalReads));
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(kRepairDone)});
    }
}

// Nothing but the database in service for every user, readable, with the log this run asked
// for, ends as a success.
TEST_F(LaterServerRepair, FinalChecksDecideTheLastMessages) {
    struct Case {
        std::string name;
        std::function<void(FakeServer&)> fault;
        std::vector<std::string> shown;
    };
    const std::string notRebuilt = "修复未完成，日志文件未能重建：/data/sales_log.ldf";
    const std::string checkFailed = std::string(kRepairCheckCutOff) + "Repair statement not processed.";
    for (const Case& c : std::vector<Case>{
             {"emergency refused", [](FakeServer& s) { s.failures["emergency"] = "ALTER DATABASE statement failed."; },
              {Info(checkFailed), Info(notRebuilt), Info("修复未完成，数据库状态：RECOVERY_PENDING"),
               Info("修复未完成，数据库无法访问：Database 'sales' cannot be opened.")}},
             {"single user refused",
              [](FakeServer& s) { s.failures["single"] = "Changes to the state or options failed."; },
              {Info(checkFailed), Info(notRebuilt), Info("修复未完成，数据库状态：EMERGENCY")}},
             // The log rebuilt and the database in service, but errors left that the check could not repair.
             {"check reports errors", [](FakeServer& s) { s.checkError = "Repair could not fix all errors."; },
              {Info(std::string(kRepairCheckCutOff) + "Repair could not fix all errors.")}},
             {"multi user refused",
              [](FakeServer& s) { s.failures["multi"] = "Changes to the state or options failed."; },
              {Info("修复未完成，数据库状态：SINGLE_USER")}},
             {"log registered elsewhere", [](FakeServer& s) { s.reads["logs"] = {"/logs/sales_log.ldf"}; },
              {Info(notRebuilt)}},
             {"state unreadable", [](FakeServer& s) { s.failures["state"] = "Invalid object name."; },
              {Info("无法读取数据库状态：Invalid object name.")}},
             {"no row", [](FakeServer& s) { s.reads["access"] = {}; },
              {Info("无法读取数据库状态：sys.databases 中没有数据库 sales")}},
             {"unreadable", [](FakeServer& s) { s.failures["files"] = "Database 'sales' is in transition."; },
              {Info("修复未完成，数据库无法访问：Database 'sales' is in transition.")}},
             {"log files unreadable", [](FakeServer& s) { s.failures["logs"] = "Invalid object name."; },
              {Info("无法读取数据库状态：Invalid object name.")}},
         }) {
        SCOPED_TRACE(c.name);
        Reset();
        c.fault(server);
        Run();
        EXPECT_EQ(window.shown, c.shown);
        EXPECT_EQ(files.files.at(data), realData);
        EXPECT_TRUE(window.Idle());
    }
}

// A refusal that no repair gets past (here the server's account cannot open the data file) ends the
// run with the database off the server and the files where they were; a server that keeps the
// database says so, and where the files are.
TEST_F(LaterServerRepair, ARefusalNoRepairGetsPastPutsTheFilesBack) {
    const ServerMessage accessDenied{5120, 101, 16, 1,
                                     "Unable to open the physical file \"/data/sales_Data.MDF\". Operating system error 5: "
                                     "\"5(Access is denied.)\"."};
    // The database cannot be read: each final read goes again alone.
    const std::vector<std::string> finalChecks = Then(finalReads, {"state", "access", "logs", "files"});
    struct Case {
        std::string what;
        std::function<void(FakeServer&)> arrange;
        std::vector<std::string> putBack;
        std::map<std::string, std::string> files;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"detached", [](FakeServer&) {}, {"offline", "detach"}, {{data, realData}, {log, "old log"}},
         {std::string(kPutBackAfterRefusal), std::string(RefusalText::kAccessDenied)}},
        {"kept by the server", [](FakeServer& s) { s.failures["detach"] = "Cannot detach the database."; },
         {"offline", "detach", "emergency"}, {{data, realData}, {logBackup, "old log"}},
         {NotDetached("sales"), std::string(kOldLogNowAt) + logBackup}},
        // Not a cause that stops every repair: the files stay where the repair left them.
        {"another refusal",
         [](FakeServer& s) { s.messagesFor["emergency"] = {{5030, 1, 16, 1, "Not exclusively locked."}}; }, {},
         {{data, realData}, {logBackup, "old log"}}, {"修复未完成，数据库状态：RECOVERY_PENDING"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        server.failures["emergency"] = "Unable to open the physical file.";
        server.messagesFor["emergency"] = {accessDenied};
        c.arrange(server);
        Run();
        // A refused repair check is not verified.
        std::vector<std::string> refused = emergencyRepair;
        refused.erase(std::find(refused.begin(), refused.end(), "verify"));
        EXPECT_EQ(server.executed, Then(Then(refused, finalChecks), c.putBack));
        EXPECT_EQ(files.files, c.files);
        std::string shown;
        for (const std::string& text : window.shown) shown += text + "\n";
        for (const std::string& text : c.said) EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
        if (c.putBack.empty()) {
            EXPECT_EQ(shown.find(kPutBackAfterRefusal), std::string::npos);
        }
    }
}

// A refused attach that may have left a database of that name stops the run with the data file
// where it is and the old log aside.
TEST_F(LaterServerRepair, RefusedAttachThatLeavesADatabaseStopsBeforeTheDataFileMoves) {
    struct Case {
        std::string what;
        std::function<void(FakeServer&)> arrange;
        std::string said;
    };
    const Case cases[] = {
        {"the database is there", [](FakeServer& s) { s.attachLeavesDatabase = true; }, DatabaseLeftOnServer("sales")},
        {"the catalogue cannot be read", [](FakeServer& s) { s.failures["catalogue"] = "Connection lost."; },
         ServerChangeUnknown("sales") + "Connection lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.arrange(server);
        Run();
        EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users+list", "attach", "catalogue"}));
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({c.said, std::string(kOldLogNowAt) + logBackup})});
        EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}}));
    }
}

TEST_F(LaterServerRepair, OldLogThatCannotMoveIsNeverOfferedToAnAttach) {
    files.unmovable.insert(log);
    server.cleanlyShutDown = true;
    Run();
    EXPECT_EQ(std::count(server.executed.begin(), server.executed.end(), "attach"), 0);
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"File already exists.", std::string(kDataFilePutBack)})});
}

TEST_F(LaterServerRepair, SafetyCopyIsTakenBeforeTheAttach) {
    window.safetyCopy = true;
    server.cleanlyShutDown = true;
    Run();
    ASSERT_EQ(files.copies.size(), 1u);
    EXPECT_EQ(files.copies[0], std::make_pair(data, data + ".before-repair.partial"));
    EXPECT_EQ(files.files.at(data + ".before-repair"), realData);

    // A copy that fails puts the old log back and asks the server nothing more.
    Reset();
    window.safetyCopy = true;
    files.copyFails = true;
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users+list"}));
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + std::string(kCopyFailed) + data + ".before-repair"});
}

// Every move the server depends on, and the safety copy, is on the disk before the next statement.
TEST_F(LaterServerRepair, MovesAndTheCopyAreFlushedBeforeTheServerActsOnThem) {
    window.safetyCopy = true;
    Run();
    const std::string copy = data + ".before-repair";
    const std::string journal = data + ".repair-journal";
    const std::vector<std::string> expected = {
        "execute version+row",
        "execute users+list",
        "delete " + journal + ".new",
        "rename " + journal + ".new > " + journal,
        "rename " + log + " > " + logBackup,
        "flush /data/",
        "copy " + data + " > " + copy + ".partial",
        "flush " + copy + ".partial",
        "rename " + copy + ".partial > " + copy,
        "flush /data/",
        "execute attach",
        "execute catalogue",
        "rename " + data + " > " + parked,
        "flush /data/",
        "execute stub+offline",
        "delete " + data,
        "delete " + log,
        "rename " + parked + " > " + data,
        "flush /data/",
        "execute online",
    };
    ASSERT_GE(files.operations.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(files.operations.begin(), files.operations.begin() + expected.size()), expected);
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(kRepairDone)});

    // A move that cannot be made durable stops the run before the server acts on it.
    Reset();
    files.flushFailsAfter = {"rename " + data + " > " + parked};
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users+list", "attach", "catalogue"}));
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + std::string(kMoveNotFlushed) + "/data/"});
}

TEST_F(LaterServerRepair, StoppedCheckStillRestoresMultiUserAndClaimsNothing) {
    server.on["check"] = [this] {
        ASSERT_TRUE(window.stop);
        EXPECT_EQ(window.stopQuestion, kConfirmStopEmergency);
        window.stop();
        throw DatabaseError("Operation cancelled by user.");
    };
    Run();
    EXPECT_EQ(server.cancels, 1);
    std::vector<std::string> stopped = emergencyRepair;
    stopped.erase(std::find(stopped.begin(), stopped.end(), "verify"));
    EXPECT_EQ(server.executed, Then(stopped, finalReads));
    EXPECT_EQ(window.shown, (std::vector<std::string>{Info(kEmergencyCheckStopped),
                                                      Info("修复未完成，日志文件未能重建：/data/sales_log.ldf"),
                                                      Info("修复未完成，数据库状态：EMERGENCY")}));
    EXPECT_EQ(server.access, "MULTI_USER");
    EXPECT_EQ(files.files.at(data), realData);
}

TEST_F(LaterServerRepair, DataFileOfAnotherDatabaseIsNeverOfferedToAnAttach) {
    server.cleanlyShutDown = true;
    server.registeredFiles = {{"sales_old", data}};
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users+list"}));
    EXPECT_EQ(server.texts[1], FakeServer::TextOf({BuildRegisteredFilesReadLater(), BuildPrimaryFileListRead(data)}));
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(DataFileInUse("sales_old"))});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
}

TEST_F(LaterServerRepair, RefusedStubPutsBothFilesBack) {
    server.failures["stub"] = "CREATE DATABASE failed.";
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"CREATE DATABASE failed.", std::string(kFilesPutBack)})});
}

// A database the server keeps registered on the chosen data file, left RECOVERY_PENDING after its log
// was lost: on the user's yes, repaired where it is by the emergency repair, with no stub and no move;
// an ONLINE database of that name is never touched.
TEST_F(LaterServerRepair, RegisteredDatabaseWithoutItsLogIsRepairedInPlaceOnYes) {
    const std::string question = "ask: " + ContinueInPlaceQuestion("sales", "RECOVERY_PENDING");
    // What keeps the server from the rebuild is asked with the state, in one round trip.
    const std::vector<std::string> asked = {"version+row", "users+list", "state+mirroring+encryption"};
    const std::string container = "/data/sales_mod";
    struct Case {
        std::string what;
        std::string state;
        bool yes;
        std::vector<std::string> executed;
        std::vector<std::string> shown;
        std::map<std::string, std::string> files;
        std::map<std::string, Answer> reads = {};
        bool withContainer = false;
    };
    const Case cases[] = {
        {"no", "RECOVERY_PENDING", false, asked, {question}, {{data, realData}}},
        {"yes", "RECOVERY_PENDING", true,
         Then(asked, Then({"offline", "online", "emergency", "single", "tables", "check", "verify", "tables", "multi"}, finalReads)),
         {question, Info(kRepairDone)},
         {{data, realData}, {data + ".before-repair", realData}, {log, "new log"}}},
        {"online", "ONLINE", true, asked, {Info(DatabaseAlreadyExists("sales"))}, {{data, realData}}},
        // A database the server will not put in emergency mode stops the run before anything changes.
        {"in a group", "RECOVERY_PENDING", true, asked, {Info(RefusalText::DatabaseInGroup("sales"))},
         {{data, realData}}, {{"encryption", RowOf({"0", "6D3A1F0E-0000-4000-8000-000000000001"})}}},
        {"mirrored", "RECOVERY_PENDING", true, asked, {Info(RefusalText::DatabaseMirrored("sales"))},
         {{data, realData}}, {{"mirroring", {"5B1E9C2A-0000-4000-8000-000000000002"}}}},
        // What only may keep it is said with the question.
        {"encrypted", "RECOVERY_PENDING", false, asked,
         {"ask: " + RefusalText::EncryptedCaution("sales") + "\n" + question.substr(5)}, {{data, realData}},
         {{"encryption", RowOf({"1", ""})}}},
        {"a container", "RECOVERY_PENDING", false, asked,
         {"ask: " + RefusalText::ContainerCaution("sales", container) + "\n" + question.substr(5)},
         {{data, realData}}, {}, true},
        // A server that cannot answer a view is not held to it.
        {"views refused", "RECOVERY_PENDING", false,
         Then(asked, {"state", "mirroring", "encryption"}), {question}, {{data, realData}},
         {{"mirroring", Refused("Invalid object name 'sys.database_mirroring'.")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        files.files = {{data, realData}};
        server.registered = true;
        server.state = c.state;
        for (const auto& [label, answer] : c.reads) server.reads[label] = answer;
        server.registeredFiles = {{"sales", data, "0"}, {"sales", log, "1"}};
        if (c.withContainer) server.registeredFiles.push_back({"sales", container, "2"});
        server.logFiles = {log};
        window.answers = {c.yes};
        window.safetyCopy = true;
        Run();
        EXPECT_EQ(server.executed, c.executed);
        EXPECT_EQ(window.shown, c.shown);
        EXPECT_EQ(files.files, c.files);
    }
}

}  // namespace
}  // namespace quenlor
