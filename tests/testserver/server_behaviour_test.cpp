// How the running server treats batches, connections and injected faults, seen through real clients.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "tests/support/sql_clients.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds one line without a line break, so a caller can append more statements and still count
// lines by its own "\n". The name goes unescaped into both brackets and a quoted path, so it must
// hold no ']' or quote. No LOG ON clause is written, which leaves the log file's place to the
// server.
std::string CreateStatement(const TestServer& server, const std::string& name) {
    return "CREATE DATABASE [" + name + "] ON (NAME = [" + name + "], FILENAME = N'" + server.Folder() + "/" + name +
           ".mdf', SIZE = 1, FILEGROWTH = 10%)";
}

// Waits until the condition holds or the deadline passes; gives the condition's last value.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(20)) {
    // A steady clock keeps the deadline right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is tested before the clock, so it runs at least once even with a deadline of
    // zero, and once more after the last sleep. The condition runs on the calling thread.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ServerBehaviour, ASyntaxErrorAnywhereStopsTheWholeBatch) {
    TestServer server;
    for (const std::string& broken : {std::string("ALTER DATABASE [a] SET SIDEWAYS"), std::string("sp_who"),
                                      std::string("SELECT 'unclosed")}) {
        const ProcessResult run =
            RunTsql(server, {"USE MASTER\n" + CreateStatement(server, "a") + "\n" + broken + "\nSELECT 1"});
        EXPECT_THAT(run.output, HasSubstr("(severity 15")) << broken;
        // The CREATE DATABASE comes before the broken line, so a missing catalogue entry and a
        // missing file show that the whole batch is parsed before its first statement runs.
        EXPECT_EQ(server.State().Find("a"), nullptr) << broken;
        EXPECT_FALSE(fs::exists(server.Folder() + "/a.mdf")) << broken;
    }
    const ProcessResult run = RunTsql(server, {"SELECT 1\nsp_dboption 'a', 'single user', 'true'"});
    EXPECT_THAT(run.output, HasSubstr("Msg 170 (severity 15, state 1) from QUENLOR Line 2:"));
    EXPECT_THAT(run.output, HasSubstr("\"Line 2: Incorrect syntax near 'sp_dboption'.\""));
}

TEST(ServerBehaviour, AFailedStatementDoesNotStopTheNextOne) {
    TestServer server;
    const ProcessResult run = RunTsql(server, {CreateStatement(server, "a") + "\nALTER DATABASE [nosuch] SET ONLINE\n" +
                                               CreateStatement(server, "b") + "\nSELECT 'last'"});
    EXPECT_THAT(run.output, HasSubstr("Msg 911 (severity 16, state 1) from QUENLOR Line 2:"));
    // The line breaks on both sides make this match a row of its own and not the word inside some
    // message.
    EXPECT_THAT(run.output, HasSubstr("\nlast\n"));
    const ServerState state = server.State();
    EXPECT_NE(state.Find("a"), nullptr);
    EXPECT_NE(state.Find("b"), nullptr);
}

TEST(ServerBehaviour, AClientTimeOutCancelsADelayedStatement) {
    // The option's value is a delay, a colon and a text to look for in the statement. The hold is
    // far longer than the 30 seconds allowed below, so a quick return can come from the cancel but
    // not from the hold running out.
    TestServer server(WithArguments({"--delay-statement", "60000:WAITHERE"}));
    OdbcSession session(server.OdbcConnectionString());
    ASSERT_TRUE(session.Connected()) << session.ConnectMessages();

    const auto start = std::chrono::steady_clock::now();
    // The held statement comes first and the CREATE follows in the same batch. The cancel must
    // therefore drop the rest of the batch as well, or "late" would turn up in the catalogue.
    const OdbcOutcome cancelled = session.Execute("SELECT 'WAITHERE'\r\n" + CreateStatement(server, "late") + "\r\n", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(cancelled.succeeded);
    // HYT00 is the ODBC state for an expired time-out, which tells this failure from a lost
    // connection or an error sent by the server.
    EXPECT_THAT(cancelled.states, Contains("HYT00")) << cancelled.messages;
    EXPECT_THAT(server.BatchLog(), HasSubstr("batch 1 cancelled by the client"));
    EXPECT_EQ(server.State().Find("late"), nullptr);

    // The connection goes on after the cancel.
    const OdbcOutcome next = session.Execute("SELECT 'after'");
    EXPECT_TRUE(next.succeeded) << next.messages;
    EXPECT_THAT(next.values, ElementsAre("after"));
}

TEST(ServerBehaviour, ServesTwoConnectionsAtOnce) {
    TestServer server(WithArguments({"--delay-statement", "60000:SLOW"}));
    OdbcSession slow(server.OdbcConnectionString());
    OdbcSession quick(server.OdbcConnectionString());
    ASSERT_TRUE(slow.Connected() && quick.Connected());
    // Both sessions are open before any statement is held, so the count of two does not depend on
    // the delay.
    EXPECT_EQ(server.State().connections, 2);

    // The launch policy matters: without it the call could be deferred until get(), and the held
    // statement would not be sent in time. The future is declared after the session because its
    // destructor waits for the task, which still uses that session.
    auto pending = std::async(std::launch::async, [&] { return slow.Execute("SELECT 'SLOW'"); });
    // The log shows a batch's text while the batch is still held, so this wait ensures that the
    // quick query is sent during the hold and not before it.
    ASSERT_TRUE(WaitFor([&] { return server.BatchLog().find("SELECT 'SLOW'") != std::string::npos; }));
    const OdbcOutcome answer = quick.Execute("SELECT 'quick'");
    EXPECT_TRUE(answer.succeeded) << answer.messages;
    EXPECT_THAT(answer.values, ElementsAre("quick"));
    // A wait of zero seconds only asks for the state: timeout means that the slow call is still
    // running after the quick one was answered.
    EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The stop must come before get(), which would otherwise block until the delay is over.
    server.Stop();  // ends the held statement's connection
    EXPECT_FALSE(pending.get().succeeded);
}

TEST(ServerBehaviour, MessagesSpanSeveralPacketsBothWays) {
    TestServer server;
    // Together the two values hold 6000 characters, more than the usual TDS packet of 4096 bytes,
    // while each stays under the 4000 characters an nvarchar can hold.
    const std::string first(3000, 'x');
    const std::string second(3000, 'y');
    const std::string padding = "/*" + std::string(20000, '-') + "*/";
    // The long comment makes the request span packets and the two literals do so for the answer.
    // One literal is plain and one has the N prefix, so both string types are carried in the same
    // row.
    const ProcessResult run = RunTsql(server, {padding + "\nSELECT '" + first + "', N'" + second + "'"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr(first + "\t" + second));
    EXPECT_THAT(server.BatchLog(), HasSubstr(padding));
}

TEST(ServerBehaviour, TheBatchLogHoldsEachBatchVerbatimAndNoPassword) {
    TestServerOptions options;
    // A semicolon ends a value in an ODBC connection string, so connecting at all shows that the
    // password is quoted properly there.
    options.password = "p;w 1";
    TestServer server(options);
    OdbcSession session(server.OdbcConnectionString());
    ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
    session.Execute("SELECT 1\r\n  select 2 \r\n");
    const std::string log = server.BatchLog();
    // The batch's own line ends and trailing blank are kept, and the log adds one "\n" before the
    // end mark. That is why "\r\n" is followed by a further "\n" here.
    EXPECT_THAT(log, HasSubstr("=== connection 1 batch 1 ===\nSELECT 1\r\n  select 2 \r\n\n=== end ===\n"));
    EXPECT_THAT(log, HasSubstr("login 'quenlor' accepted"));
    EXPECT_THAT(log, Not(HasSubstr("p;w 1")));
}

// Faults are given on the command line when a server starts, so each block starts its own server,
// and both server and session are gone before the next block begins.
TEST(ServerBehaviour, InjectedFaults) {
    {
        TestServer server(WithArguments({"--refuse-logins"}));
        const ProcessResult run = RunTsql(server, {"SELECT 1"});
        EXPECT_THAT(run.output, HasSubstr("Login failed for user 'quenlor'."));
        EXPECT_EQ(server.State().refusedLogins, 1);
    }
    {
        // The value reads occurrence, error number, text. Batch one holds the first match and the
        // 'HIT' in batch two is the second, so the count runs across batches and ignores case. The
        // third match, in the last batch, succeeds again.
        TestServer server(WithArguments({"--fail-statement", "2:5105:select 'hit'"}));
        OdbcSession session(server.OdbcConnectionString());
        EXPECT_TRUE(session.Execute("SELECT 'hit'").succeeded);
        const OdbcOutcome second = session.Execute("SELECT 'other' SELECT 'HIT' SELECT 'after'");
        EXPECT_FALSE(second.succeeded);
        EXPECT_THAT(second.messages, HasSubstr("Device activation error."));
        // The values on both sides of the failed statement arrive, so an injected error ends its
        // own statement but not the batch.
        EXPECT_THAT(second.values, ElementsAre("other", "after"));
        EXPECT_TRUE(session.Execute("SELECT 'hit'").succeeded);
    }
    {
        TestServer server(WithArguments({"--close-after-batches", "1"}));
        OdbcSession session(server.OdbcConnectionString());
        EXPECT_TRUE(session.Execute("SELECT 1").succeeded);
        const OdbcOutcome second = session.Execute("SELECT 2");
        EXPECT_FALSE(second.succeeded);
        EXPECT_THAT(second.values, ::testing::IsEmpty());
    }
    {
        // The option says "Sales" and the database is created as "sales": the fault is found
        // without regard to case.
        TestServer server(WithArguments({"--unrepairable", "Sales"}));
        OdbcSession session(server.OdbcConnectionString());
        // DBCC CHECKDB with a repair option needs the database in single-user mode, so this is set
        // first; otherwise the check would fail for another reason.
        session.Execute(CreateStatement(server, "sales") + " exec sp_dboption 'sales', 'single user', 'true'");
        const OdbcOutcome check = session.Execute("DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)");
        EXPECT_FALSE(check.succeeded);
        EXPECT_THAT(check.messages, HasSubstr("CHECKTABLE terminated."));
    }
}

TEST(ServerBehaviour, FaultsOfADatabaseReachTheCatalogue) {
    // The three faults are tied to different database names, so one server can carry them all
    // without one disturbing the others. "Damaged:2" gives a name and the number of errors to be
    // found there.
    TestServer server(WithArguments({"--in-use-elsewhere", "busy", "--damaged", "Damaged:2", "--cleanly-shut-down",
                                     "clean"}));
    OdbcSession session(server.OdbcConnectionString());
    ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
    const OdbcOutcome busy =
        session.Execute(CreateStatement(server, "busy") + " exec sp_dboption 'busy', 'single user', 'true'");
    EXPECT_THAT(busy.messages, HasSubstr("other users are using the database 'busy'"));

    session.Execute(CreateStatement(server, "damaged") + " exec sp_dboption 'damaged', 'single user', 'true'");
    // The first repair counts as failed although it fixes both errors, because it reports them as
    // errors. The same command succeeds the second time, which shows that the repair has cleared
    // the damage.
    const OdbcOutcome repair = session.Execute("DBCC checkdb('damaged', REPAIR_ALLOW_DATA_LOSS)");
    EXPECT_FALSE(repair.succeeded);
    EXPECT_THAT(repair.messages,
                HasSubstr("CHECKDB fixed 0 allocation errors and 2 consistency errors in database 'damaged'."));
    EXPECT_TRUE(session.Execute("DBCC checkdb('damaged', REPAIR_ALLOW_DATA_LOSS)").succeeded);

    // Taking the database offline first lets its log file be removed. The clean shutdown named in
    // the options is what lets SET ONLINE build a new log instead of failing.
    session.Execute(CreateStatement(server, "clean") + " ALTER DATABASE [clean] SET OFFLINE");
    fs::remove(server.Folder() + "/clean_log.ldf");
    EXPECT_TRUE(session.Execute("ALTER DATABASE [clean] SET ONLINE").succeeded);
    EXPECT_TRUE(fs::is_regular_file(server.Folder() + "/clean_log.ldf"));
    EXPECT_EQ(server.State().Find("clean")->liveState, "ONLINE");
}

TEST(ServerBehaviour, AnswersTheVersionAndStateQuestionsOfClients) {
    TestServer server;
    OdbcSession session(server.OdbcConnectionString());
    ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
    // jTDS's start-up batch.
    const OdbcOutcome startUp = session.Execute(
        "SELECT @@MAX_PRECISION\nSET TRANSACTION ISOLATION LEVEL READ COMMITTED\nSET IMPLICIT_TRANSACTIONS OFF\n"
        "SET QUOTED_IDENTIFIER ON\nSET TEXTSIZE 2147483647");
    EXPECT_TRUE(startUp.succeeded) << startUp.messages;
    // The SET statements return no rows, so the precision is the one value of the whole batch.
    EXPECT_THAT(startUp.values, ElementsAre("38"));

    const OdbcOutcome checks = session.Execute(
        "SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))\r\n"
        "SELECT name FROM master..sysdatabases WHERE name = N'MSDB'\r\n"
        "SELECT CAST(DATABASEPROPERTYEX(N'msdb', 'Status') AS nvarchar(128))\r\n"
        "SELECT COUNT(*) FROM [msdb]..sysfiles\r\n"
        "SELECT value FROM master..syscurconfigs WHERE config = 102\r\n");
    EXPECT_TRUE(checks.succeeded) << checks.messages;
    // The values stand in the order of the five queries. The name asked for as 'MSDB' comes back
    // as 'msdb', so the lookup ignores case and returns the stored spelling.
    EXPECT_THAT(checks.values, ElementsAre("8.00.2039", "msdb", "ONLINE", "2", "0"));

    const OdbcOutcome unknown = session.Execute("SELECT CAST(DATABASEPROPERTYEX(N'nosuch', 'Status') AS nvarchar(128))"
                                                " SELECT COUNT(*) FROM nosuch..sysfiles");
    // The two questions treat an unknown database differently: the property is NULL without an
    // error, while the file count raises one and returns no row. Hence a single value beside a
    // failed batch.
    EXPECT_FALSE(unknown.succeeded);
    EXPECT_THAT(unknown.values, ElementsAre(kNullValue));
    EXPECT_THAT(unknown.messages, HasSubstr("Could not locate entry in sysdatabases for database 'nosuch'."));

    TestServer later(WithArguments({"--product-version", "9.00.5000.00"}));
    OdbcSession laterSession(later.OdbcConnectionString());
    EXPECT_THAT(laterSession.Execute("SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))").values,
                ElementsAre("9.00.5000.00"));
}

TEST(ServerBehaviour, ARestartedServerCanTakeThePortOfTheFirst) {
    TestServer first;
    const int port = first.Port();
    // The port is read before the stop, and the second server asks for that very number straight
    // afterwards, so it must be free as soon as the first process has ended.
    first.Stop();
    TestServerOptions options;
    options.port = port;
    TestServer second(options);
    EXPECT_EQ(second.Port(), port);
    OdbcSession session(second.OdbcConnectionString());
    EXPECT_TRUE(session.Connected()) << session.ConnectMessages();
}

TEST(ServerBehaviour, DigestsCanBeTurnedOff) {
    TestServerOptions options;
    options.digests = false;
    TestServer server(options);
    RunTsql(server, {CreateStatement(server, "a")});
    // Find gives null for an unknown name, so this has to stop the test before the two lines below
    // use the pointer.
    ASSERT_NE(server.State().Find("a"), nullptr);
    EXPECT_EQ(server.State().Find("a")->attachedContent, "stub");
    EXPECT_EQ(server.State().Find("a")->digest, "");
}

TEST(ServerBehaviour, StopsCleanlyOnSigterm) {
    TestServer server;
    OdbcSession session(server.OdbcConnectionString());
    server.Stop();
    // The exit status has a meaning only if the process ended by itself, so this is checked before
    // the code. The session is still open at the stop and must not hold up the exit.
    EXPECT_TRUE(WIFEXITED(server.ExitStatus()));
    EXPECT_EQ(WEXITSTATUS(server.ExitStatus()), 0);
}

TEST(ServerBehaviour, NeverTakesAPasswordFromTheCommandLineOrABuiltInOne) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The last three cases lack a password too, yet the message must name the bad option. Likewise
    // the password file without a login must bring up the missing login, although that file cannot
    // be read either.
    for (const Case& c : {
             Case{{"--login", "a"}, "no password"},
             Case{{"--login", "a", "--password", "secret"}, "never taken on the command line"},
             Case{{"--password-file", "/nonexistent/file"}, "no login"},
             Case{{"--login", "a", "--password-file", "/nonexistent/file"}, "cannot read"},
             Case{{"--login", "a", "--fail-statement", "x:1:y"}, "--fail-statement"},
             Case{{"--login", "a", "--damaged", "sales"}, "--damaged"},
             Case{{"--login", "a", "--damaged", "sales:0"}, "--damaged"},
         }) {
        // Running through env -u removes both variables from the child alone, so credentials set
        // in the shell that runs the tests cannot fill the gap these cases rely on.
        std::vector<std::string> argv{"env", "-u", "QUENLOR_TESTSERVER_PASSWORD", "-u", "QUENLOR_TESTSERVER_LOGIN",
                                      TestServerProgram()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult run = RunProcess(argv, "");
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.output, HasSubstr(c.message));
        // Tested for all the cases, though only the second passes the word: the refusal must not
        // repeat the password it was given.
        EXPECT_THAT(run.output, Not(HasSubstr("secret")));
    }
}

}  // namespace
}  // namespace quenlor::testing
