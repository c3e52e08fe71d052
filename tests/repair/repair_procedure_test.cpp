#include "repair/run/repair_procedure.h"

#include "platform/errors.h"
#include "repair/run/run_steps.h"
#include "repair/files/repair_journal.h"
#include "repair/telling/repair_report.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/cost_texts.h"
#include "repair/telling/data_file_texts.h"
#include "repair/setup/preflight.h"
#include "repair/telling/refusal_texts.h"
#include "repair/setup/run_paths.h"
#include "repair/files/safety_copy.h"
#include "repair/telling/status_texts.h"
#include "tests/repair/composed_text.h"
#include "tests/repair/fake_server.h"
#include "tests/repair/repair_fakes.h"
#include "tests/support/data_file_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using namespace RepairText;
using ::testing::EndsWith;
using ::testing::StartsWith;

// Holds the doubles and the starting world: a data file and its old log in one folder, and the
// window's default database name, which matches them. A test changes reads, handlers or failures
// first and then calls Run.
class RepairProcedure : public ::testing::Test {
protected:
    const std::string data = "/data/sales_Data.MDF";
    const std::string parked = "/data/sales_Data.mdf1";
    const std::string log = "/data/sales_log.ldf";
    const std::string logBackup = "/data/sales_log.ldf_bak";
    // The final checks read in one batch.
    const std::vector<std::string> finalReads = {"status+state+files+running+configured+recovery"};

    // A primary data file of the server's own version, named as the database is.
    const std::string realData = testing::DataFileBytes({.version = 539, .createVersion = 539, .cleanlyShutDown = false});

    FakeWindow window;
    // The files are declared before the server because members are initialised in that order and
    // the server double is built on them.
    FakeFiles files;
    FakeServer query{files};
    FakeClock clock;

    void SetUp() override {
        window.fileName = data;
        files.files = {{data, realData}, {log, "old log"}};
    }
    // The front, the files, the server and the clock as a test starts with them, for a table's next case.
    void Reset() {
        // SetUp is virtual, so in a derived fixture this also repeats that fixture's own
        // preparation. Handlers, failures and scripted answers from the previous case are gone
        // afterwards, so a case has to be arranged after this call.
        window = FakeWindow();
        files = FakeFiles();
        query = FakeServer(files);
        clock = FakeClock();
        SetUp();
    }
    // Request copies the window's fields at this moment, as a press of the button would, so a test
    // has to set them before it.
    void Run() { RunRepair(window.Request(), window, query, files, clock); }
    // The message is captured by value, since the handler runs long after the call that made it.
    static std::function<void()> Fails(const std::string& message) {
        return [message] { throw DatabaseError(message); };
    }
    std::map<std::string, std::string> Files(std::initializer_list<std::pair<const std::string, std::string>> f) {
        return f;
    }
    // The first list is taken by value so that it can be extended and returned without changing
    // the caller's.
    static std::vector<std::string> Executions(std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }
    static std::string Info(std::string_view text) { return "info: " + std::string(text); }
};

TEST_F(RepairProcedure, TypicalRunPutsTheDataFileBackAndReportsCompletion) {
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}, {log, "new log"}}));
    // The user tables are read before the checks and after them.
    EXPECT_EQ(query.executed, Executions({"version+row", "users+list", "1", "2", "3", "4", "tables", "5", "6", "tables", "7",
                                          "8"},
                                         finalReads));
    EXPECT_EQ(query.unlimited, (std::vector<bool>{false, false, false, false, false, false, false, true, true, false,
                                                  false, false, false}));
    EXPECT_EQ(query.connectionString,
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=pw;User ID=sa;Data Source=127.0.0.1,1433");
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    EXPECT_EQ(window.buttonStates, std::vector<std::string>{"正在修复中... disabled"});
    EXPECT_EQ(window.statusesBehind, std::vector<std::string>{""});  // no step's status behind the end
    EXPECT_TRUE(window.Idle());
}

// A run that cannot reach the point of asking the server anything says why and touches nothing:
// nothing chosen, the file gone, a name with a separator (all before the run starts), a field the
// client cannot take, a refused login.
TEST_F(RepairProcedure, RefusedBeforeAnyStatementTouchesNothing) {
    // The button's state tells how far a run got: idle means it was refused before RunStarted,
    // running means after it. The flag connects tells whether a connection was attempted.
    struct Case {
        std::string what;
        std::function<void(FakeWindow&, FakeServer&)> arrange;
        std::string shown;
        bool connects;
        std::string buttonBehind;  // Button2 as the message is shown
    };
    const std::string idle = "点击修复 enabled", running = "正在修复中... disabled";
    // The file is captured by value because the handler outlives the call. The database name is
    // emptied as well, and the message about the file has to come first.
    const auto chosen = [](const std::string& file) {
        return [file](FakeWindow& w, FakeServer&) {
            w.fileName = file;
            w.databaseName = "";
        };
    };
    // The length is passed with the password that holds a NUL, since a plain literal would end at
    // that character. That password is refused while the connection string is built, so the server
    // double never receives one; a refused login does receive it.
    const Case cases[] = {
        {"nothing chosen", chosen(""), "info: 请先选择文件", false, idle},
        {"the file gone", chosen("/data/missing.mdf"), "info: 请先选择文件", false, idle},
        {"a folder", chosen("/data/"), "info: 请先选择文件", false, idle},
        {"a name with a separator", [](FakeWindow& w, FakeServer&) { w.databaseName = "../etc/x"; },
         "info: 数据库名称不能包含路径分隔符", false, idle},
        {"a password with a NUL", [](FakeWindow& w, FakeServer&) { w.password = std::string("p\0w", 3); },
         "error: 密码中含有空字符，无法连接服务器。", false, running},
        {"a refused login", [](FakeWindow&, FakeServer& q) { q.onOpen = Fails("Login failed for user 'sa'."); },
         "error: Login failed for user 'sa'.", true, running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.arrange(window, query);
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{c.shown});
        EXPECT_EQ(window.buttonStates, std::vector<std::string>{c.buttonBehind});
        // An empty connection string means that the server was never approached.
        EXPECT_EQ(query.connectionString.empty(), !c.connects);
        EXPECT_TRUE(query.executed.empty());
        EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
        EXPECT_TRUE(window.Idle());
    }
}

// The chosen file, read again at the run's start, against the server's version: a stop or a no
// touches nothing; a yes to the upgrade requires the safety copy for this run only.
TEST_F(RepairProcedure, TheDataFileDecidesWhetherTheRunStopsAsksOrGoesOn) {
    using testing::DataFileBytes;
    using testing::DataFilePages;
    const std::string upgrade =
        "ask: 服务器会把此数据文件升级到 SQL Server 2000 的格式，升级不可撤销，之后只能用修复前的副本回到原来的版本。是否继续？";
    const std::string unrecognised = "ask: 无法识别数据文件的文件头（文件可能已损坏）。仍要继续修复吗？";
    const std::string done = "info: 修复完成";
    struct Case {
        std::string name;
        std::string bytes;
        std::string serverVersion;
        std::vector<bool> answers;
        std::vector<std::string> shown;
        bool copyRequired = false;
    };
    const Case cases[] = {
        {"log file", DataFileBytes({.kind = DataFileKind::Log}), "8.00.2039", {},
         {"info: 所选文件是日志文件，不是主数据文件（.mdf），修复已停止，未做任何修改。"}},
        {"secondary data file", DataFileBytes({.kind = DataFileKind::SecondaryData}), "8.00.2039", {},
         {"info: 所选文件是辅助数据文件（.ndf），不是主数据文件（.mdf），修复已停止，未做任何修改。"}},
        {"backup", DataFileBytes({.kind = DataFileKind::Backup}), "8.00.2039", {},
         {"info: 所选文件是备份文件，不是主数据文件（.mdf），修复已停止，未做任何修改。"}},
        {"newer than the server", DataFileBytes({.version = 904, .createVersion = 904}), "8.00.2039", {},
         {"info: 此数据文件来自 SQL Server 2019（版本 904），服务器 SQL Server 2000 无法打开它，未做任何修改。"}},
        {"no release wrote it", DataFileBytes({.version = 999, .createVersion = 999}), "8.00.2039", {},
         {"info: 此数据文件的版本为 999，服务器 SQL Server 2000 无法打开它，未做任何修改。"}},
        {"older than the server opens", DataFileBytes({}), "11.0.2100.60", {},
         {"info: 此数据文件来自 SQL Server 2000（版本 539），服务器 SQL Server 2012 无法打开它，未做任何修改。"
          "能打开它的服务器：SQL Server 2000、SQL Server 2005、SQL Server 2008、SQL Server 2008 R2。"}},
        {"upgrade, no", DataFileBytes({.version = 515, .createVersion = 515}), "8.00.2039", {false}, {upgrade}},
        {"upgrade, yes", DataFileBytes({.version = 515, .createVersion = 515}), "8.00.2039", {true}, {upgrade, done},
         true},
        {"unrecognised, no", "real data", "8.00.2039", {false}, {unrecognised}},
        {"unrecognised, yes", "real data", "8.00.2039", {true}, {unrecognised, done}},
        {"boot page missing, no", DataFileBytes({.pages = 5}), "8.00.2039", {false}, {unrecognised}},
        {"same version", DataFileBytes({.cleanlyShutDown = false}), "8.00.2039", {}, {done}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        files.files = {{data, c.bytes}, {log, "old log"}};
        query.reads["version"] = {c.serverVersion};
        window.answers = c.answers;
        Run();
        EXPECT_EQ(window.shown, c.shown);
        EXPECT_EQ(files.startsRead, std::vector<std::string>{data});
        const bool repaired = c.shown.back() == done;
        if (!repaired) {
            EXPECT_EQ(files.files, Files({{data, c.bytes}, {log, "old log"}}));
            EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"}));
            EXPECT_TRUE(std::none_of(files.operations.begin(), files.operations.end(),
                                     [](const std::string& op) { return op.rfind("execute", 0) != 0; }));
        }
        EXPECT_EQ(files.files.count(data + ".before-repair"), c.copyRequired ? 1u : 0u);
        EXPECT_EQ(window.copyRequired, c.copyRequired ? (std::vector<bool>{true, false}) : (std::vector<bool>{}));
        EXPECT_FALSE(window.safetyCopy);  // the user's own choice again
        EXPECT_TRUE(window.Idle());
    }
}

// The report keeps what the first pages said before the run.
TEST_F(RepairProcedure, ReportHoldsTheFilesFactsAsReadBeforeTheRun) {
    Run();
    // One result means one completion notice, whose details carry the report's text.
    ASSERT_EQ(window.results.size(), 1u);
    // The fixture's data file is version 539, not cleanly shut down and with matching checksums;
    // the facts below are those values as text. By now the file has been moved and moved back, so
    // they must have been kept from the start.
    const std::string& details = window.results[0].details;
    for (const std::string fact :
         {"数据文件（修复前读取）：", "文件类型：主数据文件", "文件中的数据库名：sales", "数据库版本：539（SQL Server 2000）",
          "创建时的版本：539（SQL Server 2000）", "已正常关闭：否", "第 0 页：校验和相符", "第 9 页：校验和相符"})
        EXPECT_NE(details.find(fact), std::string::npos) << fact;
}

// What the server says before any file is touched decides whether the run goes on.
TEST_F(RepairProcedure, ServerCheckStopsTheRunBeforeAnyFileIsTouched) {
    struct Case {
        std::string name;
        Answer version;
        Answer row;
        std::string shown;
    };
    const std::string unsupported = "此服务器的版本为 17.0.100.1，本工具的修复步骤只适用于 SQL Server 2000 至 2022，未做任何修改。";
    const std::string exists =
        "服务器上已有名为 Sales 的数据库，修复已停止，未做任何修改。请确认数据库名称；若它就是要修复的数据库，请先在服务器上将其分离（sp_detach_db）。";
    const std::string unreadable = std::string(kVersionUnreadable);
    for (const Case& c : {
             Case{"sales", {{"17.0.100.1"}}, {}, unsupported},
             Case{"sales", {{"99.00"}}, {{"sales"}}, "此服务器的版本为 99.00，本工具的修复步骤只适用于 SQL Server 2000 至 2022，未做任何修改。"},
             Case{"Sales", {{"8.00.2039"}}, {{"sales"}}, exists},  // the server compares names ignoring case
             Case{"sales", {{""}}, {}, unreadable + "服务器给出的版本："},  // NULL
             Case{"sales", {{"8.x"}}, {}, unreadable + "服务器给出的版本：8.x"},
             Case{"sales", {{"8."}}, {}, unreadable + "服务器给出的版本：8."},
             Case{"sales", {{"99999999999999999999.0"}}, {}, unreadable + "服务器给出的版本：99999999999999999999.0"},
             Case{"sales", {}, {}, unreadable},  // no row
             Case{"sales", Refused("Invalid object name 'SERVERPROPERTY'."), {},
                  "无法检查服务器的版本和已有的数据库，修复已停止，未做任何修改：Invalid object name 'SERVERPROPERTY'."},
             Case{"sales", {{"8.00.2039"}}, Refused("Connection lost."),
                  "无法检查服务器的版本和已有的数据库，修复已停止，未做任何修改：Connection lost."},
         }) {
        Reset();
        window.databaseName = c.name;
        query.reads["version"] = c.version;
        query.reads["row"] = c.row;
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(c.shown)}) << c.shown;
        // A database of that name: whether it is the one to repair in place is asked of its files.
        const std::vector<std::string> reads =
            c.shown == exists ? std::vector<std::string>{"version+row", "users+list"} : std::vector<std::string>{"version+row"};
        EXPECT_EQ(query.executed, reads);
        EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
        EXPECT_TRUE(window.Idle());
    }
    EXPECT_EQ(DatabaseAlreadyExists("Sales"), exists);
    EXPECT_EQ(ServerVersionNotSupported("17.0.100.1"), unsupported);
}

// The primary file's own list of files, asked beside the registered files: every secondary data file
// must be in reach (at its recorded path or beside the primary), its own and free, before anything
// moves; a missing log is what the repair is for; a server that cannot read the list leaves the run
// with one data file and one log.
TEST_F(RepairProcedure, EverySecondaryDataFileTheListNamesIsInReachBeforeAnythingMoves) {
    const std::string secondary = testing::DataFileBytes({.kind = DataFileKind::SecondaryData});
    const std::vector<std::string> primaryAndLog = {"2", "1", "sales", data};
    const auto list = [&](std::vector<std::vector<std::string>> more) {
        more.insert(more.begin(), primaryAndLog);
        return more;
    };
    struct Case {
        std::string what;
        std::vector<std::vector<std::string>> listed;
        std::map<std::string, std::string> more;  // files beside the data file and its log
        std::vector<std::vector<std::string>> registered;
        std::string shown;
        std::optional<std::string> refused = std::nullopt;
    };
    const Case cases[] = {
        {"missing", list({{"2", "3", "sales_2", "D:\\Data\\sales_2.ndf"}, {"66", "2", "sales_log", "D:\\Data\\sales_log.ldf"}}),
         {}, {}, DatabaseFilesText::SecondaryMissing("sales", "sales_2.ndf", "D:\\Data\\sales_2.ndf", "/data")},
        {"in use by another database", list({{"2", "3", "sales_2", "/other/sales_2.ndf"}}),
         {{"/other/sales_2.ndf", secondary}}, {{"old", "/other/sales_2.ndf", "1"}},
         DatabaseFilesText::SecondaryInUse("sales", "/other/sales_2.ndf", "old")},
        {"not a secondary", list({{"2", "3", "sales_2", "/data/sales_2.ndf"}}), {{"/data/sales_2.ndf", realData}}, {},
         DatabaseFilesText::NotItsSecondary("sales", "/data/sales_2.ndf")},
        // Found beside the primary where it was recorded elsewhere: the whole database is repaired.
        {"beside the primary", list({{"2", "3", "sales_2", "D:\\Data\\sales_2.ndf"}}), {{"/data/sales_2.ndf", secondary}},
         {}, std::string(kRepairDone)},
        // Logs are what the repair rebuilds: two of them, both missing, are no stop.
        {"two logs missing", list({{"66", "2", "sales_log", "/data/sales_log.ldf"}, {"66", "4", "sales_log2", "/l/x.ldf"}}),
         {}, {}, std::string(kRepairDone)},
        {"list refused", {}, {}, {}, std::string(kRepairDone), "Incorrect syntax near 'CHECKPRIMARYFILE'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (const auto& [path, content] : c.more) files.files[path] = content;
        query.primaryList = c.listed;
        query.registeredFiles = c.registered;
        if (c.refused) query.reads["list"] = Refused(*c.refused);
        Run();
        ASSERT_FALSE(window.shown.empty());
        EXPECT_EQ(window.shown.back(), Info(c.shown));
        if (c.shown != kRepairDone) {
            EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"}));
            EXPECT_EQ(files.files.at(data), realData);
        }
        ASSERT_EQ(window.results.empty(), c.shown != kRepairDone);
        if (!window.results.empty()) {
            EXPECT_THAT(window.results[0].details,
                        ::testing::HasSubstr(c.refused ? std::string(DatabaseFilesText::kListUnknown)
                                                       : std::string(DatabaseFilesText::kReportHeading)));
        }
    }
}

// A database of three data files and two logs, on either generation: the secondaries are parked
// with the primary, the stub takes the same layout, every real data file takes its stub file's
// place, the attach names each of them, and the old logs all go aside.
TEST_F(RepairProcedure, AWholeDatabaseOfSeveralFilesIsRepairedWithItsLayout) {
    const std::string second = "/data/sales_2.ndf", third = "/disk2/sales_3.ndf", otherLog = "/logs/sales_log2.ldf";
    const std::string secondary = testing::DataFileBytes({.kind = DataFileKind::SecondaryData});
    struct Case {
        std::string what;
        std::string version;
        int fileVersion;
        std::string stubOrAttach;
        std::vector<std::string> statement;
    };
    const std::vector<StubFile> stub = {{"sales_2", second}, {"sales_3", third}};
    const Case cases[] = {
        {"2000", "8.00.2039", 539, "1", BuildStub2000("sales", data, stub, true)},
        {"2019", "15.0.2000.5", 904, "stub+offline", BuildStubWithLog("sales", data, log, stub)},
        {"2019, attach", "15.0.2000.5", 904, "attach", BuildAttachRebuildLog("sales", data, {second, third})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        const std::string primary =
            testing::DataFileBytes({.version = c.fileVersion, .createVersion = c.fileVersion, .cleanlyShutDown = c.stubOrAttach == "attach"});
        files.files = {{data, primary}, {log, "old log"}, {second, secondary}, {third, secondary + "3"}, {otherLog, "old log 2"}};
        query.version = c.version;
        query.cleanlyShutDown = c.stubOrAttach == "attach";
        query.stubSecondaries = {second, third};
        window.safetyCopy = true;
        query.primaryList = {{"2", "1", "sales", data},
                             {"66", "2", "sales_log", log},
                             {"2", "3", "sales_2", second},
                             {"2", "4", "sales_3", third},
                             {"66", "5", "sales_log2", otherLog}};
        Run();
        ASSERT_FALSE(window.shown.empty());
        EXPECT_NE(window.shown.back().find(c.stubOrAttach == "attach" ? "数据库已附加" : std::string(kRepairDone)),
                  std::string::npos)
            << window.shown.back();
        const auto at = std::find(query.executed.begin(), query.executed.end(), c.stubOrAttach);
        ASSERT_NE(at, query.executed.end());
        EXPECT_EQ(query.texts[static_cast<std::size_t>(at - query.executed.begin())], FakeServer::TextOf(c.statement));
        // Every data file back as it was; the old logs aside, none lost.
        EXPECT_EQ(files.files.at(data), primary);
        EXPECT_EQ(files.files.at(second), secondary);
        EXPECT_EQ(files.files.at(third), secondary + "3");
        EXPECT_EQ(files.files.at(logBackup), "old log");
        EXPECT_EQ(files.files.at(otherLog + "_bak"), "old log 2");
        EXPECT_FALSE(files.Exists(second + "1") || files.Exists(parked));
        // A safety copy of every data file, made before the server opened any.
        EXPECT_EQ(files.files.at(data + ".before-repair"), primary);
        EXPECT_EQ(files.files.at(second + ".before-repair"), secondary);
        EXPECT_EQ(files.files.at(third + ".before-repair"), secondary + "3");
        ASSERT_EQ(window.results.size(), 1u);
        EXPECT_THAT(window.results[0].details, ::testing::HasSubstr("修复前的数据文件副本：" + third + ".before-repair"));
        EXPECT_THAT(window.results[0].details, ::testing::HasSubstr("数据文件 sales_3：记录的位置 " + third));
    }
}

// What the check cost, on either generation: the tables are read and counted before it and after,
// the result carries the line and the table, and the CSV goes beside the report; without a budget
// for counting the catalogue's figures stand in, marked.
TEST_F(RepairProcedure, TheResultSaysWhatTheCheckCostPerTable) {
    struct Case {
        std::string what;
        std::string version;
        int fileVersion;
        std::chrono::seconds budget;
        std::string line;
        std::string lostLine;
    };
    const Case cases[] = {
        {"2000", "8.00.2039", 539, std::chrono::seconds(120), "1 张表少了行，共 4 行。", "客户 | 1,204 | 1,200 | 4 | 无"},
        {"2019", "15.0.2000.5", 904, std::chrono::seconds(120), "1 张表少了行，共 4 行。", "客户 | 1,204 | 1,200 | 4 | 无"},
        {"no budget", "8.00.2039", 539, std::chrono::seconds(0), "1 张表少了行，共约 4 行；2 张表未能清点，按目录中的行数（约数）比较。",
         "客户 | 约 1,204（未清点） | 约 1,200 | 约 4 | 无"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        files.files[data] = testing::DataFileBytes({.version = c.fileVersion, .createVersion = c.fileVersion, .cleanlyShutDown = false});
        query.version = c.version;
        query.userTables = {{"7", "dbo", "客户", "1204"}, {"9", "sales", "orders", "10"}};
        query.checkRemoves = {{"客户", 4}};
        window.countBudget = c.budget;
        Run();
        ASSERT_EQ(window.results.size(), 1u);
        EXPECT_EQ(window.results[0].cost, c.line);
        EXPECT_THAT(window.results[0].costTable, ::testing::Contains(c.lostLine));
        EXPECT_THAT(window.results[0].details, ::testing::HasSubstr(std::string(CostText::kReportHeading)));
        const auto csv = std::find_if(files.written.begin(), files.written.end(),
                                      [](const auto& file) { return file.first.ends_with(".csv"); });
        ASSERT_NE(csv, files.written.end());
        EXPECT_THAT(csv->second, ::testing::HasSubstr("sales.orders,"));
        EXPECT_EQ(std::count(query.executed.begin(), query.executed.end(), "count"),
                  c.budget.count() == 0 ? 0 : 4);  // two tables, before and after
    }
}

// The counting stopped by the user: the count under way is cancelled, the rest are not sent, the
// figures are the catalogue's, marked, and the repair goes on; the counting after the checks asks anew.
TEST_F(RepairProcedure, StoppingTheCountingLeavesTheCataloguesFiguresAndTheRepairGoesOn) {
    query.userTables = {{"7", "dbo", "客户", "1204"}, {"9", "dbo", "orders", "10"}};
    int counts = 0;
    query.on["count"] = [&] {
        ++counts;
        ASSERT_TRUE(window.stop);
        EXPECT_EQ(window.stopQuestion, CostText::kConfirmStopCount);
        window.stop();
        throw DatabaseError("Operation canceled");
    };
    Run();
    // Stopped before the checks and, asked again, after them: one count sent each time.
    EXPECT_EQ(counts, 2);
    EXPECT_EQ(query.cancels, 2);
    ASSERT_EQ(window.results.size(), 1u);
    EXPECT_EQ(window.results[0].text, kRepairDone);
    EXPECT_THAT(window.results[0].costTable, ::testing::Contains("客户 | 约 1,204（清点已停止） | 约 1,204 | 约 0 | 无"));
}

// A database registered under another name on the data file's or the log's path stops the run
// before any file moves, whichever generation the server is; so does a failed read of the files.
TEST_F(RepairProcedure, FileRegisteredToAnotherDatabaseStopsTheRunBeforeAnyFileMoves) {
    struct Case {
        std::string what;
        std::string version;
        Answer users;
        std::string shown;
    };
    const std::string padded = data + std::string(260 - data.size(), ' ');  // sysaltfiles.filename is nchar(260)
    const std::string failed = std::string(kServerCheckFailed);
    const std::vector<Case> cases = {
        {"2000: data file", "8.00.2039", FileRows({{"master", "C:\\m.mdf  "}, {"sales_old", padded}}),
         DataFileInUse("sales_old")},
        {"2000: log", "8.00.2039", FileRows({{"sales_copy", log + "   "}}), LogFileInUse("sales_copy")},
        {"2000: both, the data file is named", "8.00.2039", FileRows({{"b", log}, {"a", data}}), DataFileInUse("a")},
        {"2022: data file", "16.00.1000.6", FileRows({{"master", "/var/m.mdf"}, {"销售", data}}), DataFileInUse("销售")},
        {"2005: log", "9.00.5000.00", FileRows({{"sales_copy", log}}), LogFileInUse("sales_copy")},
        {"2000: read fails", "8.00.2039", Refused("Invalid object name 'master..sysaltfiles'."),
         failed + "Invalid object name 'master..sysaltfiles'."},
        {"2017: read fails", "14.0.1000.169", Refused("Connection lost."), failed + "Connection lost."},
        {"2000: no result", "8.00.2039", {}, failed + "master..sysaltfiles 没有给出结果"},
        {"2012: no result", "11.0.2100.60", {}, failed + "sys.master_files 没有给出结果"},
    };
    for (const Case& c : cases) {
        Reset();
        query.reads["version"] = {{c.version}};
        query.reads["users"] = c.users;
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(c.shown)}) << c.what;
        // A refused read goes again alone, and so does the file list beside it.
        const std::vector<std::string> executed = c.users.error ? std::vector<std::string>{"version+row", "users+list", "users", "list"}
                                                                : std::vector<std::string>{"version+row", "users+list"};
        EXPECT_EQ(query.executed, executed) << c.what;
        EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}})) << c.what;
        EXPECT_TRUE(window.Idle()) << c.what;
    }
    EXPECT_EQ(DataFileInUse("sales_old"), "数据文件正由服务器上的数据库 sales_old 使用，修复已停止，未做任何修改。");
    EXPECT_EQ(LogFileInUse("sales_old"), "日志文件正由服务器上的数据库 sales_old 使用，修复已停止，未做任何修改。");
}

// Paths compare as the server's platform compares them: a variant in case names the same file on
// Windows only. Other paths never match.
TEST_F(RepairProcedure, RegisteredPathsCompareAsTheServersPlatformDoes) {
#ifdef _WIN32
    // The expectation follows the platform the tests are built for, since the comparison takes its
    // rule from there.
    const bool caseFolds = true;
#else
    const bool caseFolds = false;
#endif
    struct Case {
        std::string registered;
        bool stops;
    };
    // Only case may differ, and only where the platform folds it. A longer or shorter extension,
    // another folder, a leading blank and an empty path name other files. Trailing blanks are a
    // different matter and are ignored, as the previous test shows.
    for (const Case& c : {
             Case{"/DATA/SALES_DATA.MDF", caseFolds},
             Case{"/data/sales_data.mdf", caseFolds},
             Case{"/data/SALES_LOG.LDF", caseFolds},
             Case{"/data/sales_Data.MDF1", false},
             Case{"/data/sales_Data.MD", false},
             Case{" /data/sales_Data.MDF", false},
             Case{"/data2/sales_Data.MDF", false},
             Case{"", false},
         }) {
        Reset();
        query.reads["users"] = FileRows({{"other", c.registered}});
        Run();
        ASSERT_FALSE(window.shown.empty());
        // One of the variants is the log's path, so either of the two messages counts as a stop.
        EXPECT_EQ(window.shown.front().rfind("info: 数据文件正由", 0) == 0 ||
                      window.shown.front().rfind("info: 日志文件正由", 0) == 0,
                  c.stops)
            << c.registered;
        EXPECT_EQ(window.shown.back() == "info: 修复完成", !c.stops) << c.registered;
    }
}

// Before its first move a run writes a journal of what it will move beside the data file (never
// the password), and removes it when it ends, whatever the outcome.
TEST_F(RepairProcedure, JournalLastsFromBeforeTheFirstMoveToTheEndOfTheRun) {
    const std::string journal = data + ".repair-journal";
    // Each step is in the journal before it begins: the server is asked for the stub once the
    // journal says so.
    RepairJournal expected{data, parked, log, logBackup, "sales", "127.0.0.1,1433", "2026-12-15 09:05:07"};
    // Both steps carry the same time because the fake clock's local time never moves. The list
    // ends at the stub: later steps must not be entered yet when batch 1 is being executed.
    expected.steps = {{"09:05:07", std::string(kStepMoves)}, {"09:05:07", std::string(kStepStub)}};
    struct Case {
        std::string what;
        std::function<void()> stub;  // batch 1
        std::string lastShown;
    };
    const std::vector<Case> cases = {
        {"a whole run", [&] { files.files[data] = "stub"; files.files[log] = "stub log"; }, "info: 修复完成"},
        {"a refused stub", Fails("CREATE DATABASE failed."), StopDialog({"CREATE DATABASE failed.", std::string(kFilesPutBack)})},
    };
    for (const Case& c : cases) {
        Reset();
        window.password = "secret pw";
        // It stays empty if batch 1 never runs, and the assertion after the run then fails.
        std::optional<std::string> duringStub;
        // The handler runs in the middle of batch 1 and reads what would be on the disk if the
        // process died at that moment. Only then does it let the case's own outcome happen.
        query.on["1"] = [&] {
            duringStub = files.ReadText(journal);
            c.stub();
        };
        Run();
        ASSERT_TRUE(duringStub) << c.what;
        EXPECT_EQ(*duringStub, FormatJournal(expected)) << c.what;
        // The journal stays beside the data file as plain text, so no part of the password may be
        // in it.
        EXPECT_EQ(duringStub->find("secret"), std::string::npos) << c.what;
        EXPECT_FALSE(files.Exists(journal)) << c.what;
        // The temporary name must be free as well, since the next run writes its journal through
        // it.
        EXPECT_FALSE(files.Exists(journal + ".new")) << c.what;
        EXPECT_EQ(window.shown.back(), c.lastShown) << c.what;
    }
}

// A step's line is flushed to the disk before the step when the step changes a file or the server;
// the lines of the steps that only read (the rows counted, the final checks) are not, and reach the
// disk with the next flushed line or not at all: a run cut short there has changed nothing since.
TEST_F(RepairProcedure, TheJournalIsFlushedBeforeEachStepThatChangesSomething) {
    Run();
    ASSERT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    const auto line = [](RunStep step, bool flushed) {
        return "step: 09:05:07 " + JournalName(step) + "\n" + (flushed ? " flushed" : "");
    };
    EXPECT_EQ(files.appended,
              (std::vector<std::string>{line(RunStep::Moves, true), line(RunStep::Stub, true), line(RunStep::Swap, true),
                                        line(BatchStep(2), true), line(BatchStep(3), true), line(BatchStep(4), true),
                                        line(RunStep::CountBefore, false), line(BatchStep(5), true),
                                        line(BatchStep(6), true), line(RunStep::CountAfter, false),
                                        line(BatchStep(7), true), line(BatchStep(8), true),
                                        line(RunStep::FinalChecks, false)}));
}

// A journal that cannot be written, or one that an earlier run left for this data file, stops the
// run before any file moves.
TEST_F(RepairProcedure, JournalThatCannotBeWrittenStopsTheRunBeforeAnyFileMoves) {
    const std::string journal = data + ".repair-journal";
    for (const bool leftover : {false, true}) {
        Reset();
        if (leftover) {
            files.files[journal] = "an earlier run's";
        } else {
            files.unwritable = {journal + ".new"};
        }
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(std::string(kJournalNotWritten) + journal)}) << leftover;
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"})) << leftover;
        auto expectedFiles = Files({{data, realData}, {log, "old log"}});
        if (leftover) expectedFiles[journal] = "an earlier run's";
        EXPECT_EQ(files.files, expectedFiles) << leftover;
        EXPECT_TRUE(files.written.empty()) << leftover;
        EXPECT_TRUE(window.Idle()) << leftover;
    }
}

TEST_F(RepairProcedure, OlderVersionsRunAsUsual) {
    // A major number alone, "8", is a version that can be read, although "8." with nothing after
    // the dot is not.
    for (const std::string version : {"8.00.2039", "8.00.194", "7.00.1063", "8"}) {
        Reset();
        query.reads["version"] = {{version}};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"}) << version;
    }
}

// After a refused stub, the files this run moved go back, and the server is asked whether it now
// holds a database of that name: only then is "nothing changed" said. A log backup left by an
// earlier run stays where it is, and so does an old log that never moved because of it.
// The server's refusal of the stub is explained under its words: here its account cannot create the
// file (operating system error 5).
TEST_F(RepairProcedure, ARefusedStubIsExplainedUnderTheServersWords) {
    const std::string denied = "CREATE FILE encountered operating system error 5(Access is denied.) while attempting "
                               "to open or create the physical file '" + data + "'.";
    // The server's messages and the thrown error are separate in the double: the list holds the
    // numbered messages, while the failure gives the text that the dialog shows first.
    query.messagesFor["1"] = {{5123, 1, 16, 1, denied}, {1802, 1, 16, 1, "CREATE DATABASE failed."}};
    query.failures["1"] = denied;
    Run();
    // The order of the dialog is fixed: the server's words, then what became of the files, then
    // the explanation.
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(
                                {denied, std::string(kFilesPutBack),
                                 std::string(RefusalText::kExplained) + "\n" + std::string(RefusalText::kAccessDenied)})});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
}

TEST_F(RepairProcedure, RefusedStubPutsTheFilesBackAndSaysWhatChanged) {
    struct Case {
        std::string what;
        std::map<std::string, std::string> files;  // before the run and after it
        std::string error;
        Answer rowAfter;
        std::vector<std::string> shown;
    };
    const std::string refused = "CREATE DATABASE failed.";
    const std::string logTaken = "Cannot create file '" + log + "' because it already exists.";
    const auto oldLog = Files({{data, realData}, {log, "old log"}});
    const auto noOldLog = Files({{data, realData}});
    const auto earlierBackup = Files({{data, realData}, {logBackup, "older log"}});
    const auto oldLogAndEarlierBackup = Files({{data, realData}, {log, "old log"}, {logBackup, "older log"}});
    const Case cases[] = {
        {"old log", oldLog, refused, {}, {refused, std::string(kFilesPutBack)}},
        {"no old log", noOldLog, refused, {}, {refused, std::string(kDataFilePutBack)}},
        // The stub was created on another machine's disk, then the batch failed.
        {"old log, database left", oldLog, refused, {{"sales"}},
         {refused, std::string(kFilesBack), DatabaseLeftOnServer("sales")}},
        {"no old log, database left", noOldLog, refused, {{"sales"}},
         {refused, std::string(kDataFileBack), DatabaseLeftOnServer("sales")}},
        {"old log, server not readable", oldLog, refused, Refused("Connection lost."),
         {refused, std::string(kFilesBack), ServerChangeUnknown("sales") + "Connection lost."}},
        // Nothing appears at the log's path.
        {"no old log, an earlier backup", earlierBackup, refused, {}, {refused, std::string(kDataFilePutBack)}},
        {"old log and an earlier backup", oldLogAndEarlierBackup, refused, {}, {refused, std::string(kDataFilePutBack)}},
        {"old log and an earlier backup, the log's path taken", oldLogAndEarlierBackup, logTaken, {},
         {logTaken, std::string(kDataFilePutBack)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        files.files = c.files;
        query.on["1"] = [&] {
            query.reads["row"] = c.rowAfter;
            throw DatabaseError(c.error);
        };
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(c.shown)});
        EXPECT_EQ(window.statusesBehind.back(), "");
        EXPECT_EQ(files.files, c.files);
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list", "1", "row"}));
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(RepairProcedure, StubLeftOnTheDataFilesPathIsNotOverwritten) {
    // The server made both files and then failed, so neither original path is free. Putting the
    // real files back would destroy what the server has registered.
    query.on["1"] = [&] {
        files.files[data] = "stub";
        files.files[log] = "stub log";
        query.reads["row"] = {{"sales"}};
        throw DatabaseError("Device activation error.");
    };
    Run();
    // With the files left under their other names, the dialog has to say where each one is, or the
    // user could not find the real data.
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"Device activation error.", std::string(kDataFileNowAt) + parked,
                                                                 std::string(kOldLogNowAt) + logBackup,
                                                                 DatabaseLeftOnServer("sales")})});
    EXPECT_EQ(files.files,
              Files({{data, "stub"}, {log, "stub log"}, {parked, realData}, {logBackup, "old log"}}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, LeftoverParkedFileStopsBeforeTheServerIsAsked) {
    files.files[parked] = "leftover";
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: 数据文件无法移动，未做任何修改：" + data});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}, {parked, "leftover"}}));
    EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, StubMadeElsewhereStopsTheRun) {
    query.on["1"] = [] {};
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + std::string(kStubNotHere)});
    EXPECT_EQ(window.statusesBehind, std::vector<std::string>{""});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list", "1"}));
    EXPECT_TRUE(window.Idle());
}

// The stub's files must both be gone before the log rebuild; the real data file takes the
// stub's place only when the stub's data file is gone.
TEST_F(RepairProcedure, StubFilesThatStayStopTheRunBeforeTheLogRebuild) {
    struct Case {
        std::set<std::string> undeletable;
        std::set<std::string> unmovable;
        std::vector<std::string> shown;
        std::string dataFileAt;
    };
    const std::string stopped = "服务器创建的文件无法删除，修复已停止：";
    const std::string nowAt = std::string(kDataFileNowAt) + parked;
    for (const Case& c : {
             Case{{data}, {}, {stopped + data, nowAt}, parked},
             Case{{log}, {}, {stopped + log}, data},
             Case{{data, log}, {}, {stopped + data, stopped + log, nowAt}, parked},
             Case{{log}, {parked}, {stopped + log, nowAt}, parked},
             Case{{}, {parked}, {"数据文件未能放回原位，修复已停止。数据文件现在位于：" + parked}, parked},
         }) {
        Reset();
        files.undeletable = c.undeletable;
        query.on["1"] = [&] {
            files.files[data] = "stub";
            files.files[log] = "stub log";
            files.unmovable = c.unmovable;
        };
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(c.shown)});
        EXPECT_EQ(files.files.at(c.dataFileAt), realData);
        EXPECT_EQ(files.files.at(logBackup), "old log");
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list", "1"}));
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(RepairProcedure, NoOldLogEndsWithTheNewLogOnly) {
    // A missing log is an ordinary start, not an error; there is simply no backup afterwards.
    files.files.erase(log);
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "new log"}}));
}

TEST_F(RepairProcedure, EditedNameIsUsedForLogPathsAndStatements) {
    // The log's path is formed from the database name given by the user, while the data file keeps
    // the path that was chosen. The server double is told the same log path, since it creates that
    // file itself.
    window.databaseName = "shop";
    files.files = {{data, realData}, {"/data/shop_log.ldf", "old log"}};
    query.stubLog = "/data/shop_log.ldf";
    Run();
    EXPECT_EQ(files.files.count("/data/shop_log.ldf_bak"), 1u);
    // The last text sent must consist of the final reads in this order, all for the edited name
    // where they take one.
    EXPECT_EQ(query.Text(), FakeServer::TextOf({BuildStatusRead("shop"), BuildLiveStateRead("shop"), BuildFileListRead("shop"),
                                                BuildRunningUpdatesRead(), BuildConfiguredUpdatesRead(),
                                                BuildRecoveryModelRead("shop")}));
    EXPECT_NE(query.Text().find("DATABASEPROPERTYEX(N'shop', 'Recovery')"), std::string::npos);
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
}

// Errors of the batches after the stub do not stop the run; only a failed second check is told, and
// it leaves the repair unproven.
TEST_F(RepairProcedure, DroppedErrorsAndTheSecondCheck) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"dropped",
         [this] {
             for (const char* batch : {"3", "4", "5", "7", "8"}) query.failures[batch] = "dropped";
             // Setting the database online fails while it has no log; the log rebuild after it works.
             query.on["2"] = [this] {
                 files.files[log] = "new log";
                 throw DatabaseError("Device activation error.");
             };
         },
         {"info: 修复完成"}},
        {"the second check fails",
         [this] {
             query.failures["6"] = "Repair failed.";
             files.files = {{data, realData}};
         },
         {"info: 数据库还有其他错误，详情用DBCC checkdb检查", "info: 修复未完成：修复检查没有完成：Repair failed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.arrange();
        Run();
        EXPECT_EQ(window.shown, c.shown);
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(RepairProcedure, EachStatusBitThatMeansNotInServiceBlocksCompletion) {
    struct Case {
        long status;
        bool inService;
    };
    // The value 28 is 16 + 8 + 4, bits that leave the database in service, and 4124 is 4096 + 28.
    // In the first six cases one blocking bit is added to it. The first status is 32 + 28 = 60,
    // and the message shows this whole value, not just the bit that blocked.
    for (const Case& c : {
             Case{32L | 28L, false}, Case{64L | 28L, false}, Case{128L | 28L, false}, Case{256L | 28L, false},
             Case{512L | 28L, false}, Case{32768L | 28L, false},
             // Options that leave the database in service.
             Case{0L, true}, Case{28L, true}, Case{4124L, true}, Case{1024L | 28L, true},
         }) {
        SCOPED_TRACE(c.status);
        // The mask is checked by itself and then through a whole run, so an error in either place
        // can be told apart.
        EXPECT_EQ((c.status & kStatusNotInService) == 0, c.inService);
        Reset();
        query.reads["status"] = {{std::to_string(c.status)}};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{c.inService ? "info: 修复完成"
                                                                     : Info(kRepairIncomplete) + std::to_string(c.status)});
    }
}

// Every final check that fails says so with its own message; "修复完成" only when all hold.
TEST_F(RepairProcedure, FinalChecksDecideTheLastMessages) {
    struct Case {
        std::string what;
        std::map<std::string, Answer> reads;
        std::vector<std::string> shown;
    };
    const std::string done = "info: 修复完成";
    const std::string updates = Info(kUpdatesStillAllowed);
    const std::string incomplete = Info(kRepairIncomplete);
    const std::string unreadable = Info(kStatusUnreadable);
    const std::string noAccess = Info(kDatabaseUnreadable);
    const std::string offline = "Database 'sales' cannot be opened because it is offline.";
    // An empty value stands for NULL and is shown as that word. A status and a state that both
    // block are joined in one message. The updates setting never takes the completion away: it
    // adds a reminder if either value is 1, and a note that it could not be read if neither is 1
    // and at least one is missing. A running value of 1 is therefore enough even when the
    // configured value cannot be read.
    for (const Case& c : std::vector<Case>{
             {"status column", {{"status", {{"32768"}}}}, {incomplete + "32768"}},
             {"live state", {{"state", {{"SUSPECT"}}}, {"files", Refused("Database 'sales' is suspect.")}},
              {incomplete + "SUSPECT", noAccess + "Database 'sales' is suspect."}},
             {"both", {{"status", {{"512"}}}, {"state", {{"OFFLINE"}}}, {"files", Refused(offline)}},
              {incomplete + "512，OFFLINE", noAccess + offline}},
             {"recovering", {{"state", {{"RECOVERING"}}}}, {incomplete + "RECOVERING"}},
             {"restoring", {{"state", {{"RESTORING"}}}}, {incomplete + "RESTORING"}},
             {"unknown to the server", {{"state", {{""}}}}, {incomplete + "NULL"}},
             {"not readable", {{"files", Refused(offline)}}, {noAccess + offline}},
             {"no status row", {{"status", {}}}, {unreadable + "master..sysdatabases 中没有数据库 sales"}},
             {"no live state row", {{"state", {}}}, {unreadable + "DATABASEPROPERTYEX 没有给出数据库 sales 的状态"}},
             {"status read fails", {{"status", Refused("Timeout expired")}}, {unreadable + "Timeout expired"}},
             {"connection lost",
              {{"status", Refused("lost")}, {"state", Refused("lost")}, {"files", Refused("lost")}, {"running", Refused("lost")},
               {"configured", Refused("lost")}},
              {unreadable + "lost", noAccess + "lost", Info(kUpdatesUnreadable)}},
             {"running value on", {{"running", {{"1"}}}}, {done, updates}},
             {"configured value on", {{"configured", {{"1"}}}}, {done, updates}},
             {"reminder after an unreadable status",
              {{"status", Refused("lost")}, {"running", {{"1"}}}, {"configured", Refused("lost")}},
              {unreadable + "lost", updates}},
             {"neither updates value", {{"running", Refused("denied")}, {"configured", {}}}, {done, Info(kUpdatesUnreadable)}},
             {"one updates value", {{"running", {{"0"}}}, {"configured", Refused("denied")}}, {done, Info(kUpdatesUnreadable)}},
         }) {
        Reset();
        // Only the named reads are replaced; the others keep the answers of a successful repair.
        for (const auto& [label, answer] : c.reads) query.reads[label] = answer;
        Run();
        EXPECT_EQ(window.shown, c.shown) << c.what;
        EXPECT_TRUE(window.Idle());
    }
}

// A log that the rebuild did not make is never reported as done, whatever else the final checks say,
// though the status reset wrote over the catalogue.
TEST_F(RepairProcedure, LogNotRebuiltIsNotReportedAsDoneThoughTheStatusWasReset) {
    struct Case {
        std::string what;
        std::map<std::string, Answer> reads;
        std::vector<std::string> shown;
    };
    const std::string notRebuilt = Info(kLogNotRebuilt) + log;
    // In the first case every final read looks good, and the missing log alone must prevent the
    // completion message. In the second the log comes first and the other findings follow it.
    const Case cases[] = {
        {"in service", {}, {notRebuilt}},
        {"suspect",
         {{"state", {{"SUSPECT"}}}, {"files", Refused("Database 'sales' is suspect.")}, {"running", {{"1"}}}},
         {notRebuilt, Info(kRepairIncomplete) + "SUSPECT", Info(kDatabaseUnreadable) + "Database 'sales' is suspect.",
          Info(kUpdatesStillAllowed)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Both ways to a new log have to fail: the batch itself, and the single statement that the
        // run sends when the batch left no log behind.
        query.failures["2"] = "Cannot create file.";
        query.failures["rebuild log"] = "Cannot create file.";
        for (const auto& [label, answer] : c.reads) query.reads[label] = answer;
        Run();
        EXPECT_EQ(window.shown, c.shown);
    }
}

// A log rebuild refused for a cause no repair gets past leaves nothing for the options and the checks:
// the status reset still forbids catalogue updates, then the database leaves the server and the old
// log comes back.
TEST_F(RepairProcedure, ALogRebuildNoRepairGetsPastSkipsToTheResetAndPutsTheFilesBack) {
    query.failures["2"] = "The log cannot be rebuilt when the primary file is read-only.";
    query.failures["rebuild log"] = "The log cannot be rebuilt when the primary file is read-only.";
    query.messagesFor["rebuild log"] = {{5129, 1, 16, 1, "The log cannot be rebuilt when the primary file is read-only."}};
    Run();
    EXPECT_EQ(query.executed,
              Executions({"version+row", "users+list", "1", "2", "status", "running", "updates on", "emergency status", "state",
                          "rebuild log", "7"},
                         Executions(finalReads, {"offline", "detach"})));
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    ASSERT_FALSE(window.shown.empty());
    EXPECT_EQ(window.shown.back(), Info(kPutBackAfterRefusal));
    ASSERT_EQ(window.results.size(), 1u);
    for (const int skipped : {3, 4, 5, 6, 8})
        EXPECT_THAT(window.results[0].details, ::testing::HasSubstr(BatchStepName(skipped) + "：未执行"));
}

// The plan is asked for once the server and the file are checked, before the journal; a no ends
// the run silently with nothing touched.
TEST_F(RepairProcedure, ThePlanComesAfterTheChecksAndANoTouchesNothing) {
    window.planConfirmed = false;
    const RunEnd end = RunRepair(window.Request(), window, query, files, clock);
    EXPECT_EQ(end.outcome, RunOutcome::Untouched);
    ASSERT_EQ(window.plans.size(), 1u);
    EXPECT_THAT(window.plans[0], ::testing::HasSubstr(data + " → " + parked));
    EXPECT_THAT(window.plans[0], ::testing::HasSubstr("REPAIR_ALLOW_DATA_LOSS"));
    EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"}));
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_TRUE(files.written.empty());  // no journal, no report
    EXPECT_TRUE(window.shown.empty());
    EXPECT_TRUE(window.Idle());
}

// Proven only where the final checks said so; anything after the journal that did not prove it is
// unproven; a stop before it touched nothing.
TEST_F(RepairProcedure, TheOutcomeSaysWhetherTheFinalChecksProvedTheRepair) {
    struct Case {
        std::string name;
        std::function<void(FakeWindow&, FakeServer&)> arrange;
        RunOutcome outcome;
    };
    const Case cases[] = {
        {"repaired", [](FakeWindow&, FakeServer&) {}, RunOutcome::Proven},
        {"repaired, updates still allowed", [](FakeWindow&, FakeServer& q) { q.reads["running"] = {{"1"}}; },
         RunOutcome::Proven},
        {"login failed", [](FakeWindow&, FakeServer& q) { q.onOpen = Fails("Login failed for user 'sa'."); },
         RunOutcome::Untouched},
        {"plan refused", [](FakeWindow& w, FakeServer&) { w.planConfirmed = false; }, RunOutcome::Untouched},
        {"database already there", [](FakeWindow&, FakeServer& q) { q.reads["row"] = {{"sales"}}; },
         RunOutcome::Untouched},
        {"database unreadable", [](FakeWindow&, FakeServer& q) { q.reads["files"] = Refused("Database 'sales' is suspect."); },
         RunOutcome::Unproven},
        {"not in service", [](FakeWindow&, FakeServer& q) { q.reads["state"] = {{"SUSPECT"}}; }, RunOutcome::Unproven},
        {"stub refused, files back", [](FakeWindow&, FakeServer& q) { q.failures["1"] = "Refused."; },
         RunOutcome::Unproven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.arrange(window, query);
        EXPECT_EQ(RunRepair(window.Request(), window, query, files, clock).outcome, c.outcome);
    }
}

// Servers differ in what of batch 2 takes effect; each piece that did not goes again alone, as the
// server's catalogue, its running configuration and the log's path show it.
TEST_F(RepairProcedure, WhatBatchTwoLeftUndoneGoesAgainAlone) {
    // The first values describe the server as the run finds it after batch 2. The list holds the
    // single statements expected before batch 3, in order.
    struct Case {
        std::string world;
        std::string status, running, state;
        bool batchRebuildsLog;
        std::vector<std::string> sent;  // after batch 2, up to batch 3
    };
    // Each piece has its own sign. A running value of 0 brings "updates on", a status of 16 brings
    // "emergency status" while 32768 does not, OFFLINE brings "online", and a missing log brings
    // "rebuild log". The second case shows all four signs and so gets all four statements; the
    // fourth lacks only the log.
    const Case cases[] = {
        {"the batch did it all", "32768", "1", "SUSPECT", true, {}},
        {"refused whole at compile time", "16", "0", "OFFLINE",  false,
         {"updates on", "emergency status", "online", "rebuild log"}},
        {"ended at the failed start", "32768", "1", "OFFLINE", false, {"online", "rebuild log"}},
        {"started in emergency, rebuild refused", "32768", "1", "SUSPECT", false, {"rebuild log"}},
        {"status write refused, updates installed", "16", "1", "OFFLINE", false, {"emergency status", "online", "rebuild log"}},
    };
    for (const Case& c : cases) {
        Reset();
        query.reads["status"] = {c.status};
        query.reads["running"] = {c.running};
        query.reads["state"] = {c.state};
        // The case decides whether this handler makes the log; its presence is what tells the run
        // that batch 2 did its work.
        query.on["2"] = [this, c] {
            if (c.batchRebuildsLog) files.files[query.stubLog] = "new log";
        };
        Run();
        const auto two = std::find(query.executed.begin(), query.executed.end(), "2");
        const auto three = std::find(query.executed.begin(), query.executed.end(), "3");
        std::vector<std::string> sent;
        // The reads that find out what is missing are left out, so that only the statements that
        // change something are compared.
        std::copy_if(two + 1, three, std::back_inserter(sent), [](const std::string& e) {
            return e != "status" && e != "running" && e != "state";
        });
        EXPECT_EQ(sent, c.sent) << c.world;
        EXPECT_EQ(files.files.at(log), "new log") << c.world;
        if (c.batchRebuildsLog) {
            // With the log there, batch 3 follows directly, without even the reads.
            EXPECT_EQ(*(two + 1), "3") << "nothing is asked when the log is there";
        }
    }
}

// The emergency status is stored, but only a restart of the server opens the database in bypass
// mode: the run ends before batch 3, with the data file in place and the report saying what to do.
TEST_F(RepairProcedure, RebuildThatNeedsARestartEndsTheRunWithWhatToDo) {
    // Prepares a server on which batch 2 raises no error but makes no log, and the rebuild sent
    // alone is refused with message 5023. Only the stored status differs between the two runs
    // below.
    const auto refusedWithStatus = [this](const std::string& status) {
        Reset();
        query.reads["status"] = {status};
        query.reads["state"] = {"OFFLINE"};
        query.reads["running"] = {"1"};
        // An empty handler lets the batch end without an error and without a log file.
        query.on["2"] = [] {};
        query.failures["rebuild log"] = "Database must be put in bypass recovery mode to rebuild the log.";
        query.messagesFor["rebuild log"] = {
            {5023, 1, 16, 1, "Database must be put in bypass recovery mode to rebuild the log."}};
    };
    refusedWithStatus("32768");
    Run();
    EXPECT_EQ(std::count(query.executed.begin(), query.executed.end(), "3"), 0);
    EXPECT_EQ(query.Count("updates off"), 1u);  // catalogue updates end while the server waits
    // The old log stays under its backup name: the rebuild after the restart needs its path free.
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}}));
    ASSERT_FALSE(window.results.empty());
    EXPECT_EQ(window.results.back().text, kRestartNeeded);
    EXPECT_THAT(window.results.back().details, ::testing::HasSubstr(std::string(kRestartNeeded)));
    // The run has ended in a known state, with the data file in its place, so no journal may
    // remain to offer putting files back.
    EXPECT_FALSE(files.Exists(JournalPathFor(data)));

    // The same refusal while the status is not stored is not a matter of a restart.
    refusedWithStatus("16");
    Run();
    EXPECT_NE(window.results.back().text, kRestartNeeded);
    // Here the run goes on to batch 3 and leaves the verdict to the final checks.
    EXPECT_EQ(query.Count("3"), 1u);
}

// A model database larger than the stub's size: the stub once more with the server's default size.
TEST_F(RepairProcedure, StubTooSmallForModelIsMadeAgainWithoutItsSize) {
    int attempts = 0;
    // The first stub refused with this message, the next one made.
    const auto firstRefusedWith = [&](const ServerMessage& message) {
        // Reset discards the handlers, so it has to come before they are installed. The counter is
        // shared with the handler and starts again for each refusal.
        Reset();
        attempts = 0;
        query.messagesFor["1"] = {message};
        query.on["1"] = [&] {
            // Only the first attempt throws. The second makes the stub's files, without which the
            // run would stop because the stub is not there.
            if (++attempts == 1) throw DatabaseError("The CREATE DATABASE statement failed.");
            files.files[query.stubData] = "stub";
            files.files[query.stubLog] = "stub log";
        };
    };
    firstRefusedWith({1803, 1, 17, 2, "The CREATE DATABASE statement failed. The primary file must be at least 3 MB to accommodate a copy of the model database."});
    Run();
    ASSERT_EQ(attempts, 2);
    const auto stubs = std::count_if(query.texts.begin(), query.texts.end(),
                                     [](const std::string& t) { return t.find("CREATE DATABASE") != std::string::npos; });
    EXPECT_EQ(stubs, 2);
    // Searching from the end finds the last text with a CREATE DATABASE, which is the second
    // attempt. It must not carry a size, so that the server picks one that fits its model
    // database.
    const auto second = std::find_if(query.texts.rbegin(), query.texts.rend(),
                                     [](const std::string& t) { return t.find("CREATE DATABASE") != std::string::npos; });
    EXPECT_EQ(second->find("SIZE ="), std::string::npos) << *second;
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});

    // Any other refusal of the stub stops the run as before, without a second attempt.
    firstRefusedWith({1802, 1, 16, 2, "CREATE DATABASE failed."});
    // Message 1802 tells of a failure without a reason that a different size could cure, so the
    // counter stays at 1.
    Run();
    EXPECT_EQ(attempts, 1);
}

// The status reset sets the database's options too; the report says which, to be set back.
TEST_F(RepairProcedure, ReportNamesTheOptionsTheStatusResetLeft) {
    Run();
    ASSERT_FALSE(window.results.empty());
    // The recovery model and the option names are the part of the report a user needs in order to
    // restore the earlier settings.
    EXPECT_THAT(window.results.back().details,
                ::testing::HasSubstr(OptionsReset("SIMPLE", "select into/bulkcopy、trunc. log on chkpt.、torn page detection")));
}

// A database of the chosen name, registered on the chosen data file, out of service and without its
// log: repaired where it is on the user's yes, with nothing moved; anything else stops the run.
TEST_F(RepairProcedure, RegisteredDatabaseOutOfServiceIsRepairedInPlaceOnYes) {
    const std::string question = "ask: " + ContinueInPlaceQuestion("sales", "EMERGENCY");
    // The third column says what a file is to its database: 1 for the data file and 2 for the log.
    // The blanks after the data path check again that trailing ones are ignored.
    const auto registered = [&](const std::string& dataPath) {
        return FileRows({{"master", "/sys/master.mdf", "1"}, {"sales", dataPath + "  ", "1"}, {"sales", log, "2"}});
    };
    struct Case {
        std::string what;
        std::string dataPath, status, state;
        bool logThere;
        std::vector<bool> answers;
        std::vector<std::string> shown;
    };
    const std::string exists = Info(DatabaseAlreadyExists("sales"));
    // The first four scripts hold a yes that is never used: these databases do not qualify, so the
    // run stops with the text about an existing name and asks nothing. The status 528 is 512 + 16
    // and lacks the 32768 that the qualifying cases have. Only the last database qualifies, and
    // there the no ends the run after the question.
    const Case stops[] = {
        {"the log is there", data, "32768", "SUSPECT", true, {true}, {exists}},
        {"online", data, "16", "ONLINE", false, {true}, {exists}},
        {"another data file", "/data/other.mdf", "32768", "SUSPECT", false, {true}, {exists}},
        {"offline, nothing stored", data, "528", "OFFLINE", false, {true}, {exists}},
        {"answered no", data, "32768", "SUSPECT", false, {false}, {question}},
    };
    for (const Case& c : stops) {
        SCOPED_TRACE(c.what);
        Reset();
        files.files = {{data, realData}};
        if (c.logThere) files.files[log] = "log";
        // The name is found on the server, which is what leads the run to consider a repair in
        // place.
        query.reads["row"] = {"sales"};
        query.reads["users"] = registered(c.dataPath);
        query.reads["status"] = {c.status};
        query.reads["state"] = {c.state};
        window.answers = c.answers;
        Run();
        EXPECT_EQ(window.shown, c.shown) << c.what;
        // No batch may go out, and the database must not be taken offline either, since even that
        // would change the server.
        EXPECT_EQ(query.Count("1") + query.Count("2") + query.Count("offline"), 0u) << c.what;
        EXPECT_EQ(files.files.count(data), 1u);
    }

    // Yes: the copy while the server lets go of the file, then the log rebuilt at the registered
    // path (the status is stored; the database is started from offline), and batches 3 to 8.
    Reset();
    files.files = {{data, realData}};
    window.safetyCopy = true;
    query.reads["row"] = {"sales"};
    query.reads["users"] = registered(data);
    query.reads["status"] = {"32768"};
    query.reads["state"] = {"SUSPECT"};
    // The rebuild changes what the server answers from then on. The earlier reads must show a
    // database out of service, and the final checks must find it back in service.
    query.on["rebuild log"] = [this] {
        files.files[log] = "new log";
        query.reads["status"] = {"28"};
        query.reads["state"] = {"ONLINE"};
    };
    window.answers = {true};
    Run();
    const auto copy = std::find(files.operations.begin(), files.operations.end(), "execute offline");
    // The database was taken offline before the copy, so the server had let go of the data file by
    // then.
    ASSERT_NE(copy, files.operations.end());
    // Without a stub there is no batch 1, and batch 2 is replaced by the single statements that
    // are still needed.
    EXPECT_EQ(query.Count("1") + query.Count("2"), 0u);
    EXPECT_EQ(query.Count("rebuild log"), 1u);
    for (const char* batch : {"3", "4", "5", "6", "7", "8"}) EXPECT_EQ(query.Count(batch), 1u) << batch;
    EXPECT_EQ(window.shown, (std::vector<std::string>{question, "info: 修复完成"}));
    EXPECT_EQ(files.files.at(data), realData);
    EXPECT_EQ(files.files.at(data + ".before-repair"), realData);
    EXPECT_EQ(files.files.at(log), "new log");
    // No journal is left, since nothing was moved that would have to be put back.
    EXPECT_FALSE(files.Exists(JournalPathFor(data)));
}

// A run cut short after its stub is finished or undone only on the database it made: registered under
// the journal's name on exactly the journal's data file and log. Anything else is left alone, and
// the run stops before any statement that changes something.
TEST_F(RepairProcedure, ARunCutShortIsFinishedOnlyOnTheDatabaseItMade) {
    RepairJournal journal{data, parked, log, logBackup, "sales", "127.0.0.1,1433", "2026-12-15 09:00:00"};
    journal.steps = {{"09:00:00", std::string(kStepMoves)}, {"09:00:01", std::string(kStepStub)}};
    const auto registered = [&](const std::string& dataPath, const std::string& logPath) {
        return FileRows({{"master", "/sys/master.mdf", "1"}, {"sales", dataPath, "1"}, {"sales", logPath, "2"}});
    };
    struct Case {
        std::string what;
        std::string name;      // the database name the user gives
        bool nameTaken;
        Answer users;
        std::vector<Question> answeredYes;
        std::string told;
    };
    const Case stops[] = {
        {"no database of that name", "sales", false, registered("/other/sales.mdf", "/other/sales_log.ldf"),
         {Question::FinishCutShortRun}, CutShortDatabaseNotItsOwn("sales", false)},
        {"registered on other files", "sales", true, registered("/other/sales.mdf", log), {Question::FinishCutShortRun},
         CutShortDatabaseNotItsOwn("sales", true)},
        {"another name given", "shop", true, registered(data, log), {Question::FinishCutShortRun},
         CutShortRunOfAnotherName("sales")},
        {"an undo asked for without a run cut short", "sales", false, registered("/o.mdf", "/o.ldf"),
         {Question::UndoCutShortRun}, std::string(kNothingToUndo)},
    };
    for (const Case& c : stops) {
        SCOPED_TRACE(c.what);
        Reset();
        files.files = {{parked, realData}, {data, "stub"}, {log, "stub log"}, {logBackup, "old log"}};
        if (c.what.starts_with("an undo")) files.files = {{data, realData}};
        if (!c.what.starts_with("an undo")) files.files[JournalPathFor(data)] = FormatJournal(journal);
        const auto before = files.files;
        window.databaseName = c.name;
        window.answeredYes = c.answeredYes;
        if (c.nameTaken) query.reads["row"] = {c.name};
        query.reads["users"] = c.users;
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(c.told)});
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"}));
        EXPECT_EQ(files.files, before);
    }
}

// The plan the user confirms is the run: from one setup, in the worlds where the names the run takes
// depend on what the folder holds (an unfinished copy of an earlier run, the report's name taken), a
// database of several files, and a run cut short finished or undone, every path the run touches is
// one the plan names. A copy's unfinished name, the journal's temporary name and the table of rows
// beside the report are named by the copy, the journal and the report they belong to.
TEST_F(RepairProcedure, EveryPathTheRunTouchesIsOneThePlanNamed) {
    const std::string copy = data + ".before-repair";
    const std::string report = "/data/sales_repair_20261215-090507.txt";
    const std::string second = "/data/sales_2.ndf", otherLog = "/logs/sales_log2.ldf";
    const std::string secondary = testing::DataFileBytes({.kind = DataFileKind::SecondaryData});
    RepairJournal journal{data, parked, log, logBackup, "sales", "127.0.0.1,1433", "2026-12-15 09:00:00"};
    journal.steps = {{"09:00:00", std::string(kStepMoves)}, {"09:00:01", std::string(kStepStub)}};
    const auto cutShort = [&](Question answer) {
        return [this, &journal, answer] {
            files.files = {{parked, realData}, {data, "stub"}, {log, "stub log"}, {logBackup, "old log"}};
            files.files[JournalPathFor(data)] = FormatJournal(journal);
            query.reads["row"] = {"sales"};
            query.reads["users"] = FileRows({{"master", "/sys/master.mdf", "1"}, {"sales", data, "1"}, {"sales", log, "2"}});
            window.answeredYes = {answer};
        };
    };
    const auto severalFiles = [&](std::string version, int fileVersion) {
        return [this, &second, &otherLog, &secondary, version, fileVersion] {
            files.files = {{data, testing::DataFileBytes({.version = fileVersion, .createVersion = fileVersion,
                                                            .cleanlyShutDown = false})},
                             {log, "old log"}, {second, secondary}, {otherLog, "old log 2"},
                             {second + ".before-repair.partial", "half"}};
            query.version = version;
            query.stubSecondaries = {second};
            query.primaryList = {{"2", "1", "sales", data}, {"66", "2", "sales_log", log},
                                   {"2", "3", "sales_2", second}, {"66", "4", "sales_log2", otherLog}};
        };
    };
    struct World {
        std::string what;
        std::function<void()> arrange;
        std::vector<std::string> named;  // the names the folder decides, as the plan must give them
    };
    const World worlds[] = {
        {"an unfinished copy", [&] { files.files[copy + ".partial"] = "half"; },
         {" → " + copy + "\n", copy + ".partial", report}},
        {"the report's name taken", [&] { files.files[report] = "earlier"; },
         {"/data/sales_repair_20261215-090507-2.txt"}},
        {"several files, 2000", severalFiles("8.00.2039", 539), {second + ".before-repair\n", otherLog + "_bak"}},
        {"several files, 2019", severalFiles("15.0.2000.5", 904), {second + ".before-repair\n", otherLog + "_bak"}},
        {"a run cut short, finished", cutShort(Question::FinishCutShortRun), {parked + " → " + copy}},
        {"a run cut short, undone", cutShort(Question::UndoCutShortRun), {logBackup + " → " + log}},
    };
    for (const World& w : worlds) {
        SCOPED_TRACE(w.what);
        Reset();
        window.safetyCopy = true;
        window.plan = PlanReview::Confirmed;
        w.arrange();
        Run();
        ASSERT_EQ(window.plans.size(), 1u);
        const std::string& plan = window.plans[0];
        ASSERT_EQ(window.results.size(), 1u) << window.shown.back();
        for (const std::string& name : w.named) EXPECT_THAT(plan, ::testing::HasSubstr(name)) << plan;

        // A path is named when the plan holds it whole, not as the start of a longer name.
        const auto named = [&plan](const std::string& path) {
            for (std::size_t at = plan.find(path); at != std::string::npos; at = plan.find(path, at + 1)) {
                const std::size_t end = at + path.size();
                if (end == plan.size() || (std::string_view("._-").find(plan[end]) == std::string_view::npos &&
                                           !std::isalnum(static_cast<unsigned char>(plan[end]))))
                    return true;
            }
            return false;
        };
        const auto namedWithin = [&](const std::string& path) {
            if (named(path)) return true;
            for (const std::string_view suffix : {".partial", ".new"}) {
                if (path.ends_with(suffix) && named(path.substr(0, path.size() - suffix.size()))) return true;
            }
            return path.ends_with(".csv") && named(path.substr(0, path.size() - 4) + ".txt");
        };
        std::vector<std::string> touched = files.writtenTo;
        for (const std::string& operation : files.operations) {
            if (operation.starts_with("execute ")) continue;
            const std::string paths = operation.substr(operation.find(' ') + 1);
            const std::size_t arrow = paths.find(" > ");
            touched.push_back(paths.substr(0, arrow));
            if (arrow != std::string::npos) touched.push_back(paths.substr(arrow + 3));
        }
        for (const std::string& path : touched) {
            if (path.ends_with(kPathSeparator)) continue;  // a folder, flushed after a rename in it
            EXPECT_TRUE(namedWithin(path)) << path << " is not in the plan:\n" << plan;
        }
    }
}

// Every text the repair composes is Chinese; ASCII letters only in names, numbers and SQL.
TEST_F(RepairProcedure, ComposedTextsAreChinese) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<std::string> sql = {"sp_configure 'allow updates', 0 reconfigure with override",
                                          "sp_configure 'allow updates'", "'allow updates'", "DBCC checkdb", "DBCC CHECKDB",
                                          "sp_detach_db", "master..sysdatabases", "DATABASEPROPERTYEX", "NULL"};
    std::vector<Case> cases;
    for (const std::string_view text :
         {kIdleCaption, kRunningCaption, kChooseFileFirst, kNameHoldsSeparator, kServerCheckFailed, kVersionUnreadable,
          kVersionAsRead, kDataFileNotMoved, kFilesPutBack, kDataFilePutBack, kFilesBack, kDataFileBack,
          kDataFileNowAt, kOldLogNowAt, kStubNotHere, kStubFileNotDeleted, kDataFileNotPutBack, kOtherErrors,
          kStatusUnreadable, kRepairIncomplete, kLogNotRebuilt, kDatabaseUnreadable, kUpdatesStillAllowed,
          kUpdatesUnreadable, kRepairDone, kCopyFailed, kCopyKeptAt, kMoveNotFlushed, kStopCaption, kConfirmStop, kChecksStopped, kReportSaved,
          kReportNotSaved, kStatusServerCheck, kStatusStub, kStatusLogRebuild, kStatusOptions, kStatusStopping,
          kStatusReset, kStatusFinalChecks, kStatusCloseRefused, kAttachedWithNewLog, kAttachedWithItsLog, kNewLogAt,
          kLogAt, kRepairCheckCutOff, kConfirmStopEmergency, kEmergencyCheckStopped, kStatusAttach, kStatusEmergency,
          kVerifyCheckStopped, kConnectionEndedInCheck, kVerifyCheckCutOff})
        cases.push_back({std::string(text), sql});
    cases.push_back({VerifyFoundErrors(2, "8928: Page (1:200)"), {"8928: Page (1:200)"}});
    cases.push_back({SecondCheckFoundErrors(2, 1), sql});
    cases.push_back({FindingsLine(std::vector<std::string>{RepairCheckFound(2, 3, 1), VerifyCheckFound(2, 0)}), {}});
    cases.push_back({VerifyCheckStatus(std::chrono::seconds(3), std::chrono::seconds(751)), sql});
    cases.push_back({SecondEmergencyCheckStatus(std::chrono::seconds(3)), {}});
    cases.push_back({NotEnoughSpace(8192, 10), {"MB"}});
    cases.push_back({ServerVersionNotSupported("17.0.100.1"), {"SQL Server"}});
    cases.push_back({EmergencyCheckStatus(std::chrono::seconds(751)), {}});
    cases.push_back({DatabaseAlreadyExists("Sales"), {"Sales", "sp_detach_db"}});
    cases.push_back({DatabaseLeftOnServer("Sales"), {"Sales"}});
    cases.push_back({ServerChangeUnknown("Sales"), {"Sales"}});
    for (const auto& [server, user, password] : std::vector<std::array<std::string, 3>>{
             {std::string(1, '\0'), "", ""}, {"", std::string(1, '\0'), ""}, {"", "", std::string(1, '\0')}}) {
        try {
            BuildConnectionString(server, user, password);
            ADD_FAILURE() << "accepted a NUL";
        } catch (const Exception& e) {
            cases.push_back({e.what(), {}});
        }
    }
    try {
        BuildBatch(0, "sales", "", "");
    } catch (const Exception& e) {
        cases.push_back({e.what(), {}});
    }
    // The details that the end of a run composes.
    for (const std::string label : {"status", "state"}) {
        Reset();
        query.reads[label] = {};
        Run();
        std::vector<std::string> words = sql;
        words.push_back("sales");
        for (const std::string& shown : window.shown) cases.push_back({shown.substr(6), words});
    }
    Reset();
    query.reads["version"] = {"?"};
    Run();
    cases.push_back({window.shown.back().substr(6), {}});
    for (const Case& c : cases) {
        EXPECT_EQ(testing::LettersOutside(c.text, c.words), "") << c.text;
        EXPECT_NE(testing::LettersOutside(c.text, {}).size(), c.text.size()) << c.text;  // some Chinese in it
    }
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
    EXPECT_EQ(ParkedSecondaryPathFor("/d.ndf/sales_2.NDF"), "/d.ndf/sales_2.ndf1");
    EXPECT_EQ(ParkedSecondaryPathFor("/data/sales_2.dat"), "/data/sales_2.dat.ndf1");
    EXPECT_EQ(LogPathFor("/data/", "sales"), "/data/sales_log.ldf");
    EXPECT_EQ(LogPathFor("/data/", ""), "/data/_log.ldf");
}

}  // namespace
}  // namespace quenlor

namespace quenlor {
namespace {

// The same world with the copy switched on. Reset reaches this SetUp as well, so each case of a
// table starts with the copy chosen; a test that wants none has to turn it off afterwards.
class SafetyCopy : public RepairProcedure {
protected:
    const std::string copy = "/data/sales_Data.MDF.before-repair";
    // The name is made from the database and the fake clock's fixed local time, 2026-12-15
    // 09:05:07.
    const std::string reportPath = "/data/sales_repair_20261215-090507.txt";

    void SetUp() override {
        RepairProcedure::SetUp();
        window.safetyCopy = true;
    }
};

TEST_F(SafetyCopy, IsMadeWhileTheDataFileIsParkedAndKept) {
    std::map<std::string, std::string> atStub;
    // Batch 1 takes a picture of the folder: by then the copy is complete under its final name and
    // the original paths are free.
    query.on["1"] = [&] {
        atStub = files.files;
        files.files[data] = "stub";
        files.files[log] = "stub log";
    };
    Run();
    EXPECT_EQ(atStub, Files({{parked, realData}, {logBackup, "old log"}, {copy, realData}}));
    // The source is the parked file and the target is the unfinished name, so a copy cut short can
    // never be mistaken for a complete one.
    EXPECT_EQ(files.copies, (std::vector<std::pair<std::string, std::string>>{{parked, copy + ".partial"}}));
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}, {log, "new log"}, {copy, realData}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    const std::uint64_t size = realData.size();  // even: the fake copy reports half of it
    // The fake copy reports half and then all. The progress starts at 0, is taken away when the
    // copy is done, and once more by the window double at the end of the run.
    EXPECT_EQ(window.progress, (std::vector<std::optional<int>>{0, 50, 100, std::nullopt, std::nullopt}));
    EXPECT_EQ(window.statuses.at(1), CopyStatus(0, size, std::nullopt));
    // Three readings of the clock make 0.3 seconds, so the rate is the size divided by 0.3. The
    // status at the start has no rate, as no time has passed yet.
    EXPECT_EQ(window.statuses.at(3), CopyStatus(size, size, static_cast<double>(size) / 0.3));  // the fake clock moves 100 ms per reading
    ASSERT_EQ(window.results.size(), 1u);
    EXPECT_NE(window.results[0].details.find("修复前的数据文件副本：" + copy), std::string::npos);
}

TEST_F(SafetyCopy, NeverOverwritesAnEarlierCopy) {
    // The first two names are taken, so the copy gets the number 3. An earlier copy may hold the
    // only undamaged data, so it is never written over.
    files.files[copy] = "first";
    files.files[copy + "-2"] = "second";
    Run();
    EXPECT_EQ(files.files[copy], "first");
    EXPECT_EQ(files.files[copy + "-2"], "second");
    EXPECT_EQ(files.files[copy + "-3"], realData);
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
}

TEST_F(SafetyCopy, AStoppedCopyPutsTheFilesBackBeforeTheServerIsAsked) {
    struct Case {
        std::string what;
        std::function<void(FakeFiles&)> fault;
        std::string shown;
    };
    const std::string copy = this->copy;
    const std::vector<Case> cases = {
        {"too little space", [](FakeFiles& f) { f.freeSpace = 8; }, NotEnoughSpace(1, 0)},
        {"the copy fails", [](FakeFiles& f) { f.copyFails = true; }, std::string(kCopyFailed) + copy},
        {"the unfinished name is taken meanwhile", [&](FakeFiles& f) { f.takenAtCopy = {copy + ".partial"}; },
         std::string(kCopyFailed) + copy},
        {"the copy cannot be flushed", [&](FakeFiles& f) { f.flushFailsAfter = {"copy " + parked + " > " + copy + ".partial"}; },
         std::string(kCopyFailed) + copy},
        {"the copy cannot take its name", [&](FakeFiles& f) { f.unmovable = {copy + ".partial"}; },
         std::string(kCopyFailed) + copy},
        {"the copy's name cannot be flushed",
         [&](FakeFiles& f) { f.flushFailsAfter = {"rename " + copy + ".partial > " + copy}; },
         std::string(kCopyFailed) + copy},
    };
    for (const Case& c : cases) {
        Reset();
        c.fault(files);
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + c.shown}) << c.what;
        EXPECT_EQ(window.statusesBehind.back(), "") << c.what;
        EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}})) << c.what;
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users+list"})) << c.what;
        EXPECT_TRUE(files.written.empty()) << c.what;
        EXPECT_TRUE(window.Idle()) << c.what;
        EXPECT_EQ(window.statuses.back(), "") << c.what;
    }
}

// A run that stops between the copy and the report names the copy last.
TEST_F(SafetyCopy, AStopAfterTheCopyNamesIt) {
    struct Case {
        std::string what;
        std::function<void(FakeServer&, FakeFiles&)> fault;
    };
    // These stops come after the copy is complete. It is kept, and since no report is written, the
    // dialog is the only place where the user learns of it.
    const std::vector<Case> cases = {
        {"the stub is refused", [](FakeServer& q, FakeFiles&) { q.failures["1"] = "CREATE DATABASE failed"; }},
        {"the stub is made elsewhere", [](FakeServer& q, FakeFiles&) { q.on["1"] = [] {}; }},
        {"a stub file stays", [this](FakeServer&, FakeFiles& f) { f.undeletable = {log}; }},
    };
    for (const Case& c : cases) {
        Reset();
        c.fault(query, files);
        Run();
        // One dialog, the copy named last.
        ASSERT_EQ(window.shown.size(), 1u) << c.what;
        EXPECT_THAT(window.shown.back(), StartsWith("error: ")) << c.what;
        // The line feed before the text shows that the copy has a line of its own, after the
        // reason for the stop.
        EXPECT_THAT(window.shown.back(), EndsWith("\n" + std::string(kCopyKeptAt) + copy)) << c.what;
        EXPECT_EQ(files.files[copy], realData) << c.what;
        EXPECT_TRUE(window.results.empty()) << c.what;
        EXPECT_TRUE(window.Idle()) << c.what;
    }
}

// The copy is written under its unfinished name, flushed, renamed and its folder flushed before
// the server is asked anything; each move the server depends on is flushed before the next statement.
TEST_F(SafetyCopy, TheCopyAndEveryMoveAreOnTheDiskBeforeTheServerActsOnThem) {
    Run();
    const std::string journal = data + ".repair-journal";
    const std::vector<std::string> expected = {
        "execute version+row",
        "execute users+list",
        "delete " + journal + ".new",
        "rename " + journal + ".new > " + journal,
        "rename " + log + " > " + logBackup,
        "flush /data/",
        "rename " + data + " > " + parked,
        "flush /data/",
        "copy " + parked + " > " + copy + ".partial",
        "flush " + copy + ".partial",
        "rename " + copy + ".partial > " + copy,
        "flush /data/",
        "execute 1",
        "delete " + data,
        "delete " + log,
        "rename " + parked + " > " + data,
        "flush /data/",
        "execute 2",
    };
    ASSERT_GE(files.operations.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(files.operations.begin(), files.operations.begin() + expected.size()), expected);
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
}

// A move whose folder cannot be flushed stops the run before the next statement: the files go
// back where they can.
TEST_F(SafetyCopy, AMoveThatCannotBeFlushedStopsTheRun) {
    struct Case {
        std::string afterMove;
        std::vector<std::string> shown;
        std::vector<std::string> executed;
        std::map<std::string, std::string> files;
    };
    const std::string notFlushed = std::string(kMoveNotFlushed) + "/data/";
    const std::vector<Case> cases = {
        {"rename " + log + " > " + logBackup, {notFlushed}, {"version+row", "users+list"}, {{data, realData}, {log, "old log"}}},
        {"rename " + data + " > " + parked, {notFlushed}, {"version+row", "users+list"}, {{data, realData}, {log, "old log"}}},
        {"rename " + parked + " > " + data,
         {notFlushed, std::string(kCopyKeptAt) + copy},
         {"version+row", "users+list", "1"},
         {{data, realData}, {logBackup, "old log"}, {copy, realData}}},
    };
    for (const Case& c : cases) {
        Reset();
        files.flushFailsAfter = {c.afterMove};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(c.shown)}) << c.afterMove;
        EXPECT_EQ(query.executed, c.executed) << c.afterMove;
        EXPECT_EQ(files.files, c.files) << c.afterMove;
        EXPECT_TRUE(window.Idle()) << c.afterMove;
    }
}

// What a run stopped in the middle of its copy left under the unfinished name of one of this
// data file's copy names is removed and named in the report; its number is free again. The copy
// takes the name the plan gave it: when the unfinished copy under that name cannot be removed, the
// copy stops the run with the files put back.
TEST_F(SafetyCopy, UnfinishedCopiesOfEarlierRunsAreRemovedAndReported) {
    struct Case {
        std::string what;
        std::set<std::string> undeletable;
        std::string newCopy;  // empty: the copy stops the run
        std::vector<std::string> removed;
    };
    const std::string other = "/data/other.mdf.before-repair.partial";
    const std::vector<Case> cases = {
        {"all removed", {}, copy, {copy + ".partial", copy + "-3.partial"}},
        {"the one under the copy's name stays", {copy + ".partial"}, "", {copy + "-3.partial"}},
    };
    for (const Case& c : cases) {
        Reset();
        files.files[copy + ".partial"] = "half";
        files.files[copy + "-2"] = "second";
        files.files[copy + "-3.partial"] = "half";
        files.files[copy + "-x.partial"] = "not of this naming";
        files.files[copy + ".partial.old"] = "not of this naming";
        files.files[other] = "another data file's";
        files.undeletable = c.undeletable;
        window.plan = PlanReview::Confirmed;
        Run();
        ASSERT_EQ(window.plans.size(), 1u) << c.what;
        EXPECT_THAT(window.plans[0], ::testing::HasSubstr(" → " + copy + "\n")) << c.what;
        EXPECT_EQ(files.files[copy + "-2"], "second") << c.what;
        EXPECT_EQ(files.files.count(copy + ".partial"), c.undeletable.size()) << c.what;
        EXPECT_FALSE(files.Exists(copy + "-3.partial")) << c.what;
        for (const std::string& kept : {copy + "-x.partial", copy + ".partial.old", other})
            EXPECT_TRUE(files.Exists(kept)) << c.what << kept;
        if (c.newCopy.empty()) {
            EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + std::string(kCopyFailed) + copy}) << c.what;
            EXPECT_EQ(files.files.at(data), realData) << c.what;
            EXPECT_FALSE(files.Exists(copy)) << c.what;
            continue;
        }
        EXPECT_EQ(files.files[c.newCopy], realData) << c.what;
        ASSERT_EQ(window.results.size(), 1u) << c.what;
        std::string lines;
        for (const std::string& path : c.removed) lines += "已删除上次未完成的数据文件副本：" + path + "\n";
        EXPECT_NE(window.results[0].details.find("修复前的数据文件副本：" + c.newCopy + "\n" + lines), std::string::npos)
            << c.what << window.results[0].details;
    }
}

TEST_F(SafetyCopy, UnknownFreeSpaceLeavesTheVerdictToTheCopy) {
    // If the free space cannot be found out, the run does not stop; the copy itself fails if the
    // space is too small.
    files.freeSpace = std::nullopt;
    Run();
    EXPECT_EQ(files.files[copy], realData);
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
}

TEST_F(SafetyCopy, UncheckedMakesNoCopy) {
    window.safetyCopy = false;
    Run();
    EXPECT_TRUE(files.copies.empty());
    EXPECT_FALSE(files.Exists(copy));
}

TEST_F(SafetyCopy, StatusLineFollowsTheSteps) {
    // The copy is turned off so that its changing progress lines do not mix with the names of the
    // steps.
    window.safetyCopy = false;
    Run();
    // The window double evaluates each status at 0 and at 751 seconds and joins the two when they
    // differ. Only a text with a running time therefore appears as a pair, and 751 seconds are 12
    // minutes and 31 seconds.
    const std::string check1 = RepairCheckStatus(1, std::chrono::seconds(0)) + " | " +
                               RepairCheckStatus(1, std::chrono::seconds(751));
    const std::string check2 = RepairCheckStatus(2, std::chrono::seconds(0)) + " | " +
                               RepairCheckStatus(2, std::chrono::seconds(751));
    // The empty text at the end comes from the end of the run, which clears the last step from the
    // window.
    EXPECT_EQ(window.statuses, (std::vector<std::string>{std::string(kStatusServerCheck), std::string(kStatusStub),
                                                         std::string(kStatusLogRebuild), std::string(kStatusOptions),
                                                         check1, check2, std::string(kStatusReset),
                                                         std::string(kStatusFinalChecks), ""}));
    EXPECT_NE(check1.find("已用时 12:31"), std::string::npos);
}

TEST_F(SafetyCopy, ReportHoldsTheStepsTheChecksSummariesAndThePathsButNeverThePassword) {
    window.password = "Pa55-w0rd;secret";
    query.messagesFor["2"] = {{5029, 1, 10, 1, "Warning: The log for database 'sales' has been rebuilt."}};
    query.messagesFor["5"] = {
        {8928, 1, 16, 1, "Object ID 1: page (1:9) could not be processed."},
        {8989, 1, 10, 1, "CHECKDB found 0 allocation errors and 3 consistency errors in database 'sales'."},
        {8912, 1, 10, 1, "CHECKDB fixed 0 allocation errors and 3 consistency errors in database 'sales'."}};
    query.messagesFor["6"] = {
        {8989, 1, 10, 1, "CHECKDB found 0 allocation errors and 0 consistency errors in database 'sales'."}};
    Run();

    ASSERT_EQ(window.results.size(), 1u);
    const auto& [text, note, details, saved, cost, costTable] = window.results[0];
    EXPECT_EQ(text, "修复完成");
    EXPECT_EQ(note, std::string(kReportSaved) + reportPath);
    EXPECT_EQ(files.written, (std::map<std::string, std::string>{{reportPath, details}}));
    for (const std::string expected :
         {"数据库：sales", "服务器：127.0.0.1,1433，登录名：sa", "开始时间：2026-12-15 09:05:07", "  修复完成",
          "第 1 次修复检查（批处理 5）：完成",
          "    8989（级别 10，状态 1）：CHECKDB found 0 allocation errors and 3 consistency errors in database 'sales'.",
          "    8912（级别 10，状态 1）：CHECKDB fixed 0 allocation errors and 3 consistency errors in database 'sales'.",
          "CHECKDB found 0 allocation errors and 0 consistency errors", "5029（级别 10，状态 1）",
          "原日志文件保存在：/data/sales_log.ldf_bak", "修复前的数据文件副本：/data/sales_Data.MDF.before-repair",
          "REPAIR_ALLOW_DATA_LOSS 可能已删除"})
        EXPECT_NE(details.find(expected), std::string::npos) << expected << "\n" << details;
    EXPECT_EQ(details.find("Pa55"), std::string::npos);
    EXPECT_EQ(details.find("secret"), std::string::npos);

    // A second run within the same second does not write over the first report.
    window.shown.clear();
    files.files = {{data, realData}};
    Run();
    EXPECT_EQ(files.written.size(), 2u);
    EXPECT_EQ(window.results.back().note, std::string(kReportSaved) + "/data/sales_repair_20261215-090507-2.txt");
}

TEST_F(SafetyCopy, ReportOfARunWithoutCopyOrOldLogSaysSo) {
    window.safetyCopy = false;
    // With no old log and no copy the report must say so in words, since a missing line could be
    // taken for an oversight.
    files.files = {{data, realData}};
    files.written["/data/x"] = "";
    Run();
    const std::string& details = window.results.at(0).details;
    EXPECT_NE(details.find("没有原日志文件被移开。"), std::string::npos);
    EXPECT_NE(details.find("没有制作修复前的数据文件副本。"), std::string::npos);
}

TEST_F(SafetyCopy, AReportThatCannotBeWrittenIsSaidSo) {
    files.files[reportPath] = "in the way";
    // The plain name and the numbers 2 to 999 are taken, which leaves the report no name to use.
    // The search has to end there and not run on forever.
    for (int n = 2; n <= 999; ++n) files.files["/data/sales_repair_20261215-090507-" + std::to_string(n) + ".txt"] = "";
    Run();
    EXPECT_EQ(window.results.at(0).note, std::string(kReportNotSaved));
    // The repair itself succeeded, so the completion stands and only the note tells of the missing
    // report.
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
}

// A stop during a check cancels it through the query component; the other check is skipped, the
// status reset and single user off still run, and the end says the checks were stopped, not that the
// repair is complete.
TEST_F(SafetyCopy, StoppingTheChecksRunsTheResetsAndSaysSo) {
    for (const int stoppedIn : {5, 6}) {
        SCOPED_TRACE(stoppedIn);
        Reset();
        query.on[std::to_string(stoppedIn)] = [&] {
            ASSERT_TRUE(window.stop);
            EXPECT_EQ(window.stopQuestion, kConfirmStop);
            EXPECT_EQ(window.button2Caption, kStopCaption);
            EXPECT_TRUE(window.button2Enabled);
            window.stop();
            window.stop();  // a second click while the cancel is under way
            throw DatabaseError("Operation canceled");
        };
        Run();
        const std::vector<std::string> batches =
            stoppedIn == 5
                ? std::vector<std::string>{"version+row", "users+list", "1", "2", "3", "4", "tables", "5", "tables", "7", "8"}
                : std::vector<std::string>{"version+row", "users+list", "1", "2", "3", "4", "tables", "5", "6", "tables", "7",
                                           "8"};
        EXPECT_EQ(query.executed, Executions(batches, finalReads));
        EXPECT_EQ(query.cancels, 1);
        // A stopped check proves nothing, however the database's state reads.
        EXPECT_EQ(window.shown, (std::vector<std::string>{Info(kChecksStopped)}));
        EXPECT_EQ(window.stopOffers, (std::vector<std::string>{"offered with 停止检查 enabled",
                                                               "withdrawn with 停止检查 enabled"}));
        EXPECT_EQ(window.buttonStates, (std::vector<std::string>{"正在修复中... disabled"}));
        const std::string& details = window.results.at(0).details;
        EXPECT_NE(details.find(BatchStepName(stoppedIn) + "：已停止"), std::string::npos) << details;
        if (stoppedIn == 5) {
            EXPECT_NE(details.find(BatchStepName(6) + "：未执行"), std::string::npos) << details;
        }
        EXPECT_NE(details.find("修复检查被用户停止"), std::string::npos);
        EXPECT_TRUE(window.Idle());
    }
}

TEST(StatusTexts, FormatTimesSizesAndRates) {
    EXPECT_EQ(FormatElapsed(std::chrono::seconds(0)), "0:00");
    EXPECT_EQ(FormatElapsed(std::chrono::seconds(751)), "12:31");
    // The value is 3600 + 120 + 3 seconds. Hours appear only once there are any, and the minutes
    // then take two digits.
    EXPECT_EQ(FormatElapsed(std::chrono::seconds(3723)), "1:02:03");
    EXPECT_EQ(FormatSize(0), "0.0 MB");
    // The number is 1.2 times 2 to the power of 30, rounded up to a whole byte; sizes count in
    // units of 1024.
    EXPECT_EQ(FormatSize(std::uint64_t{1288490189}), "1.2 GB");
    EXPECT_EQ(FormatSize(std::uint64_t{8} << 30), "8.0 GB");
    EXPECT_EQ(CopyStatus(std::uint64_t{1288490189}, std::uint64_t{8} << 30, std::nullopt),
              "正在复制数据文件… 1.2 GB / 8.0 GB");
    // The rate is given in bytes per second and shown in units of 2 to the power of 20. A single
    // byte rounds to 0.0 MB.
    EXPECT_EQ(CopyStatus(0, 1, 350.0 * (1 << 20)), "正在复制数据文件… 0.0 MB / 0.0 MB（350 MB/s）");
    EXPECT_EQ(RepairCheckStatus(1, std::chrono::seconds(751)), "正在执行修复检查（第 1 次，共 2 次）… 已用时 12:31");
    // The need rounds up and the free space rounds down, so one byte needs 1 MB and a byte short
    // of 2 MB offers 1. The message can then never show enough room where the copy would not fit.
    EXPECT_EQ(MegabytesNeeded(1), 1u);
    EXPECT_EQ(MegabytesNeeded(std::uint64_t{1} << 20), 1u);
    EXPECT_EQ(MegabytesFree((std::uint64_t{2} << 20) - 1), 1u);
    EXPECT_EQ(NotEnoughSpace(8192, 10), "磁盘空间不足，无法复制数据文件（需要 8192 MB，可用 10 MB）。未做任何修改。");
}

}  // namespace
}  // namespace quenlor
