// The whole repair sequence replayed against the stand-in with real clients: the repair's own batches,
// the file moves between them, and what the server ends with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>

#include "repair/server/repair_statements.h"
#include "testserver/database_files.h"
#include "tests/support/sql_clients.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// tsql: one process (and connection) per batch, lines joined by line feeds; isql -e: the same, the
// statements on one line; the ODBC driver through its API: one connection, statements ended by CR LF
// exactly as the repair sends them.
enum class Client { Tsql, Isql, Odbc };

std::string ClientName(Client client) {
    switch (client) {
    case Client::Tsql:
        return "Tsql";
    case Client::Isql:
        return "Isql";
    case Client::Odbc:
        break;
    }
    return "Odbc";
}

struct SequenceCase {
    Client client;
    std::string name;
};

void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << ClientName(c.client) << " with the name " << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<SequenceCase>& info) {
    return ClientName(info.param.client) + "Name" +
           std::to_string(info.index);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The questions a repair asks the server at its end, as one batch.
std::string FinalChecks(const std::string& name) {
    return "SELECT status FROM master..sysdatabases WHERE name = " + QuoteText(name, true) +
           "\r\nSELECT CAST(DATABASEPROPERTYEX(" + QuoteText(name, true) +
           ", 'Status') AS nvarchar(128))\r\nSELECT COUNT(*) FROM " + DelimitName(name) +
           "..sysfiles\r\nSELECT value FROM master..syscurconfigs WHERE config = 102\r\n"
           "SELECT value FROM master..sysconfigures WHERE config = 102\r\n";
}

class RepairSequence : public ::testing::TestWithParam<SequenceCase> {
protected:
    // Sends one repair batch the way the client under test does; gives whether it reported an error.
    bool SendBatch(const std::vector<std::string>& statements) {
        if (GetParam().client == Client::Odbc) {
            std::string batch;
            for (const std::string& statement : statements) batch += statement + "\r\n";
            const OdbcOutcome outcome = session_->Execute(batch);
            return !outcome.succeeded;
        }
        if (GetParam().client == Client::Isql) {
            std::string line;
            for (const std::string& statement : statements) line += (line.empty() ? "" : " ") + statement;
            const ProcessResult run = RunIsql(server_.OdbcConnectionString(), {line});
            EXPECT_EQ(run.exitCode, 0) << run.output;
            return run.output.find("[ISQL]ERROR") != std::string::npos;
        }
        std::string batch;
        for (const std::string& statement : statements) batch += (batch.empty() ? "" : "\n") + statement;
        const ProcessResult run = RunTsql(server_, {batch});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // tsql prints every message as "Msg N (severity S, ..."; errors are those above severity 10.
        return std::regex_search(run.output, std::regex(R"(\(severity (1[1-9]|2[0-5]),)"));
    }

    void SetUp() override {
        if (GetParam().client == Client::Odbc) {
            session_ = std::make_unique<OdbcSession>(server_.OdbcConnectionString());
            ASSERT_TRUE(session_->Connected()) << session_->ConnectMessages();
        }
    }

    TestServer server_;
    std::unique_ptr<OdbcSession> session_;
};

TEST_P(RepairSequence, EndsWithTheRealDataFileAttachedAndUpdatesForbidden) {
    const std::string name = GetParam().name;
    const std::string folder = server_.Folder() + "/data of " + name.substr(0, 3) + "/";
    fs::create_directories(folder);
    const std::string dataPath = folder + name + "_Data.MDF";
    const std::string parkedPath = folder + name + "_Data.mdf1";
    const std::string restoredPath = folder + name + "_Data.mdf";
    const std::string logPath = folder + name + "_log.ldf";
    const std::string logBackupPath = logPath + "_bak";
    std::ofstream(dataPath, std::ios::binary) << "the real data of " << name;
    std::ofstream(logPath, std::ios::binary) << "the damaged log";
    const std::string realDigest = testserver::Sha256OfFile(dataPath);
    auto batch = [&](int number) { return BuildBatch(number, name, dataPath, logPath); };
    auto database = [&] {
        const ServerState state = server_.State();
        const DatabaseState* found = state.Find(name);
        return found ? *found : DatabaseState{};
    };

    fs::rename(logPath, logBackupPath);
    fs::rename(dataPath, parkedPath);

    EXPECT_FALSE(SendBatch(batch(1)));
    EXPECT_EQ(database().name, name);
    EXPECT_EQ(database().status, 16 | 512);
    EXPECT_EQ(database().liveState, "OFFLINE");
    EXPECT_EQ(database().dataPath, dataPath);
    EXPECT_EQ(database().attachedContent, "stub");
    EXPECT_EQ(ReadFile(dataPath).rfind(testserver::kStubMarker, 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(logPath));

    fs::remove(dataPath);
    fs::remove(logPath);
    fs::rename(parkedPath, restoredPath);

    // Going online fails for the missing log (5105, 945) but opens the database in emergency mode,
    // and the rebuild that follows it succeeds.
    EXPECT_TRUE(SendBatch(batch(2)));
    EXPECT_EQ(database().status, 2048);
    EXPECT_EQ(database().liveState, "ONLINE");
    EXPECT_EQ(database().logPath, logPath);
    EXPECT_EQ(database().attachedContent, "file");
    EXPECT_EQ(database().digest, realDigest);
    EXPECT_EQ(server_.State().allowUpdates, 1);
    EXPECT_TRUE(fs::is_regular_file(logPath));

    struct Step {
        int batch;
        int status;
    };
    for (const Step& step : {Step{3, 0}, Step{4, 4096}, Step{5, 4096}, Step{6, 4096}, Step{7, 28}, Step{8, 28}}) {
        EXPECT_FALSE(SendBatch(batch(step.batch))) << "batch " << step.batch;
        EXPECT_EQ(database().status, step.status) << "after batch " << step.batch;
    }

    const ServerState state = server_.State();
    EXPECT_EQ(state.allowUpdates, 0);
    EXPECT_EQ(state.allowUpdatesConfigured, 0);
    EXPECT_EQ(database().attachedContent, "file");
    EXPECT_EQ(database().digest, realDigest);
    EXPECT_EQ(ReadFile(restoredPath), "the real data of " + name);
    EXPECT_EQ(ReadFile(logBackupPath), "the damaged log");
    EXPECT_FALSE(fs::exists(parkedPath));

    // The final checks read back what the sequence wrote, and the server's own state.
    if (GetParam().client == Client::Odbc) {
        const OdbcOutcome outcome = session_->Execute(FinalChecks(name));
        EXPECT_TRUE(outcome.succeeded) << outcome.messages;
        EXPECT_EQ(outcome.values, (std::vector<std::string>{"28", "ONLINE", "2", "0", "0"}));
    }
    EXPECT_THAT(server_.BatchLog(), HasSubstr(batch(7)[1]));
    EXPECT_THAT(server_.BatchLog(), ::testing::Not(HasSubstr(server_.Password())));
}

INSTANTIATE_TEST_SUITE_P(PlainAndQuotedNames, RepairSequence,
                         ::testing::Values(SequenceCase{Client::Tsql, "sales"},
                                           SequenceCase{Client::Isql, "sales"},
                                           SequenceCase{Client::Odbc, "sales"},
                                           SequenceCase{Client::Tsql, "o'brien ]x[ y"},
                                           SequenceCase{Client::Isql, "o'brien ]x[ y"},
                                           SequenceCase{Client::Odbc, "o'brien ]x[ y"},
                                           SequenceCase{Client::Odbc, "销售 -- a'']]"}),
                         CaseName);

// The whole sequence through one ODBC connection against a server with a fault of the database: where
// the log rebuild cannot happen, the database stays in emergency mode, which the final checks show
// although the stored status reads 28.
TEST(RepairSequenceWithFaults, TheFinalChecksShowWhetherTheLogWasRebuilt) {
    struct Case {
        std::string fault;
        std::string afterRebuild;  // the live state after batch 2
        bool serverWroteTheLog;    // a new log at the registered path that the server wrote itself
        std::string errorOfBatch2;
        std::vector<std::string> finalAnswers;
    };
    for (const Case& c : {
             Case{"--in-use-elsewhere", "EMERGENCY", false, "could not be exclusively locked",
                  {"28", "SUSPECT", "2", "0", "0"}},
             Case{"--cleanly-shut-down", "EMERGENCY", true, "so that a new log file can be created",
                  {"28", "SUSPECT", "2", "0", "0"}},
         }) {
        SCOPED_TRACE(c.fault);
        TestServerOptions options;
        options.extraArgs = {c.fault, "sales"};
        TestServer server(options);
        OdbcSession session(server.OdbcConnectionString());
        ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
        const std::string dataPath = server.Folder() + "/sales_Data.MDF";
        const std::string parkedPath = server.Folder() + "/sales_Data.mdf1";
        const std::string logPath = server.Folder() + "/sales_log.ldf";
        std::ofstream(parkedPath, std::ios::binary) << "the real data";
        const auto send = [&](int number) {
            std::string batch;
            for (const std::string& statement : BuildBatch(number, "sales", dataPath, logPath)) {
                batch += statement + "\r\n";
            }
            return session.Execute(batch);
        };
        EXPECT_TRUE(send(1).succeeded);
        fs::remove(dataPath);
        fs::remove(logPath);
        fs::rename(parkedPath, server.Folder() + "/sales_Data.mdf");

        const OdbcOutcome rebuild = send(2);
        EXPECT_THAT(rebuild.messages, HasSubstr(c.errorOfBatch2));
        EXPECT_EQ(server.State().Find("sales")->liveState, c.afterRebuild);
        EXPECT_EQ(fs::exists(logPath), c.serverWroteTheLog);
        for (int number = 3; number <= 8; ++number) send(number);
        EXPECT_EQ(session.Execute(FinalChecks("sales")).values, c.finalAnswers);
    }
}

}  // namespace
}  // namespace quenlor::testing
