#include "repair/repair_procedure.h"

#include "platform/errors.h"
#include "repair/repair_statements.h"
#include "repair/status_texts.h"
#include "tests/repair/repair_fakes.h"
#include "tests/repair/statement_shapes.h"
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

// Plays a server from 2005 on, on this machine: it keeps one database's state, creates and
// rebuilds files as that server does, and answers the catalogue views from that state.
class LaterServer : public Query {
public:
    explicit LaterServer(FakeFiles& files) : files_(&files) {}

    std::string version = "15.0.2000.5";
    bool cleanlyShutDown = false;
    std::string attachLog = "/data/sales_log.ldf";  // where an attach builds the new log
    bool attachSaysNewLog = true;                   // with the server's "New log file ... was created."
    bool attachLeavesDatabase = false;              // a refused attach that registers the database all the same
    std::map<std::string, std::string> failures;    // label -> the error the server raises instead
    std::map<std::string, std::vector<std::string>> answers;  // label -> rows that replace the model's
    std::vector<std::vector<std::string>> registeredFiles;  // sys.master_files: database, path, type
    std::function<void()> duringCheck = [] {};
    std::string checkError;  // raised by the repair check after it rebuilt the log

    std::vector<std::string> executed;  // the label of each execution, reads joined with "+"
    std::vector<std::string> texts;     // each execution's statements
    std::vector<bool> unlimited;        // whether each execution had no time-out
    int cancels = 0;

    bool registered = false;
    std::string state, access = "MULTI_USER";
    std::vector<std::string> logFiles;
    std::string stubStatement;

    void SetConnectionString(const std::string&) override {}
    void Open() override {}
    void ClearLines() override { lines_.clear(); }
    void AddLine(const std::string& line) override { lines_.push_back(line); }
    std::string Text() const override { return {}; }
    void Execute() override { Run(false); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override { Run(!timeout); }
    void Cancel() override { ++cancels; }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return results_; }

private:
    void Run(bool withoutTimeout) {
        results_.clear();
        messages_.clear();
        unlimited.push_back(withoutTimeout);
        std::string labels, all;
        std::optional<std::string> firstError;
        for (const std::string& line : lines_) {
            const std::string label = Label(line);
            if (label == "use") continue;
            labels += (labels.empty() ? "" : "+") + label;
            all += line + "\n";
            try {
                if (failures.count(label)) throw DatabaseError(failures[label]);
                Perform(label, line);
            } catch (const DatabaseError& error) {
                if (!firstError) firstError = error.what();
            }
        }
        executed.push_back(labels);
        files_->operations.push_back("execute " + labels);
        texts.push_back(all);
        if (firstError) throw DatabaseError(*firstError);
    }

    // Each line of an execution, recognised by the builder that makes it; the batches' "USE MASTER"
    // changes nothing here.
    static std::string Label(const std::string& line) {
        using namespace testing;
        static const StatementShapes shapes = [] {
            const std::vector<std::string> attach = BuildAttachRebuildLog(kAnyName, kAnyDataPath);
            const std::vector<std::string> stub = BuildStubWithLog(kAnyName, kAnyDataPath, kAnyLogPath);
            std::vector<std::pair<std::string, std::vector<std::string>>> lines = {
                {"use", {attach.front()}},
                {"version", {BuildVersionRead()}},
                {"row", {BuildDatabaseRowRead(kAnyName)}},
                {"offline", {BuildSetOffline(kAnyName)}},
                {"online", {BuildSetOnline(kAnyName)}},
                {"emergency", {BuildSetEmergency(kAnyName)}},
                {"single", {BuildSetSingleUser(kAnyName)}},
                {"multi", {BuildSetMultiUser(kAnyName)}},
                {"check", {BuildEmergencyRepairCheck(kAnyName)}},
                {"catalogue", {BuildCatalogueRowRead(kAnyName)}},
                {"state", {BuildStateRead(kAnyName)}},
                {"access", {BuildUserAccessRead(kAnyName)}},
                {"users", {BuildRegisteredFilesReadLater()}},
                {"logs", {BuildLogFilesRead(kAnyName)}},
                {"files", {BuildDatabaseFilesRead(kAnyName)}},
            };
            for (std::size_t i = 1; i < attach.size(); ++i) lines.push_back({"attach", {attach[i]}});
            for (std::size_t i = 1; i < stub.size(); ++i) lines.push_back({"stub", {stub[i]}});
            return StatementShapes(std::move(lines));
        }();
        const std::string label = shapes.LabelOf({line});
        return label.empty() ? "unknown: " + line : label;
    }

    void Rows(const std::string& label, std::vector<std::string> rows) {
        if (answers.count(label)) rows = answers[label];
        ResultSet set{{""}, {}};
        for (const std::string& value : rows) set.rows.push_back({value});
        results_.push_back(set);
    }

    void Perform(const std::string& label, const std::string& statement) {
        const std::string data = "/data/sales_Data.MDF", log = "/data/sales_log.ldf";
        if (label == "version") return Rows(label, {version});
        if (label == "row" || label == "catalogue") return Rows(label, registered ? std::vector<std::string>{"sales"} : std::vector<std::string>{});
        if (label == "state") return Rows(label, registered ? std::vector<std::string>{state} : std::vector<std::string>{});
        if (label == "access") return Rows(label, registered ? std::vector<std::string>{access} : std::vector<std::string>{});
        if (label == "logs") return Rows(label, logFiles);
        if (label == "users") {
            ResultSet set{{"", "", ""}, registeredFiles};
            for (auto& row : set.rows) row.resize(3);
            results_.push_back(set);
            return;
        }
        if (label == "files") {
            if (state != "ONLINE" && state != "EMERGENCY") throw DatabaseError("Database 'sales' cannot be opened.");
            return Rows(label, {"2"});
        }
        if (label == "attach") {
            if (!cleanlyShutDown) {
                registered = attachLeavesDatabase;
                state = "RECOVERY_PENDING";
                throw DatabaseError("Could not open new database 'sales'. CREATE DATABASE is aborted.");
            }
            files_->files[attachLog] = "new log";
            if (attachSaysNewLog) messages_.push_back({5182, 1, 10, 1, "New log file was created."});
            registered = true;
            state = "ONLINE";
            logFiles = {attachLog};
            return;
        }
        if (label == "stub") {
            if (files_->Exists(data) || files_->Exists(log)) throw DatabaseError("File already exists.");
            stubStatement = statement;
            files_->files[data] = "stub";
            files_->files[log] = "stub log";
            registered = true;
            state = "ONLINE";
            logFiles = {log};
            return;
        }
        if (label == "offline") {
            state = "OFFLINE";
            return;
        }
        if (label == "online") {
            if (!files_->Exists(log)) {
                state = "RECOVERY_PENDING";
                throw DatabaseError("Unable to open the physical file.");
            }
            state = "ONLINE";
            return;
        }
        if (label == "emergency") {
            state = "EMERGENCY";
            return;
        }
        if (label == "single" || label == "multi") {
            access = label == "single" ? "SINGLE_USER" : "MULTI_USER";
            return;
        }
        if (label == "check") {
            duringCheck();
            if (state != "EMERGENCY" || access != "SINGLE_USER") throw DatabaseError("Repair statement not processed.");
            files_->files[log] = "new log";
            messages_.push_back({5029, 1, 10, 1, "Warning: The log for database 'sales' has been rebuilt."});
            state = "ONLINE";
            if (!checkError.empty()) throw DatabaseError(checkError);
            return;
        }
        throw DatabaseError("unknown statement: " + statement);
    }

    FakeFiles* files_;
    std::vector<std::string> lines_;
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> results_;
};

class LaterServerRepair : public ::testing::Test {
protected:
    const std::string data = "/data/sales_Data.MDF";
    const std::string parked = "/data/sales_Data.mdf1";
    const std::string log = "/data/sales_log.ldf";
    const std::string logBackup = "/data/sales_log.ldf_bak";
    const std::vector<std::string> finalReads = {"state", "access", "logs", "files"};
    const std::vector<std::string> emergencyRepair = {"version+row", "users",  "attach", "catalogue", "stub+offline",
                                                      "online",      "emergency", "single", "check",     "multi"};

    // A primary data file of the server's own version, named as the database is.
    const std::string realData = testing::DataFileBytes({.version = 904, .createVersion = 904, .cleanlyShutDown = true});

    FakeWindow window;
    FakeFiles files;
    LaterServer server{files};
    FakeClock clock;

    void SetUp() override {
        window.fileName = data;
        files.files = {{data, realData}, {log, "old log"}};
    }
    void Run() { RunRepair(window.Request(), window, server, files, clock); }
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
        files = FakeFiles();
        server = LaterServer(files);
        window = FakeWindow();
        SetUp();
        server.cleanlyShutDown = true;
        server.attachLog = c.attachLog;
        server.attachSaysNewLog = c.saysNewLog;
        Run();
        EXPECT_EQ(server.executed, Then({"version+row", "users", "attach"}, finalReads)) << c.attachLog;
        EXPECT_EQ(server.texts[2], "CREATE DATABASE [sales] ON (FILENAME = N'/data/sales_Data.MDF') FOR ATTACH_REBUILD_LOG\n");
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
    EXPECT_EQ(server.stubStatement,
              "CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'/data/sales_Data.MDF') LOG ON (NAME = "
              "[sales_log], FILENAME = N'/data/sales_log.ldf')");
    const auto check = std::find(server.executed.begin(), server.executed.end(), "check") - server.executed.begin();
    EXPECT_TRUE(server.unlimited[static_cast<std::size_t>(check)]);
    EXPECT_EQ(std::count(server.unlimited.begin(), server.unlimited.end(), true), 1);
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
        files = FakeFiles();
        server = LaterServer(files);
        window = FakeWindow();
        SetUp();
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
        files = FakeFiles();
        server = LaterServer(files);
        window = FakeWindow();
        SetUp();
        files.files[data] = testing::DataFileBytes({.version = fileVersion, .createVersion = fileVersion});
        server.version = version;
        Run();
        EXPECT_EQ(server.executed, Then(emergencyRepair, finalReads)) << version;
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(kRepairDone)}) << version;
    }
}

// Nothing but the database in service for every user, readable, with the log this run asked
// for, ends as a success.
TEST_F(LaterServerRepair, FinalChecksDecideTheLastMessages) {
    struct Case {
        std::string name;
        std::function<void(LaterServer&, FakeFiles&)> fault;
        std::vector<std::string> shown;
    };
    const std::string notRebuilt = "修复未完成，日志文件未能重建：/data/sales_log.ldf";
    const std::string checkFailed = std::string(kEmergencyCheckFailed) + "Repair statement not processed.";
    for (const Case& c : std::vector<Case>{
             {"emergency refused",
              [](LaterServer& s, FakeFiles&) { s.failures["emergency"] = "ALTER DATABASE statement failed."; },
              {Info(checkFailed), Info(notRebuilt), Info("修复未完成，数据库状态：RECOVERY_PENDING"),
               Info("修复未完成，数据库无法访问：Database 'sales' cannot be opened.")}},
             {"single user refused",
              [](LaterServer& s, FakeFiles&) { s.failures["single"] = "Changes to the state or options failed."; },
              {Info(checkFailed), Info(notRebuilt), Info("修复未完成，数据库状态：EMERGENCY")}},
             // The log rebuilt and the database in service, but errors left that the check could not repair.
             {"check reports errors", [](LaterServer& s, FakeFiles&) { s.checkError = "Repair could not fix all errors."; },
              {Info(std::string(kEmergencyCheckFailed) + "Repair could not fix all errors.")}},
             {"multi user refused",
              [](LaterServer& s, FakeFiles&) { s.failures["multi"] = "Changes to the state or options failed."; },
              {Info("修复未完成，数据库状态：SINGLE_USER")}},
             {"log registered elsewhere",
              [](LaterServer& s, FakeFiles&) { s.answers["logs"] = {"/logs/sales_log.ldf"}; },
              {Info(notRebuilt)}},
             {"state unreadable", [](LaterServer& s, FakeFiles&) { s.failures["state"] = "Invalid object name."; },
              {Info("无法读取数据库状态：Invalid object name.")}},
             {"no row", [](LaterServer& s, FakeFiles&) { s.answers["access"] = {}; },
              {Info("无法读取数据库状态：sys.databases 中没有数据库 sales")}},
             {"unreadable", [](LaterServer& s, FakeFiles&) { s.failures["files"] = "Database 'sales' is in transition."; },
              {Info("修复未完成，数据库无法访问：Database 'sales' is in transition.")}},
             {"log files unreadable", [](LaterServer& s, FakeFiles&) { s.failures["logs"] = "Invalid object name."; },
              {Info("无法读取数据库状态：Invalid object name.")}},
         }) {
        files = FakeFiles();
        server = LaterServer(files);
        window = FakeWindow();
        SetUp();
        c.fault(server, files);
        Run();
        EXPECT_EQ(window.shown, c.shown) << c.name;
        EXPECT_EQ(files.files.at(data), realData) << c.name;
        EXPECT_TRUE(window.Idle()) << c.name;
    }
}

TEST_F(LaterServerRepair, RefusedAttachThatLeavesADatabaseStopsBeforeTheDataFileMoves) {
    server.attachLeavesDatabase = true;
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users", "attach", "catalogue"}));
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({DatabaseLeftOnServer("sales"), std::string(kOldLogNowAt) + logBackup})});
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}}));

    SetUp();
    window.shown.clear();
    server = LaterServer(files);
    server.failures["catalogue"] = "Connection lost.";
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({ServerChangeUnknown("sales") + "Connection lost.",
                                                                 std::string(kOldLogNowAt) + logBackup})});
    EXPECT_EQ(files.files.at(data), realData);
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
    files = FakeFiles();
    server = LaterServer(files);
    window = FakeWindow();
    SetUp();
    window.safetyCopy = true;
    files.copyFails = true;
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users"}));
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
        "execute users",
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
    files = FakeFiles();
    server = LaterServer(files);
    window = FakeWindow();
    SetUp();
    files.flushFailsAfter = {"rename " + data + " > " + parked};
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users", "attach", "catalogue"}));
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + std::string(kMoveNotFlushed) + "/data/"});
}

TEST_F(LaterServerRepair, StoppedCheckStillRestoresMultiUserAndClaimsNothing) {
    server.duringCheck = [this] {
        ASSERT_TRUE(window.stop);
        EXPECT_EQ(window.stopQuestion, kConfirmStopEmergency);
        window.stop();
        throw DatabaseError("Operation cancelled by user.");
    };
    Run();
    EXPECT_EQ(server.cancels, 1);
    EXPECT_EQ(server.executed, Then(emergencyRepair, finalReads));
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
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users"}));
    EXPECT_EQ(server.texts[1], "SELECT DB_NAME(database_id), physical_name, type FROM sys.master_files\n");
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(DataFileInUse("sales_old"))});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
}

TEST_F(LaterServerRepair, RefusedStubPutsBothFilesBack) {
    server.failures["stub"] = "CREATE DATABASE failed.";
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"CREATE DATABASE failed.", std::string(kFilesPutBack)})});
}

}  // namespace
}  // namespace quenlor

namespace quenlor {
namespace {

// A database the server keeps registered on the chosen data file, left RECOVERY_PENDING after its log
// was lost: on the user's yes, repaired where it is by the emergency repair, with no stub and no move.
TEST_F(LaterServerRepair, RegisteredDatabaseWithoutItsLogIsRepairedInPlaceOnYes) {
    const auto prepare = [this](std::vector<bool> answers) {
        files.files = {{data, realData}};
        server.registered = true;
        server.state = "RECOVERY_PENDING";
        server.registeredFiles = {{"sales", data, "0"}, {"sales", log, "1"}};
        server.logFiles = {log};
        server.executed.clear();
        window.shown.clear();
        window.answers = std::move(answers);
        window.safetyCopy = true;
    };
    const std::string question = "ask: " + ContinueInPlaceQuestion("sales", "RECOVERY_PENDING");

    prepare({false});
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{question});
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users", "state"}));
    EXPECT_EQ(files.files, Files({{data, realData}}));

    prepare({true});
    Run();
    EXPECT_EQ(server.executed, (std::vector<std::string>{"version+row", "users", "state", "offline", "online", "emergency",
                                                         "single", "check", "multi", "state", "access", "logs", "files"}));
    EXPECT_EQ(window.shown, (std::vector<std::string>{question, Info(kRepairDone)}));
    EXPECT_EQ(files.files, Files({{data, realData}, {data + ".before-repair", realData}, {log, "new log"}}));

    // An ONLINE database of that name is never touched.
    prepare({true});
    server.state = "ONLINE";
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(DatabaseAlreadyExists("sales"))});
    EXPECT_EQ(files.files, Files({{data, realData}}));
}

}  // namespace
}  // namespace quenlor
