// The stand-in server checked with independent clients: FreeTDS's tsql, and isql through the FreeTDS
// ODBC driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/sql_clients.h"
#include "tests/support/test_server.h"

namespace quenlor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(RealClients, TsqlLogsInAndRunsBatches) {
    TestServer server;
    const ProcessResult run = RunTsql(server, {"SELECT @@VERSION", "SELECT name, status FROM master..sysdatabases"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("8.00.2039"));
    EXPECT_THAT(run.output, HasSubstr("msdb\t24"));
    EXPECT_THAT(run.output, HasSubstr("tempdb\t8"));
    EXPECT_EQ(server.State().logins, 1);
}

TEST(RealClients, TsqlLogsInAtEveryProtocolLevelAndGetsTds71AtMost) {
    TestServer server;
    struct Case {
        std::string asked;
        std::string answered;
    };
    for (const Case& c : {Case{"7.0", "7.0"}, Case{"7.1", "7.1"}, Case{"7.2", "7.1"}, Case{"7.3", "7.1"},
                          Case{"7.4", "7.1"}}) {
        const ProcessResult run = RunProcess(
            {"tsql", "-H", "127.0.0.1", "-p", std::to_string(server.Port()), "-U", server.Login(), "-P",
             server.Password(), "-o", "v"},
            "SELECT name FROM sysdatabases WHERE name = N'MSDB'\ngo\nSELECT N'\u9500\u552e'\ngo\n", {{"TDSVER", c.asked}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("using TDS version " + c.answered)) << c.asked;
        EXPECT_THAT(run.output, HasSubstr("\nmsdb\n")) << c.asked;
        EXPECT_THAT(run.output, HasSubstr("\n\u9500\u552e\n")) << c.asked;
    }
}

TEST(RealClients, TsqlIsRefusedWithAWrongPassword) {
    TestServer server;
    const ProcessResult run = RunTsql(server, {"SELECT 1"}, ClientLogin{server.Login(), server.Password() + "x"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("Msg 18456 (severity 14"));
    EXPECT_THAT(run.output, HasSubstr("Login failed for user '" + server.Login() + "'."));
    EXPECT_THAT(run.output, Not(HasSubstr(server.Password())));
    const ServerState state = server.State();
    EXPECT_EQ(state.logins, 0);
    EXPECT_EQ(state.refusedLogins, 1);
}

TEST(RealClients, IsqlLogsInThroughTheOdbcDriver) {
    TestServer server;
    const ProcessResult run =
        RunIsql(server.OdbcConnectionString(), {"SELECT value FROM master..sysconfigures WHERE config = 102",
                                                "SELECT name, filename FROM sysdatabases WHERE name = 'MSDB'"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("| value"));
    EXPECT_THAT(run.output, HasSubstr("| msdb"));
    EXPECT_THAT(run.output, Not(HasSubstr("ERROR")));
}

TEST(RealClients, IsqlIsRefusedWithAWrongLogin) {
    TestServerOptions options;
    options.password = "p;w";
    TestServer server(options);
    const std::string wrongLogin = "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(server.Port()) +
                                   ";UID=someone;PWD={p;w};ClientCharset=UTF-8";
    const ProcessResult refused = RunIsql(wrongLogin, {"SELECT 1"});
    EXPECT_THAT(refused.output, HasSubstr("Could not SQLDriverConnect"));
    const ProcessResult accepted = RunIsql(server.OdbcConnectionString(), {"SELECT 1"});
    EXPECT_THAT(accepted.output, Not(HasSubstr("ERROR"))) << accepted.output;
    EXPECT_EQ(server.State().refusedLogins, 1);
    EXPECT_EQ(server.State().logins, 1);
}

TEST(RealClients, TheLoginsDatabaseBecomesTheConnectionsFirstOne) {
    TestServer server;
    const ProcessResult inMsdb =
        RunIsql(server.OdbcConnectionString() + ";DATABASE=MSDB", {"SELECT name FROM sysdatabases"});
    EXPECT_THAT(inMsdb.output, HasSubstr("Invalid object name 'sysdatabases'."));
    const ProcessResult unknown = RunIsql(server.OdbcConnectionString() + ";DATABASE=nosuch", {"SELECT 1"});
    EXPECT_THAT(unknown.output, HasSubstr("Could not SQLDriverConnect"));
    EXPECT_EQ(server.State().logins, 2);
}

}  // namespace
}  // namespace quenlor::testing
