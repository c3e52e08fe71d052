// The stand-in playing a 2005-and-later server (product version 9 to 16), through the FreeTDS ODBC
// driver: the statements a repair sends to such a server, what they do to the files on disk, and the
// 2000 generation's statements that it refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test starts its own server process wrapper with a fresh scratch folder, sends batches over
// one ODBC connection, and compares three things: the outcome the client sees, the state the
// server records, and the files left on disk. The catalogue reads are built in one place and
// picked by index, so their order is shared by the tests. Within a test the batches build on one
// another, since a state set by one statement is the starting point of the next. The tests run as
// version 9 unless they pass another version.
constexpr char kLaterVersion[] = "9.00.5000.00";

// Reads byte for byte, so no line-ending translation can hide a change. A file that cannot be
// opened gives an empty string, not an error, so compare the result with non-empty text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts files and folders at every depth, leaving out the folder itself. A new Workspace
// therefore counts 2, for its data and logs folders. A missing folder throws.
std::size_t EntriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(folder), {}));
}

// A folder of the test's own for data and log files, apart from the server's state and batch log.
class Workspace {
public:
    // Throws if the folder cannot be made, so a test never goes on with paths outside its own
    // folder.
    Workspace() {
        // mkdtemp needs the six trailing X characters and overwrites them in place, which is why
        // the pattern is a modifiable string and is kept as the folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "quenlor-later-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        fs::create_directories(Path("data"));
        fs::create_directories(Path("logs"));
    }
    // Every test declares its Workspace before its server. Locals are destroyed in reverse order,
    // so the server goes first and the folder with its database files is deleted afterwards. Keep
    // that order in new tests.
    ~Workspace() { fs::remove_all(folder_); }
    // Only joins text: nothing is created or checked, and the name may contain a subfolder, as in
    // "data/sales.mdf".
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// One connection to a later-generation server; the database's state as the server records it.
struct LaterServer {
    // The version option comes first and the test's own arguments follow it. The server is built
    // through a lambda because its options must be complete before the member is initialised.
    explicit LaterServer(std::vector<std::string> arguments, const std::string& version = kLaterVersion)
        : server([&] {
              TestServerOptions options;
              options.extraArgs = {"--product-version", version};
              options.extraArgs.insert(options.extraArgs.end(), arguments.begin(), arguments.end());
              return options;
          }()),
          session(server.OdbcConnectionString()) {}

    // Takes a new snapshot at each call, so call it again after each statement. The entry is
    // copied out because the snapshot it was looked up in is local. An unknown name gives a
    // default DatabaseState, which makes a comparison fail without dereferencing null; to test
    // that a database is absent, ask Find itself, as the attach test does.
    DatabaseState Database(const std::string& name) const {
        const ServerState state = server.State();
        const DatabaseState* found = state.Find(name);
        return found ? *found : DatabaseState{};
    }

    // Must stay declared before the session: members are initialised in declaration order and the
    // session needs this server's connection string. Destruction runs the other way, closing the
    // session first.
    TestServer server;
    OdbcSession session;
};

// The exact reads the repair sends to such a server, each a batch of its own.
std::vector<std::string> CatalogueReads(const std::string& name) {
    return {"SELECT name FROM sys.databases WHERE name = N'" + name + "'",
            "SELECT state_desc FROM sys.databases WHERE name = N'" + name + "'",
            "SELECT user_access_desc FROM sys.databases WHERE name = N'" + name + "'",
            "SELECT physical_name FROM sys.master_files WHERE database_id = DB_ID(N'" + name + "') AND type = 1",
            "SELECT COUNT(*) FROM [" + name + "].sys.database_files"};
}

// Gives exactly one entry per read, so a whole list can be compared at once.
std::vector<std::string> ReadAll(OdbcSession& session, const std::string& name) {
    std::vector<std::string> values;
    for (const std::string& read : CatalogueReads(name)) {
        const OdbcOutcome outcome = session.Execute(read);
        // A failed read, or one that gives no value or several, becomes an "error: " entry with
        // the server's messages. The comparison then fails at the right position and shows the
        // reason.
        values.push_back(outcome.succeeded && outcome.values.size() == 1 ? outcome.values.front()
                                                                          : "error: " + outcome.messages);
    }
    return values;
}

// A stub with its log given by LOG ON, taken offline; the stub's files replaced by the real data file
// alone; then the emergency sequence, which rebuilds the log at the LOG ON path.
TEST(LaterGeneration, TheEmergencySequenceRebuildsTheMissingLogWhereTheStubHadIt) {
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        std::string singleUserSays;  // besides success
    };
    for (const Case& c : {Case{"alone", {}, ""},
                          Case{"another connection in the database", {"--in-use-elsewhere", "sales"},
                               "Nonqualified transactions are being rolled back. Estimated rollback completion: "
                               "100%."}}) {
        SCOPED_TRACE(c.what);
        Workspace files;
        LaterServer later(c.arguments);
        ASSERT_TRUE(later.session.Connected()) << later.session.ConnectMessages();
        const std::string dataPath = files.Path("data/sales.mdf");
        const std::string logPath = files.Path("logs/sales_log.ldf");
        // The log is deleted together with the stub's data file, and only the data file is written
        // back, so the next SET ONLINE has a log path on record with no file behind it. It has to
        // run while the database is offline.
        const auto swapInTheRealDataFile = [&] {
            fs::remove(dataPath);
            fs::remove(logPath);
            std::ofstream(dataPath, std::ios::binary) << "the real data";
        };
        struct Step {
            std::string batch;
            bool succeeds;
            std::string says;  // a text among the messages, or empty
            std::string liveState;
            std::string userAccess;
            // Runs after the step's checks, to prepare the disk for the next step. Null means
            // there is nothing to do.
            std::function<void()> after;
        };
        // The steps depend on each other. The failed SET ONLINE leaves RECOVERY_PENDING, EMERGENCY
        // comes next, and single-user mode must be set before the repair, which is refused without
        // it. The repair brings the database ONLINE but leaves it SINGLE_USER, so the last step is
        // needed to let other connections in.
        const std::vector<Step> steps{
            {"USE MASTER\r\nCREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" + dataPath +
                 "') LOG ON (NAME = [sales_log], FILENAME = N'" + logPath + "')",
             true, "Changed database context to 'master'.", "ONLINE", "MULTI_USER", nullptr},
            {"ALTER DATABASE [sales] SET OFFLINE", true, "", "OFFLINE", "MULTI_USER", swapInTheRealDataFile},
            {"ALTER DATABASE [sales] SET ONLINE", false,
             "Unable to open the physical file \"" + logPath +
                 "\". Operating system error 2: \"2(The system cannot find the file specified.)\".",
             "RECOVERY_PENDING", "MULTI_USER", nullptr},
            {"ALTER DATABASE [sales] SET EMERGENCY", true, "", "EMERGENCY", "MULTI_USER", nullptr},
            {"ALTER DATABASE [sales] SET SINGLE_USER WITH ROLLBACK IMMEDIATE", true, c.singleUserSays, "EMERGENCY",
             "SINGLE_USER", nullptr},
            {"DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS", true,
             "Warning: The log for database 'sales' has been rebuilt. Transactional consistency has been lost.",
             "ONLINE", "SINGLE_USER", nullptr},
            {"ALTER DATABASE [sales] SET MULTI_USER", true, "", "ONLINE", "MULTI_USER", nullptr},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.batch);
            const OdbcOutcome outcome = later.session.Execute(step.batch);
            EXPECT_EQ(outcome.succeeded, step.succeeds) << outcome.messages;
            if (!step.says.empty()) {
                EXPECT_THAT(outcome.messages, HasSubstr(step.says));
            }
            // Read from the server's own record, not through SQL, so it can be checked in states
            // where the database cannot be opened.
            EXPECT_EQ(later.Database("sales").liveState, step.liveState);
            EXPECT_EQ(later.Database("sales").userAccess, step.userAccess);
            if (step.after) step.after();
        }
        EXPECT_TRUE(fs::is_regular_file(logPath));
        // The repair replaces only the log: the swapped-in data file must keep its content.
        EXPECT_EQ(ReadFile(dataPath), "the real data");
        EXPECT_EQ(later.Database("sales").attachedContent, "file");
        // The log path is the one given in LOG ON at creation, and "2" counts one data file and
        // one log file.
        EXPECT_EQ(ReadAll(later.session, "sales"),
                  (std::vector<std::string>{"sales", "ONLINE", "MULTI_USER", logPath, "2"}));
        // DATABASEPROPERTYEX returns sql_variant. This form casts it to a plain string; the next
        // test sends the same call without the cast, so both ways of fetching it are covered.
        const OdbcOutcome status =
            later.session.Execute("SELECT CAST(DATABASEPROPERTYEX(N'sales', 'Status') AS nvarchar(128))");
        EXPECT_EQ(status.values, std::vector<std::string>{"ONLINE"});
    }
}

TEST(LaterGeneration, EachStateShowsInTheViewsAndDecidesWhetherTheDatabaseCanBeRead) {
    Workspace files;
    LaterServer later({});
    const std::string dataPath = files.Path("data/sales.mdf");
    const std::string logPath = files.Path("logs/sales_log.ldf");
    later.session.Execute("CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" + dataPath +
                          "') LOG ON (NAME = [sales_log], FILENAME = N'" + logPath + "')");
    struct Case {
        std::string statement;
        std::string state;     // sys.databases.state_desc
        std::string property;  // DATABASEPROPERTYEX(..., 'Status')
        std::string readSays;  // the error of a read of the database itself, or empty
    };
    // All cases run on one database in this order, so each begins in the state the last one left.
    // The files are not touched here, which is why SET ONLINE succeeds at the end.
    for (const Case& c : {
             Case{"ALTER DATABASE [sales] SET OFFLINE", "OFFLINE", "OFFLINE",
                  "Database 'sales' cannot be opened because it is offline."},
             Case{"ALTER DATABASE [sales] SET EMERGENCY", "EMERGENCY", "EMERGENCY", ""},
             Case{"ALTER DATABASE [sales] SET ONLINE", "ONLINE", "ONLINE", ""},
         }) {
        SCOPED_TRACE(c.statement);
        EXPECT_TRUE(later.session.Execute(c.statement).succeeded);
        EXPECT_EQ(later.session.Execute(CatalogueReads("sales")[1]).values, std::vector<std::string>{c.state});
        EXPECT_EQ(later.session.Execute("SELECT DATABASEPROPERTYEX('sales', 'Status')").values,
                  std::vector<std::string>{c.property});
        // Read 4 is the one that opens the database. It fails when OFFLINE but works in EMERGENCY,
        // although the database is not online then.
        const OdbcOutcome read = later.session.Execute(CatalogueReads("sales")[4]);
        // Success is expected exactly when no error text is given: for OFFLINE the text is filled
        // in, so the read must fail.
        EXPECT_EQ(read.succeeded, c.readSays.empty()) << read.messages;
        if (!c.readSays.empty()) {
            EXPECT_THAT(read.messages, HasSubstr(c.readSays));
        }
    }
    // A start without the data file leaves the database RECOVERY_PENDING, and unreadable.
    later.session.Execute("ALTER DATABASE [sales] SET OFFLINE");
    // Removed while the database is offline. The log is still in place, so the error must name the
    // data file.
    fs::remove(dataPath);
    EXPECT_THAT(later.session.Execute("ALTER DATABASE [sales] SET ONLINE").messages,
                HasSubstr("Unable to open the physical file \"" + dataPath + "\""));
    EXPECT_EQ(later.Database("sales").liveState, "RECOVERY_PENDING");
    EXPECT_THAT(later.session.Execute(CatalogueReads("sales")[4]).messages,
                HasSubstr("Database 'sales' cannot be opened due to inaccessible files"));
    // A name the server does not know gets a different error from a known database whose files are
    // missing.
    EXPECT_THAT(later.session.Execute("SELECT COUNT(*) FROM [nosuch].sys.database_files").messages,
                HasSubstr("Database 'nosuch' does not exist. Make sure that the name is entered correctly."));
    // Asking the server-wide view for an unknown name's log gives no rows, where opening the
    // database gives an error.
    EXPECT_EQ(later.session.Execute(CatalogueReads("nosuch")[3]).values, std::vector<std::string>{});
}

TEST(LaterGeneration, AttachRebuildLogNeedsACleanlyShutDownDataFileAndChangesNothingOtherwise) {
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        bool dataFileThere;
        bool logAlreadyThere;  // a file of the new log's name in the default log folder
        bool succeeds;
        std::vector<std::string> says;
    };
    const std::string notRebuilt = "The log cannot be rebuilt because the database was not cleanly shut down.";
    const std::string aborted = "Could not open new database 'sales'. CREATE DATABASE is aborted.";
    for (const Case& c : {
             // The option is given as "SALES" for a database called sales, so this case also shows
             // that the name is matched without regard to case. The message is checked in two
             // pieces because the path stands between them.
             Case{"clean", {"--cleanly-shut-down", "SALES"}, true, false, true, {"New log file '", "was created."}},
             Case{"not clean", {}, true, false, false, {notRebuilt, aborted}},
             Case{"clean, the new log's name taken", {"--cleanly-shut-down", "sales"}, true, true, false,
                  {"Cannot create file '", aborted}},
             Case{"no data file", {"--cleanly-shut-down", "sales"}, false, false, false,
                  {"Unable to open the physical file", "CREATE DATABASE failed."}},
         }) {
        SCOPED_TRACE(c.what);
        Workspace files;
        std::vector<std::string> arguments = c.arguments;
        // The new log's folder differs from the data file's folder, so the place where the old log
        // is looked for and the place where the new one is made cannot be confused.
        arguments.insert(arguments.end(), {"--default-log-folder", files.Path("logs")});
        LaterServer later(arguments);
        const std::string dataPath = files.Path("data/sales.mdf");
        const std::string newLogPath = files.Path("logs/sales_log.ldf");
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the attach reads it.
        if (c.dataFileThere) std::ofstream(dataPath, std::ios::binary) << "the real data";
        if (c.logAlreadyThere) std::ofstream(newLogPath, std::ios::binary) << "another log";
        // Counted just before the attach, to show that a refused one leaves nothing behind. With
        // the data and logs folders this is 3 for "not clean", 4 when the log's name is taken and
        // 2 without a data file.
        const std::size_t entriesBefore = EntriesIn(files.Folder());

        const OdbcOutcome attach = later.session.Execute(
            "USE MASTER\r\nCREATE DATABASE [sales] ON (FILENAME = N'" + dataPath + "') FOR ATTACH_REBUILD_LOG\r\n");
        EXPECT_EQ(attach.succeeded, c.succeeds) << attach.messages;
        for (const std::string& text : c.says) EXPECT_THAT(attach.messages, HasSubstr(text));
        // The old log is expected beside the data file, where this test never puts one. The
        // message therefore appears even when the attach succeeds, and does not by itself mean
        // failure.
        const std::string oldLogNotFound =
            "File activation failure. The physical file name \"" + files.Path("data/sales_log.ldf") + "\" may be incorrect.";
        if (c.dataFileThere) {
            EXPECT_THAT(attach.messages, HasSubstr(oldLogNotFound));
        } else {
            // Without the data file the attach stops before it looks for the old log.
            EXPECT_THAT(attach.messages, Not(HasSubstr("File activation failure")));
        }
        if (c.succeeds) {
            EXPECT_TRUE(fs::is_regular_file(newLogPath));
            EXPECT_EQ(ReadAll(later.session, "sales"),
                      (std::vector<std::string>{"sales", "ONLINE", "MULTI_USER", newLogPath, "2"}));
            EXPECT_EQ(later.Database("sales").attachedContent, "file");
        } else {
            // Asks Find directly, because Database would turn a missing entry into a default one.
            EXPECT_EQ(later.server.State().Find("sales"), nullptr);
            EXPECT_EQ(EntriesIn(files.Folder()), entriesBefore);
            if (c.logAlreadyThere) {
                // The entry count would not reveal an overwritten file, so the content is checked
                // too.
                EXPECT_EQ(ReadFile(newLogPath), "another log");
            }
            EXPECT_EQ(later.session.Execute(CatalogueReads("sales")[0]).values, std::vector<std::string>{});
        }
    }
}

// Without LOG ON, the log goes to the default log folder; a Windows path reaches the host's files
// through the mapped drive, and is reported as written.
TEST(LaterGeneration, ACreateWithoutLogOnPutsTheLogInTheDefaultLogFolder) {
    struct Case {
        std::string what;
        bool windowsPaths;
        bool defaultFolder;
    };
    for (const Case& c : {Case{"host paths", false, true}, Case{"a mapped drive", true, true},
                          Case{"no default log folder", false, false}}) {
        SCOPED_TRACE(c.what);
        Workspace files;
        // For the mapped drive, root "Z:\" gives the data path "Z:\data\hr.mdf", which must appear
        // on the host as data/hr.mdf in the workspace. The log is then reported as
        // "Z:\logs\hr_log.ldf".
        const std::string root = c.windowsPaths ? "Z:\\" : files.Folder() + "/";
        const std::string separator = c.windowsPaths ? "\\" : "/";
        // The drive is mapped in every case; host paths simply do not use it.
        std::vector<std::string> arguments{"--drive", "Z:=" + files.Folder()};
        if (c.defaultFolder) arguments.insert(arguments.end(), {"--default-log-folder", root + "logs"});
        LaterServer later(arguments);
        const std::string dataPath = root + "data" + separator + "hr.mdf";
        // With no default log folder the log is put next to the data file.
        const std::string logFolder = c.defaultFolder ? "logs" : "data";
        EXPECT_TRUE(later.session.Execute("CREATE DATABASE [hr] ON (NAME = [hr], FILENAME = N'" + dataPath + "')")
                        .succeeded);
        EXPECT_TRUE(fs::is_regular_file(files.Path("data/hr.mdf")));
        EXPECT_TRUE(fs::is_regular_file(files.Path(logFolder + "/hr_log.ldf")));
        // Index 3 is the log's path, expected in the same style as the paths the server was given,
        // not as the host path it resolves to.
        EXPECT_EQ(later.session.Execute(CatalogueReads("hr")[3]).values,
                  std::vector<std::string>{root + logFolder + separator + "hr_log.ldf"});
    }
}

// What the 2000 generation's repair sends is refused by a later server, each version as it does;
// and a 2000-generation server does not know the later statements.
TEST(LaterGeneration, TheStatementsOfTheOtherGenerationAreRefused) {
    struct Case {
        std::string version;
        std::string batch;
        std::string says;  // empty: the batch succeeds
    };
    const std::string adHoc = "Ad hoc updates to system catalogs are not allowed.";
    // The second case turns on 'allow updates' and reconfigures first, and the update is still
    // refused. sp_dboption works at 10.50 and is gone at 11, so the boundary lies inside the later
    // generation. The CHECKDB case fails only because a newly created database is in multi-user
    // mode; the same batch succeeds in the emergency sequence above.
    for (const Case& c : {
             Case{"9.00.5000.00", "UPDATE master..sysdatabases SET status = 32768 WHERE name = N'sales'", adHoc},
             Case{"10.50.6000.34",
                  "sp_configure 'allow updates', 1\r\nRECONFIGURE WITH OVERRIDE\r\n"
                  "UPDATE sysdatabases SET status = 32768 WHERE name = 'sales'",
                  adHoc},
             Case{"9.00.5000.00", "DBCC REBUILD_LOG('sales', 'x.ldf')",
                  "Incorrect DBCC statement. Check the documentation for the correct DBCC syntax and options."},
             Case{"10.50.6000.34", "sp_dboption 'sales', 'single user', 'true'", ""},
             Case{"11.00.7001.0", "sp_dboption 'sales', 'single user', 'true'",
                  "Could not find stored procedure 'sp_dboption'."},
             Case{"16.00.1000.6", "DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS",
                  "Repair statement not processed. Database needs to be in single user mode."},
             Case{"8.00.2039", "ALTER DATABASE [sales] SET EMERGENCY", "Incorrect syntax near 'EMERGENCY'."},
             Case{"8.00.2039", "SELECT name FROM sys.databases WHERE name = N'sales'",
                  "Invalid object name 'sys.databases'."},
         }) {
        SCOPED_TRACE(c.version + ": " + c.batch);
        Workspace files;
        // A new server for each case, so no setting or state carries over. The "8." versions make
        // the same wrapper play the 2000 generation.
        LaterServer server({}, c.version);
        // The database must exist, or a refusal could come from the missing name instead of the
        // statement under test.
        ASSERT_TRUE(server.session
                        .Execute("CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" +
                                 files.Path("data/sales.mdf") + "')")
                        .succeeded);
        const OdbcOutcome outcome = server.session.Execute(c.batch);
        EXPECT_EQ(outcome.succeeded, c.says.empty()) << outcome.messages;
        if (!c.says.empty()) {
            EXPECT_THAT(outcome.messages, HasSubstr(c.says));
        }
    }
}

// A check held back and cancelled by the client's time-out never runs: the database stays in
// emergency mode and no log is written.
TEST(LaterGeneration, ACancelledRepairLeavesTheDatabaseAsItWas) {
    Workspace files;
    // The delay is tied to CHECKDB, so the statements that prepare the database are not held back.
    LaterServer later({"--delay-statement", "60000:CHECKDB"});
    const std::string dataPath = files.Path("data/sales.mdf");
    const std::string logPath = files.Path("logs/sales_log.ldf");
    later.session.Execute("CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" + dataPath +
                          "') LOG ON (NAME = [sales_log], FILENAME = N'" + logPath + "')");
    // With the log gone, a repair that did run would create it again, so its absence at the end is
    // evidence that none ran.
    fs::remove(logPath);
    // Emergency and single-user mode are what the repair requires, so the time-out is the only
    // thing left that can stop it.
    later.session.Execute("ALTER DATABASE [sales] SET EMERGENCY\r\nALTER DATABASE [sales] SET SINGLE_USER");
    ASSERT_EQ(later.Database("sales").liveState, "EMERGENCY");

    // The last argument is the client's time-out, which expires while the server is still holding
    // the statement.
    const OdbcOutcome cancelled =
        later.session.Execute("DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS", 1);
    EXPECT_FALSE(cancelled.succeeded);
    EXPECT_EQ(later.Database("sales").liveState, "EMERGENCY");
    EXPECT_FALSE(fs::exists(logPath));
    // Also shows that the same connection can still be used after the cancelled statement.
    EXPECT_EQ(later.session.Execute(CatalogueReads("sales")[1]).values, std::vector<std::string>{"EMERGENCY"});
}

}  // namespace
}  // namespace quenlor::testing
