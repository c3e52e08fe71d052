// The stand-in server checked with tedious, a TDS client written apart from FreeTDS: its client script
// (tedious_client/client.js) runs one conversation and prints what it saw, one JSON object per step.
//
// Only tedious's tdsVersion 7_1 logs in: asked for 7_2 or later, tedious reads the tokens that come
// before LOGINACK in the format of the level it asked for, while a 2000-generation server writes them
// at 7.1, the level it answers with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/json_value.h"
#include "tests/support/test_server.h"

namespace quenlor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kSlowStatement[] = "SELECT N'a slow statement'";

// Each row as its values in text (numbers without a fraction).
std::vector<std::vector<std::string>> Rows(const JsonValue& step) {
    std::vector<std::vector<std::string>> rows;
    for (const JsonValue& row : step["rows"].AsArray()) {
        std::vector<std::string> values;
        for (const JsonValue& value : row.AsArray()) {
            values.push_back(std::holds_alternative<double>(value.value) ? std::to_string(value.AsInteger())
                                                                          : value.AsString());
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

std::vector<std::int64_t> ReturnStatuses(const JsonValue& step) {
    std::vector<std::int64_t> statuses;
    for (const JsonValue& value : step["returnStatuses"].AsArray()) statuses.push_back(value.AsInteger());
    return statuses;
}

std::vector<std::string> DoneTokens(const JsonValue& step) {
    std::vector<std::string> tokens;
    for (const JsonValue& done : step["done"].AsArray()) tokens.push_back(done["token"].AsString());
    return tokens;
}

std::string ErrorCode(const JsonValue& step) {
    const JsonValue& error = step["error"];
    return std::holds_alternative<std::nullptr_t>(error.value) ? "" : error["code"].AsString();
}

class TediousClient : public ::testing::Test {
protected:
    // Runs the client script at the given level; gives its steps by name.
    std::map<std::string, JsonValue> Converse(const std::string& tdsVersion) {
        const ProcessResult run =
            RunProcess({"node", QUENLOR_TEDIOUS_CLIENT}, "",
                       {{"QUENLOR_TDS_PORT", std::to_string(server_.Port())},
                        {"QUENLOR_TDS_LOGIN", server_.Login()},
                        {"QUENLOR_TDS_PASSWORD", server_.Password()},
                        {"QUENLOR_TDS_VERSION", tdsVersion},
                        {"QUENLOR_TDS_SLOW_STATEMENT", kSlowStatement}},
                       std::chrono::seconds(60));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, Not(HasSubstr(server_.Password())));
        std::map<std::string, JsonValue> steps;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("{")) {
                const JsonValue step = ParseJson(line);
                steps[step["step"].AsString()] = step;
            }
        }
        return steps;
    }

    TestServer server_{[] {
        TestServerOptions options;
        options.extraArgs = {"--delay-statement", std::string("120000:") + kSlowStatement};
        return options;
    }()};
};

TEST_F(TediousClient, LogsInAt7_1AndIsAnsweredWith7_1) {
    auto steps = Converse("7_1");
    ASSERT_TRUE(steps.contains("end")) << "the conversation did not finish";
    EXPECT_EQ(steps["login"]["tdsVersion"].AsString(), "7_1");
    EXPECT_EQ(steps["login"]["database"].AsString(), "master");
    EXPECT_EQ(steps["login"]["language"].AsString(), "us_english");
    EXPECT_EQ(server_.State().logins, 1);
}

TEST_F(TediousClient, RunsEveryStatementOfABatchWhoseMiddleOneFails) {
    auto steps = Converse("7_1");
    const JsonValue& batch = steps["batch"];
    EXPECT_EQ(Rows(batch), (std::vector<std::vector<std::string>>{{"first"}, {"third"}}));
    EXPECT_EQ(ErrorCode(batch), "EREQUEST");
    ASSERT_EQ(batch["messages"].AsArray().size(), 1u);
    const JsonValue& error = batch["messages"].AsArray()[0];
    EXPECT_EQ(error["kind"].AsString(), "error");
    EXPECT_EQ(error["number"].AsInteger(), 911);
    EXPECT_EQ(error["state"].AsInteger(), 1);
    EXPECT_EQ(error["class"].AsInteger(), 16);
    EXPECT_THAT(error["message"].AsString(), HasSubstr("database 'no such database'"));
    EXPECT_EQ(error["serverName"].AsString(), "QUENLOR");
    EXPECT_EQ(error["procName"].AsString(), "");
    EXPECT_EQ(error["lineNumber"].AsInteger(), 2);
    EXPECT_THAT(DoneTokens(batch), ElementsAre("done", "done", "done"));
}

TEST_F(TediousClient, ReadsRows) {
    auto steps = Converse("7_1");
    const JsonValue& rows = steps["rows"];
    EXPECT_EQ(ErrorCode(rows), "");
    EXPECT_EQ(rows["rowCount"].AsInteger(), 4);
    EXPECT_THAT(Rows(rows), ::testing::Contains(std::vector<std::string>{"msdb", "24"}));
    EXPECT_THAT(Rows(rows), ::testing::Contains(std::vector<std::string>{"tempdb", "8"}));
}

TEST_F(TediousClient, GetsTheReturnStatusOfEveryProcedureCall) {
    auto steps = Converse("7_1");
    const JsonValue& succeeded = steps["procedure"];
    EXPECT_EQ(ErrorCode(succeeded), "");
    EXPECT_EQ(ReturnStatuses(succeeded), std::vector<std::int64_t>{0});
    EXPECT_THAT(DoneTokens(succeeded), ElementsAre("doneProc"));
    ASSERT_EQ(succeeded["messages"].AsArray().size(), 1u);
    EXPECT_EQ(succeeded["messages"].AsArray()[0]["number"].AsInteger(), 15457);
    EXPECT_EQ(succeeded["messages"].AsArray()[0]["procName"].AsString(), "sp_configure");

    const JsonValue& failed = steps["failingProcedure"];
    EXPECT_EQ(ErrorCode(failed), "EREQUEST");
    EXPECT_EQ(Rows(failed), (std::vector<std::vector<std::string>>{{"before"}}));
    EXPECT_EQ(ReturnStatuses(failed), std::vector<std::int64_t>{1});
    EXPECT_THAT(DoneTokens(failed), ElementsAre("done", "doneProc"));
    ASSERT_EQ(failed["messages"].AsArray().size(), 1u);
    EXPECT_EQ(failed["messages"].AsArray()[0]["number"].AsInteger(), 15010);
    EXPECT_EQ(failed["messages"].AsArray()[0]["procName"].AsString(), "sp_dboption");
}

TEST_F(TediousClient, CancelsAndGoesOnUsingTheConnection) {
    auto steps = Converse("7_1");
    // Cancelled before it was sent: the client ends the request with the ignore bit.
    EXPECT_EQ(ErrorCode(steps["cancelBeforeSending"]), "ECANCEL");
    // Cancelled while the server runs it: the client's time-out sends an ATTENTION and waits for its
    // acknowledgement, well before the statement's two minutes are up.
    const JsonValue& timedOut = steps["timeout"];
    EXPECT_EQ(ErrorCode(timedOut), "ETIMEOUT");
    EXPECT_LT(timedOut["milliseconds"].AsInteger(), 30000);
    EXPECT_THAT(server_.BatchLog(), HasSubstr("cancelled by the client"));
    EXPECT_THAT(server_.BatchLog(), Not(HasSubstr("never sent")));

    const JsonValue& after = steps["afterCancel"];
    EXPECT_EQ(ErrorCode(after), "");
    EXPECT_EQ(Rows(after), (std::vector<std::vector<std::string>>{{"after the cancel"}}));
    EXPECT_EQ(server_.State().connections, 1);
}

}  // namespace
}  // namespace quenlor::testing
