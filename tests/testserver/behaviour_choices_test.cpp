// Each alternative of the real server's behaviour that the stand-in plays on request, through real
// clients and the command line, beside the default; and the messages as they reach a client.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/sql_clients.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Create(const TestServer& server, const std::string& name) {
    const std::string folder = server.Folder() + "/";
    return "CREATE DATABASE [" + name + "] ON (NAME = [" + name + "], FILENAME = N'" + folder + name +
           ".mdf') LOG ON (NAME = [" + name + "_log], FILENAME = N'" + folder + name + "_log.ldf')";
}

std::string LiveState(const TestServer& server, const std::string& name) {
    const ServerState state = server.State();
    const DatabaseState* database = state.Find(name);
    return database != nullptr ? database->liveState : "";
}

// The 2000-era recipe for a database whose log is lost: taken offline, the log gone, the emergency
// status written raw, then brought online; by default the server reads the written status at once,
// with --status-needs-restart only after a restart of the server.
TEST(BehaviourChoices, TheEmergencyStatusTakesEffectAtOnceOrAfterARestart) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> onlineSays;
        std::string stateAfterOnline;
        bool rebuildsBeforeRestart;
    };
    for (const Case& c : {
             Case{{}, {"Msg 5105 (severity 16, state 2)", "Msg 945 (severity 16, state 2)"}, "EMERGENCY", true},
             Case{{"--status-needs-restart"},
                  {"Msg 5105 (severity 16, state 2)", "Msg 945 (severity 16, state 2)",
                   "Msg 5181 (severity 16, state 1)", "Could not restart database 'sales'. Reverting back to old status."},
                  "OFFLINE", false},
         }) {
        SCOPED_TRACE(c.arguments.empty() ? "default" : c.arguments.front());
        TestServer server(WithArguments(c.arguments));
        const std::string rebuild = "DBCC REBUILD_LOG('sales', '" + server.Folder() + "/new_log.ldf')";
        RunTsql(server, {Create(server, "sales"), "ALTER DATABASE [sales] SET OFFLINE"});
        fs::remove(server.Folder() + "/sales_log.ldf");
        const ProcessResult online = RunTsql(
            server, {"sp_configure 'allow updates', 1\nRECONFIGURE WITH OVERRIDE\n"
                     "UPDATE master..sysdatabases SET status = 32768 WHERE name = 'sales'",
                     "ALTER DATABASE [sales] SET ONLINE"});
        for (const std::string& text : c.onlineSays) EXPECT_THAT(online.output, HasSubstr(text));
        EXPECT_EQ(LiveState(server, "sales"), c.stateAfterOnline);
        ASSERT_EQ(server.State().Find("sales")->status, 32768);

        const ProcessResult early = RunTsql(server, {rebuild});
        EXPECT_EQ(LiveState(server, "sales") == "ONLINE", c.rebuildsBeforeRestart) << early.output;
        if (c.rebuildsBeforeRestart) continue;
        EXPECT_THAT(early.output, HasSubstr("Msg 5023 (severity 16, state 1)"));
        EXPECT_THAT(early.output, HasSubstr("Database must be put in bypass recovery mode to rebuild the log."));

        server.Restart();
        EXPECT_EQ(LiveState(server, "sales"), "EMERGENCY");
        const ProcessResult rebuilt = RunTsql(server, {rebuild});
        EXPECT_THAT(rebuilt.output, HasSubstr("Warning: The log for database 'sales' has been rebuilt."));
        EXPECT_EQ(LiveState(server, "sales"), "ONLINE");
        EXPECT_TRUE(fs::is_regular_file(server.Folder() + "/new_log.ldf"));
    }
}

TEST(BehaviourChoices, AnUpdateOfTheCatalogueIsRefusedWhenTheStatementRunsOrWhenTheBatchCompiles) {
    const std::string install = "EXEC sp_configure 'allow updates', 1\r\nRECONFIGURE WITH OVERRIDE\r\n";
    const std::string update = "UPDATE master..sysdatabases SET status = 32768 WHERE name = N'sales'\r\n";
    struct Case {
        std::string what;
        bool atCompile;
        std::string before;  // a batch run first
        std::string batch;
        std::vector<std::string> values;  // of SELECT 'before' and SELECT 'after' around the update
        int status;
        int allowUpdates;
    };
    for (const Case& c : {
             Case{"default, installed in the batch", false, "", install + update, {}, 32768, 1},
             Case{"at compile, installed in the batch", true, "", install + update, {}, 16, 0},
             Case{"default, not installed", false, "", "SELECT 'before'\r\n" + update + "SELECT 'after'", {"before", "after"}, 16, 0},
             Case{"at compile, not installed", true, "", "SELECT 'before'\r\n" + update + "SELECT 'after'", {}, 16, 0},
             Case{"at compile, installed before", true, install, "SELECT 'before'\r\n" + update + "SELECT 'after'",
                  {"before", "after"}, 32768, 1},
         }) {
        SCOPED_TRACE(c.what);
        TestServer server(WithArguments(c.atCompile ? std::vector<std::string>{"--catalog-check-at-compile"}
                                                    : std::vector<std::string>{}));
        OdbcSession session(server.OdbcConnectionString());
        ASSERT_TRUE(session.Execute(Create(server, "sales")).succeeded);
        if (!c.before.empty()) {
            ASSERT_TRUE(session.Execute(c.before).succeeded);
        }
        const OdbcOutcome outcome = session.Execute(c.batch);
        EXPECT_EQ(outcome.values, c.values);
        EXPECT_EQ(server.State().Find("sales")->status, c.status);
        EXPECT_EQ(server.State().allowUpdates, c.allowUpdates);
        if (c.status == 16) {
            EXPECT_THAT(outcome.messages, HasSubstr("Ad hoc updates to system catalogs are not enabled."));
        }
    }
    // Refused at compile, the batch gets one error and nothing else.
    TestServer server(WithArguments({"--catalog-check-at-compile"}));
    const ProcessResult run = RunTsql(server, {"SELECT 'before'\n" + update + "SELECT 'after'"});
    EXPECT_THAT(run.output, HasSubstr("Msg 259 (severity 16, state 2) from QUENLOR Line 2:"));
    EXPECT_THAT(run.output, Not(HasSubstr("\nbefore\n")));
}

TEST(BehaviourChoices, AFailedSetOnlineEndsItsBatchOrNot) {
    struct Case {
        std::string what;
        bool endsBatch;
        std::string online;  // the database brought online
        bool afterRuns;
    };
    for (const Case& c : {
             Case{"default, log missing", false, "sales", true},
             Case{"ends the batch, log missing", true, "sales", false},
             Case{"ends the batch, unknown database", true, "nosuch", false},
             Case{"ends the batch, but it succeeds", true, "hr", true},
         }) {
        SCOPED_TRACE(c.what);
        TestServer server(WithArguments(c.endsBatch ? std::vector<std::string>{"--online-failure-ends-batch"}
                                                    : std::vector<std::string>{}));
        RunTsql(server, {Create(server, "sales") + "\n" + Create(server, "hr") +
                         "\nALTER DATABASE [sales] SET OFFLINE\nALTER DATABASE [hr] SET OFFLINE"});
        fs::remove(server.Folder() + "/sales_log.ldf");
        const ProcessResult run = RunTsql(server, {"SELECT 'before'\nALTER DATABASE [" + c.online +
                                                   "] SET ONLINE\nSELECT 'after'\n" + Create(server, "later")});
        EXPECT_THAT(run.output, HasSubstr("\nbefore\n"));
        EXPECT_EQ(run.output.find("\nafter\n") != std::string::npos, c.afterRuns) << run.output;
        EXPECT_EQ(server.State().Find("later") != nullptr, c.afterRuns);
        // The connection goes on with the next batch.
        EXPECT_THAT(RunTsql(server, {"SELECT 'next'"}).output, HasSubstr("\nnext\n"));
    }
}

TEST(BehaviourChoices, CreateDatabaseNeedsRoomForTheModelDatabase) {
    struct Case {
        std::vector<std::string> arguments;
        std::string file;  // what follows the path in the file's parentheses
        bool created;
    };
    for (const Case& c : {
             Case{{}, ", SIZE = 1", true},
             Case{{"--model-size", "2"}, ", SIZE = 1", false},
             Case{{"--model-size", "2"}, ", SIZE = 2MB", true},
             Case{{"--model-size", "2"}, ", FILEGROWTH = 10%", true},
         }) {
        SCOPED_TRACE((c.arguments.empty() ? "default" : "model 2 MB") + c.file);
        TestServer server(WithArguments(c.arguments));
        const ProcessResult run = RunTsql(server, {"CREATE DATABASE [x] ON (NAME = [x], FILENAME = N'" + server.Folder() +
                                                   "/x.mdf'" + c.file + ")"});
        EXPECT_EQ(server.State().Find("x") != nullptr, c.created) << run.output;
        EXPECT_EQ(fs::exists(server.Folder() + "/x.mdf"), c.created);
        if (!c.created) {
            EXPECT_THAT(run.output, HasSubstr("Msg 1803 (severity 17, state 1)"));
            EXPECT_THAT(run.output, HasSubstr("The CREATE DATABASE statement failed. The primary file must be at least "
                                              "2 MB to accommodate a copy of the model database."));
        }
    }
}

// What a later server sends when a start fails, and for a repair outside single user mode.
TEST(BehaviourChoices, TheLaterGenerationsMessagesReachTheClientWithTheirSeveritiesAndStates) {
    struct Case {
        std::string missing;  // the file removed before SET ONLINE
        std::vector<std::string> says;
    };
    for (const Case& c : {
             Case{"sales.mdf",
                  {"Msg 5120 (severity 16, state 101)", "Msg 5181 (severity 16, state 5)",
                   "Could not restart database \"sales\". Reverting to the previous status.",
                   "Msg 5069 (severity 16, state 1)"}},
             Case{"sales_log.ldf", {"Msg 5120 (severity 16, state 101)", "Msg 945 (severity 14, state 2)"}},
         }) {
        SCOPED_TRACE(c.missing);
        TestServer server(WithArguments({"--product-version", "9.00.5000.00"}));
        RunTsql(server, {Create(server, "sales"), "ALTER DATABASE [sales] SET OFFLINE"});
        fs::remove(server.Folder() + "/" + c.missing);
        const ProcessResult run = RunTsql(server, {"ALTER DATABASE [sales] SET ONLINE"});
        for (const std::string& text : c.says) EXPECT_THAT(run.output, HasSubstr(text));
        EXPECT_EQ(LiveState(server, "sales"), "RECOVERY_PENDING");
    }
    TestServer server(WithArguments({"--product-version", "9.00.5000.00"}));
    RunTsql(server, {Create(server, "sales"), "ALTER DATABASE [sales] SET EMERGENCY"});
    const ProcessResult repair =
        RunTsql(server, {"DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS)", "DBCC CHECKDB (N'sales', REPAIR_REBUILD)"});
    EXPECT_THAT(repair.output, HasSubstr("Msg 7919 (severity 16, state 3)"));
    EXPECT_THAT(repair.output, HasSubstr("Msg 7901 (severity 16, state 1)"));
    EXPECT_THAT(repair.output, HasSubstr("This level of repair is not supported when the database is in emergency mode."));
}

}  // namespace
}  // namespace quenlor::testing
