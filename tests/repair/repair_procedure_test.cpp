#include "repair/repair_procedure.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using namespace RepairText;

class FakeWindow : public WindowServices {
public:
    std::string server = "127.0.0.1,1433", user = "sa", password = "pw", databaseName = "sales", fileName;
    std::vector<std::string> shown;  // "info: ..." and "error: ..." in the order shown
    bool button2Enabled = true;
    std::string button2Caption = std::string(kIdleCaption);
    std::vector<std::string> buttonStates;  // caption and state whenever a message is shown

    std::string ServerName() const override { return server; }
    std::string UserName() const override { return user; }
    std::string Password() const override { return password; }
    std::string DatabaseName() const override { return databaseName; }
    void SetEdit1Text(const std::string&) override {}
    void SetDatabaseName(const std::string& text) override { databaseName = text; }
    void SetButton2Caption(const std::string& caption) override { button2Caption = caption; }
    void SetButton2Enabled(bool enabled) override { button2Enabled = enabled; }
    bool RunOpenDialog() override { return false; }
    std::string OpenDialogFileName() const override { return fileName; }
    void ShowInformation(const std::string& text) override { Record("info: " + text); }
    void ShowError(const std::string& message) override { Record("error: " + message); }

    bool Idle() const { return button2Enabled && button2Caption == kIdleCaption; }

private:
    void Record(const std::string& entry) {
        shown.push_back(entry);
        buttonStates.push_back(button2Caption + (button2Enabled ? " enabled" : " disabled"));
    }
};

class FakeFiles : public FileSystem {
public:
    std::map<std::string, std::string> files;  // path -> content
    std::set<std::string> undeletable;

    bool Exists(const std::string& path) const override { return files.count(path) > 0; }
    bool Rename(const std::string& from, const std::string& to) override {
        if (!files.count(from) || files.count(to)) return false;
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    bool Delete(const std::string& path) override { return !undeletable.count(path) && files.erase(path) > 0; }
};

// Plays the server: batch 1 creates the stub's files like a server on this machine.
class FakeQuery : public Query {
public:
    explicit FakeQuery(FakeFiles& files) : files_(files) {}

    std::string connectionString;
    std::function<void()> onOpen = [] {};
    std::map<int, std::function<void()>> onBatch;  // replaces the default behaviour of a batch
    std::vector<int> executed;                      // batch numbers; 0 for the status check
    std::vector<bool> unlimited;                    // whether each execution had no time-out
    std::string stubData = "/data/sales_Data.MDF", stubLog = "/data/sales_log.ldf";
    std::vector<ResultSet> status = {{{"status"}, {{"28"}}}, {{"value"}, {{"0"}}}};

    void SetConnectionString(const std::string& text) override { connectionString = text; }
    void Open() override { onOpen(); }
    void ClearLines() override { lines_.clear(); }
    void AddLine(const std::string& line) override { lines_.push_back(line); }
    std::string Text() const override {
        std::string text;
        for (const auto& line : lines_) text += line + "\r\n";
        return text;
    }
    void Execute() override { Run(false); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override { Run(!timeout); }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return results_; }

private:
    void Run(bool withoutTimeout) {
        const int batch = BatchNumber();
        executed.push_back(batch);
        unlimited.push_back(withoutTimeout);
        results_.clear();
        if (onBatch.count(batch)) {
            onBatch[batch]();
        } else if (batch == 1) {
            files_.files[stubData] = "stub";
            files_.files[stubLog] = "stub log";
        } else if (batch == 2) {
            files_.files[stubLog] = "new log";
        }
        if (batch == 0) results_ = status;
    }

    int BatchNumber() const {
        const std::string first = lines_.empty() ? "" : lines_.front();
        const std::vector<std::pair<std::string, int>> prefixes = {
            {"USE MASTER", 1}, {"SP_CONFIGURE", 2}, {"sp_dboption 'sales', 'dbo", 3},
            {"update sysdatabases", 7}, {"SELECT", 0}};
        for (const auto& [prefix, number] : prefixes) {
            if (first.rfind(prefix, 0) == 0) return number;
        }
        if (first.find("'single user', 'true'") != std::string::npos) return 4;
        if (first.find("'single user', 'false'") != std::string::npos) return 8;
        if (first.rfind("DBCC checkdb", 0) == 0) return checks_++ == 0 ? 5 : 6;
        return -1;
    }

    FakeFiles& files_;
    std::vector<std::string> lines_;
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> results_;
    mutable int checks_ = 0;
};

class RepairProcedure : public ::testing::Test {
protected:
    const std::string data = "/data/sales_Data.MDF";
    const std::string parked = "/data/sales_Data.mdf1";
    const std::string log = "/data/sales_log.ldf";
    const std::string logBackup = "/data/sales_log.ldf_bak";

    FakeWindow window;
    FakeFiles files;
    FakeQuery query{files};

    void SetUp() override {
        window.fileName = data;
        files.files = {{data, "real data"}, {log, "old log"}};
    }
    void Run() { RunRepair(window, query, files, "/data/"); }
    static std::function<void()> Fails(const std::string& message) {
        return [message] { throw DatabaseError(message); };
    }
    std::map<std::string, std::string> Files(std::initializer_list<std::pair<const std::string, std::string>> f) {
        return f;
    }
};

TEST_F(RepairProcedure, TypicalRunPutsTheDataFileBackAndReportsCompletion) {
    Run();
    EXPECT_EQ(files.files, Files({{data, "real data"}, {logBackup, "old log"}, {log, "new log"}}));
    EXPECT_EQ(query.executed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(query.unlimited, (std::vector<bool>{false, false, false, false, true, true, false, false, false}));
    EXPECT_EQ(query.connectionString,
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=pw;User ID=sa;Data Source=127.0.0.1,1433");
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    EXPECT_EQ(window.buttonStates, std::vector<std::string>{"正在修复中... disabled"});
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, NothingChosenOrFileGoneTouchesNothing) {
    for (const std::string chosen : {"", "/data/missing.mdf", "/data/"}) {
        window.fileName = chosen;
        window.databaseName = "";
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{"info: 请先选择文件"});
        EXPECT_TRUE(query.connectionString.empty());
        EXPECT_TRUE(window.buttonStates.empty() || window.buttonStates.back() == "点击修复 enabled");
        window.shown.clear();
    }
    EXPECT_TRUE(query.executed.empty());
}

TEST_F(RepairProcedure, NameWithSeparatorIsRefusedBeforeAnythingHappens) {
    window.databaseName = "../etc/x";
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 数据库名称不能包含路径分隔符"});
    EXPECT_TRUE(query.connectionString.empty());
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "old log"}}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, LoginFailureTouchesNoFile) {
    query.onOpen = Fails("Login failed for user 'sa'.");
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: Login failed for user 'sa'."});
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "old log"}}));
    EXPECT_TRUE(query.executed.empty());
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, RefusedStubPutsTheFilesBack) {
    query.onBatch[1] = Fails("Database 'sales' already exists.");
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: Database 'sales' already exists."});
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "old log"}}));
    EXPECT_EQ(query.executed, std::vector<int>{1});
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, StubLeftOnTheDataFilesPathIsNotOverwritten) {
    query.onBatch[1] = [&] {
        files.files[data] = "stub";
        files.files[log] = "stub log";
        throw DatabaseError("Device activation error.");
    };
    Run();
    EXPECT_EQ(window.shown, (std::vector<std::string>{"error: Device activation error.",
                                                      "info: 数据文件现在位于：" + parked}));
    EXPECT_EQ(files.files,
              Files({{data, "stub"}, {log, "stub log"}, {parked, "real data"}, {logBackup, "old log"}}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, LeftoverParkedFileStopsBeforeTheServerIsAsked) {
    files.files[parked] = "leftover";
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 数据文件无法移动，未做任何修改：" + data});
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "old log"}, {parked, "leftover"}}));
    EXPECT_TRUE(query.executed.empty());
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, StubMadeElsewhereStopsTheRun) {
    query.onBatch[1] = [] {};
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: " + std::string(kStubNotHere)});
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "old log"}}));
    EXPECT_EQ(query.executed, std::vector<int>{1});
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, DataFileThatCannotTakeTheStubsPlaceStopsBeforeTheLogRebuild) {
    files.undeletable.insert(data);
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 数据文件未能放回原位，修复已停止。数据文件现在位于：" + parked});
    EXPECT_EQ(files.files.at(parked), "real data");
    EXPECT_EQ(query.executed, std::vector<int>{1});
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, NoOldLogAndLeftoverLogBackup) {
    files.files.erase(log);
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "new log"}}));

    // A backup left over from an earlier run keeps the old log where it is.
    files.files = {{data, "real data"}, {log, "old log"}, {logBackup, "older log"}};
    query.onBatch[1] = Fails("Cannot create file '" + log + "' because it already exists.");
    window.shown.clear();
    Run();
    EXPECT_EQ(files.files, Files({{data, "real data"}, {log, "old log"}, {logBackup, "older log"}}));
    EXPECT_EQ(window.shown.size(), 1u);
}

TEST_F(RepairProcedure, EditedNameIsUsedForLogPathsAndStatements) {
    window.databaseName = "shop";
    files.files = {{data, "real data"}, {"/data/shop_log.ldf", "old log"}};
    query.stubLog = "/data/shop_log.ldf";
    Run();
    EXPECT_EQ(files.files.count("/data/shop_log.ldf_bak"), 1u);
    EXPECT_EQ(query.Text(), "SELECT status FROM master..sysdatabases WHERE name = 'shop'\r\n"
                            "SELECT value FROM master..sysconfigures WHERE config = 102\r\n");
}

TEST_F(RepairProcedure, DroppedErrorsAndTheSecondCheck) {
    for (int batch : {3, 4, 5, 7, 8}) query.onBatch[batch] = Fails("dropped");
    // Setting the database online fails while it has no log; the log rebuild after it works.
    query.onBatch[2] = [&] {
        files.files[log] = "new log";
        throw DatabaseError("Device activation error.");
    };
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});

    query.onBatch = {{6, Fails("Repair failed.")}};
    files.files = {{data, "real data"}};
    window.shown.clear();
    Run();
    EXPECT_EQ(window.shown, (std::vector<std::string>{"info: 数据库还有其他错误，详情用DBCC checkdb检查", "info: 修复完成"}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, FinalStatusDecidesTheLastMessage) {
    struct Case {
        std::vector<ResultSet> status;
        std::vector<std::string> shown;
    };
    const std::string updates = "info: " + std::string(kUpdatesStillAllowed);
    const std::vector<Case> cases = {
        {{{{"status"}, {{"32768"}}}, {{"value"}, {{"1"}}}}, {"info: 修复未完成，数据库状态：32768", updates}},
        {{{{"status"}, {{"512"}}}, {{"value"}, {{"0"}}}}, {"info: 修复未完成，数据库状态：512"}},
        {{{{"status"}, {{"28"}}}, {{"value"}, {{"1"}}}}, {"info: 修复完成", updates}},
        {{{{"status"}, {{"4124"}}}, {{"value"}, {{"0"}}}}, {"info: 修复完成"}},  // single user left on
        {{{{"status"}, {}}, {{"value"}, {{"0"}}}},
         {"info: 无法读取数据库状态：master..sysdatabases 中没有数据库 sales"}},
        {{}, {"info: 无法读取数据库状态：master..sysdatabases 中没有数据库 sales"}},
    };
    for (const auto& c : cases) {
        SetUp();
        query.status = c.status;
        window.shown.clear();
        Run();
        EXPECT_EQ(window.shown, c.shown);
        EXPECT_TRUE(window.Idle());
    }
    SetUp();
    query.status = {{{"status"}, {{"28"}}}, {{"value"}, {{"0"}}}};
    query.onBatch[2] = Fails("Cannot create file.");  // no new log, though the status reads 28
    window.shown.clear();
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复未完成，日志文件未能重建：" + log});

    query.onBatch = {{0, Fails("Connection lost.")}};
    SetUp();
    window.shown.clear();
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 无法读取数据库状态：Connection lost."});
}

TEST(RepairPaths, ParkedPathChangesTheFileNameOnly) {
    struct Case { std::string data; std::string parked; };
    for (const auto& c : {
             Case{"/data/sales_Data.MDF", "/data/sales_Data.mdf1"},
             Case{"/db.mdf/sales.mdf", "/db.mdf/sales.mdf1"},
             Case{"/data/sales.dat", "/data/sales.dat.mdf1"},
             Case{"/data/a.mdf.Mdf", "/data/a.mdf1.mdf1"},
             Case{"sales.mdf", "sales.mdf1"},
         }) {
        EXPECT_EQ(ParkedPathFor(c.data), c.parked) << c.data;
    }
    EXPECT_EQ(LogPathFor("/data/", "sales"), "/data/sales_log.ldf");
    EXPECT_EQ(LogPathFor("/data/", ""), "/data/_log.ldf");
}

}  // namespace
}  // namespace quenlor
