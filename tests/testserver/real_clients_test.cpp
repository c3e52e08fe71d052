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

// A 2000-generation server answers TDS 7.1 at most; a later one the level asked for, up to its product's.
TEST(RealClients, TsqlLogsInAtEveryProtocolLevelAndGetsTheProductsAtMost) {
    struct Case {
        std::string asked;
        std::string answered;
    };
    struct Product {
        std::string version;
        std::vector<Case> cases;
        std::string catalogueRead;
    };
    for (const Product& product : {
             Product{"8.00.2039",
                     {{"7.0", "7.0"}, {"7.1", "7.1"}, {"7.2", "7.1"}, {"7.3", "7.1"}, {"7.4", "7.1"}},
                     "SELECT name FROM sysdatabases WHERE name = N'MSDB'"},
             Product{"9.00.5000.00", {{"7.1", "7.1"}, {"7.2", "7.2"}, {"7.4", "7.2"}},
                     "SELECT name FROM sys.databases WHERE name = N'MSDB'"},
             Product{"10.50.1600.1", {{"7.3", "7.3"}, {"7.4", "7.3"}},
                     "SELECT name FROM sys.databases WHERE name = N'MSDB'"},
             Product{"15.00.2000.5", {{"7.0", "7.0"}, {"7.1", "7.1"}, {"7.2", "7.2"}, {"7.3", "7.3"}, {"7.4", "7.4"}},
                     "SELECT name FROM sys.databases WHERE name = N'MSDB'"},
         }) {
        TestServerOptions options;
        options.extraArgs = {"--product-version", product.version};
        TestServer server(options);
        for (const Case& c : product.cases) {
            const std::string label = product.version + " asked " + c.asked;
            const ProcessResult run = RunProcess(
                {"tsql", "-H", "127.0.0.1", "-p", std::to_string(server.Port()), "-U", server.Login(), "-P",
                 server.Password(), "-o", "v"},
                product.catalogueRead + "\ngo\nSELECT N'\u9500\u552e'\ngo\nSELECT 1\nSELECT 2 FROM\ngo\n",
                {{"TDSVER", c.asked}});
            EXPECT_EQ(run.exitCode, 0) << label << run.output;
            EXPECT_THAT(run.output, HasSubstr("using TDS version " + c.answered)) << label;
            EXPECT_THAT(run.output, HasSubstr("\nmsdb\n")) << label;
            EXPECT_THAT(run.output, HasSubstr("\n\u9500\u552e\n")) << label;
            EXPECT_THAT(run.output, HasSubstr(product.version == "8.00.2039"
                                                  ? "Msg 170 (severity 15, state 1) from QUENLOR Line 2:"
                                                  : "Msg 102 (severity 15, state 1) from QUENLOR Line 2:"))
                << label << run.output;
        }
    }
}

// tsql's default level: 7.1 from a 2000-generation server, 7.4 from a 2019 one, whose refusal comes
// before LOGINACK in the format of that level.
TEST(RealClients, TsqlIsRefusedWithAWrongPassword) {
    for (const std::string productVersion : {"8.00.2039", "15.00.2000.5"}) {
        TestServerOptions options;
        options.extraArgs = {"--product-version", productVersion};
        TestServer server(options);
        const ProcessResult run = RunTsql(server, {"SELECT 1"}, ClientLogin{server.Login(), server.Password() + "x"});
        EXPECT_NE(run.exitCode, 0) << productVersion;
        EXPECT_THAT(run.output, HasSubstr("Msg 18456 (severity 14")) << productVersion;
        EXPECT_THAT(run.output, HasSubstr("Login failed for user '" + server.Login() + "'.")) << productVersion;
        EXPECT_THAT(run.output, Not(HasSubstr(server.Password())));
        const ServerState state = server.State();
        EXPECT_EQ(state.logins, 0) << productVersion;
        EXPECT_EQ(state.refusedLogins, 1) << productVersion;
    }
}

// The project's driver settings ask for TDS 7.1; the driver's own default takes the highest it can get.
TEST(RealClients, IsqlLogsInThroughTheOdbcDriver) {
    struct Case {
        std::string productVersion;
        std::string connectionTail;
        std::vector<std::string> lines;
        std::vector<std::string> shown;
    };
    for (const Case& c : {
             Case{"8.00.2039", "",
                  {"SELECT value FROM master..sysconfigures WHERE config = 102",
                   "SELECT name, filename FROM sysdatabases WHERE name = 'MSDB'"},
                  {"| value", "| msdb"}},
             Case{"15.00.2000.5", ";TDS_Version=7.1",
                  {"SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))",
                   "SELECT name, database_id FROM sys.databases WHERE name = N'MSDB'"},
                  {"| 15.00.2000.5", "| msdb"}},
             Case{"15.00.2000.5", ";TDS_Version=7.4",
                  {"SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))",
                   "SELECT name, database_id FROM sys.databases WHERE name = N'MSDB'"},
                  {"| 15.00.2000.5", "| msdb"}},
         }) {
        TestServerOptions options;
        options.extraArgs = {"--product-version", c.productVersion};
        TestServer server(options);
        const ProcessResult run = RunIsql(server.OdbcConnectionString() + c.connectionTail, c.lines);
        const std::string label = c.productVersion + c.connectionTail;
        EXPECT_EQ(run.exitCode, 0) << label << run.output;
        for (const std::string& shown : c.shown) EXPECT_THAT(run.output, HasSubstr(shown)) << label;
        EXPECT_THAT(run.output, Not(HasSubstr("ERROR"))) << label;
    }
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

// FreeTDS's tsql (encryption "request", its default) in each encryption the stand-in plays: the
// handshake inside PRELOGIN, the login decrypted, the session encrypted when forced; strict
// encryption refuses a client that begins with a TDS packet.
TEST(RealClients, TsqlInEachEncryptionMode) {
    struct Case {
        std::vector<std::string> arguments;
        bool connects;
        std::string encryptOption;  // what the connection's own row says
        std::string logged;
    };
    const Case cases[] = {
        {{"--product-version", "15.0.2000.5", "--encryption", "none"}, true, "FALSE", ""},
        {{"--product-version", "15.0.2000.5"}, true, "FALSE", "encryption: the login only"},
        {{"--product-version", "15.0.2000.5", "--encryption", "force"}, true, "TRUE", "encryption: the whole session"},
        {{"--encryption", "force"}, true, "", "encryption: the whole session"},
        {{"--product-version", "16.0.1000.6", "--encryption", "strict"}, false, "", "did not begin with TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        TestServerOptions options;
        options.extraArgs = c.arguments;
        TestServer server(options);
        const bool later = c.arguments.front() == "--product-version";
        const ProcessResult run = RunTsql(
            server, {later ? "SELECT encrypt_option FROM sys.dm_exec_connections WHERE session_id = @@SPID" : "SELECT 1"});
        if (c.connects) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            if (!c.encryptOption.empty()) {
                EXPECT_THAT(run.output, HasSubstr(c.encryptOption));
            }
            EXPECT_EQ(server.State().logins, 1) << run.output;
        } else {
            EXPECT_THAT(run.output, Not(HasSubstr("(1 row affected)")));
        }
        if (!c.logged.empty()) {
            EXPECT_THAT(server.BatchLog(), HasSubstr(c.logged));
        }
    }
}

}  // namespace
}  // namespace quenlor::testing
