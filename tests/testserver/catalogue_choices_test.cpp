// The alternatives of the real server's behaviour that the stand-in plays on request, each alone
// beside the default; a server start from a kept catalogue; the messages as the published lists give
// them; and the small reads a repair makes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/errors.h"
#include "testserver/catalogue.h"
#include "testserver/sql_parser.h"
#include "tests/support/server_state.h"

namespace quenlor::testserver {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kLater[] = "9.00.5000.00";

// A catalogue of one server, with its folder of files; each test case makes its own.
class Server {
public:
    explicit Server(const std::string& folder, BehaviourChoices choices = {}, const std::string& version = "8.00.2039",
                    std::set<std::string> cleanlyShutDown = {})
        : folder_(folder), catalogue_([&] {
              CatalogueOptions options;
              options.productVersion = version;
              options.cleanlyShutDown = std::move(cleanlyShutDown);
              options.choices = choices;
              return options;
          }()) {}

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Runs a batch statement by statement and gives the numbers of the errors it raised.
    std::vector<int> Run(const std::string& batch) {
        std::vector<int> errors;
        messages_.clear();
        for (const Statement& statement : ParseBatch(batch, catalogue_.ServerGeneration())) {
            const StatementOutcome outcome = catalogue_.Execute(statement, session_);
            for (const ServerMessage& message : outcome.messages) {
                if (message.IsError()) errors.push_back(message.number);
                messages_.push_back(message);
            }
        }
        return errors;
    }

    // The first value of a one-row SELECT.
    Literal Value(const std::string& select) {
        const StatementOutcome outcome = catalogue_.Execute(ParseBatch(select, catalogue_.ServerGeneration()).at(0), session_);
        EXPECT_FALSE(outcome.failed) << select;
        return outcome.results.value_or(ResultSet{{}, {{std::monostate{}}}}).rows.at(0).at(0);
    }

    std::vector<std::vector<Literal>> Rows(const std::string& select) {
        const StatementOutcome outcome = catalogue_.Execute(ParseBatch(select, catalogue_.ServerGeneration()).at(0), session_);
        EXPECT_FALSE(outcome.failed) << select;
        return outcome.results.value_or(ResultSet{}).rows;
    }

    testing::DatabaseState Database(const std::string& name) const {
        const testing::ServerState state = testing::ParseServerState(catalogue_.StateJson());
        const testing::DatabaseState* database = state.Find(name);
        return database != nullptr ? *database : testing::DatabaseState{};
    }

    // A stub database of that name, its data file NAME.mdf and its log NAME_log.ldf in the folder.
    void Create(const std::string& name, const std::string& size = "") {
        const std::string sized = size.empty() ? "" : ", SIZE = " + size;
        EXPECT_THAT(Run("CREATE DATABASE [" + name + "] ON (NAME = [" + name + "], FILENAME = N'" +
                        Path(name + ".mdf") + "'" + sized + ") LOG ON (NAME = [" + name + "_log], FILENAME = N'" +
                        Path(name + "_log.ldf") + "')"),
                    IsEmpty());
    }

    // The 2000 generation's raw write of the stored status, with 'allow updates' installed for it.
    void WriteStatus(const std::string& name, int status) {
        EXPECT_THAT(Run("sp_configure 'allow updates', 1 RECONFIGURE WITH OVERRIDE\n"
                        "UPDATE master..sysdatabases SET status = " +
                        std::to_string(status) + " WHERE name = '" + name + "'"),
                    IsEmpty());
    }

    Catalogue& Itself() { return catalogue_; }
    const std::vector<ServerMessage>& Messages() const { return messages_; }

private:
    std::string folder_;
    Catalogue catalogue_;
    Session session_;
    std::vector<ServerMessage> messages_;
};

class CatalogueChoices : public ::testing::Test {
protected:
    CatalogueChoices() {
        std::string pattern = (fs::temp_directory_path() / "quenlor-choices-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
    }
    ~CatalogueChoices() override { fs::remove_all(folder_); }

    // A folder of its own for one case.
    std::string CaseFolder(const std::string& name) const {
        const std::string folder = folder_ + "/" + name;
        fs::create_directories(folder);
        return folder;
    }

    std::string folder_;
};

TEST_F(CatalogueChoices, WhenARawWriteNeedsARestartSetOnlineGoesByTheStatusReadAtTheLastStart) {
    struct Case {
        std::string what;
        bool needsRestart;
        int written;
        bool logThere;
        std::vector<int> errors;
        std::string state;
    };
    int number = 0;
    for (const Case& c : {
             Case{"default, emergency, no log", false, 32768, false, {5105, 945}, "EMERGENCY"},
             Case{"restart, emergency, no log", true, 32768, false, {5105, 945, 5181}, "OFFLINE"},
             Case{"default, emergency, log", false, 32768, true, {}, "EMERGENCY"},
             Case{"restart, emergency, log", true, 32768, true, {}, "ONLINE"},
             Case{"default, suspect", false, 256, true, {}, "SUSPECT"},
             Case{"restart, suspect", true, 256, true, {}, "ONLINE"},
             Case{"default, no log", false, 16, false, {5105, 945}, "OFFLINE"},
             Case{"restart, no log", true, 16, false, {5105, 945, 5181}, "OFFLINE"},
         }) {
        SCOPED_TRACE(c.what);
        BehaviourChoices choices;
        choices.statusNeedsRestart = c.needsRestart;
        Server server(CaseFolder(std::to_string(++number)), choices);
        server.Create("sales");
        EXPECT_THAT(server.Run("ALTER DATABASE [sales] SET OFFLINE"), IsEmpty());
        server.WriteStatus("sales", c.written);
        if (!c.logThere) fs::remove(server.Path("sales_log.ldf"));
        EXPECT_EQ(server.Run("ALTER DATABASE [sales] SET ONLINE"), c.errors);
        EXPECT_EQ(server.Database("sales").liveState, c.state);
        EXPECT_EQ(server.Database("sales").status, c.written);  // the column keeps what was written
        if (c.errors.size() == 3) {
            EXPECT_EQ(server.Messages().back().text, "Could not restart database 'sales'. Reverting back to old status.");
        }
    }
}

TEST_F(CatalogueChoices, WhenARawWriteNeedsARestartOnlyBypassModeRebuildsTheLogAndOutlivesSetOffline) {
    BehaviourChoices choices;
    choices.statusNeedsRestart = true;
    const std::string folder = CaseFolder("restart");
    std::string kept;
    {
        Server before(folder, choices);
        before.Create("sales");
        before.Create("hr");
        before.Run("ALTER DATABASE [sales] SET OFFLINE ALTER DATABASE [hr] SET OFFLINE");
        before.WriteStatus("sales", 32768);
        before.WriteStatus("hr", 256);
        kept = before.Itself().StateJson();
    }
    fs::remove(folder + "/sales_log.ldf");
    Server after(folder, choices);
    after.Itself().StartFromState(kept);
    EXPECT_EQ(after.Database("sales").liveState, "EMERGENCY");
    EXPECT_EQ(after.Database("hr").liveState, "SUSPECT");
    const std::string rebuildHr = "DBCC REBUILD_LOG('hr', '" + folder + "/hr_new.ldf')";
    EXPECT_THAT(after.Run(rebuildHr), ElementsAre(5023));
    EXPECT_EQ(after.Messages().at(0).text, "Database must be put in bypass recovery mode to rebuild the log.");

    // Taken offline and started again, it goes by the status read when the server started.
    EXPECT_THAT(after.Run("ALTER DATABASE [sales] SET OFFLINE"), IsEmpty());
    EXPECT_THAT(after.Run("ALTER DATABASE [sales] SET ONLINE"), ElementsAre(5105, 945));
    EXPECT_EQ(after.Database("sales").liveState, "EMERGENCY");
    EXPECT_THAT(after.Run("DBCC REBUILD_LOG('sales', '" + folder + "/sales_new.ldf')"), IsEmpty());
    EXPECT_EQ(after.Database("sales").liveState, "ONLINE");
    EXPECT_EQ(after.Database("sales").status, 2048);

    // By default a suspect database's log can be rebuilt too.
    Server lenient(folder);
    lenient.Itself().StartFromState(kept);
    EXPECT_EQ(lenient.Database("hr").liveState, "SUSPECT");
    EXPECT_THAT(lenient.Run(rebuildHr), IsEmpty());
}

TEST_F(CatalogueChoices, AServerStartStartsEachDatabaseFromItsStoredStatusAndFiles) {
    struct Case {
        std::string name;
        int stored;  // -1: as created
        bool dataThere;
        bool logThere;
        std::string state2000;
        std::string stateLater;
    };
    const std::vector<Case> cases{
        {"created", -1, true, true, "ONLINE", "ONLINE"},
        {"offline", 16 | 512, false, false, "OFFLINE", "OFFLINE"},
        {"emergency", 32768, true, false, "EMERGENCY", "EMERGENCY"},
        {"emergency_nodata", 32768, false, true, "SUSPECT", "RECOVERY_PENDING"},
        {"nodata", 16, false, true, "SUSPECT", "RECOVERY_PENDING"},
        {"nolog", 16, true, false, "SUSPECT", "RECOVERY_PENDING"},
        {"clean", 16, true, false, "ONLINE", "ONLINE"},  // --cleanly-shut-down: a new log is written
        {"suspect", 256, true, true, "SUSPECT", "SUSPECT"},
        {"singleuser", 16 | 4096, true, true, "ONLINE", "ONLINE"},
    };
    for (const std::string version : {"8.00.2039", "15.0.2000.5"}) {
        SCOPED_TRACE(version);
        const std::string folder = CaseFolder(version);
        Server before(folder, {}, version);
        for (const Case& c : cases) before.Create(c.name);
        before.Run("sp_configure 'allow updates', 1");
        nlohmann::json kept = nlohmann::json::parse(before.Itself().StateJson());
        for (nlohmann::json& entry : kept.at("databases")) {
            for (const Case& c : cases) {
                if (entry.at("name") != c.name) continue;
                if (c.stored >= 0) entry["status"] = c.stored;
                if (!c.dataThere) fs::remove(folder + "/" + c.name + ".mdf");
                if (!c.logThere) fs::remove(folder + "/" + c.name + "_log.ldf");
            }
        }
        Server after(folder, {}, version, {"CLEAN"});
        after.Itself().StartFromState(kept.dump());
        for (const Case& c : cases) {
            const testing::DatabaseState database = after.Database(c.name);
            EXPECT_EQ(database.liveState, version == "8.00.2039" ? c.state2000 : c.stateLater) << c.name;
            EXPECT_EQ(database.dataPath, folder + "/" + c.name + ".mdf") << c.name;
            EXPECT_EQ(database.attachedContent, "stub") << c.name;
            EXPECT_EQ(database.digest.size(), 64u) << c.name;
        }
        EXPECT_TRUE(fs::is_regular_file(folder + "/clean_log.ldf"));
        EXPECT_FALSE(fs::exists(folder + "/nolog_log.ldf"));
        EXPECT_EQ(after.Database("singleuser").userAccess, "SINGLE_USER");
        EXPECT_EQ(after.Database("master").liveState, "ONLINE");
        // The configured value of 'allow updates' is installed by the start.
        EXPECT_EQ(after.Value("SELECT value FROM master..syscurconfigs WHERE config = 102"), Literal{std::int64_t{1}});
        // Ids are kept, and a new database takes the next one.
        after.Create("newer");
        EXPECT_EQ(after.Value("SELECT dbid FROM master..sysdatabases WHERE name = 'newer'"),
                  Literal{std::int64_t{5 + static_cast<int>(cases.size())}});
        EXPECT_EQ(after.Value("SELECT dbid FROM master..sysdatabases WHERE name = 'created'"), Literal{std::int64_t{5}});
    }
}

TEST_F(CatalogueChoices, AStartFromSomethingElseThanACatalogueChangesNothing) {
    const std::string valid = Server(CaseFolder("valid")).Itself().StateJson();
    const auto withDatabase = [](const std::string& field, const nlohmann::json& value) {
        nlohmann::json database = {{"name", "sales"},     {"id", 5},       {"status", 16},
                                   {"dataPath", "/d.mdf"}, {"logPath", "/l.ldf"}, {"attachedContent", "stub"},
                                   {"digest", ""},         {"fileVersion", nullptr}};
        if (value.is_null()) {
            database.erase(field);
        } else {
            database[field] = value;
        }
        return nlohmann::json{{"databases", {database}}, {"allowUpdatesConfigured", 0}}.dump();
    };
    int number = 0;
    for (const std::string& text : {
             std::string(""),
             std::string("not json"),
             std::string("{}"),
             std::string(R"({"databases": 3, "allowUpdatesConfigured": 0})"),
             std::string(R"({"databases": [], "allowUpdatesConfigured": 2})"),
             valid.substr(0, valid.size() / 2),
             withDatabase("attachedContent", "copied"),
             withDatabase("status", "sixteen"),
             withDatabase("name", nullptr),
             withDatabase("name", ""),
             withDatabase("id", 0),
         }) {
        SCOPED_TRACE(text);
        Server server(CaseFolder("bad" + std::to_string(++number)));
        server.Create("kept");
        EXPECT_THROW(server.Itself().StartFromState(text), Exception);
        EXPECT_EQ(server.Database("kept").liveState, "ONLINE");
    }
    const std::string twice = R"({"databases": [{"name": "a", "status": 16, "dataPath": "", "logPath": "",
        "attachedContent": "none", "digest": "", "fileVersion": null}, {"name": "A", "status": 16, "dataPath": "",
        "logPath": "", "attachedContent": "none", "digest": "", "fileVersion": null}], "allowUpdatesConfigured": 0})";
    EXPECT_THROW(Server(CaseFolder("twice")).Itself().StartFromState(twice), Exception);
}

TEST_F(CatalogueChoices, BelowTheModelsSizeCreateDatabaseFails) {
    struct Case {
        int modelSizeMb;
        std::string size;  // empty: no SIZE
        std::int64_t parsedKb;
        std::vector<int> errors;
    };
    int number = 0;
    for (const Case& c : {
             Case{0, "1", 1024, {}},
             Case{3, "1", 1024, {1803}},
             Case{3, "3", 3072, {}},
             Case{3, "2MB", 2048, {1803}},
             Case{3, "2 mb", 2048, {1803}},
             Case{3, "3072KB", 3072, {}},
             Case{3, "3071 KB", 3071, {1803}},
             Case{3, "1GB", 1024 * 1024, {}},
             Case{3, "", 0, {}},
         }) {
        SCOPED_TRACE(std::to_string(c.modelSizeMb) + " MB, SIZE = " + c.size);
        const std::string folder = CaseFolder(std::to_string(++number));
        const std::string create = "CREATE DATABASE [x] ON (NAME = [x], FILENAME = N'" + folder + "/x.mdf'" +
                                   (c.size.empty() ? "" : ", SIZE = " + c.size) + ", FILEGROWTH = 10%)";
        const std::vector<Statement> parsed = ParseBatch(create);
        const std::optional<std::int64_t> sizeKb = std::get<CreateDatabase>(parsed.at(0).body).dataFiles.at(0).sizeKb;
        EXPECT_EQ(sizeKb.value_or(0), c.parsedKb);
        BehaviourChoices choices;
        choices.modelSizeMb = c.modelSizeMb;
        Server server(folder, choices);
        EXPECT_EQ(server.Run(create), c.errors);
        EXPECT_EQ(fs::exists(folder + "/x.mdf"), c.errors.empty());
        if (!c.errors.empty()) {
            EXPECT_EQ(server.Messages().at(0).severity, 17);
            EXPECT_EQ(server.Messages().at(0).text, "The CREATE DATABASE statement failed. The primary file must be at "
                                                    "least 3 MB to accommodate a copy of the model database.");
        }
    }
}

TEST_F(CatalogueChoices, MessagesAsThePublishedListsGiveThem) {
    struct Case {
        Generation generation;
        int number;
        int severity;
        int state;
        std::string text;
    };
    for (const Case& c : {
             Case{Generation::Sql2000, 5023, 16, 1, "Database must be put in bypass recovery mode to rebuild the log."},
             Case{Generation::Sql2000, 945, 16, 2,
                  "Database 'x' cannot be opened due to inaccessible files or insufficient memory or disk space. "
                  "See the SQL Server errorlog for details."},
             Case{Generation::Later, 945, 14, 2,
                  "Database 'x' cannot be opened due to inaccessible files or insufficient memory or disk space. "
                  "See the SQL Server errorlog for details."},
             Case{Generation::Sql2000, 5181, 16, 1, "Could not restart database 'x'. Reverting back to old status."},
             Case{Generation::Later, 5181, 16, 5, "Could not restart database \"x\". Reverting to the previous status."},
             Case{Generation::Sql2000, 7919, 16, 3,
                  "Repair statement not processed. Database needs to be in single user mode."},
             Case{Generation::Later, 7919, 16, 3,
                  "Repair statement not processed. Database needs to be in single user mode."},
             Case{Generation::Later, 5113, 10, 1,
                  "The log cannot be rebuilt because there were open transactions/users when the database was "
                  "shutdown, no checkpoint occurred to the database, or the database was read-only. This error could "
                  "occur if the transaction log file was manually deleted or lost due to a hardware or environment "
                  "failure."},
             Case{Generation::Later, 8921, 16, 1,
                  "Check terminated. A failure was detected while collecting facts. Possibly tempdb out of space or a "
                  "system table is inconsistent. Check previous errors."},
             Case{Generation::Sql2000, 8921, 16, 1,
                  "CHECKTABLE terminated. A failure was detected while collecting facts. Possibly tempdb out of space "
                  "or a system table is inconsistent. Check previous errors."},
             Case{Generation::Later, 7909, 20, 1, "The emergency-mode repair failed.You must restore from backup."},
             Case{Generation::Later, 7901, 16, 1,
                  "The repair statement was not processed. This level of repair is not supported when the database "
                  "is in emergency mode."},
             Case{Generation::Sql2000, 1803, 17, 1,
                  "The CREATE DATABASE statement failed. The primary file must be at least x MB to accommodate a "
                  "copy of the model database."},
         }) {
        SCOPED_TRACE(c.number);
        const ServerMessage message = MakeMessage(c.generation, c.number, {"x"});
        EXPECT_EQ(message.severity, c.severity);
        EXPECT_EQ(message.state, c.state);
        EXPECT_EQ(message.text, c.text);
    }
    // A 2005 server keeps the short wording of 5113; from 2008 on the later lists' wording holds.
    EXPECT_EQ(MakeMessage("9.00.5000.00", 5113).text, "The log cannot be rebuilt because the database was not cleanly shut down.");
    EXPECT_EQ(MakeMessage("10.50.1600.1", 5113).text, MakeMessage(Generation::Later, 5113).text);
    EXPECT_EQ(MakeMessage("8.00.2039", 8921).text, MakeMessage(Generation::Sql2000, 8921).text);
}

TEST_F(CatalogueChoices, ALaterServerReportsAMissingDataFileAsARestartThatRevertsAndAMissingLogAsInaccessible) {
    struct Case {
        std::string missing;
        std::vector<int> errors;
    };
    int number = 0;
    for (const Case& c : {Case{"sales.mdf", {5120, 5181, 5069}}, Case{"sales_log.ldf", {5120, 945, 5069}}}) {
        SCOPED_TRACE(c.missing);
        Server server(CaseFolder(std::to_string(++number)), {}, kLater);
        server.Create("sales");
        server.Run("ALTER DATABASE [sales] SET OFFLINE");
        fs::remove(server.Path(c.missing));
        EXPECT_EQ(server.Run("ALTER DATABASE [sales] SET ONLINE"), c.errors);
        EXPECT_EQ(server.Database("sales").liveState, "RECOVERY_PENDING");
        const bool dataThere = c.missing != "sales.mdf";
        EXPECT_EQ(server.Run("ALTER DATABASE [sales] SET EMERGENCY").empty(), dataThere);
        EXPECT_EQ(server.Database("sales").liveState, dataThere ? "EMERGENCY" : "RECOVERY_PENDING");
    }
}

TEST_F(CatalogueChoices, InEmergencyModeOnlyTheRepairThatMayLoseDataIsTaken) {
    struct Case {
        std::string option;
        std::vector<int> errors;
    };
    for (const Case& c : {Case{"REPAIR_REBUILD", {7901}}, Case{"REPAIR_FAST", {7901}}, Case{"NOINDEX", {}},
                          Case{"REPAIR_ALLOW_DATA_LOSS", {}}}) {
        SCOPED_TRACE(c.option);
        Server server(CaseFolder(c.option), {}, kLater);
        server.Create("sales");
        server.Run("ALTER DATABASE [sales] SET EMERGENCY ALTER DATABASE [sales] SET SINGLE_USER");
        EXPECT_EQ(server.Run("DBCC CHECKDB (N'sales', " + c.option + ")"), c.errors);
        // Before the check for single user mode.
        server.Run("ALTER DATABASE [sales] SET EMERGENCY ALTER DATABASE [sales] SET MULTI_USER");
        EXPECT_EQ(server.Run("DBCC CHECKDB (N'sales', " + c.option + ")"),
                  c.errors.empty() && c.option != "NOINDEX" ? std::vector<int>{7919} : c.errors);
    }
}

TEST_F(CatalogueChoices, TheReadsOfARepair) {
    Server old(CaseFolder("2000"));
    old.Create("simple");
    old.Create("bulk");
    old.Create("full");
    old.Run("EXEC sp_dboption 'simple', 'trunc. log on chkpt.', 'true' EXEC sp_dboption 'simple', 'select into', 'true'\n"
            "EXEC sp_dboption 'bulk', 'select into/bulkcopy', 'true'");
    for (const auto& [name, model] : {std::pair{"simple", "SIMPLE"}, {"bulk", "BULK_LOGGED"}, {"full", "FULL"}}) {
        EXPECT_EQ(old.Value(std::string("SELECT CAST(DATABASEPROPERTYEX(N'") + name + "', 'Recovery') AS nvarchar(128))"),
                  Literal{std::string(model)});
    }
    EXPECT_EQ(old.Value("SELECT DATABASEPROPERTYEX(N'nosuch', 'Recovery')"), Literal{std::monostate{}});
    const auto rows = old.Rows(
        "SELECT d.name, f.filename, f.fileid FROM master..sysaltfiles AS f JOIN master..sysdatabases AS d ON d.dbid = f.dbid");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].at(0), Literal{std::string("simple")});
    EXPECT_EQ(std::get<std::string>(rows[0].at(1)).rfind(old.Path("simple.mdf"), 0), 0u);
    EXPECT_EQ(rows[0].at(2), Literal{std::int64_t{1}});
    EXPECT_EQ(std::get<std::string>(rows[1].at(1)).rfind(old.Path("simple_log.ldf"), 0), 0u);
    EXPECT_EQ(rows[1].at(2), Literal{std::int64_t{2}});

    Server later(CaseFolder("later"), {}, kLater);
    later.Create("sales");
    EXPECT_EQ(later.Rows("SELECT DB_NAME(database_id), physical_name, type FROM sys.master_files"),
              (std::vector<std::vector<Literal>>{{std::string("sales"), later.Path("sales.mdf"), std::int64_t{0}},
                                                 {std::string("sales"), later.Path("sales_log.ldf"), std::int64_t{1}}}));
}

TEST_F(CatalogueChoices, SetOfflineTakesADatabaseOfflineFromAnyStateAndReleasesItsFiles) {
    struct Case {
        std::string version;
        std::string into;  // the batch that brings the database into the state
        std::string state;
    };
    int number = 0;
    for (const Case& c : {
             Case{"8.00.2039", "EMERGENCY", "EMERGENCY"},
             Case{"8.00.2039", "SUSPECT", "SUSPECT"},
             Case{kLater, "ALTER DATABASE [sales] SET EMERGENCY", "EMERGENCY"},
             Case{kLater, "RECOVERY_PENDING", "RECOVERY_PENDING"},
         }) {
        SCOPED_TRACE(c.version + " " + c.state);
        Server server(CaseFolder(std::to_string(++number)), {}, c.version);
        server.Create("sales");
        if (c.into == "EMERGENCY" || c.into == "SUSPECT") {
            server.Run("ALTER DATABASE [sales] SET OFFLINE");
            server.WriteStatus("sales", c.into == "EMERGENCY" ? 32768 : 256);
            server.Run("ALTER DATABASE [sales] SET ONLINE");
        } else if (c.into == "RECOVERY_PENDING") {
            server.Run("ALTER DATABASE [sales] SET OFFLINE");
            fs::rename(server.Path("sales_log.ldf"), server.Path("kept.ldf"));
            server.Run("ALTER DATABASE [sales] SET ONLINE");
            fs::rename(server.Path("kept.ldf"), server.Path("sales_log.ldf"));
        } else {
            server.Run(c.into);
        }
        ASSERT_EQ(server.Database("sales").liveState, c.state);
        EXPECT_THAT(server.Run("ALTER DATABASE [sales] SET OFFLINE"), IsEmpty());
        EXPECT_EQ(server.Database("sales").liveState, "OFFLINE");
        EXPECT_EQ(server.Database("sales").status & 512, 512);
        const std::string read = c.version == kLater ? "SELECT COUNT(*) FROM [sales].sys.database_files"
                                                     : "SELECT COUNT(*) FROM [sales]..sysfiles";
        EXPECT_THAT(server.Run(read), ElementsAre(942));
    }
}

}  // namespace
}  // namespace quenlor::testserver
