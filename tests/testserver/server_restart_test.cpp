// The stand-in stopped and started again on its state file, as a server whose service is restarted:
// the catalogue it takes up, the state each database starts in, and a state file it cannot take up.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Create(const TestServer& server, const std::string& name) {
    const std::string folder = server.Folder() + "/";
    return "CREATE DATABASE [" + name + "] ON (NAME = [" + name + "], FILENAME = N'" + folder + name +
           ".mdf') LOG ON (NAME = [" + name + "_log], FILENAME = N'" + folder + name + "_log.ldf')\r\n";
}

TEST(ServerRestart, TheCatalogueOutlivesARestartOnTheSamePort) {
    TestServer server;
    const int port = server.Port();
    ServerState before;
    {
        OdbcSession session(server.OdbcConnectionString());
        ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
        EXPECT_TRUE(session.Execute(Create(server, "sales") + Create(server, "hr")).succeeded);
        EXPECT_TRUE(session.Execute("EXEC sp_dboption 'hr', 'single user', 'true'\r\n"
                                    "EXEC sp_configure 'allow updates', 1")
                        .succeeded);
        before = server.State();
        ASSERT_EQ(before.allowUpdates, 0);
        // The connection is still open when the server stops: the new one binds the port all the same.
        server.Restart();
    }
    EXPECT_EQ(server.Port(), port);
    OdbcSession session(server.OdbcConnectionString());
    ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
    const ServerState after = server.State();
    ASSERT_EQ(after.databases.size(), before.databases.size());
    for (std::size_t i = 0; i < before.databases.size(); ++i) {
        const DatabaseState& was = before.databases[i];
        const DatabaseState& is = after.databases[i];
        SCOPED_TRACE(was.name);
        EXPECT_EQ(is.name, was.name);
        EXPECT_EQ(is.id, was.id);
        EXPECT_EQ(is.status, was.status);
        EXPECT_EQ(is.dataPath, was.dataPath);
        EXPECT_EQ(is.logPath, was.logPath);
        EXPECT_EQ(is.attachedContent, was.attachedContent);
        EXPECT_EQ(is.digest, was.digest);
        EXPECT_EQ(is.userAccess, was.userAccess);
        EXPECT_EQ(is.liveState, "ONLINE");
    }
    // The start installs the configured value; the counts begin again.
    EXPECT_EQ(after.allowUpdates, 1);
    EXPECT_EQ(after.allowUpdatesConfigured, 1);
    EXPECT_EQ(after.logins, 1);
    const OdbcOutcome reads = session.Execute(
        "SELECT CAST(DATABASEPROPERTYEX(N'hr', 'UserAccess') AS nvarchar(128))\r\n"
        "SELECT dbid FROM master..sysdatabases WHERE name = N'hr'\r\n" +
        Create(server, "newer") + "SELECT dbid FROM master..sysdatabases WHERE name = N'newer'");
    EXPECT_TRUE(reads.succeeded) << reads.messages;
    EXPECT_THAT(reads.values, ElementsAre("SINGLE_USER", "6", "7"));
}

// The 2000 generation's statuses written as the published recipes write them, the later generation's
// kept in the state file as that server keeps them; then the files as the case has them, and a start.
TEST(ServerRestart, EachDatabaseStartsFromItsStoredStatusAndItsFiles) {
    struct Case {
        std::string name;
        int status;  // written before the restart; 0: as created
        bool dataThere;
        bool logThere;
        std::string state;
    };
    struct Generation {
        std::string version;
        std::vector<Case> cases;
    };
    for (const Generation& generation : {
             Generation{"8.00.2039",
                        {{"plain", 0, true, true, "ONLINE"},
                         {"offline", 16 | 512, true, true, "OFFLINE"},
                         {"bypass", 32768, true, false, "EMERGENCY"},
                         {"suspect", 256, true, true, "SUSPECT"},
                         {"nodata", 0, false, true, "SUSPECT"},
                         {"nolog", 0, true, false, "SUSPECT"},
                         {"clean", 0, true, false, "ONLINE"}}},
             Generation{"15.0.2000.5",
                        {{"plain", 0, true, true, "ONLINE"},
                         {"offline", 16 | 512, true, true, "OFFLINE"},
                         {"emergency", 32768, true, false, "EMERGENCY"},
                         {"nodata", 0, false, true, "RECOVERY_PENDING"},
                         {"nolog", 0, true, false, "RECOVERY_PENDING"},
                         {"clean", 0, true, false, "ONLINE"}}},
         }) {
        SCOPED_TRACE(generation.version);
        TestServer server(WithArguments({"--product-version", generation.version, "--cleanly-shut-down", "clean"}));
        const bool later = generation.version != "8.00.2039";
        {
            OdbcSession session(server.OdbcConnectionString());
            std::string batch = "sp_configure 'allow updates', 1\r\nRECONFIGURE WITH OVERRIDE\r\n";
            for (const Case& c : generation.cases) {
                batch += Create(server, c.name);
                if (c.status != 0 && !later) {
                    batch += "UPDATE master..sysdatabases SET status = " + std::to_string(c.status) +
                             " WHERE name = N'" + c.name + "'\r\n";
                }
            }
            const OdbcOutcome created = session.Execute(batch);
            ASSERT_TRUE(created.succeeded) << created.messages;
        }
        server.Stop();
        const std::string statePath = server.Folder() + "/state.json";
        nlohmann::json kept = nlohmann::json::parse(ReadFile(statePath));
        for (const Case& c : generation.cases) {
            if (!c.dataThere) fs::remove(server.Folder() + "/" + c.name + ".mdf");
            if (!c.logThere) fs::remove(server.Folder() + "/" + c.name + "_log.ldf");
            for (nlohmann::json& entry : kept.at("databases")) {
                if (later && c.status != 0 && entry.at("name") == c.name) entry["status"] = c.status;
            }
        }
        std::ofstream(statePath, std::ios::binary | std::ios::trunc) << kept.dump();

        server.Restart();
        const ServerState state = server.State();
        for (const Case& c : generation.cases) {
            ASSERT_NE(state.Find(c.name), nullptr) << c.name;
            EXPECT_EQ(state.Find(c.name)->liveState, c.state) << c.name;
        }
        EXPECT_TRUE(fs::is_regular_file(server.Folder() + "/clean_log.ldf"));
        EXPECT_FALSE(fs::exists(server.Folder() + "/nolog_log.ldf"));
        OdbcSession session(server.OdbcConnectionString());
        const OdbcOutcome status = session.Execute("SELECT CAST(DATABASEPROPERTYEX(N'offline', 'Status') AS nvarchar(128))");
        EXPECT_THAT(status.values, ElementsAre("OFFLINE"));
    }
}

TEST(ServerRestart, AStateFileThatHoldsNoCatalogueStopsTheStart) {
    const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "quenlor-restart-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    const std::string statePath = folder + "/state.json";
    struct Case {
        std::string content;
        std::string says;
    };
    for (const Case& c : {
             Case{"", "parse error"},
             Case{"{\"databases\": [", "parse error"},
             Case{"{\"databases\": []}", "allowUpdatesConfigured"},
             Case{"{\"databases\": [{\"name\": \"x\"}], \"allowUpdatesConfigured\": 0}", "status"},
             Case{"{\"databases\": [{\"name\": \"x\", \"status\": 0, \"dataPath\": \"\", \"logPath\": \"\", \"attachedContent\": \"none\", \"digest\": \"\", \"fileVersion\": null, \"files\": [], \"tables\": {}}], \"allowUpdatesConfigured\": 0}", "the tables of 'x' are not a list"},
             Case{"{\"databases\": [{\"name\": \"x\", \"status\": 0, \"dataPath\": \"\", \"logPath\": \"\", \"attachedContent\": \"none\", \"digest\": \"\", \"fileVersion\": null, \"files\": [], \"tables\": [{\"schema\": \"dbo\", \"name\": \"t\", \"rows\": -1, "
                  "\"objectId\": 5}]}], \"allowUpdatesConfigured\": 0}",
                  "a table of 'x' without"},
             Case{"{\"databases\": [{\"name\": \"x\", \"status\": 0, \"dataPath\": \"\", \"logPath\": \"\", \"attachedContent\": \"none\", \"digest\": \"\", \"fileVersion\": null, \"files\": [], \"tables\": [{\"schema\": \"dbo\", \"name\": \"t\", \"rows\": 1, "
                  "\"objectId\": 5}, {\"schema\": \"dbo\", \"name\": \"T\", \"rows\": 1, \"objectId\": 6}]}], "
                  "\"allowUpdatesConfigured\": 0}",
                  "table 'T' of 'x' twice"},
         }) {
        SCOPED_TRACE(c.content);
        std::ofstream(statePath, std::ios::binary | std::ios::trunc) << c.content;
        const ProcessResult run = RunProcess(
            {TestServerProgram(), "--port", "0", "--state", statePath}, "",
            {{"QUENLOR_TESTSERVER_LOGIN", "quenlor"}, {"QUENLOR_TESTSERVER_PASSWORD", "not used"}});
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_THAT(run.output, HasSubstr("--state: '" + statePath + "' does not hold a catalogue: "));
        EXPECT_THAT(run.output, HasSubstr(c.says));
        EXPECT_THAT(run.output, ::testing::Not(HasSubstr("listening")));
        EXPECT_EQ(ReadFile(statePath), c.content);  // left as it was
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quenlor::testing
