// What keeps the stand-in from rebuilding a database's log, through the FreeTDS ODBC driver: each
// cause's option and the statements it refuses, with the messages they send and what they leave
// behind, each version as it has the cause; and the catalogue columns and views that show the causes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "testserver/catalogue.h"
#include "testserver/sql_parser.h"
#include "tests/support/server_state.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A stand-in of that product version with those options, one connection to it, and the files of
// the database sales under the server's folder: its data file in data/, its log in logs/.
class Stand {
public:
    Stand(const std::string& version, std::vector<std::string> arguments)
        : server_([&] {
              TestServerOptions options;
              options.extraArgs = {"--product-version", version};
              options.extraArgs.insert(options.extraArgs.end(), arguments.begin(), arguments.end());
              return options;
          }()) {
        fs::create_directories(server_.Folder() + "/data");
        fs::create_directories(server_.Folder() + "/logs");
        Connect();
    }

    std::string Data() const { return server_.Folder() + "/data/sales.mdf"; }
    std::string Log() const { return server_.Folder() + "/logs/sales_log.ldf"; }
    // Where an attach that rebuilds the log puts the new one: beside the data file.
    std::string AttachLog() const { return server_.Folder() + "/data/sales_log.ldf"; }

    OdbcOutcome Run(const std::string& batch) { return session_->Execute(batch); }

    // The stand-in stopped and started again on its state file; the connection with it.
    void Restart() {
        session_.reset();
        server_.Restart();
        Connect();
    }

    // The state the server records for the database; empty when it has none.
    std::string LiveState(const std::string& name = "sales") const {
        const ServerState state = server_.State();
        const DatabaseState* database = state.Find(name);
        return database != nullptr ? database->liveState : "";
    }

    std::string CreateStatement(const std::string& name) const {
        const std::string folder = server_.Folder();
        return "CREATE DATABASE [" + name + "] ON (NAME = [" + name + "], FILENAME = N'" + folder + "/data/" + name +
               ".mdf') LOG ON (NAME = [" + name + "_log], FILENAME = N'" + folder + "/logs/" + name + "_log.ldf')";
    }

private:
    void Connect() {
        session_ = std::make_unique<OdbcSession>(server_.OdbcConnectionString());
        ASSERT_TRUE(session_->Connected()) << session_->ConnectMessages();
    }

    TestServer server_;
    std::unique_ptr<OdbcSession> session_;
};

// Where a case's database stands before the statement.
enum class Before {
    Nothing,
    DataFileAlone,          // a data file at data/sales.mdf that no database uses
    Online,                 // the stub database, online with both files
    OfflineWithoutLog,      // taken offline, its log gone
    EmergencyWithoutLog,    // later generation: the log gone, in EMERGENCY, single user
    BypassWithoutLog,       // 2000 generation: the log gone, the emergency status written and taken up
    BypassAfterRestart,     // 2000 generation: the same, taken up by a start of the server
};

void Prepare(Stand& stand, Before before) {
    if (before == Before::Nothing) return;
    if (before == Before::DataFileAlone) {
        std::ofstream(stand.Data(), std::ios::binary) << "the real data";
        return;
    }
    stand.Run(stand.CreateStatement("sales"));
    if (before == Before::Online) return;
    stand.Run("ALTER DATABASE [sales] SET OFFLINE");
    fs::remove(stand.Log());
    if (before == Before::EmergencyWithoutLog) {
        stand.Run("ALTER DATABASE [sales] SET EMERGENCY\r\nALTER DATABASE [sales] SET SINGLE_USER");
    } else if (before == Before::BypassWithoutLog || before == Before::BypassAfterRestart) {
        stand.Run("sp_configure 'allow updates', 1\r\nRECONFIGURE WITH OVERRIDE\r\n"
                  "UPDATE master..sysdatabases SET status = 32768 WHERE name = 'sales'");
        if (before == Before::BypassAfterRestart) {
            stand.Restart();
        } else {
            stand.Run("ALTER DATABASE [sales] SET ONLINE");
        }
    }
}

// A statement and what it must answer: the numbers of its messages, exactly and in the order the
// driver reports them (it ranks an error of severity 14, such as 945 in the later generation, after
// those of 16 that came before it or after it), a text
// among them ({data} and {log} stand for the database's paths), and the database's state afterwards
// (empty: not in the catalogue). A statement with a text fails and writes no log file; one without
// succeeds.
struct Case {
    std::string version;
    std::vector<std::string> arguments;
    Before before;
    std::string statement;  // {data}, {log}: the paths
    std::vector<int> numbers;
    std::string says;
    std::string stateAfter;
};

std::string WithPaths(std::string text, const Stand& stand) {
    for (const auto& [mark, path] :
         {std::pair{std::string("{data}"), stand.Data()}, std::pair{std::string("{log}"), stand.Log()}}) {
        if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), path);
    }
    return text;
}

void Check(const Case& c) {
    SCOPED_TRACE(c.version + " " + ::testing::PrintToString(c.arguments) + ": " + c.statement);
    Stand stand(c.version, c.arguments);
    Prepare(stand, c.before);
    const bool logBefore = fs::exists(stand.Log());
    const bool attachLogBefore = fs::exists(stand.AttachLog());

    const OdbcOutcome outcome = stand.Run(WithPaths(c.statement, stand));
    EXPECT_THAT(outcome.numbers, ElementsAreArray(c.numbers)) << outcome.messages;
    EXPECT_EQ(stand.LiveState(), c.stateAfter);
    if (c.says.empty()) {
        EXPECT_TRUE(outcome.succeeded) << outcome.messages;
        return;
    }
    EXPECT_THAT(outcome.messages, HasSubstr(WithPaths(c.says, stand)));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(fs::exists(stand.Log()), logBefore);
    EXPECT_EQ(fs::exists(stand.AttachLog()), attachLogBefore);
}

constexpr char kAttach[] = "CREATE DATABASE [sales] ON (FILENAME = N'{data}') FOR ATTACH_REBUILD_LOG";
constexpr char kOnline[] = "ALTER DATABASE [sales] SET ONLINE";
constexpr char kEmergency[] = "ALTER DATABASE [sales] SET EMERGENCY";
constexpr char kRepair[] = "DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS";
constexpr char kRebuild[] = "DBCC REBUILD_LOG('sales', '{log}')";
constexpr char kMemoryOptimizedRefusal[] =
    "Rebuilding log is not supported for databases containing files belonging to MEMORY_OPTIMIZED_DATA filegroup.";

// A data file the server's account cannot open: every statement that opens it fails with the
// operating-system error, then as for a missing file.
TEST(RebuildObstacles, ADataFileThatCannotBeOpenedFailsEveryStatementThatOpensIt) {
    for (const Case& c : {
             Case{"16.00.1000.6", {"--open-error", "SALES:5", "--cleanly-shut-down", "sales"}, Before::DataFileAlone,
                  kAttach, {5120, 1802},
                  "Unable to open the physical file \"{data}\". Operating system error 5: \"5(Access is denied.)\".",
                  ""},
             Case{"16.00.1000.6", {"--open-error", "sales:32", "--cleanly-shut-down", "sales"},
                  Before::OfflineWithoutLog, kOnline, {5120, 5181, 5069},
                  "Operating system error 32: \"32(The process cannot access the file because it is being used by "
                  "another process.)\".",
                  "RECOVERY_PENDING"},
             Case{"11.00.7001.0", {"--open-error", "sales:3"}, Before::OfflineWithoutLog, kEmergency, {5120, 5069},
                  "Operating system error 3: \"3(The system cannot find the path specified.)\".", "OFFLINE"},
             Case{"8.00.2039", {"--open-error", "sales:2"}, Before::OfflineWithoutLog, kOnline, {5120, 945},
                  "Unable to open the physical file \"{data}\". Operating system error 2: \"2(The system cannot find "
                  "the file specified.)\".",
                  "OFFLINE"},
             Case{"8.00.2039", {"--open-error", "sales:5"}, Before::BypassAfterRestart, kRebuild, {5120, 5028},
                  "The system could not activate enough of the database to rebuild the log.", "EMERGENCY"},
             // A new database's file is the server's own.
             Case{"16.00.1000.6", {"--open-error", "sales:5"}, Before::Nothing,
                  "CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'{data}') LOG ON (NAME = [sales_log], "
                  "FILENAME = N'{log}')",
                  {}, "", "ONLINE"},
         }) {
        Check(c);
    }
}

// A primary file that is read-only and a MEMORY_OPTIMIZED_DATA filegroup refuse every new log; the
// filegroup only from 2014 on.
TEST(RebuildObstacles, AReadOnlyPrimaryFileOrAMemoryOptimizedFilegroupRefusesEveryNewLog) {
    const std::string readOnly = "The log cannot be rebuilt when the primary file is read-only.";
    for (const Case& c : {
             Case{"16.00.1000.6", {"--read-only-primary", "sales", "--cleanly-shut-down", "sales"},
                  Before::DataFileAlone, kAttach, {5129, 1813}, readOnly, ""},
             Case{"10.00.1600.22", {"--read-only-primary", "sales", "--cleanly-shut-down", "sales"},
                  Before::OfflineWithoutLog, kOnline, {5129, 5069, 945}, readOnly, "RECOVERY_PENDING"},
             Case{"16.00.1000.6", {"--read-only-primary", "sales"}, Before::EmergencyWithoutLog, kRepair, {5244},
                  "Repair statement not processed. One or more files in the database are read-only and must be made "
                  "writeable in order to run repair.",
                  "EMERGENCY"},
             Case{"8.00.2039", {"--read-only-primary", "sales"}, Before::BypassWithoutLog, kRebuild, {5129}, readOnly,
                  "EMERGENCY"},
             Case{"8.00.2039", {"--read-only-primary", "sales", "--cleanly-shut-down", "sales"},
                  Before::OfflineWithoutLog, kOnline, {5129, 945}, readOnly, "OFFLINE"},
             Case{"12.00.6024.0", {"--memory-optimized", "sales", "--cleanly-shut-down", "sales"},
                  Before::DataFileAlone, kAttach, {41836, 1813}, kMemoryOptimizedRefusal, ""},
             Case{"14.00.1000.169", {"--memory-optimized", "sales", "--cleanly-shut-down", "sales"},
                  Before::OfflineWithoutLog, kOnline, {41836, 5069, 945}, kMemoryOptimizedRefusal, "RECOVERY_PENDING"},
             Case{"16.00.1000.6", {"--memory-optimized", "sales"}, Before::EmergencyWithoutLog, kRepair, {41836},
                  kMemoryOptimizedRefusal, "EMERGENCY"},
             // A log that is there is not rebuilt: the repair runs.
             Case{"16.00.1000.6", {"--memory-optimized", "sales"}, Before::Online,
                  "ALTER DATABASE [sales] SET EMERGENCY\r\nALTER DATABASE [sales] SET SINGLE_USER\r\n" +
                      std::string(kRepair),
                  {}, "", "ONLINE"},
             Case{"11.00.7001.0", {"--memory-optimized", "sales", "--cleanly-shut-down", "sales"},
                  Before::DataFileAlone, kAttach, {5111, 5182}, "", "ONLINE"},
         }) {
        Check(c);
    }
}

// A database encrypted by a certificate the server lacks cannot be opened, from 2008 on.
TEST(RebuildObstacles, AnEncryptedDatabaseCannotBeOpenedWithoutItsCertificate) {
    const std::string certificate = "Cannot find server certificate with thumbprint '0x";
    for (const Case& c : {
             Case{"16.00.1000.6", {"--encrypted", "sales", "--cleanly-shut-down", "sales"}, Before::DataFileAlone,
                  kAttach, {33111, 1802}, certificate, ""},
             Case{"10.00.1600.22", {"--encrypted", "sales", "--cleanly-shut-down", "sales"},
                  Before::OfflineWithoutLog, kOnline, {33111, 5181, 5069}, certificate, "RECOVERY_PENDING"},
             Case{"13.00.5026.0", {"--encrypted", "sales"}, Before::OfflineWithoutLog, kEmergency, {33111, 5069},
                  certificate, "OFFLINE"},
             Case{"9.00.5000.00", {"--encrypted", "sales", "--cleanly-shut-down", "sales"}, Before::DataFileAlone,
                  kAttach, {5111, 5182}, "", "ONLINE"},
             Case{"8.00.2039", {"--encrypted", "sales", "--cleanly-shut-down", "sales"}, Before::OfflineWithoutLog,
                  kOnline, {5105, 5182}, "", "ONLINE"},
         }) {
        Check(c);
    }
}

// A database in a mirroring session (from 2005) or an availability group (from 2012) keeps every
// change of its state and its catalogue entry to itself.
TEST(RebuildObstacles, AMirroredOrGroupedDatabaseRefusesEveryChangeOfItsState) {
    const std::string involved =
        "The operation cannot be performed on database \"sales\" because it is involved in a database mirroring "
        "session or an availability group.";
    for (const Case& c : {
             Case{"9.00.5000.00", {"--mirrored", "sales"}, Before::Online, "ALTER DATABASE [sales] SET OFFLINE",
                  {1468, 5069}, involved, "ONLINE"},
             Case{"16.00.1000.6", {"--availability-group", "SALES"}, Before::Online, kEmergency, {1468, 5069},
                  involved, "ONLINE"},
             Case{"11.00.7001.0", {"--availability-group", "sales"}, Before::Online,
                  "ALTER DATABASE [sales] SET SINGLE_USER WITH ROLLBACK IMMEDIATE", {1468, 5069}, involved, "ONLINE"},
             Case{"16.00.1000.6", {"--mirrored", "sales"}, Before::Online, kOnline, {1468, 5069}, involved, "ONLINE"},
             Case{"16.00.1000.6", {"--mirrored", "sales"}, Before::Online, "EXEC sp_detach_db 'sales'", {1468},
                  involved, "ONLINE"},
             Case{"10.50.6000.34", {"--availability-group", "sales"}, Before::Online,
                  "ALTER DATABASE [sales] SET OFFLINE", {}, "", "OFFLINE"},
             Case{"8.00.2039", {"--mirrored", "sales"}, Before::Online, "ALTER DATABASE [sales] SET OFFLINE", {}, "",
                  "OFFLINE"},
         }) {
        Check(c);
    }
}

// The reads a repair sends about what may keep the server from the rebuild, as each version answers
// them for a database with every cause and for one with none; each alone and all in one batch.
TEST(RebuildObstacles, TheCatalogueShowsEachCauseAsTheVersionHasIt) {
    struct Read {
        std::string select;
        int sinceMajor;  // older servers do not know the column: 207
    };
    const std::vector<Read> reads = {
        {"SELECT DB_NAME(database_id), physical_name, type FROM sys.master_files", 9},
        {"SELECT state_desc FROM sys.databases WHERE name = N'{name}'", 9},
        {"SELECT is_encrypted FROM sys.databases WHERE name = N'{name}'", 10},
        {"SELECT is_encrypted, replica_id FROM sys.databases WHERE name = N'{name}'", 11},
        {"SELECT mirroring_guid FROM sys.database_mirroring WHERE database_id = DB_ID(N'{name}')", 9},
        {"SELECT mirroring_guid FROM master.sys.database_mirroring WHERE database_id = DB_ID(N'{name}')", 9},
    };
    const std::string replicaId(testserver::kReplicaId);
    const std::string mirroringGuid(testserver::kMirroringGuid);
    for (const auto& [version, major] : {std::pair{"9.00.5000.00", 9}, std::pair{"10.50.6000.34", 10},
                                         std::pair{"11.00.7001.0", 11}, std::pair{"12.00.6024.0", 12},
                                         std::pair{"16.00.1000.6", 16}}) {
        SCOPED_TRACE(version);
        Stand stand(version, {"--encrypted", "sales", "--availability-group", "sales", "--mirrored", "sales",
                              "--memory-optimized", "sales"});
        ASSERT_TRUE(stand.Run(stand.CreateStatement("sales")).succeeded);
        ASSERT_TRUE(stand.Run(stand.CreateStatement("hr")).succeeded);
        const std::string folder = fs::path(stand.Data()).parent_path().string() + "/";
        const std::string logs = fs::path(stand.Log()).parent_path().string() + "/";
        const auto expected = [&](std::size_t read, bool withCauses) -> std::vector<std::vector<std::string>> {
            switch (read) {
            case 0: {
                std::vector<std::vector<std::string>> files = {{"sales", folder + "sales.mdf", "0"},
                                                               {"sales", logs + "sales_log.ldf", "1"}};
                if (major >= 12) files.push_back({"sales", folder + "sales_mod", "2"});
                files.push_back({"hr", folder + "hr.mdf", "0"});
                files.push_back({"hr", logs + "hr_log.ldf", "1"});
                return files;
            }
            case 1: return {{"ONLINE"}};
            case 2: return {{withCauses ? "1" : "0"}};
            case 3: return {{withCauses ? "1" : "0", withCauses ? replicaId : kNullValue}};
            default: return {{withCauses ? mirroringGuid : kNullValue}};
            }
        };
        for (const bool withCauses : {true, false}) {
            const std::string name = withCauses ? "sales" : "hr";
            std::string batch;
            std::vector<std::vector<std::string>> all;
            for (std::size_t i = 0; i < reads.size(); ++i) {
                std::string select = reads[i].select;
                if (const std::size_t at = select.find("{name}"); at != std::string::npos) select.replace(at, 6, name);
                const OdbcOutcome alone = stand.Run(select);
                if (major < reads[i].sinceMajor) {
                    EXPECT_FALSE(alone.succeeded) << select;
                    EXPECT_THAT(alone.numbers, ElementsAreArray({207})) << select;
                    EXPECT_THAT(alone.messages, HasSubstr("Invalid column name '")) << select;
                    continue;
                }
                EXPECT_TRUE(alone.succeeded) << select << ": " << alone.messages;
                EXPECT_EQ(alone.rows, expected(i, withCauses)) << select;
                batch += select + "\r\n";
                for (const std::vector<std::string>& row : alone.rows) all.push_back(row);
            }
            const OdbcOutcome together = stand.Run(batch);
            EXPECT_TRUE(together.succeeded) << together.messages;
            EXPECT_EQ(together.rows, all);
        }
        // The container is a file of the database too.
        EXPECT_EQ(stand.Run("SELECT COUNT(*) FROM [sales].sys.database_files").values,
                  std::vector<std::string>{major >= 12 ? "3" : "2"});
    }
}

// The emergency-mode repair opens the data file again: a database that is in EMERGENCY when its file
// can no longer be opened (the fault given at a server start, which takes the database up as the
// state kept says) stays there, and no log is written.
TEST(RebuildObstacles, TheEmergencyRepairMeetsAFileItCannotOpenAgain) {
    struct Fault {
        testserver::RebuildObstacles obstacles;
        int number;
    };
    testserver::RebuildObstacles openError;
    openError.openErrors["SALES"] = 5;
    testserver::RebuildObstacles encrypted;
    encrypted.encrypted.insert("SALES");
    for (const Fault& fault : {Fault{openError, 5120}, Fault{encrypted, 33111}}) {
        SCOPED_TRACE(fault.number);
        struct Folder {
            std::string path = (fs::temp_directory_path() / "quenlor-obstacles-XXXXXX").string();
            Folder() {
                if (::mkdtemp(path.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
            }
            ~Folder() { fs::remove_all(path); }
        } temporary;
        const std::string& folder = temporary.path;
        std::ofstream(folder + "/sales.mdf", std::ios::binary) << "the real data";
        testserver::CatalogueOptions options;
        options.productVersion = "16.00.1000.6";
        options.obstacles = fault.obstacles;
        testserver::Catalogue catalogue(options);
        const nlohmann::json kept = {
            {"databases",
             {{{"name", "sales"}, {"id", 5}, {"status", 32768 + 4096}, {"dataPath", folder + "/sales.mdf"},
               {"logPath", folder + "/sales_log.ldf"}, {"attachedContent", "file"}, {"digest", ""},
               {"fileVersion", nullptr}}}},
            {"allowUpdatesConfigured", 0}};
        catalogue.StartFromState(kept.dump());
        testserver::Session session;
        const auto statements = testserver::ParseBatch(
            "DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS",
            catalogue.ServerGeneration(), 16);
        const testserver::StatementOutcome outcome = catalogue.Execute(statements.at(0), session);
        EXPECT_TRUE(outcome.failed);
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages.front().number, fault.number);
        const ServerState state = ParseServerState(catalogue.StateJson());
        ASSERT_NE(state.Find("sales"), nullptr);
        EXPECT_EQ(state.Find("sales")->liveState, "EMERGENCY");
        EXPECT_FALSE(fs::exists(folder + "/sales_log.ldf"));
    }
}

}  // namespace
}  // namespace quenlor::testing
