#include "repair/repair_procedure.h"

#include "platform/errors.h"
#include "repair/repair_journal.h"
#include "repair/repair_report.h"
#include "repair/repair_statements.h"
#include "repair/preflight.h"
#include "repair/run_paths.h"
#include "repair/safety_copy.h"
#include "repair/status_texts.h"
#include "tests/repair/composed_text.h"
#include "tests/repair/repair_fakes.h"
#include "tests/repair/statement_shapes.h"
#include "tests/support/data_file_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// Plays the server: batch 1 creates the stub's files like a server on this machine, batch 2
// the new log; each read is answered from a table.
class FakeQuery : public Query {
public:
    explicit FakeQuery(FakeFiles& files) : files_(files) {}

    std::string connectionString;
    std::function<void()> onOpen = [] {};
    std::map<int, std::function<void()>> onBatch;  // replaces the default behaviour of a batch
    // A statement of batch 2 or 7 sent alone ("updates on", "emergency status", "online",
    // "rebuild log", "updates off"), and what replaces its default behaviour.
    std::map<std::string, std::function<void()>> onPiece;
    std::map<std::string, std::vector<ServerMessage>> pieceMessages;  // what the server says to each
    std::vector<std::string> texts;  // every execution's statements
    std::vector<std::string> executed;  // a repair batch's number, or the reads of the batch ("version+row")
    std::vector<bool> unlimited;        // whether each execution had no time-out
    std::map<int, std::vector<ServerMessage>> batchMessages;  // what the server says to each batch
    int cancels = 0;
    std::string stubData = "/data/sales_Data.MDF", stubLog = "/data/sales_log.ldf";
    std::map<std::string, Answer> reads = UsualReads();

    // A 2000-generation server after a successful repair.
    static std::map<std::string, Answer> UsualReads() {
        return {{"version", {"8.00.2039"}}, {"row", {}},         {"status", {"28"}},    {"state", {"ONLINE"}},
                {"files", {"2"}},           {"running", {"0"}}, {"configured", {"0"}}, {"users", FileRows({})}, {"recovery", {"SIMPLE"}}};
    }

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
    void Cancel() override { ++cancels; }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return results_; }

    std::size_t Count(const std::string& execution) const {
        return static_cast<std::size_t>(std::count(executed.begin(), executed.end(), execution));
    }

private:
    void Run(bool withoutTimeout) {
        results_.clear();
        messages_.clear();
        unlimited.push_back(withoutTimeout);
        texts.push_back(Text());
        if (const std::string piece = PieceName(); !piece.empty()) {
            executed.push_back(piece);
            files_.operations.push_back("execute " + piece);
            if (pieceMessages.count(piece)) messages_ = pieceMessages[piece];
            if (onPiece.count(piece)) {
                onPiece[piece]();
            } else if (piece == "rebuild log") {
                files_.files[stubLog] = "new log";
            }
            return;
        }
        const int batch = BatchNumber();
        if (batch < 0) return AnswerReads();
        executed.push_back(std::to_string(batch));
        files_.operations.push_back("execute " + std::to_string(batch));
        if (batchMessages.count(batch)) messages_ = batchMessages[batch];
        if (onBatch.count(batch)) {
            onBatch[batch]();
        } else if (batch == 1) {
            files_.files[stubData] = "stub";
            files_.files[stubLog] = "stub log";
        } else if (batch == 2) {
            files_.files[stubLog] = "new log";
        }
    }

    // Like the server, every statement of a batch runs; the first error is raised at the end.
    void AnswerReads() {
        std::string labels;
        std::optional<std::string> firstError;
        for (const std::string& line : lines_) {
            const std::string label = ReadLabel(line);
            labels += (labels.empty() ? "" : "+") + label;
            const Answer& answer = reads.at(label);
            if (answer.error) {
                if (!firstError) firstError = answer.error;
                continue;
            }
            results_.push_back(AnswerSet(answer));
        }
        executed.push_back(labels);
        files_.operations.push_back("execute " + labels);
        if (firstError) throw DatabaseError(*firstError);
    }

    // The reads, the statements of batches 2 and 7 sent alone, and the batches, each recognised by
    // the builder that makes it.
    static const testing::StatementShapes& Reads() {
        using namespace testing;
        static const StatementShapes shapes({
            {"version", {BuildVersionRead()}},
            {"row", {BuildDatabaseRowRead(kAnyName)}},
            {"users", {BuildRegisteredFilesRead2000()}},
            {"users", {BuildRegisteredFilesReadLater()}},
            {"recovery", {BuildRecoveryModelRead(kAnyName)}},
            {"status", {BuildStatusRead(kAnyName)}},
            {"state", {BuildLiveStateRead(kAnyName)}},
            {"files", {BuildFileListRead(kAnyName)}},
            {"running", {BuildRunningUpdatesRead()}},
            {"configured", {BuildConfiguredUpdatesRead()}},
        });
        return shapes;
    }
    static const testing::StatementShapes& Pieces() {
        using namespace testing;
        static const StatementShapes shapes({
            {"updates on", {BuildLogRebuildStep(LogRebuildStep::UpdatesOn, kAnyName, kAnyLogPath)}},
            {"emergency status", {BuildLogRebuildStep(LogRebuildStep::EmergencyStatus, kAnyName, kAnyLogPath)}},
            {"online", {BuildLogRebuildStep(LogRebuildStep::Online, kAnyName, kAnyLogPath)}},
            {"rebuild log", {BuildLogRebuildStep(LogRebuildStep::RebuildLog, kAnyName, kAnyLogPath)}},
            {"offline", {BuildSetOffline(kAnyName)}},
            {"updates off", {BuildUpdatesOff()}},
        });
        return shapes;
    }
    static const testing::StatementShapes& Batches() {
        using namespace testing;
        static const StatementShapes shapes = [] {
            std::vector<std::pair<std::string, std::vector<std::string>>> batches;
            for (int batch = kFirstBatch; batch <= kLastBatch; ++batch)
                batches.emplace_back(std::to_string(batch), BuildBatch(batch, kAnyName, kAnyDataPath, kAnyLogPath));
            batches.emplace_back("1", BuildStubWithoutSize(kAnyName, kAnyDataPath));
            return StatementShapes(std::move(batches));
        }();
        return shapes;
    }

    static std::string ReadLabel(const std::string& statement) {
        const std::string label = Reads().LabelOf({statement});
        return label.empty() ? "unknown: " + statement : label;
    }

    std::string PieceName() const { return Batches().LabelOf(lines_).empty() ? Pieces().LabelOf(lines_) : std::string(); }

    int BatchNumber() const {
        const std::string label = Batches().LabelOf(lines_);
        if (label.empty()) return -1;
        const int number = std::stoi(label);
        if (number == 1) checks_ = 0;  // a new run
        // Batches 5 and 6 are the same check, sent twice.
        if (number == 5 || number == 6) return checks_++ % 2 == 0 ? 5 : 6;
        return number;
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
    const std::vector<std::string> finalReads = {"status", "state", "files", "running", "configured", "recovery"};

    // A primary data file of the server's own version, named as the database is.
    const std::string realData = testing::DataFileBytes({.version = 539, .createVersion = 539, .cleanlyShutDown = false});

    FakeWindow window;
    FakeFiles files;
    FakeQuery query{files};
    FakeClock clock;

    void SetUp() override {
        window.fileName = data;
        files.files = {{data, realData}, {log, "old log"}};
    }
    void Run() { RunRepair(window.Request(), window, query, files, clock); }
    static std::function<void()> Fails(const std::string& message) {
        return [message] { throw DatabaseError(message); };
    }
    std::map<std::string, std::string> Files(std::initializer_list<std::pair<const std::string, std::string>> f) {
        return f;
    }
    static std::vector<std::string> Executions(std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }
    static std::string Info(std::string_view text) { return "info: " + std::string(text); }
};

TEST_F(RepairProcedure, TypicalRunPutsTheDataFileBackAndReportsCompletion) {
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}, {log, "new log"}}));
    EXPECT_EQ(query.executed, Executions({"version+row", "users", "1", "2", "3", "4", "5", "6", "7", "8"}, finalReads));
    EXPECT_EQ(query.unlimited, (std::vector<bool>{false, false, false, false, false, false, true, true, false, false, false,
                                                  false, false, false, false, false}));
    EXPECT_EQ(query.connectionString,
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=pw;User ID=sa;Data Source=127.0.0.1,1433");
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    EXPECT_EQ(window.buttonStates, std::vector<std::string>{"正在修复中... disabled"});
    EXPECT_EQ(window.statusesBehind, std::vector<std::string>{""});  // no step's status behind the end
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
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_TRUE(window.Idle());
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
        FakeFiles files;
        FakeQuery query{files};
        FakeWindow window;
        window.fileName = data;
        files.files = {{data, c.bytes}, {log, "old log"}};
        query.reads["version"] = {c.serverVersion};
        window.answers = c.answers;
        RunRepair(window.Request(), window, query, files, clock);
        EXPECT_EQ(window.shown, c.shown);
        EXPECT_EQ(files.startsRead, std::vector<std::string>{data});
        const bool repaired = c.shown.back() == done;
        if (!repaired) {
            EXPECT_EQ(files.files, Files({{data, c.bytes}, {log, "old log"}}));
            EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users"}));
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
    ASSERT_EQ(window.results.size(), 1u);
    const std::string& details = window.results[0].details;
    for (const std::string fact :
         {"数据文件（修复前读取）：", "文件类型：主数据文件", "文件中的数据库名：sales", "数据库版本：539（SQL Server 2000）",
          "创建时的版本：539（SQL Server 2000）", "已正常关闭：否", "第 0 页：校验和相符", "第 9 页：校验和相符"})
        EXPECT_NE(details.find(fact), std::string::npos) << fact;
}

TEST_F(RepairProcedure, LoginFailureTouchesNoFile) {
    query.onOpen = Fails("Login failed for user 'sa'.");
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: Login failed for user 'sa'."});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_TRUE(query.executed.empty());
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, FieldTheClientCannotTakeIsRefusedBeforeConnecting) {
    window.password = std::string("p\0w", 3);
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: 密码中含有空字符，无法连接服务器。"});
    EXPECT_TRUE(query.connectionString.empty());
    EXPECT_TRUE(query.executed.empty());
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_TRUE(window.Idle());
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
        SetUp();
        window.shown.clear();
        query.executed.clear();
        window.databaseName = c.name;
        query.reads["version"] = c.version;
        query.reads["row"] = c.row;
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(c.shown)}) << c.shown;
        // A database of that name: whether it is the one to repair in place is asked of its files.
        const std::vector<std::string> reads =
            c.shown == exists ? std::vector<std::string>{"version+row", "users"} : std::vector<std::string>{"version+row"};
        EXPECT_EQ(query.executed, reads);
        EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
        EXPECT_TRUE(window.Idle());
    }
    EXPECT_EQ(DatabaseAlreadyExists("Sales"), exists);
    EXPECT_EQ(ServerVersionNotSupported("17.0.100.1"), unsupported);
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
        SetUp();
        window.shown.clear();
        query.executed.clear();
        query.reads["version"] = {{c.version}};
        query.reads["users"] = c.users;
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(c.shown)}) << c.what;
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users"})) << c.what;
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
    const bool caseFolds = true;
#else
    const bool caseFolds = false;
#endif
    struct Case {
        std::string registered;
        bool stops;
    };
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
        SetUp();
        window.shown.clear();
        query.reads["users"] = FileRows({{"other", c.registered}});
        Run();
        ASSERT_FALSE(window.shown.empty());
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
    const RepairJournal expected{data, parked, log, logBackup, "sales", "127.0.0.1,1433", "2026-12-15 09:05:07"};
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
        SetUp();
        window = FakeWindow();
        window.fileName = data;
        window.password = "secret pw";
        std::optional<std::string> duringStub;
        query.onBatch[1] = [&] {
            duringStub = files.ReadText(journal);
            c.stub();
        };
        Run();
        ASSERT_TRUE(duringStub) << c.what;
        EXPECT_EQ(*duringStub, FormatJournal(expected)) << c.what;
        EXPECT_EQ(duringStub->find("secret"), std::string::npos) << c.what;
        EXPECT_FALSE(files.Exists(journal)) << c.what;
        EXPECT_FALSE(files.Exists(journal + ".new")) << c.what;
        EXPECT_EQ(window.shown.back(), c.lastShown) << c.what;
    }
}

// A journal that cannot be written, or one that an earlier run left for this data file, stops the
// run before any file moves.
TEST_F(RepairProcedure, JournalThatCannotBeWrittenStopsTheRunBeforeAnyFileMoves) {
    const std::string journal = data + ".repair-journal";
    for (const bool leftover : {false, true}) {
        SetUp();
        window.shown.clear();
        query.executed.clear();
        files.unwritable.clear();
        if (leftover) {
            files.files[journal] = "an earlier run's";
        } else {
            files.unwritable = {journal + ".new"};
        }
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(std::string(kJournalNotWritten) + journal)}) << leftover;
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users"})) << leftover;
        auto expectedFiles = Files({{data, realData}, {log, "old log"}});
        if (leftover) expectedFiles[journal] = "an earlier run's";
        EXPECT_EQ(files.files, expectedFiles) << leftover;
        EXPECT_TRUE(files.written.empty()) << leftover;
        EXPECT_TRUE(window.Idle()) << leftover;
    }
}

TEST_F(RepairProcedure, OlderVersionsRunAsUsual) {
    for (const std::string version : {"8.00.2039", "8.00.194", "7.00.1063", "8"}) {
        SetUp();
        window.shown.clear();
        query.reads["version"] = {{version}};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"}) << version;
    }
}

// After a refused stub, the files go back, and the server is asked whether it now holds a
// database of that name: only then is "nothing changed" said.
TEST_F(RepairProcedure, RefusedStubPutsTheFilesBackAndSaysWhatChanged) {
    struct Case {
        bool oldLog;
        Answer rowAfter;
        std::vector<std::string> shown;
    };
    const std::string error = "CREATE DATABASE failed.";
    for (const Case& c : {
             Case{true, {}, {error, std::string(kFilesPutBack)}},
             Case{false, {}, {error, std::string(kDataFilePutBack)}},
             // The stub was created on another machine's disk, then the batch failed.
             Case{true, {{"sales"}}, {error, std::string(kFilesBack), DatabaseLeftOnServer("sales")}},
             Case{false, {{"sales"}}, {error, std::string(kDataFileBack), DatabaseLeftOnServer("sales")}},
             Case{true, Refused("Connection lost."),
                  {error, std::string(kFilesBack), ServerChangeUnknown("sales") + "Connection lost."}},
         }) {
        SetUp();
        if (!c.oldLog) files.files.erase(log);
        window.shown.clear();
        query.executed.clear();
        query.onBatch[1] = [&] {
            query.reads["row"] = c.rowAfter;
            throw DatabaseError("CREATE DATABASE failed.");
        };
        query.reads["row"] = {};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(c.shown)});
        EXPECT_EQ(window.statusesBehind.back(), "");
        EXPECT_EQ(files.files.at(data), realData);
        EXPECT_EQ(files.files.count(log), c.oldLog ? 1u : 0u);
        EXPECT_EQ(files.files.size(), c.oldLog ? 2u : 1u);
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users", "1", "row"}));
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(RepairProcedure, StubLeftOnTheDataFilesPathIsNotOverwritten) {
    query.onBatch[1] = [&] {
        files.files[data] = "stub";
        files.files[log] = "stub log";
        query.reads["row"] = {{"sales"}};
        throw DatabaseError("Device activation error.");
    };
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"Device activation error.", std::string(kDataFileNowAt) + parked,
                                                                 std::string(kOldLogNowAt) + logBackup,
                                                                 DatabaseLeftOnServer("sales")})});
    EXPECT_EQ(files.files,
              Files({{data, "stub"}, {log, "stub log"}, {parked, realData}, {logBackup, "old log"}}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, OnlyThisRunsMovesAreUndone) {
    // No old log: a backup left by an earlier run stays where it is, and nothing appears at the log's path.
    files.files = {{data, realData}, {logBackup, "older log"}};
    query.onBatch[1] = Fails("CREATE DATABASE failed.");
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "older log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"CREATE DATABASE failed.", std::string(kDataFilePutBack)})});

    // An old log and a leftover backup: the old log never moved, so it stays.
    files.files = {{data, realData}, {log, "old log"}, {logBackup, "older log"}};
    window.shown.clear();
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}, {logBackup, "older log"}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog({"CREATE DATABASE failed.", std::string(kDataFilePutBack)})});
}

TEST_F(RepairProcedure, LeftoverParkedFileStopsBeforeTheServerIsAsked) {
    files.files[parked] = "leftover";
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: 数据文件无法移动，未做任何修改：" + data});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}, {parked, "leftover"}}));
    EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users"}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, StubMadeElsewhereStopsTheRun) {
    query.onBatch[1] = [] {};
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + std::string(kStubNotHere)});
    EXPECT_EQ(window.statusesBehind, std::vector<std::string>{""});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}}));
    EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users", "1"}));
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
        SetUp();
        files.undeletable = c.undeletable;
        files.unmovable.clear();
        query.executed.clear();
        window.shown.clear();
        query.onBatch[1] = [&] {
            files.files[data] = "stub";
            files.files[log] = "stub log";
            files.unmovable = c.unmovable;
        };
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(c.shown)});
        EXPECT_EQ(files.files.at(c.dataFileAt), realData);
        EXPECT_EQ(files.files.at(logBackup), "old log");
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users", "1"}));
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(RepairProcedure, NoOldLogAndLeftoverLogBackup) {
    files.files.erase(log);
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "new log"}}));

    // A backup left over from an earlier run keeps the old log where it is.
    files.files = {{data, realData}, {log, "old log"}, {logBackup, "older log"}};
    query.onBatch[1] = Fails("Cannot create file '" + log + "' because it already exists.");
    window.shown.clear();
    Run();
    EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}, {logBackup, "older log"}}));
    EXPECT_EQ(window.shown.size(), 1u);
}

TEST_F(RepairProcedure, EditedNameIsUsedForLogPathsAndStatements) {
    window.databaseName = "shop";
    files.files = {{data, realData}, {"/data/shop_log.ldf", "old log"}};
    query.stubLog = "/data/shop_log.ldf";
    Run();
    EXPECT_EQ(files.files.count("/data/shop_log.ldf_bak"), 1u);
    EXPECT_EQ(query.Text(), "SELECT CAST(DATABASEPROPERTYEX(N'shop', 'Recovery') AS nvarchar(128))\r\n");
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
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
    files.files = {{data, realData}};
    window.shown.clear();
    Run();
    EXPECT_EQ(window.shown, (std::vector<std::string>{"info: 数据库还有其他错误，详情用DBCC checkdb检查", "info: 修复完成"}));
    EXPECT_TRUE(window.Idle());
}

TEST_F(RepairProcedure, EachStatusBitThatMeansNotInServiceBlocksCompletion) {
    for (const long bit : {32L, 64L, 128L, 256L, 512L, 32768L}) {
        ASSERT_NE(bit & kStatusNotInService, 0) << bit;
        SetUp();
        window.shown.clear();
        query.reads["status"] = {{std::to_string(bit | 28)}};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{Info(kRepairIncomplete) + std::to_string(bit | 28)}) << bit;
    }
    // Options that leave the database in service.
    for (const long status : {0L, 28L, 4124L, 1024L | 28L}) {
        SetUp();
        window.shown.clear();
        query.reads["status"] = {{std::to_string(status)}};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"}) << status;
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
        SetUp();
        window.shown.clear();
        query.reads = FakeQuery::UsualReads();
        for (const auto& [label, answer] : c.reads) query.reads[label] = answer;
        Run();
        EXPECT_EQ(window.shown, c.shown) << c.what;
        EXPECT_TRUE(window.Idle());
    }
}

TEST_F(RepairProcedure, LogNotRebuiltIsNotReportedAsDoneThoughTheStatusWasReset) {
    query.onBatch[2] = Fails("Cannot create file.");
    query.onPiece["rebuild log"] = Fails("Cannot create file.");
    Run();
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(kLogNotRebuilt) + log});

    // Neither is a log that the rebuild left and the status reset wrote over.
    SetUp();
    window.shown.clear();
    query.onBatch[2] = Fails("Cannot create file.");
    query.onPiece["rebuild log"] = Fails("Cannot create file.");
    query.reads["state"] = {{"SUSPECT"}};
    query.reads["files"] = Refused("Database 'sales' is suspect.");
    query.reads["running"] = {{"1"}};
    Run();
    EXPECT_EQ(window.shown, (std::vector<std::string>{Info(kLogNotRebuilt) + log, Info(kRepairIncomplete) + "SUSPECT",
                                                      Info(kDatabaseUnreadable) + "Database 'sales' is suspect.",
                                                      Info(kUpdatesStillAllowed)}));
}

// The plan is asked for once the server and the file are checked, before the journal; a no ends
// the run silently with nothing touched.
TEST_F(RepairProcedure, ThePlanComesAfterTheChecksAndANoTouchesNothing) {
    window.planConfirmed = false;
    const RunOutcome outcome = RunRepair(window.Request(), window, query, files, clock);
    EXPECT_EQ(outcome, RunOutcome::Untouched);
    ASSERT_EQ(window.plans.size(), 1u);
    EXPECT_THAT(window.plans[0], ::testing::HasSubstr(data + " → " + parked));
    EXPECT_THAT(window.plans[0], ::testing::HasSubstr("REPAIR_ALLOW_DATA_LOSS"));
    EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users"}));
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
        std::function<void(FakeWindow&, FakeQuery&)> arrange;
        RunOutcome outcome;
    };
    const Case cases[] = {
        {"repaired", [](FakeWindow&, FakeQuery&) {}, RunOutcome::Proven},
        {"repaired, updates still allowed", [](FakeWindow&, FakeQuery& q) { q.reads["running"] = {{"1"}}; },
         RunOutcome::Proven},
        {"login failed", [](FakeWindow&, FakeQuery& q) { q.onOpen = Fails("Login failed for user 'sa'."); },
         RunOutcome::Untouched},
        {"plan refused", [](FakeWindow& w, FakeQuery&) { w.planConfirmed = false; }, RunOutcome::Untouched},
        {"database already there", [](FakeWindow&, FakeQuery& q) { q.reads["row"] = {{"sales"}}; },
         RunOutcome::Untouched},
        {"database unreadable", [](FakeWindow&, FakeQuery& q) { q.reads["files"] = Refused("Database 'sales' is suspect."); },
         RunOutcome::Unproven},
        {"not in service", [](FakeWindow&, FakeQuery& q) { q.reads["state"] = {{"SUSPECT"}}; }, RunOutcome::Unproven},
        {"stub refused, files back", [](FakeWindow&, FakeQuery& q) { q.onBatch[1] = Fails("Refused."); },
         RunOutcome::Unproven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files = FakeFiles();
        window = FakeWindow();
        SetUp();
        query.onOpen = [] {};
        query.onBatch.clear();
        query.reads = FakeQuery::UsualReads();
        c.arrange(window, query);
        EXPECT_EQ(RunRepair(window.Request(), window, query, files, clock), c.outcome);
    }
}

// Servers differ in what of batch 2 takes effect; each piece that did not goes again alone, as the
// server's catalogue, its running configuration and the log's path show it.
TEST_F(RepairProcedure, WhatBatchTwoLeftUndoneGoesAgainAlone) {
    struct Case {
        std::string world;
        std::string status, running, state;
        bool batchRebuildsLog;
        std::vector<std::string> sent;  // after batch 2, up to batch 3
    };
    const Case cases[] = {
        {"the batch did it all", "32768", "1", "SUSPECT", true, {}},
        {"refused whole at compile time", "16", "0", "OFFLINE",  false,
         {"updates on", "emergency status", "online", "rebuild log"}},
        {"ended at the failed start", "32768", "1", "OFFLINE", false, {"online", "rebuild log"}},
        {"started in emergency, rebuild refused", "32768", "1", "SUSPECT", false, {"rebuild log"}},
        {"status write refused, updates installed", "16", "1", "OFFLINE", false, {"emergency status", "online", "rebuild log"}},
    };
    for (const Case& c : cases) {
        SetUp();
        query.executed.clear();
        window.shown.clear();
        query.reads["status"] = {c.status};
        query.reads["running"] = {c.running};
        query.reads["state"] = {c.state};
        query.onBatch[2] = [this, c] {
            if (c.batchRebuildsLog) files.files[query.stubLog] = "new log";
        };
        Run();
        const auto two = std::find(query.executed.begin(), query.executed.end(), "2");
        const auto three = std::find(query.executed.begin(), query.executed.end(), "3");
        std::vector<std::string> sent;
        std::copy_if(two + 1, three, std::back_inserter(sent), [](const std::string& e) {
            return e != "status" && e != "running" && e != "state";
        });
        EXPECT_EQ(sent, c.sent) << c.world;
        EXPECT_EQ(files.files.at(log), "new log") << c.world;
        if (c.batchRebuildsLog) {
            EXPECT_EQ(*(two + 1), "3") << "nothing is asked when the log is there";
        }
    }
}

// The emergency status is stored, but only a restart of the server opens the database in bypass
// mode: the run ends before batch 3, with the data file in place and the report saying what to do.
TEST_F(RepairProcedure, RebuildThatNeedsARestartEndsTheRunWithWhatToDo) {
    query.reads["status"] = {"32768"};
    query.reads["state"] = {"OFFLINE"};
    query.reads["running"] = {"1"};
    query.onBatch[2] = [] {};
    query.onPiece["rebuild log"] = Fails("Database must be put in bypass recovery mode to rebuild the log.");
    query.pieceMessages["rebuild log"] = {{5023, 1, 16, 1, "Database must be put in bypass recovery mode to rebuild the log."}};
    Run();
    EXPECT_EQ(std::count(query.executed.begin(), query.executed.end(), "3"), 0);
    EXPECT_EQ(query.Count("updates off"), 1u);  // catalogue updates end while the server waits
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}}));
    ASSERT_FALSE(window.results.empty());
    EXPECT_EQ(window.results.back().text, kRestartNeeded);
    EXPECT_THAT(window.results.back().details, ::testing::HasSubstr(std::string(kRestartNeeded)));
    EXPECT_FALSE(files.Exists(JournalPathFor(data)));

    // The same refusal while the status is not stored is not a matter of a restart.
    SetUp();
    window.results.clear();
    query.executed.clear();
    query.reads["status"] = {"16"};
    Run();
    EXPECT_NE(window.results.back().text, kRestartNeeded);
    EXPECT_EQ(query.Count("3"), 1u);
}

// A model database larger than the stub's size: the stub once more with the server's default size.
TEST_F(RepairProcedure, StubTooSmallForModelIsMadeAgainWithoutItsSize) {
    int attempts = 0;
    query.batchMessages[1] = {{1803, 1, 17, 2, "The CREATE DATABASE statement failed. The primary file must be at least 3 MB to accommodate a copy of the model database."}};
    query.onBatch[1] = [&] {
        if (++attempts == 1) throw DatabaseError("The CREATE DATABASE statement failed.");
        files.files[query.stubData] = "stub";
        files.files[query.stubLog] = "stub log";
    };
    Run();
    ASSERT_EQ(attempts, 2);
    const auto stubs = std::count_if(query.texts.begin(), query.texts.end(),
                                     [](const std::string& t) { return t.find("CREATE DATABASE") != std::string::npos; });
    EXPECT_EQ(stubs, 2);
    const auto second = std::find_if(query.texts.rbegin(), query.texts.rend(),
                                     [](const std::string& t) { return t.find("CREATE DATABASE") != std::string::npos; });
    EXPECT_EQ(second->find("SIZE ="), std::string::npos) << *second;
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});

    // Any other refusal of the stub stops the run as before, without a second attempt.
    SetUp();
    attempts = 0;
    query.batchMessages[1] = {{1802, 1, 16, 2, "CREATE DATABASE failed."}};
    Run();
    EXPECT_EQ(attempts, 1);
}

// The status reset sets the database's options too; the report says which, to be set back.
TEST_F(RepairProcedure, ReportNamesTheOptionsTheStatusResetLeft) {
    Run();
    ASSERT_FALSE(window.results.empty());
    EXPECT_THAT(window.results.back().details,
                ::testing::HasSubstr(OptionsReset("SIMPLE", "select into/bulkcopy、trunc. log on chkpt.、torn page detection")));
}

// A database of the chosen name, registered on the chosen data file, out of service and without its
// log: repaired where it is on the user's yes, with nothing moved; anything else stops the run.
TEST_F(RepairProcedure, RegisteredDatabaseOutOfServiceIsRepairedInPlaceOnYes) {
    const std::string question = "ask: " + ContinueInPlaceQuestion("sales", "EMERGENCY");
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
    const Case stops[] = {
        {"the log is there", data, "32768", "SUSPECT", true, {true}, {exists}},
        {"online", data, "16", "ONLINE", false, {true}, {exists}},
        {"another data file", "/data/other.mdf", "32768", "SUSPECT", false, {true}, {exists}},
        {"offline, nothing stored", data, "528", "OFFLINE", false, {true}, {exists}},
        {"answered no", data, "32768", "SUSPECT", false, {false}, {question}},
    };
    for (const Case& c : stops) {
        SetUp();
        window.shown.clear();
        query.executed.clear();
        files.files = {{data, realData}};
        if (c.logThere) files.files[log] = "log";
        query.reads["row"] = {"sales"};
        query.reads["users"] = registered(c.dataPath);
        query.reads["status"] = {c.status};
        query.reads["state"] = {c.state};
        window.answers = c.answers;
        Run();
        EXPECT_EQ(window.shown, c.shown) << c.what;
        EXPECT_EQ(query.Count("1") + query.Count("2") + query.Count("offline"), 0u) << c.what;
        EXPECT_EQ(files.files.count(data), 1u);
    }

    // Yes: the copy while the server lets go of the file, then the log rebuilt at the registered
    // path (the status is stored; the database is started from offline), and batches 3 to 8.
    SetUp();
    window.shown.clear();
    query.executed.clear();
    files.files = {{data, realData}};
    window.safetyCopy = true;
    query.reads["row"] = {"sales"};
    query.reads["users"] = registered(data);
    query.reads["status"] = {"32768"};
    query.reads["state"] = {"SUSPECT"};
    query.onPiece["rebuild log"] = [this] {
        files.files[log] = "new log";
        query.reads["status"] = {"28"};
        query.reads["state"] = {"ONLINE"};
    };
    window.answers = {true};
    Run();
    const auto copy = std::find(files.operations.begin(), files.operations.end(), "execute offline");
    ASSERT_NE(copy, files.operations.end());
    EXPECT_EQ(query.Count("1") + query.Count("2"), 0u);
    EXPECT_EQ(query.Count("rebuild log"), 1u);
    for (const char* batch : {"3", "4", "5", "6", "7", "8"}) EXPECT_EQ(query.Count(batch), 1u) << batch;
    EXPECT_EQ(window.shown, (std::vector<std::string>{question, "info: 修复完成"}));
    EXPECT_EQ(files.files.at(data), realData);
    EXPECT_EQ(files.files.at(data + ".before-repair"), realData);
    EXPECT_EQ(files.files.at(log), "new log");
    EXPECT_FALSE(files.Exists(JournalPathFor(data)));
}

// Every text the repair composes is Chinese; ASCII letters only in names, numbers and SQL.
TEST_F(RepairProcedure, ComposedTextsAreChinese) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<std::string> sql = {"sp_configure 'allow updates', 0 reconfigure with override",
                                          "sp_configure 'allow updates'", "'allow updates'", "DBCC checkdb",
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
          kLogAt, kEmergencyCheckFailed, kConfirmStopEmergency, kEmergencyCheckStopped, kStatusAttach, kStatusEmergency})
        cases.push_back({std::string(text), sql});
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
        SetUp();
        window.shown.clear();
        query.reads = FakeQuery::UsualReads();
        query.reads[label] = {};
        Run();
        std::vector<std::string> words = sql;
        words.push_back("sales");
        for (const std::string& shown : window.shown) cases.push_back({shown.substr(6), words});
    }
    query.reads = FakeQuery::UsualReads();
    query.reads["row"] = {};
    query.reads["version"] = {"?"};
    SetUp();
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
    EXPECT_EQ(LogPathFor("/data/", "sales"), "/data/sales_log.ldf");
    EXPECT_EQ(LogPathFor("/data/", ""), "/data/_log.ldf");
}

}  // namespace
}  // namespace quenlor

namespace quenlor {
namespace {

class SafetyCopy : public RepairProcedure {
protected:
    const std::string copy = "/data/sales_Data.MDF.before-repair";
    const std::string reportPath = "/data/sales_repair_20261215-090507.txt";

    void SetUp() override {
        RepairProcedure::SetUp();
        window.safetyCopy = true;
    }
};

TEST_F(SafetyCopy, IsMadeWhileTheDataFileIsParkedAndKept) {
    std::map<std::string, std::string> atStub;
    query.onBatch[1] = [&] {
        atStub = files.files;
        files.files[data] = "stub";
        files.files[log] = "stub log";
    };
    Run();
    EXPECT_EQ(atStub, Files({{parked, realData}, {logBackup, "old log"}, {copy, realData}}));
    EXPECT_EQ(files.copies, (std::vector<std::pair<std::string, std::string>>{{parked, copy + ".partial"}}));
    EXPECT_EQ(files.files, Files({{data, realData}, {logBackup, "old log"}, {log, "new log"}, {copy, realData}}));
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
    const std::uint64_t size = realData.size();  // even: the fake copy reports half of it
    EXPECT_EQ(window.progress, (std::vector<std::optional<int>>{0, 50, 100, std::nullopt, std::nullopt}));
    EXPECT_EQ(window.statuses.at(1), CopyStatus(0, size, std::nullopt));
    EXPECT_EQ(window.statuses.at(3), CopyStatus(size, size, static_cast<double>(size) / 0.3));  // the fake clock moves 100 ms per reading
    ASSERT_EQ(window.results.size(), 1u);
    EXPECT_NE(window.results[0].details.find("修复前的数据文件副本：" + copy), std::string::npos);
}

TEST_F(SafetyCopy, NeverOverwritesAnEarlierCopy) {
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
        files = FakeFiles();
        SetUp();
        window.shown.clear();
        query.executed.clear();
        c.fault(files);
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{"error: " + c.shown}) << c.what;
        EXPECT_EQ(window.statusesBehind.back(), "") << c.what;
        EXPECT_EQ(files.files, Files({{data, realData}, {log, "old log"}})) << c.what;
        EXPECT_EQ(query.executed, (std::vector<std::string>{"version+row", "users"})) << c.what;
        EXPECT_TRUE(files.written.empty()) << c.what;
        EXPECT_TRUE(window.Idle()) << c.what;
        EXPECT_EQ(window.statuses.back(), "") << c.what;
    }
}

// A run that stops between the copy and the report names the copy last.
TEST_F(SafetyCopy, AStopAfterTheCopyNamesIt) {
    struct Case {
        std::string what;
        std::function<void(FakeQuery&, FakeFiles&)> fault;
    };
    const std::vector<Case> cases = {
        {"the stub is refused", [](FakeQuery& q, FakeFiles&) { q.onBatch[1] = Fails("CREATE DATABASE failed"); }},
        {"the stub is made elsewhere", [](FakeQuery& q, FakeFiles&) { q.onBatch[1] = [] {}; }},
        {"a stub file stays", [this](FakeQuery&, FakeFiles& f) { f.undeletable = {log}; }},
    };
    for (const Case& c : cases) {
        files = FakeFiles();
        SetUp();
        window.shown.clear();
        query.onBatch.clear();
        c.fault(query, files);
        Run();
        // One dialog, the copy named last.
        ASSERT_EQ(window.shown.size(), 1u) << c.what;
        EXPECT_THAT(window.shown.back(), StartsWith("error: ")) << c.what;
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
        "execute users",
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
        {"rename " + log + " > " + logBackup, {notFlushed}, {"version+row", "users"}, {{data, realData}, {log, "old log"}}},
        {"rename " + data + " > " + parked, {notFlushed}, {"version+row", "users"}, {{data, realData}, {log, "old log"}}},
        {"rename " + parked + " > " + data,
         {notFlushed, std::string(kCopyKeptAt) + copy},
         {"version+row", "users", "1"},
         {{data, realData}, {logBackup, "old log"}, {copy, realData}}},
    };
    for (const Case& c : cases) {
        files = FakeFiles();
        SetUp();
        window.shown.clear();
        query.executed.clear();
        files.flushFailsAfter = {c.afterMove};
        Run();
        EXPECT_EQ(window.shown, std::vector<std::string>{StopDialog(c.shown)}) << c.afterMove;
        EXPECT_EQ(query.executed, c.executed) << c.afterMove;
        EXPECT_EQ(files.files, c.files) << c.afterMove;
        EXPECT_TRUE(window.Idle()) << c.afterMove;
    }
}

// What a run stopped in the middle of its copy left under the unfinished name of one of this
// data file's copy names is removed and named in the report; its number is free again.
TEST_F(SafetyCopy, UnfinishedCopiesOfEarlierRunsAreRemovedAndReported) {
    struct Case {
        std::string what;
        std::set<std::string> undeletable;
        std::string newCopy;
        std::vector<std::string> removed;
    };
    const std::string other = "/data/other.mdf.before-repair.partial";
    const std::vector<Case> cases = {
        {"all removed", {}, copy, {copy + ".partial", copy + "-3.partial"}},
        {"one stays", {copy + ".partial"}, copy + "-3", {copy + "-3.partial"}},
    };
    for (const Case& c : cases) {
        files = FakeFiles();
        SetUp();
        window.results.clear();
        files.files[copy + ".partial"] = "half";
        files.files[copy + "-2"] = "second";
        files.files[copy + "-3.partial"] = "half";
        files.files[copy + "-x.partial"] = "not of this naming";
        files.files[copy + ".partial.old"] = "not of this naming";
        files.files[other] = "another data file's";
        files.undeletable = c.undeletable;
        Run();
        EXPECT_EQ(files.files[c.newCopy], realData) << c.what;
        EXPECT_EQ(files.files[copy + "-2"], "second") << c.what;
        EXPECT_EQ(files.files.count(copy + ".partial"), c.undeletable.size()) << c.what;
        EXPECT_FALSE(files.Exists(copy + "-3.partial")) << c.what;
        for (const std::string& kept : {copy + "-x.partial", copy + ".partial.old", other})
            EXPECT_TRUE(files.Exists(kept)) << c.what << kept;
        ASSERT_EQ(window.results.size(), 1u) << c.what;
        std::string lines;
        for (const std::string& path : c.removed) lines += "已删除上次未完成的数据文件副本：" + path + "\n";
        EXPECT_NE(window.results[0].details.find("修复前的数据文件副本：" + c.newCopy + "\n" + lines), std::string::npos)
            << c.what << window.results[0].details;
    }
}

TEST_F(SafetyCopy, UnknownFreeSpaceLeavesTheVerdictToTheCopy) {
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
    window.safetyCopy = false;
    Run();
    const std::string check1 = RepairCheckStatus(1, std::chrono::seconds(0)) + " | " +
                               RepairCheckStatus(1, std::chrono::seconds(751));
    const std::string check2 = RepairCheckStatus(2, std::chrono::seconds(0)) + " | " +
                               RepairCheckStatus(2, std::chrono::seconds(751));
    EXPECT_EQ(window.statuses, (std::vector<std::string>{std::string(kStatusServerCheck), std::string(kStatusStub),
                                                         std::string(kStatusLogRebuild), std::string(kStatusOptions),
                                                         check1, check2, std::string(kStatusReset),
                                                         std::string(kStatusFinalChecks), ""}));
    EXPECT_NE(check1.find("已用时 12:31"), std::string::npos);
}

TEST_F(SafetyCopy, ReportHoldsTheStepsTheChecksSummariesAndThePathsButNeverThePassword) {
    window.password = "Pa55-w0rd;secret";
    query.batchMessages[2] = {{5029, 1, 10, 1, "Warning: The log for database 'sales' has been rebuilt."}};
    query.batchMessages[5] = {
        {8928, 1, 16, 1, "Object ID 1: page (1:9) could not be processed."},
        {8989, 1, 10, 1, "CHECKDB found 0 allocation errors and 3 consistency errors in database 'sales'."},
        {8912, 1, 10, 1, "CHECKDB fixed 0 allocation errors and 3 consistency errors in database 'sales'."}};
    query.batchMessages[6] = {
        {8989, 1, 10, 1, "CHECKDB found 0 allocation errors and 0 consistency errors in database 'sales'."}};
    Run();

    ASSERT_EQ(window.results.size(), 1u);
    const auto& [text, note, details, saved] = window.results[0];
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
    files.files = {{data, realData}};
    files.written["/data/x"] = "";
    Run();
    const std::string& details = window.results.at(0).details;
    EXPECT_NE(details.find("没有原日志文件被移开。"), std::string::npos);
    EXPECT_NE(details.find("没有制作修复前的数据文件副本。"), std::string::npos);
}

TEST_F(SafetyCopy, AReportThatCannotBeWrittenIsSaidSo) {
    files.files[reportPath] = "in the way";
    for (int n = 2; n <= 999; ++n) files.files["/data/sales_repair_20261215-090507-" + std::to_string(n) + ".txt"] = "";
    Run();
    EXPECT_EQ(window.results.at(0).note, std::string(kReportNotSaved));
    EXPECT_EQ(window.shown, std::vector<std::string>{"info: 修复完成"});
}

// A stop during a check cancels it through the query component; the other check is skipped, the
// status reset and single user off still run, and the end says the checks were stopped.
TEST_F(SafetyCopy, StoppingTheChecksRunsTheResetsAndSaysSo) {
    for (const int stoppedIn : {5, 6}) {
        SCOPED_TRACE(stoppedIn);
        SetUp();
        window = FakeWindow();
        window.fileName = data;
        query.executed.clear();
        query.cancels = 0;
        query.onBatch[stoppedIn] = [&] {
            ASSERT_TRUE(window.stop);
            EXPECT_EQ(window.stopQuestion, kConfirmStop);
            EXPECT_EQ(window.button2Caption, kStopCaption);
            EXPECT_TRUE(window.button2Enabled);
            window.stop();
            window.stop();  // a second click while the cancel is under way
            throw DatabaseError("Operation canceled");
        };
        Run();
        query.onBatch.erase(stoppedIn);
        const std::vector<std::string> batches =
            stoppedIn == 5 ? std::vector<std::string>{"version+row", "users", "1", "2", "3", "4", "5", "7", "8"}
                           : std::vector<std::string>{"version+row", "users", "1", "2", "3", "4", "5", "6", "7", "8"};
        EXPECT_EQ(query.executed, Executions(batches, finalReads));
        EXPECT_EQ(query.cancels, 1);
        EXPECT_EQ(window.shown, (std::vector<std::string>{Info(kChecksStopped), "info: 修复完成"}));
        EXPECT_EQ(window.stopOffers, (std::vector<std::string>{"offered with 停止检查 enabled",
                                                               "withdrawn with 停止检查 enabled"}));
        EXPECT_EQ(window.buttonStates, (std::vector<std::string>{"正在修复中... disabled", "正在修复中... disabled"}));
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
    EXPECT_EQ(FormatElapsed(std::chrono::seconds(3723)), "1:02:03");
    EXPECT_EQ(FormatSize(0), "0.0 MB");
    EXPECT_EQ(FormatSize(std::uint64_t{1288490189}), "1.2 GB");
    EXPECT_EQ(FormatSize(std::uint64_t{8} << 30), "8.0 GB");
    EXPECT_EQ(CopyStatus(std::uint64_t{1288490189}, std::uint64_t{8} << 30, std::nullopt),
              "正在复制数据文件… 1.2 GB / 8.0 GB");
    EXPECT_EQ(CopyStatus(0, 1, 350.0 * (1 << 20)), "正在复制数据文件… 0.0 MB / 0.0 MB（350 MB/s）");
    EXPECT_EQ(RepairCheckStatus(1, std::chrono::seconds(751)), "正在执行修复检查（第 1 次，共 2 次）… 已用时 12:31");
    EXPECT_EQ(MegabytesNeeded(1), 1u);
    EXPECT_EQ(MegabytesNeeded(std::uint64_t{1} << 20), 1u);
    EXPECT_EQ(MegabytesFree((std::uint64_t{2} << 20) - 1), 1u);
    EXPECT_EQ(NotEnoughSpace(8192, 10), "磁盘空间不足，无法复制数据文件（需要 8192 MB，可用 10 MB）。未做任何修改。");
}

}  // namespace
}  // namespace quenlor
