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
#include <nlohmann/json.hpp>
#include "tests/support/test_server.h"

namespace quenlor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kSlowStatement[] = "SELECT N'a slow statement'";

// Each row as its values in text (numbers without a fraction).
using Json = nlohmann::json;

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

class TediousClient : public ::testing::Test {
protected:
    // Runs the client script at the given level; gives its steps by name.
    std::map<std::string, Json> Converse(const std::string& tdsVersion) {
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
        std::map<std::string, Json> steps;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("{")) {
                const Json step = Json::parse(line);
                steps[step.at("step").get<std::string>()] = step;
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

}  // namespace
}  // namespace quenlor::testing
