// The stand-in server checked with tedious, a TDS client written apart from FreeTDS: its client script
// (tedious_client/client.js) logs in at the level it is told, runs the batches it is given and prints
// what it saw, one JSON object per step.
//
// A 2000-generation stand-in is checked at tdsVersion 7_1: asked for 7_2 or later, tedious reads the
// tokens that come before LOGINACK in the format of the level it asked for, while such a server writes
// them at 7.1, the level it answers with. A later-generation one answers the level asked for, up to its
// product's, and is checked at 7_4 (2019) and at the levels of 2005 and 2008.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "repair/server/repair_statements.h"
#include "tests/support/child_process.h"
#include <nlohmann/json.hpp>
#include "tests/support/test_server.h"

namespace quenlor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

constexpr char kSlowStatement[] = "SELECT N'a slow statement'";

// One batch of the conversation. timeoutMs: the request's time-out; cancel: "atOnce" (before it is
// sent) or "whenSent" (while the server runs it).
struct Step {
    Step(std::string name, std::string sql, int timeoutMs = 0, std::string cancel = {})
        : name(std::move(name)), sql(std::move(sql)), timeoutMs(timeoutMs), cancel(std::move(cancel)) {}
    std::string name;
    std::string sql;
    int timeoutMs;
    std::string cancel;
};

// The statements joined as the repair sends a batch.
std::string AsSent(const std::vector<std::string>& statements) {
    std::string text;
    for (const std::string& statement : statements) text += statement + "\r\n";
    return text;
}

// Each row as its values in text (numbers without a fraction).
std::vector<std::vector<std::string>> Rows(const Json& step) {
    std::vector<std::vector<std::string>> rows;
    for (const Json& row : step.at("rows")) {
        std::vector<std::string> values;
        for (const Json& value : row) {
            values.push_back(value.is_number() ? std::to_string(value.get<std::int64_t>()) : value.get<std::string>());
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

std::vector<std::vector<std::string>> ColumnTypes(const Json& step) {
    return step.at("columnTypes").get<std::vector<std::vector<std::string>>>();
}

std::vector<std::int64_t> ReturnStatuses(const Json& step) {
    return step.at("returnStatuses").get<std::vector<std::int64_t>>();
}

std::vector<std::string> DoneTokens(const Json& step) {
    std::vector<std::string> tokens;
    for (const Json& done : step.at("done")) tokens.push_back(done.at("token").get<std::string>());
    return tokens;
}

std::string ErrorCode(const Json& step) {
    const Json& error = step.at("error");
    return error.is_null() ? "" : error.at("code").get<std::string>();
}

// A message as number, class and line, the fields a client shows beside the text.
struct Shown {
    std::int64_t number;
    std::int64_t severity;
    std::int64_t line;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << "{" << shown.number << ", class " << shown.severity << ", line " << shown.line << "}";
}

std::vector<Shown> Messages(const Json& step) {
    std::vector<Shown> shown;
    for (const Json& message : step.at("messages")) {
        shown.push_back({message.at("number").get<std::int64_t>(), message.at("class").get<std::int64_t>(),
                         message.at("lineNumber").get<std::int64_t>()});
    }
    return shown;
}

// Runs the client script against the server at the given level with that password; gives what it saw
// by step name ("login", each step's name, "end").
std::map<std::string, Json> RunClient(const TestServer& server, const std::string& tdsVersion,
                                      const std::vector<Step>& steps, const std::string& password,
                                      ProcessResult& run) {
    Json script = Json::array();
    for (const Step& step : steps) {
        Json entry{{"step", step.name}, {"sql", step.sql}};
        if (step.timeoutMs > 0) entry["timeout"] = step.timeoutMs;
        if (!step.cancel.empty()) entry["cancel"] = step.cancel;
        script.push_back(entry);
    }
    run = RunProcess({"node", QUENLOR_TEDIOUS_CLIENT}, "",
                     {{"QUENLOR_TDS_PORT", std::to_string(server.Port())},
                      {"QUENLOR_TDS_LOGIN", server.Login()},
                      {"QUENLOR_TDS_PASSWORD", password},
                      {"QUENLOR_TDS_VERSION", tdsVersion},
                      {"QUENLOR_TDS_STEPS", script.dump()}},
                     std::chrono::seconds(60));
    EXPECT_THAT(run.output, Not(HasSubstr(server.Password())));
    std::map<std::string, Json> seen;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("{")) {
            const Json step = Json::parse(line);
            seen[step.at("step").get<std::string>()] = step;
        }
    }
    return seen;
}

// The same with the server's password, to the end of the conversation.
std::map<std::string, Json> RunConversation(const TestServer& server, const std::string& tdsVersion,
                                            const std::vector<Step>& steps) {
    ProcessResult run;
    auto seen = RunClient(server, tdsVersion, steps, server.Password(), run);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(seen.contains("end")) << "the conversation did not finish:\n" << run.output;
    return seen;
}

TestServerOptions WithSlowStatement(std::vector<std::string> arguments = {}) {
    TestServerOptions options;
    options.extraArgs = std::move(arguments);
    options.extraArgs.insert(options.extraArgs.end(), {"--delay-statement", std::string("120000:") + kSlowStatement});
    return options;
}

// A 2000-generation server and a conversation of its statements: a batch whose middle statement
// fails, rows, procedure calls, a request cancelled before it was sent, a running statement cancelled
// when the request times out, and a statement after that on the same connection.
class TediousClient : public ::testing::Test {
protected:
    std::map<std::string, Json> Converse(const std::string& tdsVersion) {
        const std::string failingProcedure =
            "SELECT N'before'\nEXEC sp_dboption 'no such database', 'single user', 'true'";
        return RunConversation(server_, tdsVersion,
                               {{"batch", "SELECT N'first'\nUSE [no such database]\nSELECT N'third'"},
                                {"rows", "SELECT name, status FROM master..sysdatabases"},
                                {"procedure", "sp_configure 'allow updates', 0"},
                                {"failingProcedure", failingProcedure},
                                {"cancelBeforeSending", "SELECT N'never sent'", 0, "atOnce"},
                                {"timeout", std::string("SELECT N'before the slow one'\n") + kSlowStatement, 1000},
                                {"afterCancel", "SELECT N'after the cancel'"}});
    }

    TestServer server_{WithSlowStatement()};
};

TEST_F(TediousClient, LogsInAt7_1AndIsAnsweredWith7_1) {
    auto steps = Converse("7_1");
    EXPECT_EQ(steps.at("login").at("tdsVersion").get<std::string>(), "7_1");
    EXPECT_EQ(steps.at("login").at("database").get<std::string>(), "master");
    EXPECT_EQ(steps.at("login").at("language").get<std::string>(), "us_english");
    EXPECT_EQ(server_.State().logins, 1);
}

TEST_F(TediousClient, RunsEveryStatementOfABatchWhoseMiddleOneFails) {
    auto steps = Converse("7_1");
    const Json& batch = steps.at("batch");
    EXPECT_EQ(Rows(batch), (std::vector<std::vector<std::string>>{{"first"}, {"third"}}));
    EXPECT_EQ(ErrorCode(batch), "EREQUEST");
    ASSERT_EQ(batch.at("messages").size(), 1u);
    const Json& error = batch.at("messages")[0];
    EXPECT_EQ(error.at("kind").get<std::string>(), "error");
    EXPECT_EQ(error.at("number").get<std::int64_t>(), 911);
    EXPECT_EQ(error.at("state").get<std::int64_t>(), 1);
    EXPECT_EQ(error.at("class").get<std::int64_t>(), 16);
    EXPECT_THAT(error.at("message").get<std::string>(), HasSubstr("database 'no such database'"));
    EXPECT_EQ(error.at("serverName").get<std::string>(), "QUENLOR");
    EXPECT_EQ(error.at("procName").get<std::string>(), "");
    EXPECT_EQ(error.at("lineNumber").get<std::int64_t>(), 2);
    EXPECT_THAT(DoneTokens(batch), ElementsAre("done", "done", "done"));
}

TEST_F(TediousClient, ReadsRows) {
    auto steps = Converse("7_1");
    const Json& rows = steps.at("rows");
    EXPECT_EQ(ErrorCode(rows), "");
    EXPECT_EQ(rows.at("rowCount").get<std::int64_t>(), 4);
    EXPECT_THAT(Rows(rows), ::testing::Contains(std::vector<std::string>{"msdb", "24"}));
    EXPECT_THAT(Rows(rows), ::testing::Contains(std::vector<std::string>{"tempdb", "8"}));
}

TEST_F(TediousClient, GetsTheReturnStatusOfEveryProcedureCall) {
    auto steps = Converse("7_1");
    const Json& succeeded = steps.at("procedure");
    EXPECT_EQ(ErrorCode(succeeded), "");
    EXPECT_EQ(ReturnStatuses(succeeded), std::vector<std::int64_t>{0});
    EXPECT_THAT(DoneTokens(succeeded), ElementsAre("doneProc"));
    ASSERT_EQ(succeeded.at("messages").size(), 1u);
    EXPECT_EQ(succeeded.at("messages")[0].at("number").get<std::int64_t>(), 15457);
    EXPECT_EQ(succeeded.at("messages")[0].at("procName").get<std::string>(), "sp_configure");

    const Json& failed = steps.at("failingProcedure");
    EXPECT_EQ(ErrorCode(failed), "EREQUEST");
    EXPECT_EQ(Rows(failed), (std::vector<std::vector<std::string>>{{"before"}}));
    EXPECT_EQ(ReturnStatuses(failed), std::vector<std::int64_t>{1});
    EXPECT_THAT(DoneTokens(failed), ElementsAre("done", "doneProc"));
    ASSERT_EQ(failed.at("messages").size(), 1u);
    EXPECT_EQ(failed.at("messages")[0].at("number").get<std::int64_t>(), 15010);
    EXPECT_EQ(failed.at("messages")[0].at("procName").get<std::string>(), "sp_dboption");
}

TEST_F(TediousClient, CancelsAndGoesOnUsingTheConnection) {
    auto steps = Converse("7_1");
    // Cancelled before it was sent: the client ends the request with the ignore bit.
    EXPECT_EQ(ErrorCode(steps.at("cancelBeforeSending")), "ECANCEL");
    // Cancelled while the server runs it: the client's time-out sends an ATTENTION and waits for its
    // acknowledgement, well before the statement's two minutes are up.
    const Json& timedOut = steps.at("timeout");
    EXPECT_EQ(ErrorCode(timedOut), "ETIMEOUT");
    EXPECT_LT(timedOut.at("milliseconds").get<std::int64_t>(), 30000);
    EXPECT_THAT(server_.BatchLog(), HasSubstr("cancelled by the client"));
    EXPECT_THAT(server_.BatchLog(), Not(HasSubstr("never sent")));

    const Json& after = steps.at("afterCancel");
    EXPECT_EQ(ErrorCode(after), "");
    EXPECT_EQ(Rows(after), (std::vector<std::vector<std::string>>{{"after the cancel"}}));
    EXPECT_EQ(server_.State().connections, 1);
}

// SQL Server 2019 and tedious at 7_4: a repair's statements as the repair sends them, and a cancel.
class TediousClientLater : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_);
        const std::string data = folder_ + "/s.mdf";
        const std::string log = folder_ + "/s_log.ldf";
        const std::string slow = std::string("SELECT N'before the slow one'\r\n") + kSlowStatement;
        steps_ = RunConversation(server_, "7_4",
                                 {{"version", BuildVersionRead()},
                                  {"stub", AsSent(BuildStubWithLog("sales", data, log))},
                                  {"catalogueRow", BuildCatalogueRowRead("sales")},
                                  {"state", BuildStateRead("sales")},
                                  {"id", "SELECT database_id FROM sys.databases WHERE name = N'sales'"},
                                  {"attach", AsSent(BuildAttachRebuildLog("other", folder_ + "/other.mdf"))},
                                  {"syntaxError", "SELECT 1\r\n\r\nALTER DATABASE [sales] SET SIDEWAYS"},
                                  {"cancelBeforeSending", "SELECT N'never sent'", 0, "atOnce"},
                                  {"cancel", slow, 0, "whenSent"},
                                  {"afterCancel", "SELECT N'after the cancel'"}});
    }

    TestServer server_{WithSlowStatement({"--product-version", "15.00.2000.5"})};
    std::string folder_ = server_.Folder() + "/data";
    std::map<std::string, Json> steps_;
};

TEST_F(TediousClientLater, LogsInAt7_4) {
    const Json& login = steps_.at("login");
    EXPECT_EQ(login.at("tdsVersion").get<std::string>(), "7_4");
    EXPECT_EQ(login.at("database").get<std::string>(), "master");
    EXPECT_EQ(login.at("language").get<std::string>(), "us_english");
    EXPECT_EQ(login.at("collation").at("lcid").get<std::int64_t>(), 0x0804);
    EXPECT_EQ(Messages(login), (std::vector<Shown>{{5701, 10, 1}, {5703, 10, 1}}));
    EXPECT_EQ(server_.State().logins, 1);
}

TEST_F(TediousClientLater, ReadsTheRowsOfTheRepairsReads) {
    struct Case {
        std::string step;
        std::vector<std::vector<std::string>> rows;
        std::string type;
    };
    for (const Case& c : {Case{"version", {{"15.00.2000.5"}}, "NVarChar"},
                          Case{"catalogueRow", {{"sales"}}, "NVarChar"},
                          Case{"state", {{"OFFLINE"}}, "NVarChar"},
                          Case{"id", {{"5"}}, "Int"}}) {
        const Json& step = steps_.at(c.step);
        EXPECT_EQ(ErrorCode(step), "") << c.step;
        EXPECT_EQ(Rows(step), c.rows) << c.step;
        EXPECT_EQ(ColumnTypes(step), std::vector<std::vector<std::string>>{{c.type}}) << c.step;
        EXPECT_EQ(step.at("rowCount").get<std::int64_t>(), 1) << c.step;
        ASSERT_EQ(step.at("done").size(), 1u) << c.step;
        EXPECT_EQ(step.at("done")[0].at("rowCount").get<std::int64_t>(), 1) << c.step;
    }
}

TEST_F(TediousClientLater, RunsTheRepairsChangesAndReportsTheirErrors) {
    const ServerState state = server_.State();
    const Json& stub = steps_.at("stub");
    EXPECT_EQ(ErrorCode(stub), "");
    EXPECT_THAT(DoneTokens(stub), ElementsAre("done", "done", "done"));
    EXPECT_EQ(Messages(stub), (std::vector<Shown>{{5701, 10, 1}}));
    ASSERT_TRUE(state.Find("sales"));
    EXPECT_EQ(state.Find("sales")->liveState, "OFFLINE");

    // The attach of a missing file: the second statement of its batch fails, with a line of its own.
    const Json& attach = steps_.at("attach");
    EXPECT_EQ(ErrorCode(attach), "EREQUEST");
    EXPECT_EQ(attach.at("error").at("count").get<int>(), 2);
    EXPECT_EQ(Messages(attach), (std::vector<Shown>{{5701, 10, 1}, {5120, 16, 2}, {1802, 16, 2}}));
    EXPECT_THAT(attach.at("messages")[1].at("message").get<std::string>(),
                HasSubstr("Unable to open the physical file \"" + folder_ + "/other.mdf\"."));
    EXPECT_FALSE(state.Find("other"));

    // A later server's syntax error: 102 without the line in its text; nothing of the batch runs.
    const Json& syntax = steps_.at("syntaxError");
    EXPECT_EQ(ErrorCode(syntax), "EREQUEST");
    EXPECT_EQ(Messages(syntax), (std::vector<Shown>{{102, 15, 3}}));
    EXPECT_EQ(syntax.at("messages")[0].at("message").get<std::string>(), "Incorrect syntax near 'SIDEWAYS'.");
    EXPECT_EQ(syntax.at("messages")[0].at("state").get<std::int64_t>(), 1);
    EXPECT_TRUE(Rows(syntax).empty());
}

TEST_F(TediousClientLater, CancelsARunningStatementAndGoesOnUsingTheConnection) {
    EXPECT_EQ(ErrorCode(steps_.at("cancelBeforeSending")), "ECANCEL");  // ended with the ignore bit
    EXPECT_THAT(server_.BatchLog(), Not(HasSubstr("never sent")));
    // Cancelled once the client has sent it whole: an ATTENTION, acknowledged long before the
    // statement's two minutes are up.
    const Json& cancelled = steps_.at("cancel");
    EXPECT_EQ(ErrorCode(cancelled), "ECANCEL");
    EXPECT_LT(cancelled.at("milliseconds").get<std::int64_t>(), 30000);
    EXPECT_THAT(server_.BatchLog(), HasSubstr("cancelled by the client"));

    const Json& after = steps_.at("afterCancel");
    EXPECT_EQ(ErrorCode(after), "");
    EXPECT_EQ(Rows(after), (std::vector<std::vector<std::string>>{{"after the cancel"}}));
    EXPECT_EQ(server_.State().connections, 1);
}

// Each product answers the level asked for up to its own, and a client at that level reads its rows,
// its row counts and its errors with their lines.
TEST(TediousClientLevels, EachProductAnswersUpToItsOwnLevel) {
    struct Case {
        std::string productVersion;
        std::string asked;
        std::string answered;
    };
    for (const Case& c : {Case{"9.00.5000.00", "7_2", "7_2"}, Case{"9.00.5000.00", "7_4", "7_2"},
                          Case{"10.00.1600.22", "7_3_A", "7_3_A"}, Case{"10.00.1600.22", "7_4", "7_3_A"},
                          Case{"10.50.1600.1", "7_3_B", "7_3_B"}, Case{"15.00.2000.5", "7_1", "7_1"}}) {
        TestServerOptions options;
        options.extraArgs = {"--product-version", c.productVersion};
        TestServer server(options);
        auto steps = RunConversation(
            server, c.asked, {{"version", BuildVersionRead()}, {"error", "SELECT 1\r\nUSE [no such database]"}});
        const std::string label = c.productVersion + " asked " + c.asked;
        ASSERT_TRUE(steps.contains("login")) << label;
        EXPECT_EQ(steps.at("login").value("tdsVersion", ""), c.answered) << label;
        ASSERT_TRUE(steps.contains("error")) << label;
        EXPECT_EQ(Rows(steps.at("version")), std::vector<std::vector<std::string>>{{c.productVersion}}) << label;
        EXPECT_EQ(steps.at("version").at("done")[0].at("rowCount").get<std::int64_t>(), 1) << label;
        EXPECT_EQ(Messages(steps.at("error")), (std::vector<Shown>{{911, 16, 2}})) << label;
    }
}

// Refused before LOGINACK: the error and its DONE in the format of the level the client asked for.
TEST(TediousClientLevels, AWrongPasswordIsRefusedAtEveryLevel) {
    for (const std::string tdsVersion : {"7_2", "7_3_A", "7_3_B", "7_4"}) {
        TestServerOptions options;
        options.extraArgs = {"--product-version", "15.00.2000.5"};
        TestServer server(options);
        ProcessResult run;
        auto steps = RunClient(server, tdsVersion, {{"never", "SELECT 1"}}, server.Password() + "x", run);
        EXPECT_EQ(run.exitCode, 1) << tdsVersion << run.output;
        ASSERT_TRUE(steps.contains("login")) << tdsVersion << run.output;
        EXPECT_EQ(ErrorCode(steps.at("login")), "ELOGIN") << tdsVersion;
        EXPECT_EQ(Messages(steps.at("login")), (std::vector<Shown>{{18456, 14, 1}})) << tdsVersion;
        EXPECT_FALSE(steps.contains("never")) << tdsVersion;
        EXPECT_EQ(server.State().refusedLogins, 1) << tdsVersion;
    }
}

}  // namespace
}  // namespace quenlor::testing
