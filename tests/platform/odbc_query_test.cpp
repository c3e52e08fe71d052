#include "platform/errors.h"
#include "platform/odbc/odbc_query.h"
#include "platform/platform_texts.h"
#include "platform/text/language.h"
#include "repair/server/repair_statements.h"
#include "tests/repair/composed_text.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quenlor {
namespace {

using namespace std::chrono_literals;
using testing::TestServer;
using testing::TestServerOptions;

std::string ConnectionString(const TestServer& server) {
    return BuildConnectionString(server.Address(), server.Login(), server.Password());
}

void SetBatch(Query& query, const std::vector<std::string>& lines) {
    query.ClearLines();
    for (const std::string& line : lines) query.AddLine(line);
}

// The text of the DatabaseError that an execution throws; fails the test when none is thrown.
template <class Action>
std::string ErrorOf(Action action) {
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no DatabaseError";
    return {};
}

std::vector<std::string> FirstColumn(const Query& query) {
    std::vector<std::string> values;
    for (const ResultSet& set : query.ResultSets())
        for (const auto& row : set.rows) values.push_back(row.at(0));
    return values;
}

// A socket on a port the system chose, listening but never answering: a server that hangs.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(OdbcQueryCreation, MissingDriverGivesTheInstallationError) {
    try {
        OdbcQuery query("QuenlorNoSuchDriver");
        FAIL() << "created without the driver";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "创建对象出错。请确认已正确安装 unixODBC 和 FreeTDS ODBC 驱动程序（Debian 软件包 unixodbc 和 "
                     "tdsodbc）。");
        EXPECT_EQ(testing::LettersOutside(e.what(), {"unixODBC", "FreeTDS ODBC", "Debian", "unixodbc", "tdsodbc"}), "");
    }
    EXPECT_NO_THROW(OdbcQuery());
}

// An English run is told the component's own errors in English, in plain ASCII.
TEST(OdbcQueryCreation, AnEnglishRunIsToldItsErrorsInEnglish) {
    const testing::EnglishRun english;
    std::string missingDriver;
    try {
        OdbcQuery query("QuenlorNoSuchDriver");
    } catch (const Exception& e) {
        missingDriver = e.what();
    }
    OdbcQuery query;
    const std::string noConnectionString = ErrorOf([&] { query.Open(); });
    for (const auto& [error, text] : {std::pair{missingDriver, PlatformText::kCreationError},
                                      std::pair{noConnectionString, PlatformText::kNoConnectionString}}) {
        EXPECT_EQ(error, text.in(Language::English));
        EXPECT_TRUE(std::all_of(error.begin(), error.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << error;
    }
}

TEST(OdbcQueryText, LinesEachEndWithCrLf) {
    OdbcQuery query;
    EXPECT_EQ(query.Text(), "");
    SetBatch(query, {"USE MASTER", "", "SELECT 1"});
    EXPECT_EQ(query.Text(), "USE MASTER\r\n\r\nSELECT 1\r\n");
    query.ClearLines();
    EXPECT_EQ(query.Text(), "");
}

TEST(OdbcQuery, LogsInAndRunsABatch) {
    TestServer server;
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    EXPECT_EQ(server.State().connections, 0) << "setting the string must not connect";
    SetBatch(query, {"USE MASTER", "SELECT @@VERSION"});
    query.Execute();

    ASSERT_EQ(query.ResultSets().size(), 1u);
    EXPECT_NE(FirstColumn(query).at(0).find("2000"), std::string::npos);
    ASSERT_FALSE(query.Messages().empty());
    const ServerMessage& changed = query.Messages().front();  // informational: no error
    EXPECT_EQ(changed.number, 5701);
    EXPECT_EQ(changed.severity, 10);
    EXPECT_EQ(changed.line, 1);
    EXPECT_EQ(changed.text, "Changed database context to 'master'.");
    EXPECT_NE(server.BatchLog().find("USE MASTER\r\nSELECT @@VERSION\r\n"), std::string::npos);
}

TEST(OdbcQuery, WrongPasswordGivesTheServersMessage) {
    TestServer server;
    OdbcQuery query;
    const std::string wrong = server.Password() + "x";
    query.SetConnectionString(BuildConnectionString(server.Address(), server.Login(), wrong));
    SetBatch(query, {"SELECT 1"});
    const std::string error = ErrorOf([&] { query.Execute(); });
    EXPECT_EQ(error, "Login failed for user '" + server.Login() + "'.");
    EXPECT_EQ(error.find(server.Password()), std::string::npos);
    ASSERT_FALSE(query.Messages().empty());
    EXPECT_EQ(query.Messages().front().number, 18456);
    EXPECT_GT(query.Messages().front().severity, 10);  // unixODBC does not pass a login message's class on
    for (const ServerMessage& message : query.Messages()) EXPECT_EQ(message.text.find(wrong), std::string::npos);
    EXPECT_EQ(server.BatchLog().find(wrong), std::string::npos);
    EXPECT_EQ(server.State().refusedLogins, 1);
}

TEST(OdbcQuery, UnreachableServerFailsWithinTheConnectionTimeout) {
    int closedPort = 0;
    {
        SilentListener probe;  // a port the system chose, free again once closed
        closedPort = probe.Port();
    }
    SilentListener silent;
    struct Case { std::string address; };
    for (const auto& c : {Case{"127.0.0.1," + std::to_string(closedPort)}, Case{"127.0.0.1," + std::to_string(silent.Port())}}) {
        OdbcQuery query;
        query.SetConnectionTimeout(1s);
        query.SetConnectionString(BuildConnectionString(c.address, "sa", "secret-pw"));
        const auto start = std::chrono::steady_clock::now();
        const std::string error = ErrorOf([&] { query.Open(); });
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(error.empty()) << c.address;
        EXPECT_EQ(error.find("secret-pw"), std::string::npos);
        EXPECT_EQ(error.find("FreeTDS"), std::string::npos) << error;
        EXPECT_LT(elapsed, 10s) << c.address;
        EXPECT_FALSE(query.IsConnected());
    }
}

TEST(OdbcQuery, OneLoginWhileTheStringStaysTheSame) {
    TestServer server;
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    query.Open();
    EXPECT_EQ(server.State().logins, 1) << "Open connects at once";
    for (int run = 0; run < 2; ++run) {  // a second run sets the same string again
        query.SetConnectionString(ConnectionString(server));
        for (const char* line : {"SELECT 1", "SELECT 2", "SELECT 3"}) {
            SetBatch(query, {line});
            query.Execute();
        }
        query.Open();
    }
    EXPECT_EQ(server.State().logins, 1);

    // The login is compared without case by the server, so this reaches it with a new string.
    query.SetConnectionString(BuildConnectionString(server.Address(), "QUENLOR", server.Password()));
    EXPECT_EQ(server.State().logins, 1);
    SetBatch(query, {"SELECT 4"});
    query.Execute();
    EXPECT_EQ(server.State().logins, 2);
}

TEST(OdbcQuery, AFailedStatementDoesNotStopTheBatch) {
    TestServer server;
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    const std::string unknown =
        "Could not locate entry in sysdatabases for database 'nosuch'. No entry found with that name. Make sure that "
        "the name is entered correctly.";
    struct Case { std::vector<std::string> batch; std::vector<std::string> values; };
    for (const auto& c : {
             Case{{"SELECT 'first'", "USE [nosuch]", "SELECT 'last'"}, {"first", "last"}},
             Case{{"USE [nosuch]", "SELECT 'after'"}, {"after"}},  // the failure is the first result
             Case{{"USE [nosuch]", "USE [other]", "SELECT 'end'"}, {"end"}},
         }) {
        SetBatch(query, c.batch);
        EXPECT_EQ(ErrorOf([&] { query.Execute(); }), unknown);
        EXPECT_EQ(FirstColumn(query), c.values);
        ASSERT_FALSE(query.Messages().empty());
        EXPECT_EQ(query.Messages().front().number, 911);
        EXPECT_EQ(query.Messages().front().severity, 16);
    }
    EXPECT_TRUE(query.IsConnected());
    EXPECT_EQ(server.State().logins, 1);
}

TEST(OdbcQuery, ADelayedStatementHitsAShortTimeout) {
    TestServerOptions options;
    options.extraArgs = {"--delay-statement", "20000:SLOWLY"};
    TestServer server(options);
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    query.SetCommandTimeout(1s);

    for (const bool overridden : {false, true}) {
        SetBatch(query, {"SELECT 'SLOWLY'", "SELECT 'never'"});
        const auto start = std::chrono::steady_clock::now();
        const std::string error =
            ErrorOf([&] { overridden ? query.ExecuteWithTimeout(1500ms) : query.Execute(); });
        EXPECT_EQ(error, "Timeout expired");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
        EXPECT_TRUE(FirstColumn(query).empty());
    }
    // The cancelled batch leaves the connection usable.
    SetBatch(query, {"SELECT 'next'"});
    query.ExecuteWithTimeout(std::nullopt);
    EXPECT_EQ(FirstColumn(query), std::vector<std::string>{"next"});
    EXPECT_EQ(server.State().logins, 1);
    EXPECT_NE(server.BatchLog().find("cancel"), std::string::npos);
}

// A stop set on another thread, followed by one cancel, always reaches an execution without a
// time-out: before it begins nothing is sent; once it has begun (even before the driver has sent
// the request, which the driver alone would ignore) the server is asked to cancel it. With none
// running a cancel does nothing.
TEST(OdbcQuery, AStopFromAnotherThreadAlwaysReachesAnUnlimitedExecution) {
    TestServerOptions options;
    options.extraArgs = {"--delay-statement", "30000:SLOWLY"};
    TestServer server(options);
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    query.Open();
    query.Cancel();

    std::atomic<bool> stopped = true;
    SetBatch(query, {"SELECT 'SLOWLY'"});
    EXPECT_FALSE(query.ExecuteUnlessStopped(stopped));
    EXPECT_EQ(server.BatchLog().find("SLOWLY"), std::string::npos);

    // The stop comes at a different moment each time, from before the execution to well into it.
    int cancelled = 0;
    for (int round = 0; round < 12; ++round) {
        stopped = false;
        SetBatch(query, {"SELECT 'SLOWLY'", "SELECT 'never'"});
        std::thread stopper([&] {
            for (int i = 0; i < round * round * 2000; ++i) std::this_thread::yield();
            stopped = true;
            query.Cancel();
        });
        const auto start = std::chrono::steady_clock::now();
        bool sent = true;
        try {
            sent = query.ExecuteUnlessStopped(stopped);
            if (sent) {
                ADD_FAILURE() << "round " << round << ": the execution ran to its end";
            }
        } catch (const DatabaseError&) {
            ++cancelled;
        }
        stopper.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "round " << round;
        if (sent) {
            EXPECT_TRUE(FirstColumn(query).empty()) << "round " << round;
        }
    }
    EXPECT_GT(cancelled, 0);
    EXPECT_NE(server.BatchLog().find("cancelled by the client"), std::string::npos);

    SetBatch(query, {"SELECT 'next'"});
    query.ExecuteWithTimeout(std::nullopt);
    EXPECT_EQ(FirstColumn(query), std::vector<std::string>{"next"});
    EXPECT_EQ(server.State().logins, 1);
}

TEST(OdbcQuery, ADroppedConnectionFailsUntilStartedAfresh) {
    TestServerOptions options;
    options.extraArgs = {"--close-after-batches", "1"};
    TestServer server(options);
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    SetBatch(query, {"SELECT 1"});
    query.Execute();

    EXPECT_FALSE(ErrorOf([&] { query.Execute(); }).empty());
    EXPECT_FALSE(query.IsConnected());
    EXPECT_EQ(ErrorOf([&] { query.Execute(); }), "与服务器的连接已断开。") << "no silent new login in the middle of a run";
    EXPECT_EQ(server.State().logins, 1);

    query.SetConnectionString(ConnectionString(server));  // the same string starts afresh
    query.Execute();
    EXPECT_EQ(server.State().logins, 2);

    // The string is not kept after the login: opening anew needs it set again.
    EXPECT_FALSE(ErrorOf([&] { query.Execute(); }).empty());
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), "没有可用的连接字符串，无法连接服务器。");
    EXPECT_EQ(server.State().logins, 2);
    query.SetConnectionString(ConnectionString(server));
    query.Open();
    EXPECT_EQ(server.State().logins, 3);
    query.Execute();
}

// A kept connection is proven before a run relies on it: a server restarted since the last
// run gets a fresh login from Open(), and one that is gone makes Open() fail.
TEST(OdbcQuery, OpenProvesAKeptConnection) {
    TestServerOptions options;
    auto first = std::make_unique<TestServer>(options);
    options.password = first->Password();
    options.extraArgs = {"--port", std::to_string(first->Port())};
    OdbcQuery query;
    query.SetConnectionTimeout(2s);
    query.SetConnectionString(ConnectionString(*first));
    query.Open();
    SetBatch(query, {"SELECT 1"});
    query.Execute();
    EXPECT_EQ(first->State().logins, 1);

    first->Stop();
    TestServer restarted(options);
    query.SetConnectionString(ConnectionString(restarted));
    query.Open();
    EXPECT_TRUE(query.IsConnected());
    EXPECT_EQ(restarted.State().logins, 1);
    SetBatch(query, {"SELECT 'after'"});
    query.Execute();
    EXPECT_EQ(FirstColumn(query), std::vector<std::string>{"after"});
    EXPECT_EQ(restarted.State().logins, 1);

    // A connection that answers is kept.
    query.SetConnectionString(ConnectionString(restarted));
    query.Open();
    EXPECT_EQ(restarted.State().logins, 1);

    restarted.Stop();
    query.SetConnectionString(ConnectionString(restarted));
    EXPECT_FALSE(ErrorOf([&] { query.Open(); }).empty());
    EXPECT_FALSE(query.IsConnected());
}

TEST(OdbcQuery, NamesAndPathsReachTheServerAsWritten) {
    TestServer server;
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    for (const std::string name : {"销售数据", "a{fn x}b?c", "d:e'f]g{h}"}) {
        const std::string dataPath = server.Folder() + "/" + name + "_Data.MDF";
        const std::vector<std::string> batch = BuildBatch(1, name, dataPath, "");
        SetBatch(query, batch);
        query.Execute();
        const auto state = server.State();
        const testing::DatabaseState* database = state.Find(name);
        ASSERT_NE(database, nullptr) << name;
        EXPECT_EQ(database->name, name);
        EXPECT_EQ(database->dataPath, dataPath);
        EXPECT_NE(server.BatchLog().find(query.Text()), std::string::npos) << name;
    }
}

TEST(OdbcQuery, HostilePasswordsAndLoginsReachTheServerExactly) {
    struct Case { std::string login; std::string password; };
    for (const auto& c : {
             Case{"quenlor", "p;w'\"}x"},
             Case{"quenlor", " leading blank"},
             Case{"quenlor", "trailing blank "},
             Case{"quenlor", "{braced}"},
             Case{"quenlor", "a}}b=c"},
             Case{"quenlor", "密码;用户"},
             Case{"q;u'e\"n", "pw"},
         }) {
        TestServerOptions options;
        options.login = c.login;
        options.password = c.password;
        TestServer server(options);
        OdbcQuery query;
        query.SetConnectionString(ConnectionString(server));
        query.Open();
        EXPECT_EQ(server.State().logins, 1) << c.login;
        EXPECT_EQ(server.State().refusedLogins, 0) << c.login;
    }
}

TEST(OdbcQuery, APasswordTheDriverCannotTakeIsRefusedBeforeConnecting) {
    TestServerOptions options;
    options.password = "ab};cd";
    TestServer server(options);
    OdbcQuery query;
    query.SetConnectionString(ConnectionString(server));
    try {
        query.Open();
        FAIL() << "connected";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("密码"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("ab};cd"), std::string::npos) << e.what();
    }
    EXPECT_EQ(server.State().connections, 0);
}

}  // namespace
}  // namespace quenlor
