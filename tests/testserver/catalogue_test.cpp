// What the stand-in server does with each statement: the catalogue, the settings and the files on disk.

#include "testserver/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testserver/sql_parser.h"
#include "testserver/text_encoding.h"
#include "tests/support/test_server.h"

namespace quenlor::testserver {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// SHA-256 of "the real data".
constexpr char kRealDataDigest[] = "3f955d0b5cc68433f0baeee0544b729fbfa858d5e0a1fc9029e0f9eea2b428b8";

using Rows = std::vector<std::vector<Literal>>;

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
    // BROKEN cannot be repaired, another connection uses BUSY, DAMAGED's data file holds 3 consistency
    // errors, and CLEAN's data file was shut down cleanly.
    CatalogueOptions options_{true, {"BROKEN"}, "", "8.00.2039", {"BUSY"}, {{"DAMAGED", 3}}, {"CLEAN"}};
    Catalogue catalogue_{options_};
    Session session_;
    std::vector<ServerMessage> lastMessages_;

    // The rows of a SELECT that must succeed.
    Rows Select(const std::string& select) {
        const StatementOutcome outcome = catalogue_.Execute(ParseBatch(select).at(0), session_);
        EXPECT_FALSE(outcome.failed) << select;
        return outcome.results.value_or(ResultSet{}).rows;
    }

    // Takes the database offline, writes its stored status raw, and starts it again: the way the
    // server is brought to read a status it keeps in memory.
    std::vector<int> Restart(const std::string& name, int status) {
        Run("sp_configure 'allow updates', 1 reconfigure with override\nALTER DATABASE [" + name + "] SET OFFLINE");
        Run("UPDATE master..sysdatabases SET status = " + std::to_string(status) + " WHERE name = '" + name + "'");
        return Run("ALTER DATABASE [" + name + "] SET ONLINE");
    }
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

TEST_F(CatalogueTest, AMappedDriveLetterNamesHostFilesAndPathsStayAsWritten) {
    CatalogueOptions options = options_;
    options.drives = {{'Z', folder_}};
    Catalogue windows(options);
    const auto run = [&](const std::string& batch) {
        return windows.Execute(ParseBatch(batch).at(0), session_);
    };
    EXPECT_FALSE(run("CREATE DATABASE [sales] ON (NAME = sales, FILENAME = N'z:\\Sales_Data.MDF')").failed);
    EXPECT_TRUE(fs::is_regular_file(Path("Sales_Data.MDF")));
    EXPECT_TRUE(fs::is_regular_file(Path("sales_log.ldf")));
    const auto state = testing::ParseServerState(windows.StateJson());
    ASSERT_NE(state.Find("sales"), nullptr);
    EXPECT_EQ(state.Find("sales")->dataPath, "z:\\Sales_Data.MDF");
    EXPECT_EQ(state.Find("sales")->logPath, "z:\\sales_log.ldf");
    EXPECT_EQ(state.Find("sales")->attachedContent, "stub");

    // A drive without a mapping holds no folder to create the file in.
    EXPECT_TRUE(run("CREATE DATABASE [hr] ON (NAME = hr, FILENAME = N'Q:\\hr_Data.mdf')").failed);
    EXPECT_FALSE(fs::exists(Path("hr_log.ldf")));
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
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), ElementsAre(5105, 945));
    EXPECT_EQ(lastMessages_.at(0).text,
              "Device activation error. The physical file name '" + Path("sales_log.ldf") + "' may be incorrect.");
    EXPECT_EQ(lastMessages_.at(1).text,
              "Database 'sales' cannot be opened due to inaccessible files or insufficient memory or disk space. "
              "See the SQL Server errorlog for details.");
    EXPECT_EQ(Database("sales").status, 16 | 512);
    EXPECT_EQ(Database("sales").liveState, "OFFLINE");

    fs::rename(Path("kept.ldf"), Path("sales_log.ldf"));
    fs::remove(Path("sales.mdf"));
    WriteFile(Path("SALES.MDF"), "the real data");  // found ignoring case, as on Windows
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), IsEmpty());
    EXPECT_EQ(Database("sales").status, 16);
    EXPECT_EQ(Database("sales").liveState, "ONLINE");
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

TEST_F(CatalogueTest, TheLiveStateMovesWhenTheServerStartsTheDatabaseNotWithARawWrite) {
    Run(CreateStub("sales", "sales.mdf"));
    const auto status = [&] {
        const Rows rows = Select("SELECT CAST(DATABASEPROPERTYEX(N'sales', 'Status') AS nvarchar(128))");
        return std::get<std::string>(rows.at(0).at(0));
    };
    EXPECT_EQ(status(), "ONLINE");
    Run("sp_configure 'allow updates', 1 reconfigure with override\nALTER DATABASE [sales] SET OFFLINE");
    EXPECT_EQ(status(), "OFFLINE");

    // The stored column changes; the server's own state waits for the next start.
    Run("UPDATE sysdatabases SET status = 28 WHERE name = 'sales'");
    EXPECT_EQ(Database("sales").status, 28);
    EXPECT_EQ(status(), "OFFLINE");
    EXPECT_THAT(Run("SELECT COUNT(*) FROM [sales]..sysfiles"), ElementsAre(942));
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), IsEmpty());
    EXPECT_EQ(status(), "ONLINE");
    Run("UPDATE sysdatabases SET status = 512 WHERE name = 'sales'");
    EXPECT_EQ(status(), "ONLINE");
    EXPECT_EQ(Select("SELECT COUNT(*) FROM [sales]..sysfiles"), (Rows{{std::int64_t{2}}}));

    struct Case {
        int stored;
        std::string state;
        std::string property;
        std::vector<int> readErrors;  // of a read of the database itself
    };
    for (const Case& c : {Case{32768, "EMERGENCY", "SUSPECT", {}}, Case{256, "SUSPECT", "SUSPECT", {926}},
                          Case{16, "ONLINE", "ONLINE", {}}}) {
        EXPECT_THAT(Restart("sales", c.stored), IsEmpty()) << c.stored;
        EXPECT_EQ(Database("sales").liveState, c.state) << c.stored;
        EXPECT_EQ(status(), c.property) << c.stored;
        EXPECT_EQ(Run("USE [sales] SELECT COUNT(*) FROM sysfiles"), c.readErrors) << c.stored;
        EXPECT_EQ(Run("DBCC checkdb('sales')").size(), c.readErrors.size()) << c.stored;
        session_.database = "master";
    }
    EXPECT_EQ(Select("SELECT DATABASEPROPERTYEX('nosuch', 'Status')"), (Rows{{std::monostate{}}}));
    EXPECT_THAT(Run("SELECT COUNT(*) FROM nosuch..sysfiles"), ElementsAre(911));
}

TEST_F(CatalogueTest, RebuildLogNeedsEmergencyModeAndAFreeLogPath) {
    Run(CreateStub("sales", "sales.mdf"));
    const std::string rebuild = "DBCC rebuild_log('sales', '" + Path("new_log.ldf") + "')";
    EXPECT_THAT(Run(rebuild), ElementsAre(5023));
    EXPECT_EQ(lastMessages_.at(0).text, "Database must be put in bypass recovery mode to rebuild the log.");
    Run("sp_configure 'allow updates', 1 reconfigure with override\n"
        "update sysdatabases set status = 32768 where name = 'sales'");
    EXPECT_THAT(Run(rebuild), ElementsAre(5023));  // written, but the server has not read it yet

    // Started with the emergency bit and without its log: the start reports the log, and the
    // database is open in bypass mode.
    Run("ALTER DATABASE [sales] SET OFFLINE");
    fs::rename(Path("sales_log.ldf"), Path("old.ldf"));
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), ElementsAre(5105, 945));
    EXPECT_EQ(Database("sales").liveState, "EMERGENCY");

    WriteFile(Path("new_log.ldf"), "old log");
    EXPECT_THAT(Run(rebuild), ElementsAre(5025));
    EXPECT_EQ(lastMessages_.at(0).text, "The file '" + Path("new_log.ldf") +
                                            "' already exists. It should be renamed or deleted so that a new log "
                                            "file can be created.");
    fs::remove(Path("new_log.ldf"));

    fs::rename(Path("sales.mdf"), Path("parked.mdf1"));
    EXPECT_THAT(Run(rebuild), ElementsAre(5105, 5028));
    EXPECT_FALSE(fs::exists(Path("new_log.ldf")));

    WriteFile(Path("sales.mdf"), "the real data");
    EXPECT_THAT(Run(rebuild), IsEmpty());
    EXPECT_TRUE(fs::is_regular_file(Path("new_log.ldf")));
    EXPECT_EQ(lastMessages_.at(0).number, 5029);
    EXPECT_EQ(lastMessages_.at(0).severity, 10);
    EXPECT_EQ(lastMessages_.at(0).text.rfind("Warning: The log for database 'sales' has been rebuilt.", 0), 0u);
    const auto database = Database("sales");
    EXPECT_EQ(database.status, 2048);
    EXPECT_EQ(database.liveState, "ONLINE");
    EXPECT_EQ(database.logPath, Path("new_log.ldf"));
    EXPECT_EQ(database.attachedContent, "file");
    EXPECT_EQ(database.digest, kRealDataDigest);
}

TEST_F(CatalogueTest, ACleanlyShutDownDataFileStartsWithoutItsLogAndGetsANewOne) {
    Run(CreateStub("clean", "clean.mdf") + "\nALTER DATABASE [clean] SET OFFLINE");
    fs::remove(Path("clean_log.ldf"));
    EXPECT_THAT(Run("ALTER DATABASE [clean] SET ONLINE"), IsEmpty());
    EXPECT_THAT(lastMessages_.size(), 2u);
    EXPECT_EQ(lastMessages_.at(1).text, "New log file '" + Path("clean_log.ldf") + "' was created.");
    EXPECT_TRUE(fs::is_regular_file(Path("clean_log.ldf")));
    EXPECT_EQ(Database("clean").liveState, "ONLINE");

    // With the emergency bit stored it starts in bypass mode all the same, and a rebuild of the log
    // at the registered path then finds the server's own new log there.
    fs::remove(Path("clean_log.ldf"));
    EXPECT_THAT(Restart("clean", 32768), IsEmpty());
    EXPECT_EQ(Database("clean").liveState, "EMERGENCY");
    EXPECT_THAT(Run("DBCC rebuild_log('clean', '" + Path("clean_log.ldf") + "')"), ElementsAre(5025));

    // Another database is not cleanly shut down.
    Run(CreateStub("sales", "sales.mdf") + "\nALTER DATABASE [sales] SET OFFLINE");
    fs::remove(Path("sales_log.ldf"));
    EXPECT_THAT(Run("ALTER DATABASE [sales] SET ONLINE"), ElementsAre(5105, 945));
    EXPECT_FALSE(fs::exists(Path("sales_log.ldf")));
}

TEST_F(CatalogueTest, AnotherConnectionInTheDatabaseBlocksWhatNeedsItAlone) {
    Run(CreateStub("busy", "busy.mdf"));
    EXPECT_THAT(Restart("busy", 32768), IsEmpty());
    EXPECT_THAT(Run("DBCC rebuild_log('busy', '" + Path("new_log.ldf") + "')"), ElementsAre(5030));
    EXPECT_EQ(lastMessages_.at(0).text, "The database could not be exclusively locked to perform the operation.");
    EXPECT_FALSE(fs::exists(Path("new_log.ldf")));

    EXPECT_THAT(Run("sp_dboption 'busy', 'single user', 'true'"), ElementsAre(5070, 5069, 15627));
    EXPECT_EQ(lastMessages_.at(0).text, "Database state cannot be changed while other users are using the database "
                                        "'busy'");
    EXPECT_EQ(lastMessages_.at(2).text, "sp_dboption command failed.");
    EXPECT_EQ(Database("busy").status & 4096, 0);
    EXPECT_THAT(Run("DBCC checkdb('busy', REPAIR_ALLOW_DATA_LOSS)"), ElementsAre(7919));
    EXPECT_THAT(Run("sp_dboption 'busy', 'dbo use only', 'true'"), IsEmpty());
    EXPECT_THAT(Run("DBCC checkdb('busy')"), IsEmpty());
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
             Case{"sp_dboption 'SALES', 'single user', 'TRUE'", {5066, 5069, 15627}, 16 | 2048},
             Case{"sp_dboption 'sales', 'dbo use only', 'false'", {}, 16},
             Case{"sp_dboption 'SALES', 'single user', 'TRUE'", {}, 16 | 4096},
             Case{"sp_dboption 'sales', 'dbo', 'true'", {5066, 5069, 15627}, 16 | 4096},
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
    Run("ALTER DATABASE [sales] SET OFFLINE");
    EXPECT_THAT(Run("DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)"), ElementsAre(942));
}

TEST_F(CatalogueTest, ACleanCheckReportsItsObjectsAndSummary) {
    Run(CreateStub("sales", "sales.mdf"));
    EXPECT_THAT(Run("DBCC checkdb('sales')"), IsEmpty());
    std::vector<std::string> texts;
    for (const ServerMessage& message : lastMessages_) texts.push_back(message.text);
    EXPECT_THAT(texts, ElementsAre("DBCC results for 'sales'.", "DBCC results for 'sysobjects'.",
                                   "There are 47 rows in 1 pages for object 'sysobjects'.",
                                   "DBCC results for 'sysindexes'.",
                                   "There are 52 rows in 3 pages for object 'sysindexes'.",
                                   "DBCC results for 'syscolumns'.",
                                   "There are 353 rows in 6 pages for object 'syscolumns'.",
                                   "CHECKDB found 0 allocation errors and 0 consistency errors in database 'sales'.",
                                   "DBCC execution completed. If DBCC printed error messages, contact your system "
                                   "administrator."));
    EXPECT_EQ(lastMessages_.at(7).number, 8989);
}

TEST_F(CatalogueTest, ADamagedDatabaseReportsItsErrorsUntilARepairFixesThem) {
    Run(CreateStub("damaged", "damaged.mdf") + "\nEXEC sp_dboption 'damaged', 'single user', 'true'");
    const auto summary = [&] {
        std::vector<std::string> lines;
        for (const ServerMessage& message : lastMessages_) {
            if (message.number == 8989 || message.number == 8912 || message.number == 8958) {
                lines.push_back(message.text);
            }
        }
        return lines;
    };
    EXPECT_THAT(Run("DBCC checkdb('damaged')"), ElementsAre(8928, 8928, 8928));
    EXPECT_THAT(summary(),
                ElementsAre("CHECKDB found 0 allocation errors and 3 consistency errors in database 'damaged'.",
                            "repair_allow_data_loss is the minimum repair level for the errors found by DBCC "
                            "CHECKDB (damaged)."));
    EXPECT_THAT(Run("DBCC checkdb('damaged', REPAIR_REBUILD)"), ElementsAre(8928, 8928, 8928));
    EXPECT_THAT(summary().back(), ::testing::EndsWith("DBCC CHECKDB (damaged, repair_rebuild)."));

    EXPECT_THAT(Run("DBCC checkdb('damaged', REPAIR_ALLOW_DATA_LOSS)"), ElementsAre(8928, 8928, 8928));
    EXPECT_EQ(std::count_if(lastMessages_.begin(), lastMessages_.end(),
                            [](const ServerMessage& message) { return message.number == 8911; }),
              3);
    EXPECT_THAT(summary(),
                ElementsAre("CHECKDB found 0 allocation errors and 3 consistency errors in database 'damaged'.",
                            "CHECKDB fixed 0 allocation errors and 3 consistency errors in database 'damaged'."));
    EXPECT_THAT(Run("DBCC checkdb('damaged', REPAIR_ALLOW_DATA_LOSS)"), IsEmpty());
    EXPECT_THAT(summary(),
                ElementsAre("CHECKDB found 0 allocation errors and 0 consistency errors in database 'damaged'."));
}

TEST_F(CatalogueTest, SelectsReadTheCatalogueAndTheAllowUpdatesSetting) {
    Run(CreateStub("Sales", "sales.mdf"));
    EXPECT_EQ(Select("SELECT status FROM master..sysdatabases WHERE name = 'sales'"), (Rows{{std::int64_t{16}}}));
    EXPECT_EQ(Select("select filename, name from sysdatabases where name = N'SALES'"),
              (Rows{{Path("sales.mdf"), std::string("Sales")}}));
    EXPECT_EQ(Select("SELECT name FROM sysdatabases").size(), 5u);
    EXPECT_EQ(Select("SELECT COUNT(*) FROM master.dbo.sysdatabases"), (Rows{{std::int64_t{5}}}));
    const std::string configured = "SELECT value FROM master..sysconfigures WHERE config = 102";
    const std::string running = "SELECT value FROM master..syscurconfigs WHERE config = 102";
    EXPECT_EQ(Select(configured), (Rows{{std::int64_t{0}}}));
    Run("sp_configure 'allow updates', 1");
    EXPECT_EQ(Select(configured), (Rows{{std::int64_t{1}}}));
    EXPECT_EQ(Select(running), (Rows{{std::int64_t{0}}}));
    Run("RECONFIGURE WITH OVERRIDE");
    EXPECT_EQ(Select(running), (Rows{{std::int64_t{1}}}));
    EXPECT_TRUE(Select("SELECT value FROM master..sysconfigures WHERE config = 103").empty());
    EXPECT_EQ(Select("SELECT fileid, name, filename FROM [SALES].dbo.sysfiles"),
              (Rows{{std::int64_t{1}, std::string("Sales"), Path("sales.mdf")},
                    {std::int64_t{2}, std::string("Sales_log"), Path("Sales_log.ldf")}}));
    EXPECT_THAT(Run("USE msdb SELECT value FROM syscurconfigs"), ElementsAre(208));
}

// Which database uses which file, as the repair asks before it moves any: sysaltfiles joined to
// sysdatabases (its filename a blank-padded nchar(260)) on a 2000-generation server, sys.master_files
// with DB_NAME from 2005 on.
TEST_F(CatalogueTest, EveryDatabasesFilesAreReadWithTheNameOfTheirDatabase) {
    struct Case {
        std::string version;
        std::string read;
        std::vector<std::string> columnNames;
        bool padded;
    };
    const auto padded = [](const std::string& path) { return path + std::string(260 - Utf16Length(path), ' '); };
    for (const Case& c : {
             Case{"8.00.2039",
                  "SELECT d.name, f.filename FROM master..sysaltfiles AS f JOIN master..sysdatabases AS d ON d.dbid = f.dbid",
                  {"name", "filename"}, true},
             Case{"8.00.2039", "select D.NAME, sysaltfiles.FILENAME from sysaltfiles inner join sysdatabases d on sysaltfiles.dbid = d.dbid",
                  {"name", "filename"}, true},
             Case{"15.0.2000.5", "SELECT DB_NAME(database_id), physical_name FROM sys.master_files", {"", "physical_name"},
                  false},
             Case{"9.00.5000.00", "SELECT d.name, f.filename FROM master..sysaltfiles AS f JOIN master..sysdatabases AS d ON d.dbid = f.dbid",
                  {"name", "filename"}, true},
         }) {
        SCOPED_TRACE(c.read);
        for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
        CatalogueOptions options;
        options.productVersion = c.version;
        Catalogue catalogue(options);
        const Generation generation = catalogue.ServerGeneration();
        Session session;
        for (const std::string name : {"sales", "销售_old"}) {
            const StatementOutcome created =
                catalogue.Execute(ParseBatch(CreateStub(name, name + ".mdf"), generation).at(0), session);
            ASSERT_FALSE(created.failed);
        }
        const StatementOutcome outcome = catalogue.Execute(ParseBatch(c.read, generation).at(0), session);
        ASSERT_FALSE(outcome.failed);
        ASSERT_TRUE(outcome.results);
        std::vector<std::string> names;
        for (const ResultColumn& column : outcome.results->columns) names.push_back(column.name);
        EXPECT_EQ(names, c.columnNames);
        const auto path = [&](const std::string& file) { return c.padded ? padded(Path(file)) : Path(file); };
        // The log's path: beside the data file on a 2000-generation server, in the default log folder
        // (here also the data file's) on a later one.
        EXPECT_EQ(outcome.results->rows,
                  (Rows{{std::string("sales"), path("sales.mdf")},
                        {std::string("sales"), path("sales_log.ldf")},
                        {std::string("销售_old"), path("销售_old.mdf")},
                        {std::string("销售_old"), path("销售_old_log.ldf")}}));
    }
    // Padding counts characters, as nchar does.
    Run(CreateStub("数据", "数据.mdf"));
    const Rows rows = Select("SELECT filename FROM master..sysaltfiles");
    ASSERT_EQ(rows.size(), 2u);
    const std::string data = Path("数据.mdf");
    EXPECT_EQ(std::get<std::string>(rows[0][0]), data + std::string(260 - (data.size() - 4), ' '));
    EXPECT_EQ(Select("SELECT dbid, fileid, name FROM sysaltfiles"),
              (Rows{{std::int64_t{5}, std::int64_t{1}, std::string("数据")},
                    {std::int64_t{5}, std::int64_t{2}, std::string("数据_log")}}));
    EXPECT_EQ(Select("SELECT dbid FROM sysdatabases WHERE name = N'数据'"), (Rows{{std::int64_t{5}}}));
}

TEST_F(CatalogueTest, ServerValuesAndCasts) {
    struct Case {
        std::string select;
        Literal value;
        bool integer;
        int maxBytes;
    };
    for (const Case& c : {
             Case{"SELECT @@MAX_PRECISION", std::int64_t{38}, true, 4},
             Case{"SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))", std::string("8.00.2039"), false,
                  256},
             Case{"SELECT SERVERPROPERTY(N'productversion')", std::string("8.00.2039"), false, 256},
             Case{"SELECT SERVERPROPERTY('NoSuchProperty')", std::monostate{}, false, 256},
             Case{"SELECT CAST(DATABASEPROPERTYEX(N'master', 'Status') AS nvarchar(4))", std::string("ONLI"), false, 8},
             Case{"SELECT DATABASEPROPERTYEX('master', 'NoSuchProperty')", std::monostate{}, false, 256},
             Case{"SELECT CAST('42' AS int)", std::int64_t{42}, true, 4},
             Case{"SELECT CAST(7 AS varchar(10))", std::string("7"), false, 20},
             Case{"SELECT @@microsoftversion", std::int64_t{(8 << 24) | 2039}, true, 4},
         }) {
        const StatementOutcome outcome = catalogue_.Execute(ParseBatch(c.select).at(0), session_);
        ASSERT_TRUE(outcome.results) << c.select;
        EXPECT_EQ(outcome.results->rows, (Rows{{c.value}})) << c.select;
        EXPECT_EQ(outcome.results->columns.at(0).isInteger, c.integer) << c.select;
        if (!c.integer) {
            EXPECT_EQ(outcome.results->columns.at(0).maxBytes, c.maxBytes) << c.select;
        }
    }
    EXPECT_THAT(Run("SELECT CAST('x' AS int)"), ElementsAre(245));

    CatalogueOptions laterVersion;
    laterVersion.productVersion = "9.00.5000.00";
    Catalogue later(laterVersion);
    const StatementOutcome outcome =
        later.Execute(ParseBatch("SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))").at(0), session_);
    EXPECT_EQ(outcome.results.value_or(ResultSet{}).rows, (Rows{{std::string("9.00.5000.00")}}));
}

}  // namespace
}  // namespace quenlor::testserver
