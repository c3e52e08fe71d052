// What the stand-in server does with each statement: the catalogue, the settings and the files on disk.

#include "testserver/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testserver/sql_parser.h"
#include "tests/support/test_server.h"

namespace quenlor::testserver {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// SHA-256 of "the real data".
constexpr char kRealDataDigest[] = "3f955d0b5cc68433f0baeee0544b729fbfa858d5e0a1fc9029e0f9eea2b428b8";

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() {
        std::string pattern = (fs::temp_directory_path() / "quenlor-catalogue-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    ~CatalogueTest() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Runs a batch and gives the numbers of the errors it raised, in order.
    std::vector<int> Run(const std::string& batch) {
        std::vector<int> errors;
        lastMessages_.clear();
        for (const Statement& statement : ParseBatch(batch)) {
            const StatementOutcome outcome = catalogue_.Execute(statement, session_);
            for (const ServerMessage& message : outcome.messages) {
                if (message.IsError()) errors.push_back(message.number);
                lastMessages_.push_back(message);
            }
        }
        return errors;
    }

    std::string CreateStub(const std::string& name, const std::string& dataFile) {
        return "CREATE DATABASE [" + name + "] ON (NAME = [" + name + "], FILENAME = N'" + Path(dataFile) +
               "', SIZE = 1, FILEGROWTH = 10%)";
    }

    testing::DatabaseState Database(const std::string& name) const {
        const testing::ServerState state = testing::ParseServerState(catalogue_.StateJson());
        const testing::DatabaseState* database = state.Find(name);
        if (database == nullptr) throw std::runtime_error("no database " + name);
        return *database;
    }

    bool Has(const std::string& name) const {
        return testing::ParseServerState(catalogue_.StateJson()).Find(name) != nullptr;
    }

    static void WriteFile(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string folder_;
    CatalogueOptions options_{true, {"BROKEN"}, ""};
    Catalogue catalogue_{options_};
    Session session_;
    std::vector<ServerMessage> lastMessages_;
};

TEST_F(CatalogueTest, CreateDatabasePutsTheLogBesideTheDataFileAndAttachesTheStub) {
    EXPECT_THAT(Run(CreateStub("sales", "sales_Data.MDF")), IsEmpty());
    EXPECT_TRUE(fs::is_regular_file(Path("sales_Data.MDF")));
    EXPECT_TRUE(fs::is_regular_file(Path("sales_log.ldf")));
    const auto database = Database("SALES");
    EXPECT_EQ(database.name, "sales");
    EXPECT_EQ(database.dataPath, Path("sales_Data.MDF"));
    EXPECT_EQ(database.logPath, Path("sales_log.ldf"));
    EXPECT_EQ(database.attachedContent, "stub");
    EXPECT_EQ(database.digest.size(), 64u);
}

TEST_F(CatalogueTest, ARefusedCreateLeavesNoFileBehind) {
    struct Case {
        std::string existing;  // a file present before the CREATE
        std::vector<int> errors;
    };
    for (const Case& c : {Case{"sales_Data.MDF", {5170, 1802}}, Case{"sales_log.ldf", {5170, 1802}},
                          Case{"SALES_LOG.LDF", {5170, 1802}}, Case{"sales_data.mdf", {5170, 1802}}}) {
        WriteFile(Path(c.existing), "precious");
        EXPECT_EQ(Run(CreateStub("sales", "sales_Data.MDF")), c.errors) << c.existing;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << c.existing;
        EXPECT_FALSE(Has("sales"));
        fs::remove(Path(c.existing));
    }
    EXPECT_THAT(Run(CreateStub("x", "missing-folder/x.mdf")), ElementsAre(5123, 1802));
    EXPECT_THAT(Run(CreateStub("sales", "a.mdf")), IsEmpty());
    EXPECT_THAT(Run(CreateStub("SALES", "b.mdf")), ElementsAre(1801));
    EXPECT_FALSE(fs::exists(Path("b.mdf")));
}

TEST_F(CatalogueTest, GoingOnlineNeedsBothFilesAndKeepsTheStatusWhenOneIsMissing) {
    Run(CreateStub("sales", "sales.mdf") + "\r\nALTER DATABASE [sales] SET OFFLINE");
    EXPECT_EQ(Database("sales").status, 16 | 512);
    EXPECT_EQ(Database("sales").attachedContent, "stub");  // what it last found stays on record

    fs::rename(Path("sales_log.ldf"), Path("kept.ldf"));
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), ElementsAre(5105, 5069));
    EXPECT_EQ(lastMessages_.at(0).text,
              "Device activation error. The physical file name '" + Path("sales_log.ldf") + "' may be incorrect.");
    EXPECT_EQ(Database("sales").status, 16 | 512);

    fs::rename(Path("kept.ldf"), Path("sales_log.ldf"));
    fs::remove(Path("sales.mdf"));
    WriteFile(Path("SALES.MDF"), "the real data");  // found ignoring case, as on Windows
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), IsEmpty());
    EXPECT_EQ(Database("sales").status, 16);
    EXPECT_EQ(Database("sales").attachedContent, "file");
    EXPECT_EQ(Database("sales").digest, kRealDataDigest);
}

TEST_F(CatalogueTest, CatalogueUpdatesNeedAllowUpdatesInstalledWithOverride) {
    Run(CreateStub("sales", "sales.mdf") + "\nALTER DATABASE [sales] SET OFFLINE");
    const std::string update = "UPDATE SYSDATABASES SET STATUS = 32768 WHERE NAME = 'sales'";
    EXPECT_THAT(Run(update), ElementsAre(259));
    EXPECT_THAT(Run("sp_configure 'allow updates', 1\n" + update), ElementsAre(259));
    EXPECT_THAT(Run("RECONFIGURE"), ElementsAre(5808));
    EXPECT_THAT(Run("RECONFIGURE WITH OVERRIDE\n" + update), IsEmpty());
    EXPECT_EQ(Database("sales").status, 32768);  // a raw write: the offline bit is gone too

    EXPECT_THAT(Run("USE msdb\n" + update), ElementsAre(208));
    EXPECT_THAT(Run("update master..sysdatabases set status = 28 where name = 'SALES'"), IsEmpty());
    EXPECT_EQ(Database("sales").status, 28);
    EXPECT_THAT(Run("USE nosuch"), ElementsAre(911));
}

TEST_F(CatalogueTest, RebuildLogNeedsEmergencyModeAndAFreeLogPath) {
    Run("sp_configure 'allow updates', 1 reconfigure with override\n" + CreateStub("sales", "sales.mdf"));
    const std::string rebuild = "DBCC rebuild_log('sales', '" + Path("new_log.ldf") + "')";
    EXPECT_THAT(Run(rebuild), ElementsAre(5028));

    Run("update sysdatabases set status = 32768 where name = 'sales'");
    WriteFile(Path("new_log.ldf"), "old log");
    EXPECT_THAT(Run(rebuild), ElementsAre(5170));
    fs::remove(Path("new_log.ldf"));

    fs::rename(Path("sales.mdf"), Path("parked.mdf1"));
    EXPECT_THAT(Run(rebuild), ElementsAre(5105));
    EXPECT_FALSE(fs::exists(Path("new_log.ldf")));

    WriteFile(Path("sales.mdf"), "the real data");
    EXPECT_THAT(Run(rebuild), IsEmpty());
    EXPECT_TRUE(fs::is_regular_file(Path("new_log.ldf")));
    EXPECT_EQ(lastMessages_.at(0).text.rfind("Warning: The log for database 'sales' has been rebuilt.", 0), 0u);
    const auto database = Database("sales");
    EXPECT_EQ(database.status, 2048);
    EXPECT_EQ(database.logPath, Path("new_log.ldf"));
    EXPECT_EQ(database.attachedContent, "file");
    EXPECT_EQ(database.digest, kRealDataDigest);
}

TEST_F(CatalogueTest, DatabaseOptionsSetAndClearTheirBits) {
    Run(CreateStub("sales", "sales.mdf"));
    struct Case {
        std::string call;
        std::vector<int> errors;
        int status;
    };
    for (const Case& c : {
             Case{"sp_dboption 'sales', 'dbo use only', 'true'", {}, 16 | 2048},
             Case{"sp_dboption 'SALES', 'single user', 'TRUE'", {}, 16 | 2048 | 4096},
             Case{"sp_dboption 'sales', 'dbo use only', 'false'", {}, 16 | 4096},
             Case{"exec sp_dboption 'sales', 'single', 'off'", {}, 16},
             Case{"sp_dboption 'sales', 'no such option', 'true'", {15011}, 16},
             Case{"sp_dboption 'sales', 'single user', 'maybe'", {15241}, 16},
             Case{"sp_dboption 'nosuch', 'single user', 'true'", {15010}, 16},
             Case{"sp_who", {2812}, 16},
         }) {
        EXPECT_EQ(Run(c.call), c.errors) << c.call;
        EXPECT_EQ(Database("sales").status, c.status) << c.call;
    }
}

TEST_F(CatalogueTest, RepairCheckNeedsSingleUserAndFailsForAnUnrepairableDatabase) {
    Run(CreateStub("sales", "sales.mdf") + "\n" + CreateStub("broken", "broken.mdf"));
    EXPECT_THAT(Run("DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)"), ElementsAre(7919));
    EXPECT_EQ(lastMessages_.at(0).text, "Repair statement not processed. Database needs to be in single user mode.");
    EXPECT_THAT(Run("DBCC checkdb('sales')"), IsEmpty());
    Run("sp_dboption 'sales', 'single user', 'true' exec sp_dboption 'broken', 'single user', 'true'");
    EXPECT_THAT(Run("DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)"), IsEmpty());
    EXPECT_EQ(lastMessages_.back().number, 2528);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THAT(Run("DBCC checkdb('broken', REPAIR_ALLOW_DATA_LOSS)"), ElementsAre(8921));
        EXPECT_EQ(lastMessages_.back().severity, 16);
    }
    EXPECT_THAT(Run("DBCC checkdb('nosuch', REPAIR_ALLOW_DATA_LOSS)"), ElementsAre(911));
}

TEST_F(CatalogueTest, SelectsReadTheCatalogueAndTheAllowUpdatesSetting) {
    Run(CreateStub("Sales", "sales.mdf"));
    const auto rows = [&](const std::string& select) {
        const StatementOutcome outcome = catalogue_.Execute(ParseBatch(select).at(0), session_);
        EXPECT_FALSE(outcome.failed) << select;
        return outcome.results.value_or(ResultSet{}).rows;
    };
    EXPECT_EQ(rows("SELECT status FROM master..sysdatabases WHERE name = 'sales'"),
              (std::vector<std::vector<Literal>>{{std::int64_t{16}}}));
    EXPECT_EQ(rows("select filename, name from sysdatabases where name = N'SALES'"),
              (std::vector<std::vector<Literal>>{{Path("sales.mdf"), std::string("Sales")}}));
    EXPECT_EQ(rows("SELECT name FROM sysdatabases").size(), 5u);
    EXPECT_EQ(rows("SELECT value FROM master..sysconfigures WHERE config = 102"),
              (std::vector<std::vector<Literal>>{{std::int64_t{0}}}));
    Run("sp_configure 'allow updates', 1");
    EXPECT_EQ(rows("SELECT value FROM master..sysconfigures WHERE config = 102"),
              (std::vector<std::vector<Literal>>{{std::int64_t{1}}}));
    EXPECT_TRUE(rows("SELECT value FROM master..sysconfigures WHERE config = 103").empty());
}

}  // namespace
}  // namespace quenlor::testserver
