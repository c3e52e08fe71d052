// `quenlor repair` as an administrator runs it over SSH: the built program as a child process,
// without a display, against the stand-in server in 2000 mode and playing SQL Server 2019, with
// real files. Through pipes (no terminal) and through a pseudo-terminal (the prompts, Ctrl-C).

#include "repair/telling/cost_texts.h"
#include "repair/telling/refusal_texts.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/status_texts.h"
#include "tests/repair/composed_text.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/program_session.h"
#include "tests/support/test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>

namespace quenlor {
namespace {

namespace fs = std::filesystem;
using namespace RepairText;
using testing::ProgramEnd;
using testing::ProgramOptions;
using testing::ProgramSession;
using testing::TestServer;
using testing::TestServerOptions;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr auto kPromptDeadline = std::chrono::seconds(30);
const std::vector<std::string> kServer2019 = {"--product-version", "15.0.2000.5"};

std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}
// What would let the program reach a display, and the window's test platform.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SQLCMDPASSWORD",
                                             "SQLCMDSERVER", "SQLCMDUSER"};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The batches the server received that change something: all but the reads (the primary file's list
// among them) and the driver's settings.
std::vector<std::string> ChangingBatches(const std::string& log) {
    static const std::regex batch("=== connection \\d+ batch \\d+ ===\\n([\\s\\S]*?)\\n=== end ===\\n");
    std::vector<std::string> changing;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), batch); it != std::sregex_iterator(); ++it) {
        const std::string text = (*it)[1].str();
        if (text.rfind("SELECT ", 0) != 0 && text.rfind("SET ", 0) != 0 && text.rfind("DBCC CHECKPRIMARYFILE", 0) != 0)
            changing.push_back(text);
    }
    return changing;
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = Read(entry.path());
    return files;
}

class CliEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quenlor-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        fs::remove_all(folder);
        data = folder / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        server.reset();
        fs::remove_all(folder);
    }

    void StartServer(std::vector<std::string> extraArgs = {}) {
        TestServerOptions options;
        options.extraArgs = std::move(extraArgs);
        server = std::make_unique<TestServer>(options);
    }

    // A data file of the server's version, not shut down cleanly unless asked, and its damaged log.
    void WriteFiles(int version = 539, bool cleanlyShutDown = false) {
        dataContent =
            testing::DataFileBytes({.version = version, .createVersion = version, .cleanlyShutDown = cleanlyShutDown});
        Write(DataFile(), dataContent);
        Write(data / "sales_log.ldf", "damaged log");
    }

    fs::path DataFile() const { return data / "sales_Data.mdf"; }

    // `quenlor repair -S … -U … [arguments] DATAFILE` without a display, in the C locale.
    ProgramOptions Repair(std::vector<std::string> arguments, std::vector<std::pair<std::string, std::string>> set = {}) {
        ProgramOptions options;
        options.argv = {QUENLOR_PROGRAM, "repair", "-S", server->Address(), "-U", server->Login()};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.argv.push_back(DataFile().string());
        options.unset = kNoDisplay;
        set.emplace_back("LANG", "C");
        options.set = std::move(set);
        return options;
    }
    std::pair<std::string, std::string> RightPassword() const { return {"SQLCMDPASSWORD", server->Password()}; }

    ProgramEnd Run(const ProgramOptions& options) { return testing::RunProgram(options, &out, &err); }

    // Nothing moved, nothing sent that changes the server.
    void ExpectUntouched(const std::map<std::string, std::string>& before) {
        EXPECT_EQ(FilesIn(data), before);
        EXPECT_THAT(ChangingBatches(server->BatchLog()), ElementsAre());
    }

    fs::path folder;
    fs::path data;
    std::string dataContent;
    std::unique_ptr<TestServer> server;
    std::string out;
    std::string err;
};

// The password from SQLCMDPASSWORD and --yes: the repair of the window, its report, its files.
TEST_F(CliEndToEnd, TypicalRunWithTheEnvironmentsPasswordAndYes) {
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        int version;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"2000", {}, 539, {std::string(kStatusServerCheck), std::string(kStatusStub), std::string(kStatusLogRebuild),
                           RepairCheckStatus(1, std::chrono::seconds(0)), std::string(kStatusFinalChecks)}},
        {"2019", kServer2019, 904, {std::string(kStatusServerCheck), std::string(kStatusStub),
                                    std::string(kStatusEmergency), EmergencyCheckStatus(std::chrono::seconds(0)),
                                    std::string(kStatusFinalChecks)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartServer(c.serverArgs);
        WriteFiles(c.version);
        const ProgramEnd end = Run(Repair({"--yes"}, {RightPassword()}));
        EXPECT_EQ(end.exitCode, 0) << err;

        const std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        EXPECT_EQ(lines[0], "修复完成");
        EXPECT_THAT(lines[1], HasSubstr("未发现错误。"));  // what the checks found
        EXPECT_THAT(lines[2], ::testing::MatchesRegex(std::string(kReportSaved) + data.string() +
                                                      "/sales_repair_[0-9]{8}-[0-9]{6}\\.txt"));
        const fs::path report = lines[2].substr(kReportSaved.size());
        EXPECT_THAT(Read(report), HasSubstr("REPAIR_ALLOW_DATA_LOSS"));
        for (const std::string& step : c.steps) EXPECT_THAT(err, HasSubstr(step + "\n"));
        EXPECT_THAT(err, HasSubstr("修复计划：数据库 sales"));
        for (const std::string& text : {out, err, Read(report)}) EXPECT_THAT(text, Not(HasSubstr(server->Password())));

        EXPECT_EQ(Read(DataFile()), dataContent);
        EXPECT_EQ(Read(data / "sales_Data.mdf.before-repair"), dataContent);
        EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "damaged log");
        EXPECT_NE(Read(data / "sales_log.ldf"), "damaged log");
        EXPECT_FALSE(fs::exists(data / "sales_Data.mdf1"));
        EXPECT_FALSE(fs::exists(data / "sales_Data.mdf.repair-journal"));
        const auto state = server->State();
        const auto* sales = state.Find("sales");
        ASSERT_NE(sales, nullptr);
        EXPECT_EQ(sales->dataPath, DataFile().string());
        EXPECT_EQ(sales->logPath, (data / "sales_log.ldf").string());
        EXPECT_EQ(sales->liveState, "ONLINE");
        server.reset();
        TearDown();
    }
}

// -P - reads one line of standard input, before SQLCMDPASSWORD; --no-copy makes no copy; -d names
// the database.
TEST_F(CliEndToEnd, PasswordFromStandardInputWinsOverTheEnvironment) {
    StartServer();
    WriteFiles();
    ProgramOptions options = Repair({"-P", "-", "--yes", "--no-copy", "-d", "shop"}, {{"SQLCMDPASSWORD", "wrong"}});
    options.input = server->Password() + "\n";
    EXPECT_EQ(Run(options).exitCode, 0) << err;
    EXPECT_THAT(Lines(out), ::testing::Contains("修复完成"));
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf.before-repair"));
    EXPECT_TRUE(fs::exists(data / "shop_log.ldf"));
    const auto state = server->State();
    ASSERT_NE(state.Find("shop"), nullptr);
    EXPECT_EQ(state.Find("shop")->dataPath, DataFile().string());
}

// A stop before anything is touched: exit status 2, the files as they were, nothing sent that
// changes the server.
TEST_F(CliEndToEnd, StopsBeforeAnythingIsTouchedEndWithTwo) {
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        bool rightPassword;
        std::string says;
    };
    const Case cases[] = {
        {"wrong password", {"--yes"}, false, "Login failed for user"},
        {"no terminal and no --yes", {}, true, "没有终端，无法确认修复计划"},
        {"database of that name on the server", {"--yes", "-d", "master"}, true, "服务器上已有名为 master 的数据库"},
        {"an upgrade without --allow-upgrade", {"--yes"}, true, "--allow-upgrade"},
        {"no such data file", {"--yes"}, true, "找不到数据文件，修复已停止，未做任何修改：/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartServer(kServer2019);
        WriteFiles(c.name.starts_with("an upgrade") ? 852 : 904);
        if (c.name == "no such data file") fs::remove(DataFile());
        const auto before = FilesIn(data);
        const ProgramEnd end = Run(Repair(c.arguments, {{"SQLCMDPASSWORD", c.rightPassword ? server->Password() : "no"}}));
        EXPECT_EQ(end.exitCode, 2) << err;
        EXPECT_THAT(err, HasSubstr(c.says));
        EXPECT_EQ(out, "");
        ExpectUntouched(before);
        server.reset();
        TearDown();
    }
}

// --dry-run logs in, reads, prints the plan on standard output and ends with 0, touching nothing.
TEST_F(CliEndToEnd, DryRunPrintsThePlanAndTouchesNothing) {
    StartServer(kServer2019);
    WriteFiles(904);
    const auto before = FilesIn(data);
    EXPECT_EQ(Run(Repair({"--dry-run"}, {RightPassword()})).exitCode, 0) << err;
    const std::string name = "sales", path = DataFile().string(), log = (data / "sales_log.ldf").string();
    EXPECT_THAT(out, HasSubstr("修复计划：数据库 sales，数据文件 " + path + "\n"));
    for (const std::string& statement : BuildStubWithLog(name, path, log)) EXPECT_THAT(out, HasSubstr(statement + "\n"));
    EXPECT_THAT(out, HasSubstr(BuildEmergencyRepairCheck(name) + "\n"));
    EXPECT_THAT(out, HasSubstr("REPAIR_ALLOW_DATA_LOSS，可能删除数据"));
    ExpectUntouched(before);
    EXPECT_THAT(server->BatchLog(), HasSubstr(BuildRegisteredFilesReadLater()));
    EXPECT_EQ(server->State().logins, 1);
}

// Options that cannot be followed, and no password source: exit status 3, nothing read, the value
// never repeated.
TEST_F(CliEndToEnd, UsageAndEnvironmentProblemsEndWithThreeWithoutRepeatingThePassword) {
    StartServer();
    WriteFiles();
    const auto before = FilesIn(data);
    const std::string secret = "Sekr1t-value";
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {"-P value", {"-P", secret}, "不从命令行读取密码"},
        {"-Pvalue", {"-P" + secret}, "不从命令行读取密码"},
        {"--password=value", {"--password=" + secret}, "不从命令行读取密码"},
        {"unknown option", {"--no-such-option=" + secret}, "未知选项 --no-such-option"},
        {"no password source", {"--yes"}, "没有密码"},
        {"-P - with an empty input", {"-P", "-", "--yes"}, "标准输入没有给出密码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramEnd end = Run(Repair(c.arguments));
        EXPECT_EQ(end.exitCode, 3);
        EXPECT_THAT(err, HasSubstr(c.says));
        EXPECT_THAT(out + err, Not(HasSubstr(secret)));
    }
    EXPECT_EQ(FilesIn(data), before);
    EXPECT_EQ(server->State().connections, 0);
}

// Without a display the window says where to turn instead of aborting in Qt; the command line's
// help needs none.
TEST_F(CliEndToEnd, WithoutADisplayTheWindowPointsToTheCommandLine) {
    ProgramOptions window;
    window.argv = {QUENLOR_PROGRAM};
    window.unset = kNoDisplay;
    EXPECT_EQ(testing::RunProgram(window, &out, &err).exitCode, 3);
    EXPECT_THAT(err, HasSubstr("窗口需要图形桌面"));
    EXPECT_THAT(err, HasSubstr("quenlor repair --help"));

    ProgramOptions help = window;
    help.argv = {QUENLOR_PROGRAM, "repair", "--help"};
    EXPECT_EQ(testing::RunProgram(help, &out, &err).exitCode, 0);
    EXPECT_THAT(out, HasSubstr("用法：quenlor repair [选项] 数据文件"));
    EXPECT_THAT(out, HasSubstr("退出状态"));
    EXPECT_EQ(err, "");
}

// On a terminal: the password prompt without echo, the plan's question, and a no.
TEST_F(CliEndToEnd, OnATerminalThePlanIsAskedForAndANoTouchesNothing) {
    StartServer();
    WriteFiles();
    const auto before = FilesIn(data);
    ProgramOptions options = Repair({});
    options.terminal = true;
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitFor("密码：", kPromptDeadline)) << session.Terminal();
    session.Type(server->Password() + "\n");
    ASSERT_TRUE(session.WaitFor("继续修复？[y/N] ", kPromptDeadline)) << session.Terminal();
    session.Type("n\n");
    const ProgramEnd end = session.Wait();
    EXPECT_EQ(end.exitCode, 2) << session.Terminal();
    EXPECT_THAT(session.Terminal(), HasSubstr("未确认修复计划，修复已停止，未做任何修改。"));
    EXPECT_THAT(session.Terminal(), Not(HasSubstr(server->Password())));  // not echoed
    ExpectUntouched(before);
}

// Servers from 2005 on judged by their own findings: the emergency repair's check, then a verifying
// check that repairs nothing; "修复完成" only when that one finds nothing. In every world the database
// ends multi-user, 'allow updates' untouched and the safety copy whole.
TEST_F(CliEndToEnd, TheChecksFindingsDecideTheEndOnLaterServers) {
    struct World {
        std::string name;
        std::string version;
        int fileVersion;
    };
    struct Case {
        std::string name;
        std::vector<std::string> faults;
        int exitCode;
        std::string result;  // the first line of standard output begins with it
        std::string checks;  // what the checks found: a line of standard output holds it
    };
    const World worlds[] = {{"2005", "9.00.5000.00", 611}, {"2012", "11.0.7001.0", 706}, {"2019", "15.0.2000.5", 904}};
    const Case cases[] = {
        {"no damage", {}, 0, "修复完成", "修复检查未发现错误；验证检查未发现错误。"},
        {"damage all repaired", {"--damaged-table", "sales.orders=200", "--damaged-table", "sales.客户=5"}, 0, "修复完成",
         "修复检查发现 2 处错误，已全部修复；验证检查未发现错误。"},
        {"damage left", {"--damaged-table", "sales.orders=200", "--unrepaired-table", "sales.客户"}, 1,
         "修复未完成：验证检查仍发现 1 处错误：8928: ", "第二次验证检查发现 1 处错误。"},
        {"masked damage", {"--damaged-table", "sales.orders=200", "--masked-damage", "sales.客户"}, 0, "修复完成",
         "第二次修复检查发现 1 处错误，已全部修复；第二次验证检查未发现错误。"},
        {"facts not collected", {"--unrepairable", "sales"}, 1, std::string(kRepairCheckCutOff) + "8921: ", "修复检查没有完成。"},
        {"system tables damaged", {"--fail-statement", "1:7985:REPAIR_ALLOW_DATA_LOSS"}, 1,
         std::string(kRepairCheckCutOff) + "7985: ", "修复检查没有完成。"},
        {"the emergency repair failed", {"--emergency-repair-fails"}, 1,
         std::string(kConnectionEndedInCheck) + "7909: ", "修复检查没有完成。"},
    };
    for (const World& world : worlds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(world.name + ", " + c.name);
            SetUp();
            std::vector<std::string> arguments = {"--product-version", world.version};
            arguments.insert(arguments.end(), c.faults.begin(), c.faults.end());
            StartServer(arguments);
            dataContent = testing::DataFileBytes({.version = world.fileVersion,
                                                  .createVersion = world.fileVersion,
                                                  .cleanlyShutDown = false,
                                                  .tables = {{"dbo", "客户", 1204, 0}, {"dbo", "orders", 5000, 0}}});
            Write(DataFile(), dataContent);
            Write(data / "sales_log.ldf", "damaged log");
            const ProgramEnd end = Run(Repair({"--yes"}, {RightPassword()}));
            EXPECT_EQ(end.exitCode, c.exitCode) << out << err;
            const std::vector<std::string> lines = Lines(out);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.rfind(c.result, 0) == 0;
            })) << out;
            EXPECT_THAT(out, HasSubstr(c.checks + "\n"));
            if (c.exitCode != 0) {
                EXPECT_THAT(out, Not(HasSubstr("修复完成")));
            }
            const auto state = server->State();
            ASSERT_NE(state.Find("sales"), nullptr);
            EXPECT_EQ(state.Find("sales")->userAccess, "MULTI_USER");
            EXPECT_EQ(state.allowUpdates, 0);
            EXPECT_EQ(state.allowUpdatesConfigured, 0);
            EXPECT_EQ(Read(data / "sales_Data.mdf.before-repair"), dataContent);
            // What no repair gets past can still be read out of the copy the server never opened.
            EXPECT_EQ(out.find(ReadOutOffer((data / "sales_Data.mdf.before-repair").string())) != std::string::npos,
                      c.exitCode != 0)
                << out;
            TearDown();
        }
    }
}

// A stop during the verifying check: the repair the check before it made stays, the database is
// made multi-user again, and the end says the repair was not verified.
TEST_F(CliEndToEnd, CtrlCDuringTheVerifyingCheckLeavesTheRepairUnverified) {
    StartServer({"--product-version", "15.0.2000.5", "--damaged-table", "sales.orders=200", "--delay-statement",
                 "30000:') WITH ALL_ERRORMSGS"});
    WriteFiles(904);
    ProgramOptions options = Repair({}, {RightPassword()});
    options.terminal = true;
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitFor("继续修复？[y/N] ", kPromptDeadline)) << session.Terminal();
    session.Type("y\n");
    ASSERT_TRUE(session.WaitFor("正在验证修复结果（DBCC CHECKDB）… 已用时 ", kPromptDeadline)) << session.Terminal();
    session.Type("\x03");
    ASSERT_TRUE(session.WaitFor("停止检查？[y/N] ", kPromptDeadline)) << session.Terminal();
    EXPECT_THAT(session.Terminal(), HasSubstr(std::string(kConfirmStopEmergency)));
    session.Type("y\n");
    const ProgramEnd end = session.Wait();
    EXPECT_EQ(end.exitCode, 1) << session.Terminal();
    EXPECT_THAT(session.Terminal(), HasSubstr(std::string(kVerifyCheckStopped)));
    EXPECT_THAT(session.Terminal(), Not(HasSubstr("修复完成")));
    const std::string log = server->BatchLog();
    EXPECT_EQ(log.find("REPAIR_ALLOW_DATA_LOSS"), log.rfind("REPAIR_ALLOW_DATA_LOSS"));  // no second repair
    EXPECT_EQ(server->State().Find("sales")->userAccess, "MULTI_USER");
}

// Ctrl-C during a repair check asks whether to stop it; yes cancels it, and the resets still run.
TEST_F(CliEndToEnd, CtrlCDuringACheckAsksAndStopsIt) {
    StartServer({"--delay-statement", "30000:checkdb"});
    WriteFiles();
    ProgramOptions options = Repair({}, {RightPassword()});
    options.terminal = true;
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitFor("继续修复？[y/N] ", kPromptDeadline)) << session.Terminal();
    session.Type("y\n");
    ASSERT_TRUE(session.WaitFor("正在执行修复检查（第 1 次", kPromptDeadline)) << session.Terminal();
    session.Type("\x03");  // the terminal's interrupt character
    ASSERT_TRUE(session.WaitFor("停止检查？[y/N] ", kPromptDeadline)) << session.Terminal();
    EXPECT_THAT(session.Terminal(), HasSubstr(std::string(kConfirmStop)));
    session.Type("y\n");
    const ProgramEnd end = session.Wait();
    EXPECT_EQ(end.exitCode, 1) << session.Terminal();  // a stopped check proves nothing
    EXPECT_THAT(session.Terminal(), HasSubstr(std::string(kChecksStopped)));
    EXPECT_THAT(session.Terminal(), Not(HasSubstr("修复完成")));
    const std::string log = server->BatchLog();
    // The stop cancels the check it meets running, or keeps it from being sent at all.
    EXPECT_TRUE(log.find("cancelled by the client") != std::string::npos || log.find("checkdb") == std::string::npos);
    EXPECT_EQ(log.find("checkdb"), log.rfind("checkdb"));  // the second check never ran
    EXPECT_THAT(log, HasSubstr("set status = 28"));
    EXPECT_THAT(log, HasSubstr("'single user', 'false'"));
}

// A termination signal outside the checks is held: the run ends as it would have, then the process
// ends as by the signal.
TEST_F(CliEndToEnd, ATerminationSignalIsHeldUntilTheRunEnds) {
    StartServer({"--delay-statement", "1500:CREATE DATABASE"});
    WriteFiles();
    ProgramSession session(Repair({"--yes"}, {RightPassword()}));
    ASSERT_TRUE(session.WaitFor(std::string(kStatusStub), kPromptDeadline)) << session.Errors();
    session.Signal(SIGTERM);
    const ProgramEnd end = session.Wait();
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_THAT(session.Output(), HasSubstr("修复完成"));
    EXPECT_EQ(Read(DataFile()), dataContent);
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf.repair-journal"));
    EXPECT_EQ(server->State().Find("sales")->liveState, "ONLINE");
}

// A data file its owner may not write is found read-only before the server is even asked; nothing moves.
TEST_F(CliEndToEnd, AReadOnlyDataFileStopsTheRunBeforeTheServerIsAsked) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the file is given to another user (CI runs as root)";
    StartServer();
    WriteFiles();
    ASSERT_EQ(::chown(DataFile().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(DataFile().c_str(), 0440), 0);
    const auto before = FilesIn(data);
    EXPECT_EQ(Run(Repair({"--yes"}, {RightPassword()})).exitCode, 2) << err;
    EXPECT_THAT(err, HasSubstr(RefusalText::DataFileReadOnly(DataFile().string())));
    EXPECT_EQ(server->State().logins, 0);
    EXPECT_EQ(FilesIn(data), before);
}

// A refusal of the server is explained under its words, on the terminal and in the report; the run
// says honestly that the repair is not done.
TEST_F(CliEndToEnd, ARefusalOfTheServerIsExplainedUnderItsWords) {
    StartServer({"--fail-statement", "0:5129:rebuild_log"});
    WriteFiles();
    EXPECT_EQ(Run(Repair({"--yes", "--no-copy"}, {RightPassword()})).exitCode, 1) << out << err;
    EXPECT_THAT(out, HasSubstr(std::string(RefusalText::kExplained) + "\n" + std::string(RefusalText::kReadOnly)));
    EXPECT_THAT(out, Not(HasSubstr("修复完成")));
    std::string report;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().filename().string().find("_repair_") != std::string::npos) report = Read(entry.path());
    }
    EXPECT_THAT(report, HasSubstr("5129"));
    EXPECT_THAT(report, HasSubstr(std::string(RefusalText::kReadOnly)));

    // A run that went through explains nothing, though the procedure met refusals it expects.
    StartServer();
    WriteFiles();
    fs::remove_all(data / "sales_log.ldf_bak");
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().filename().string().find("_repair_") != std::string::npos) fs::remove(entry.path());
    }
    EXPECT_EQ(Run(Repair({"--yes", "--no-copy"}, {RightPassword()})).exitCode, 0) << out << err;
    EXPECT_THAT(out + err, Not(HasSubstr(std::string(RefusalText::kExplained))));
}

// What keeps a server from rebuilding the log where only the server can know it, each cause as the
// stand-in plays it on both generations: the refusal is explained under the server's words, and the
// run ends with the database off the server and every file back where it was.
TEST_F(CliEndToEnd, ARefusalNoRepairGetsPastEndsExplainedWithEveryFileBack) {
    const std::string v2019 = "15.0.2000.5";
    struct Case {
        std::string what;
        std::vector<std::string> serverArgs;
        int version;
        bool cleanlyShutDown;
        std::string_view explained;
    };
    const Case cases[] = {
        {"2000: the server's account cannot open the file", {"--open-error", "sales:5"}, 539, false,
         RefusalText::kAccessDenied},
        {"2019: the server's account cannot open the file", {"--product-version", v2019, "--open-error", "sales:5"}, 904,
         false, RefusalText::kAccessDenied},
        {"2008: the file in use", {"--product-version", "10.0.5500.0", "--open-error", "sales:32"}, 655, false,
         RefusalText::kFileInUse},
        {"2000: read-only to the server", {"--read-only-primary", "sales"}, 539, false, RefusalText::kReadOnly},
        {"2019: read-only to the server, shut down cleanly",
         {"--product-version", v2019, "--read-only-primary", "sales", "--cleanly-shut-down", "sales"}, 904, true,
         RefusalText::kReadOnly},
        {"2019: encrypted, its certificate missing", {"--product-version", v2019, "--encrypted", "sales"}, 904, false,
         RefusalText::kEncrypted},
        {"2019: a memory-optimized filegroup", {"--product-version", v2019, "--memory-optimized", "sales"}, 904, false,
         RefusalText::kMemoryOptimized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StartServer(c.serverArgs);
        WriteFiles(c.version, c.cleanlyShutDown);
        const auto before = FilesIn(data);
        EXPECT_EQ(Run(Repair({"--yes", "--no-copy"}, {RightPassword()})).exitCode, 1) << out << err;
        EXPECT_THAT(out, HasSubstr(std::string(RefusalText::kExplained) + "\n"));
        EXPECT_THAT(out, HasSubstr(std::string(c.explained) + "\n"));
        EXPECT_THAT(out, HasSubstr(std::string(kPutBackAfterRefusal)));
        EXPECT_THAT(out, Not(HasSubstr("修复完成")));
        // Every file as it was, beside the report; nothing of the run left on the server.
        std::map<std::string, std::string> after = FilesIn(data);
        std::erase_if(after, [](const auto& file) { return file.first.find("_repair_") != std::string::npos; });
        EXPECT_EQ(after, before);
        EXPECT_EQ(server->State().Find("sales"), nullptr);
    }
}

// Under an English locale the whole run speaks English: its lines, the plan and status lines, the
// report and the table of rows; the report keeps its name, and the server's messages and the names
// of the database's own tables stay as they are. A refusal is explained in English.
TEST_F(CliEndToEnd, UnderAnEnglishLocaleTheRunSpeaksEnglish) {
    const auto InEnglish = [](ProgramOptions options) {
        for (auto& [name, value] : options.set)
            if (name == "LANG") value = "en_US.UTF-8";
        options.unset.push_back("QUENLOR_LANG");
        return options;
    };
    // The sample database's own table names: data, not texts of the tool.
    const auto withoutTableNames = [](std::string text) {
        for (const std::string name : {"客户", "产品"})
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name)) text.erase(at, name.size());
        return text;
    };
    const auto english = [](const Text& text) { return std::string(text.in(Language::English)); };
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        int version;
    };
    for (const Case& c : {Case{"2000", {}, 539}, Case{"2019", kServer2019, 904}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartServer(c.serverArgs);
        WriteFiles(c.version);
        const ProgramOptions options = InEnglish(Repair({"--yes"}, {RightPassword()}));
        EXPECT_EQ(Run(options).exitCode, 0) << err;
        const std::vector<std::string> lines = Lines(out);
        ASSERT_GE(lines.size(), 2u) << out;
        EXPECT_EQ(lines[0], english(kRepairDone));
        EXPECT_THAT(err, HasSubstr("Repair plan: database sales"));
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename().string().find("_repair_") != std::string::npos) written.push_back(entry.path());
        ASSERT_FALSE(written.empty());
        for (const fs::path& file : written) {
            EXPECT_THAT(file.filename().string(), ::testing::MatchesRegex("sales_repair_[0-9]{8}-[0-9]{6}\\.(txt|csv)"));
            EXPECT_EQ(testing::FirstChineseCharacter(withoutTableNames(Read(file))), "") << file;
        }
        EXPECT_EQ(testing::FirstChineseCharacter(withoutTableNames(out)), "") << out;
        EXPECT_EQ(testing::FirstChineseCharacter(withoutTableNames(err)), "") << err;
        EXPECT_EQ(Read(DataFile()), dataContent);
        server.reset();
        TearDown();
    }

    SetUp();
    StartServer({"--open-error", "sales:5"});
    WriteFiles();
    EXPECT_EQ(Run(InEnglish(Repair({"--yes", "--no-copy"}, {RightPassword()}))).exitCode, 1) << out << err;
    EXPECT_THAT(out, HasSubstr(english(RefusalText::kExplained) + "\n" ));
    EXPECT_THAT(out, HasSubstr(english(RefusalText::kAccessDenied) + "\n"));
    std::string report;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".txt") report = Read(entry.path());
    EXPECT_THAT(report, HasSubstr("Operating system error 5"));  // the server's own words
    EXPECT_THAT(report, HasSubstr(english(RefusalText::kAccessDenied)));
    EXPECT_EQ(testing::FirstChineseCharacter(report), "") << report;
    EXPECT_EQ(testing::FirstChineseCharacter(withoutTableNames(out + err)), "") << out << err;
}

// A database the server keeps on the file, asked about before anything changes: one in an
// availability group or mirrored stops the run; for an encrypted one, or one with a FILESTREAM or
// memory-optimized container, the question says what the server will need.
TEST_F(CliEndToEnd, WhatTheServersViewsSayOfARegisteredDatabaseComesBeforeAnythingChanges) {
    struct Case {
        std::string what;
        std::vector<std::string> cause;
        std::function<std::string(const fs::path&)> said;
        int exitCode;
    };
    const Case cases[] = {
        {"in a group", {"--availability-group", "sales"},
         [](const fs::path&) { return RefusalText::DatabaseInGroup("sales"); }, 2},
        {"mirrored", {"--mirrored", "sales"}, [](const fs::path&) { return RefusalText::DatabaseMirrored("sales"); }, 2},
        {"encrypted", {"--encrypted", "sales"},
         [](const fs::path&) { return RefusalText::EncryptedCaution("sales") + "\n"; }, 0},
        {"memory-optimized", {"--memory-optimized", "sales"},
         [](const fs::path& data) { return RefusalText::ContainerCaution("sales", (data / "sales_mod").string()) + "\n"; },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StartServer(kServer2019);
        WriteFiles(904);
        ASSERT_EQ(Run(Repair({"--yes"}, {RightPassword()})).exitCode, 0) << err;
        fs::remove(data / "sales_log.ldf");
        std::vector<std::string> restarted = kServer2019;
        restarted.insert(restarted.end(), c.cause.begin(), c.cause.end());
        server->Restart(restarted);
        ASSERT_EQ(server->State().Find("sales")->liveState, "RECOVERY_PENDING");
        const auto before = FilesIn(data);
        const std::size_t changing = ChangingBatches(server->BatchLog()).size();

        // A dry run asks all the same, and changes nothing.
        EXPECT_EQ(Run(Repair({"--dry-run", "--in-place"}, {RightPassword()})).exitCode, c.exitCode) << out << err;
        EXPECT_THAT(out + err, HasSubstr(c.said(data)));
        EXPECT_EQ(FilesIn(data), before);
        EXPECT_EQ(ChangingBatches(server->BatchLog()).size(), changing);
    }
}

// What the repair cost, as the command line says it against the stand-in on both generations: no
// damage says the rows are the same; two damaged tables are named with the rows each lost, and the
// CSV beside the report holds every table; a table that could not be counted before is never given an
// exact loss.
TEST_F(CliEndToEnd, TheResultSaysWhatTheRepairCostPerTable) {
    const std::vector<testserver::ListedTable> tables = {{"dbo", "客户", 1204, 0}, {"dbo", "orders", 5000, 0},
                                                         {"dbo", "产品", 311, 0}};
    struct Case {
        std::string what;
        std::vector<std::string> serverArgs;
        int version;
        std::string line;
        std::vector<std::string> rows;  // lines of the table that must be there
        std::vector<std::string> repairArgs = {};
    };
    const std::vector<std::string> damaged = {"--damaged-table", "sales.客户=4", "--damaged-table", "sales.orders=1200"};
    const Case cases[] = {
        {"2000, nothing damaged", {}, 539, std::string(CostText::kSameRows), {"  产品 | 311 | 311 | 0 | 无"}},
        {"2000, two damaged tables", damaged, 539, "2 张表少了行，共 1,204 行。",
         {"  客户 | 1,204 | 1,200 | 4 | 发现 1 处错误，已修复 1 处", "  orders | 5,000 | 3,800 | 1,200 | 发现 1 处错误，已修复 1 处",
          "  产品 | 311 | 311 | 0 | 无"}},
        {"2019, two damaged tables", With(kServer2019, damaged), 904, "2 张表少了行，共 1,204 行。",
         {"  客户 | 1,204 | 1,200 | 4 | 发现 1 处错误，已修复 1 处"}},
        {"2019, a table unreadable before", With(kServer2019, {"--unreadable-table", "sales.产品"}), 904,
         "所有表的行数与修复前相同；1 张表未能清点，按目录中的行数（约数）比较。",
         {"  产品 | 约 311（修复前无法读取） | 311 | 约 0 | 发现 1 处错误，已修复 1 处"}},
        // The first count outlasts the budget: the larger tables keep the catalogue's figures, marked.
        {"2000, the budget running out", {"--delay-statement", "1500:COUNT_BIG"}, 539,
         "所有表的行数与修复前相同；2 张表未能清点，按目录中的行数（约数）比较。",
         {"  产品 | 311 | 311 | 0 | 无", "  客户 | 约 1,204（超出清点时间） | 约 1,204 | 约 0 | 无"}, {"--count-budget", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StartServer(c.serverArgs);
        dataContent = testing::DataFileBytes(
            {.version = c.version, .createVersion = c.version, .cleanlyShutDown = false, .tables = tables});
        Write(DataFile(), dataContent);
        Write(data / "sales_log.ldf", "damaged log");
        std::vector<std::string> arguments = {"--yes", "--no-copy"};
        arguments.insert(arguments.end(), c.repairArgs.begin(), c.repairArgs.end());
        Run(Repair(arguments, {RightPassword()}));
        EXPECT_THAT(out, HasSubstr(c.line + "\n")) << err;
        for (const std::string& row : c.rows) EXPECT_THAT(out, HasSubstr(row + "\n"));
        std::string csv;
        for (const auto& entry : fs::directory_iterator(data)) {
            if (entry.path().extension() == ".csv") csv = Read(entry.path());
        }
        EXPECT_THAT(csv, HasSubstr("客户,"));
        EXPECT_THAT(csv, HasSubstr("orders,"));
    }
}

// A database the server keeps on the file, out of service without its log, is repaired in place only
// with --in-place (no terminal to ask on); a dry run describes that repair and touches nothing.
TEST_F(CliEndToEnd, ARepairInPlaceNeedsInPlace) {
    StartServer(kServer2019);
    WriteFiles(904);
    ASSERT_EQ(Run(Repair({"--yes"}, {RightPassword()})).exitCode, 0) << err;
    fs::remove(data / "sales_log.ldf");
    server->Restart();
    ASSERT_EQ(server->State().Find("sales")->liveState, "RECOVERY_PENDING");
    const auto before = FilesIn(data);
    const std::size_t changing = ChangingBatches(server->BatchLog()).size();

    EXPECT_EQ(Run(Repair({"--yes"}, {RightPassword()})).exitCode, 2) << err;
    EXPECT_THAT(err, HasSubstr(ContinueInPlaceQuestion("sales", "RECOVERY_PENDING") + " [y/N] n（没有终端；可加 --in-place）"));
    EXPECT_EQ(Run(Repair({"--dry-run", "--in-place"}, {RightPassword()})).exitCode, 0) << err;
    EXPECT_THAT(out, HasSubstr("就地修复服务器上已登记的数据库（状态：RECOVERY_PENDING）"));
    EXPECT_EQ(FilesIn(data), before);
    EXPECT_EQ(ChangingBatches(server->BatchLog()).size(), changing);
    EXPECT_EQ(server->State().Find("sales")->liveState, "RECOVERY_PENDING");

    EXPECT_EQ(Run(Repair({"--yes", "--in-place"}, {RightPassword()})).exitCode, 0) << err;
    EXPECT_THAT(Lines(out), ::testing::Contains("修复完成"));
    EXPECT_EQ(server->State().Find("sales")->liveState, "ONLINE");
    EXPECT_TRUE(fs::exists(data / "sales_log.ldf"));
}

// Run as root, the files the tool creates beside the data file take its owner, group and mode, as
// a rename keeps them for the files it moves.
TEST_F(CliEndToEnd, AsRootNewFilesTakeTheDataFilesOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the files are given to another user (CI runs as root)";
    constexpr uid_t kOther = 65534;
    StartServer();
    WriteFiles();
    ASSERT_EQ(::chown(data.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0770), 0);
    ASSERT_EQ(::chown(DataFile().c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(DataFile().c_str(), 0660), 0);
    EXPECT_EQ(Run(Repair({"--yes"}, {RightPassword()})).exitCode, 0) << err;
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u) << out;
    for (const fs::path& created : {data / "sales_Data.mdf.before-repair", fs::path(lines[2].substr(kReportSaved.size())),
                                    DataFile()}) {
        struct stat status{};
        ASSERT_EQ(::stat(created.c_str(), &status), 0) << created;
        EXPECT_EQ(status.st_uid, kOther) << created;
        EXPECT_EQ(status.st_gid, kOther) << created;
        EXPECT_EQ(status.st_mode & 07777, 0660u) << created;
    }

    // A folder the data file's owner cannot read: the server could not open the database.
    ASSERT_EQ(::chown(data.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    fs::remove(data / "sales_log.ldf");
    fs::rename(DataFile(), data / "other.mdf");
    const ProgramEnd refused = Run([&] {
        ProgramOptions options = Repair({"--yes"}, {RightPassword()});
        options.argv.back() = (data / "other.mdf").string();
        return options;
    }());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(err, HasSubstr("数据文件的所有者 nobody 无法读取文件夹"));
}

}  // namespace
}  // namespace quenlor
