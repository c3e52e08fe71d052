// Databases of several files in the stand-in, through the FreeTDS ODBC driver: the list a primary data
// file keeps of its database's files (DBCC CHECKPRIMARYFILE), a CREATE DATABASE of several files and
// its registration, the opening of a database that needs every data file and the layout of its
// primary, the attach of several files, the files kept over a restart, and the demo's sample writer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "testserver/database_files.h"
#include "tests/support/child_process.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Rows = std::vector<std::vector<std::string>>;

// These strings go to the server as --product-version and are also compared with a case's version
// to pick expectations, so a case must use these constants and not another spelling of the same
// release.
constexpr char k2000[] = "8.00.2039";
constexpr char k2019[] = "15.0.2000.5";

// A file that is missing or cannot be opened reads as an empty string, because the failed stream
// yields no characters. Binary mode keeps page bytes from being translated as line ends.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the 16-bit little-endian number at bytes 36 and 37: the bytes 04 00 give 4 | 0 << 8 = 4.
// The casts to unsigned char keep a byte above 127 from turning negative and spoiling the result.
// A file under 38 bytes, a missing one included, gives 0.
int FileIdOf(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return bytes.size() < 38 ? 0 : static_cast<unsigned char>(bytes[36]) | static_cast<unsigned char>(bytes[37]) << 8;
}

// A stand-in of that version with those options, one connection to it, and a folder data/ for files.
class Stand {
public:
    // The options are built in a lambda because server_ takes them at construction, before the
    // body runs. The case's own arguments follow the version. The data/ folder is made before any
    // test writes into it.
    Stand(const std::string& version, std::vector<std::string> arguments = {})
        : server_([&] {
              TestServerOptions options;
              options.extraArgs = {"--product-version", version};
              options.extraArgs.insert(options.extraArgs.end(), arguments.begin(), arguments.end());
              return options;
          }()) {
        fs::create_directories(Folder());
        Connect();
    }

    std::string Folder() const { return server_.Folder() + "/data/"; }
    std::string Path(const std::string& name) const { return Folder() + name; }
    OdbcOutcome Run(const std::string& batch) { return session_->Execute(batch); }
    // For the tests that need a folder beside data/, such as the one files are moved to.
    TestServer& Server() { return server_; }

    // The session is dropped before the server goes down, so no connection outlives the process it
    // speaks to. Connect then asks the server for its connection string again instead of reusing
    // the earlier one.
    void Restart() {
        session_.reset();
        server_.Restart();
        Connect();
    }

    // The state is read afresh on each call and the entry is copied out, since `found` points into
    // a local. An unknown database gives a default DatabaseState, whose empty name the attach test
    // takes as proof that nothing was registered.
    DatabaseState Database(const std::string& name = "sales") const {
        const ServerState state = server_.State();
        const DatabaseState* found = state.Find(name);
        return found ? *found : DatabaseState{};
    }

    // The stub of `sales` with a primary, `secondaries` more data files and `logs` logs, at the paths
    // FileLayout gives in data/.
    OdbcOutcome CreateSales(int dataFiles, int logs = 1) {
        // The tests call FileLayout again with the same folder, name and counts to learn which
        // paths this statement used, so both calls must agree.
        const std::vector<testserver::ListedFile> layout = FileLayout(Folder(), "sales", dataFiles, logs);
        std::string data;
        std::string log;
        for (const testserver::ListedFile& file : layout) {
            std::string& list = file.log ? log : data;
            // The data files and the logs are gathered into separate lists, as they belong to
            // different clauses. The comma goes in only before a second or later entry, so two
            // data files give "(...), (...)".
            list += std::string(list.empty() ? "" : ", ") + "(NAME = [" + file.logicalName + "], FILENAME = N'" +
                    file.path + "')";
        }
        return Run("CREATE DATABASE [sales] ON PRIMARY " + data + " LOG ON " + log);
    }

private:
    // ASSERT_TRUE returns from the function it stands in, which must return void. That is why this
    // is not written into the constructor, and why a failed connection marks the test as failed
    // without ending its body here.
    void Connect() {
        session_ = std::make_unique<OdbcSession>(server_.OdbcConnectionString());
        ASSERT_TRUE(session_->Connected()) << session_->ConnectMessages();
    }

    // Declared before session_, so the server is up before a session is made and the session is
    // destroyed before the server.
    TestServer server_;
    std::unique_ptr<OdbcSession> session_;
};

// The real files of `sales` in place of its stub, of the version's own database version: the primary
// listing `listed`, and each listed data file after it written as a secondary of the database
// `belongsTo`.
void WriteRealFiles(const std::vector<testserver::ListedFile>& listed, const std::string& primaryPath,
                    const std::string& version, const std::string& belongsTo = "sales") {
    // The database version written into the primary, 539 for 2000 and 904 otherwise. It serves as
    // createVersion too, so the file looks as if that server had made it.
    const int own = version == k2000 ? 539 : 904;
    ASSERT_TRUE(WriteDataFile(primaryPath, {.version = own, .createVersion = own, .name = "sales", .files = listed}));
    for (const testserver::ListedFile& file : listed) {
        // The primary was written above at primaryPath, whatever path the list gives it. Logs are
        // passed over on purpose: after this call a database has its data files but no log, and
        // several expected errors rest on that. An empty list writes the primary alone.
        if (file.log || file.fileId == 1) continue;
        ASSERT_TRUE(WriteDataFile(file.path, {.kind = DataFileKind::SecondaryData,
                                              .fileId = static_cast<std::uint16_t>(file.fileId),
                                              .belongsTo = belongsTo}));
    }
}

// DBCC CHECKPRIMARYFILE in both generations: the file's own list, or the primary and one log beside
// it; its database's name, version and collation; the file that is not a primary, the missing file,
// and a server that does not know the command.
TEST(DatabaseFiles, CheckPrimaryFileAnswersThePrimarysListOfItsFiles) {
    // One server and one file per case. An empty `says` means the command must answer with `rows`;
    // a filled one means it must return no rows and give that message.
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        // A function and not a path, because the folder is known only once the case's server is
        // running.
        std::function<std::string(const std::string& folder)> file;  // writes the file, gives its path
        // The second argument of the command: in these cases "3" asks for the list of files and
        // "2" for the name, version and collation.
        std::string option;
        // {folder} stands for data/ with its separator
        Rows rows;
        // The error numbers of the whole batch, compared in full and in order.
        std::vector<int> numbers;
        std::string says;
    };
    // Gives a writer for a primary with this list. The inner lambda captures by value, since it
    // runs long after this call has returned, and it prefixes the folder on a copy, because the
    // listed paths are bare file names until then.
    const auto primaryOf = [](std::vector<testserver::ListedFile> files, int version = 539) {
        return [files, version](const std::string& folder) {
            std::vector<testserver::ListedFile> listed = files;
            for (testserver::ListedFile& file : listed) file.path = folder + file.path;
            WriteDataFile(folder + "sales_Data.MDF", {.version = version, .createVersion = version, .files = listed});
            return folder + "sales_Data.MDF";
        };
    };
    // Listed out of order on purpose, as 4, 1, 2, 3, 5. The rows expected below run from 1 to 5,
    // so the answer must be sorted by file id and not follow the primary.
    const std::vector<testserver::ListedFile> threeFiles{{4, "sales_3", "sales_3.ndf", false},
                                                         {1, "sales_Data", "sales_Data.MDF", false},
                                                         {2, "sales_Log", "sales_Log.LDF", true},
                                                         {3, "sales_2", "sales_2.ndf", false},
                                                         {5, "sales_Log2", "sales_Log2.LDF", true}};
    // The first column tells the kinds apart: 2 for a data file and 66 for a log. The second is
    // the file id, then come the logical name and the path.
    const Rows threeFileRows{{"2", "1", "sales_Data", "{folder}sales_Data.MDF"},
                             {"66", "2", "sales_Log", "{folder}sales_Log.LDF"},
                             {"2", "3", "sales_2", "{folder}sales_2.ndf"},
                             {"2", "4", "sales_3", "{folder}sales_3.ndf"},
                             {"66", "5", "sales_Log2", "{folder}sales_Log2.LDF"}};
    // A primary without a list, whose database name is not ASCII, so the text must also survive
    // the way through the driver.
    const auto unlisted = [](const std::string& folder) {
        WriteDataFile(folder + "sales_Data.MDF", {.name = "销售"});
        return folder + "sales_Data.MDF";
    };
    // The log that is made up takes its name from the database and not from the primary's file: 销售
    // in sales_Data.MDF gives 销售_log.ldf in the same folder, not sales_Data_log.ldf.
    const Rows unlistedRows{{"2", "1", "销售", "{folder}sales_Data.MDF"}, {"66", "2", "销售_log", "{folder}销售_log.ldf"}};
    const auto secondary = [](const std::string& folder) {
        WriteDataFile(folder + "sales_2.ndf", {.kind = DataFileKind::SecondaryData, .belongsTo = "sales"});
        return folder + "sales_2.ndf";
    };
    // Writes nothing and only names a path, so that the open fails.
    const auto missing = [](const std::string& folder) { return folder + "nosuch.mdf"; };
    // Cases without a version argument run on the server's default. In the name and version case a
    // 2019 server reports 655, the number written into the file, so the answer must come from the
    // file and not from the server's own version. A refusal by option wins over the file: the last
    // case names a missing file and still gets 2526, not 5120.
    const std::vector<Case> cases{
        {"a list, 2000", {}, primaryOf(threeFiles), "3", threeFileRows, {}, ""},
        {"a list, 2019", {"--product-version", k2019}, primaryOf(threeFiles, 904), "3", threeFileRows, {}, ""},
        {"no list: the primary and a log beside it", {}, unlisted, "3", unlistedRows, {}, ""},
        {"the name, version and collation", {"--product-version", k2019}, primaryOf(threeFiles, 655), "2",
         {{"Database name", "sales"}, {"Database version", "655"}, {"Collation", "Chinese_PRC_CI_AS"}}, {}, ""},
        {"a secondary file", {}, secondary, "3", {}, {5171}, "{folder}sales_2.ndf is not a primary database file."},
        {"a missing file, 2019", {"--product-version", k2019}, missing, "3", {}, {5120},
         "Unable to open the physical file \"{folder}nosuch.mdf\". Operating system error 2: \"2(The system cannot "
         "find the file specified.)\"."},
        // Unknown to the server: the batch does not compile, so the SELECT after it never runs.
        {"refused by option", {"--refuse-checkprimaryfile"}, primaryOf(threeFiles), "3", {}, {2526},
         "Incorrect DBCC statement. Check the documentation for the correct DBCC syntax and options."},
        {"refused by option, 2019", {"--refuse-checkprimaryfile", "--product-version", k2019}, missing, "2", {},
         {2526}, "Incorrect DBCC statement."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServerOptions options;
        options.extraArgs = c.arguments;
        TestServer server(options);
        const std::string folder = server.Folder() + "/";
        const std::string path = c.file(folder);
        // Replaces each {folder} mark, which is 8 characters long, and searches again until none
        // is left. It ends because the folder's path does not hold the mark itself.
        const auto withFolder = [&](std::string text) {
            for (std::size_t at; (at = text.find("{folder}")) != std::string::npos;) text.replace(at, 8, folder);
            return text;
        };
        OdbcSession session(server.OdbcConnectionString());
        ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
        // A database created after it in the same batch tells whether the rest of the batch ran.
        const OdbcOutcome outcome = session.Execute("DBCC CHECKPRIMARYFILE (N'" + path + "', " + c.option +
                                                    ")\r\nCREATE DATABASE [after] ON (NAME = [after], FILENAME = N'" +
                                                    folder + "after.mdf')");
        const ServerState state = server.State();
        // Only 2526 stops the whole batch. After 5171 or 5120 the statement fails but the batch
        // goes on, so the database `after` must exist in those cases and be absent in this one.
        const bool compileError = c.numbers == std::vector<int>{2526};
        EXPECT_EQ(state.Find("after") != nullptr, !compileError);
        EXPECT_THAT(outcome.numbers, ElementsAreArray(c.numbers)) << outcome.messages;
        // The cases with rows end here, so the checks after the branch are for failures only.
        if (c.says.empty()) {
            Rows expected;
            for (const std::vector<std::string>& row : c.rows) {
                expected.emplace_back();
                for (const std::string& value : row) expected.back().push_back(withFolder(value));
            }
            EXPECT_EQ(outcome.rows, expected) << outcome.messages;
            continue;
        }
        EXPECT_THAT(outcome.messages, HasSubstr(withFolder(c.says)));
        EXPECT_TRUE(outcome.rows.empty());
    }
}

// CREATE DATABASE of several files: every file is checked before any is made, then each is created
// as a stub and registered (1 the primary, 2 the first log, then the other data files and the other
// logs); every catalogue read answers every file.
TEST(DatabaseFiles, CreateDatabaseRegistersEveryFile) {
    for (const std::string version : {k2000, k2019}) {
        SCOPED_TRACE(version);
        Stand stand(version);
        const std::string taken = stand.Path("sales_3.ndf");
        // Blocks the third data file, not the first, so that a server creating files one by one
        // would already have made the primary before it met the obstacle.
        WriteFile(taken, "in the way");
        const OdbcOutcome refused = stand.CreateSales(3, 2);
        EXPECT_THAT(refused.numbers, ElementsAre(5170, 1802)) << refused.messages;
        EXPECT_THAT(refused.messages, HasSubstr(taken));
        // No primary on disk shows that the check of all the files came before the first creation.
        // The file in the way must keep its content as well.
        EXPECT_FALSE(fs::exists(stand.Path("sales.mdf")));
        EXPECT_EQ(ReadFile(taken), "in the way");
        // With the obstacle gone the same name and paths are used again, which works only if the
        // refused statement left neither a database nor files behind.
        fs::remove(taken);

        // Written out by hand, unlike CreateSales, to bring in what real scripts contain: sizes
        // with and without a unit, a growth in percent, and a name without brackets among names
        // with them.
        const OdbcOutcome created = stand.Run(
            "CREATE DATABASE [sales] ON PRIMARY (NAME = [sales], FILENAME = N'" + stand.Path("sales.mdf") +
            "', SIZE = 10MB, FILEGROWTH = 10%), (NAME = sales_2, FILENAME = N'" + stand.Path("sales_2.ndf") +
            "', SIZE = 5), (NAME = [sales_3], FILENAME = N'" + stand.Path("sales_3.ndf") +
            "') LOG ON (NAME = [sales_log], FILENAME = N'" + stand.Path("sales_log.ldf") +
            "'), (NAME = [sales_log2], FILENAME = N'" + stand.Path("sales_log2.ldf") + "')");
        ASSERT_TRUE(created.succeeded) << created.messages;
        // File ids do not follow the order of the clauses. The data files are named first, yet
        // sales_log takes 2, so sales_2 gets 3, sales_3 gets 4 and the second log comes last with
        // 5.
        const Rows files{{"1", "sales", stand.Path("sales.mdf")},
                         {"2", "sales_log", stand.Path("sales_log.ldf")},
                         {"3", "sales_2", stand.Path("sales_2.ndf")},
                         {"4", "sales_3", stand.Path("sales_3.ndf")},
                         {"5", "sales_log2", stand.Path("sales_log2.ldf")}};
        // A logical name holding "log" marks a log in this test, which works because none of the
        // data files' names contains it. Logs and data files carry different markers in their
        // stubs.
        for (const Rows::value_type& file : files) {
            EXPECT_THAT(ReadFile(file[2]), HasSubstr(file[1].find("log") != std::string::npos
                                                         ? std::string(testserver::kLogMarker)
                                                         : std::string(testserver::kStubMarker)));
        }
        EXPECT_EQ(stand.Run("SELECT fileid, name, filename FROM [sales]..sysfiles").rows, files);
        Rows altFiles;
        // The outcome is held in the loop's own initializer, since the rows of a temporary would
        // be gone before the first pass.
        for (const OdbcOutcome alt = stand.Run("SELECT fileid, name, filename FROM master..sysaltfiles");
             const auto& row : alt.rows) {
            // The trailing blanks of this column are cut off before comparing: in "a.mdf  " the
            // last non-blank is at 4, so 5 characters stay. A value of blanks alone becomes empty,
            // as npos + 1 wraps to 0.
            altFiles.push_back({row[0], row[1], row[2].substr(0, row[2].find_last_not_of(' ') + 1)});
        }
        EXPECT_EQ(altFiles, files);
        std::vector<FileState> kept;
        for (const Rows::value_type& file : files) {
            kept.push_back({std::stoi(file[0]), file[1], file[2], file[1].find("log") != std::string::npos});
        }
        const DatabaseState sales = stand.Database();
        // The state also gives one data path and one log path for the database. With several files
        // these must be the primary's and the first log's.
        EXPECT_EQ(sales.dataPath, stand.Path("sales.mdf"));
        EXPECT_EQ(sales.logPath, stand.Path("sales_log.ldf"));
        // Fatal, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(sales.files.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(sales.files[i].fileId, kept[i].fileId);
            EXPECT_EQ(sales.files[i].path, kept[i].path);
            EXPECT_EQ(sales.files[i].log, kept[i].log);
        }
        // The sys views are asked only of 2019. Their type column is 0 for data and 1 for a log,
        // and the view of the whole server and that of the one database must give the same rows.
        if (version == k2019) {
            const Rows types{{"1", "0", "sales", stand.Path("sales.mdf")},
                             {"2", "1", "sales_log", stand.Path("sales_log.ldf")},
                             {"3", "0", "sales_2", stand.Path("sales_2.ndf")},
                             {"4", "0", "sales_3", stand.Path("sales_3.ndf")},
                             {"5", "1", "sales_log2", stand.Path("sales_log2.ldf")}};
            EXPECT_EQ(stand.Run("SELECT file_id, type, name, physical_name FROM sys.master_files").rows, types);
            EXPECT_EQ(stand.Run("SELECT file_id, type, name, physical_name FROM [sales].sys.database_files").rows,
                      types);
            // The filter on type must return both logs and not stop at the first.
            EXPECT_EQ(stand.Run("SELECT physical_name FROM sys.master_files WHERE database_id = DB_ID(N'sales') "
                                "AND type = 1")
                          .values,
                      (std::vector<std::string>{stand.Path("sales_log.ldf"), stand.Path("sales_log2.ldf")}));
        }
    }
}

// The stub taken offline and its files replaced by the real ones (or some of them): what each
// statement that opens the database makes of every data file and of the primary's own list.
TEST(DatabaseFiles, OpeningADatabaseNeedsEveryDataFileOfItsPrimarysLayout) {
    // What lies on disk after the swap. Matching has every data file but no log. ListWithoutThird,
    // NoList and PathElsewhere change only what the primary records, with the secondaries still in
    // their registered places. SecondaryMissing, OtherDatabase and WrongId leave the list whole
    // and spoil the files themselves.
    enum class Files { Matching, SecondaryMissing, ListWithoutThird, NoList, PathElsewhere, OtherDatabase, WrongId };
    struct Case {
        std::string what;
        std::string version;
        Files files;
        std::string statement;  // after the swap; "restart": a server start
        // Checked only for a statement; a restart has no outcome to read, so its cases leave this
        // empty and are judged by the state alone.
        std::vector<int> numbers;
        std::string says;  // among the messages ({3}: the third data file's path)
        std::string stateAfter;
        // Has a default so that a case leaves it out unless it needs a server option.
        std::vector<std::string> arguments = {};
    };
    const std::string online = "ALTER DATABASE [sales] SET ONLINE";
    const std::string emergency = "ALTER DATABASE [sales] SET EMERGENCY";
    const std::string mismatch = "One or more files do not match the primary file of the database. If you are "
                                 "attempting to attach a database, retry the operation with the correct files.";
    // The mark {3} is filled in per case, since the path depends on the folder of that case's
    // server.
    const std::string missing = "Unable to open the physical file \"{3}\". Operating system error 2: \"2(The system "
                                "cannot find the file specified.)\".";
    // SET ONLINE with matching files still fails in 2000, but with 5105 for the log, which shows
    // that the data files passed. EMERGENCY does without the log, so any error there comes from
    // the data files. A failed ONLINE leaves 2000 OFFLINE and 2019 RECOVERY_PENDING, while a
    // failed EMERGENCY leaves OFFLINE. A failed start gives SUSPECT in 2000 and RECOVERY_PENDING
    // in 2019.
    const std::vector<Case> cases{
        {"matching, 2000", k2000, Files::Matching, online, {5105, 945}, "sales_log.ldf", "OFFLINE"},
        {"matching, 2019", k2019, Files::Matching, emergency, {}, "", "EMERGENCY"},
        {"matching at a start, 2000", k2000, Files::Matching, "restart", {}, "", "EMERGENCY"},
        {"matching at a start, 2019", k2019, Files::Matching, "restart", {}, "", "EMERGENCY"},
        {"a secondary missing, 2000", k2000, Files::SecondaryMissing, online, {5120, 945}, missing, "OFFLINE"},
        {"a secondary missing, 2019", k2019, Files::SecondaryMissing, online, {5120, 5181, 5069}, missing,
         "RECOVERY_PENDING"},
        {"a secondary missing, emergency", k2019, Files::SecondaryMissing, emergency, {5120, 5069}, missing, "OFFLINE"},
        {"a secondary missing at a start", k2000, Files::SecondaryMissing, "restart", {}, "", "SUSPECT"},
        {"a list of two data files, 2000", k2000, Files::ListWithoutThird, online, {5173, 945}, mismatch, "OFFLINE"},
        {"a list of two data files, 2019", k2019, Files::ListWithoutThird, emergency, {5173, 5069}, mismatch,
         "OFFLINE"},
        {"no list: the primary alone", k2019, Files::NoList, online, {5173, 5069, 945}, mismatch, "RECOVERY_PENDING"},
        // The catalogue's paths prevail; only where the server checks the recorded ones too do they refuse.
        {"a data file recorded elsewhere", k2019, Files::PathElsewhere, emergency, {}, "", "EMERGENCY"},
        {"a data file recorded elsewhere, the paths checked", k2019, Files::PathElsewhere, emergency, {5173, 5069},
         mismatch, "OFFLINE", {"--layout-checks-paths"}},
        {"a secondary of another database", k2019, Files::OtherDatabase, emergency, {5173, 5069}, mismatch,
         "OFFLINE"},
        {"a secondary of another database at a start", k2019, Files::OtherDatabase, "restart", {}, "",
         "RECOVERY_PENDING"},
        {"a secondary under another file id", k2000, Files::WrongId, online, {5173, 945}, mismatch, "OFFLINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stand stand(c.version, c.arguments);
        ASSERT_TRUE(stand.CreateSales(3).succeeded);
        // Taken offline first, so that the statement or the start under test has to open the files
        // anew and meets the replaced ones.
        ASSERT_TRUE(stand.Run("ALTER DATABASE [sales] SET OFFLINE").succeeded);
        const bool restart = c.statement == "restart";
        // A start goes by the stored status: in emergency mode, whose start needs no log.
        if (restart && c.version == k2019) {
            // Done while the stubs are still in place, as the same statement after the swap could
            // fail on the very files the case is about.
            ASSERT_TRUE(stand.Run(emergency).succeeded);
        }
        std::vector<testserver::ListedFile> layout = FileLayout(stand.Folder(), "sales", 3);
        // Removes the log as well, and nothing below writes one again.
        for (const testserver::ListedFile& file : layout) fs::remove(file.path);
        const std::string third = layout.back().path;
        std::vector<testserver::ListedFile> listed = layout;
        // The last entry of this layout is the third data file, so the primary's list keeps the
        // primary, the log and sales_2.
        if (c.files == Files::ListWithoutThird) listed.pop_back();
        if (c.files == Files::PathElsewhere) {
            // The folder must exist because WriteRealFiles writes each listed secondary at its
            // listed path, so this one also gets a file there.
            fs::create_directories(stand.Path("elsewhere"));
            listed.back().path = stand.Path("elsewhere/sales_3.ndf");
        }
        WriteRealFiles(c.files == Files::NoList ? std::vector<testserver::ListedFile>{} : listed, stand.Path("sales.mdf"),
                       c.version, c.files == Files::OtherDatabase ? "hr" : "sales");
        if (c.files == Files::NoList || c.files == Files::ListWithoutThird || c.files == Files::PathElsewhere) {
            // The first call wrote only the secondaries in the altered list. This one uses the
            // full layout and a throwaway primary, so each secondary stands where the catalogue
            // expects it and only the primary's list can be the cause of a refusal.
            WriteRealFiles(layout, stand.Path("unused.mdf"), c.version);  // the secondaries in place all the same
        }
        if (c.files == Files::SecondaryMissing) fs::remove(third);
        // The third data file is registered as 4 but now carries 3 in its header, the id that
        // sales_2 already has.
        if (c.files == Files::WrongId) WriteDataFile(third, {.kind = DataFileKind::SecondaryData, .fileId = 3});
        // Taken after all changes to the files; the comparison at the end shows that opening the
        // database, whether it succeeds or fails, leaves the primary's bytes alone.
        const std::string before = ReadFile(stand.Path("sales.mdf"));

        if (restart) {
            // In 2000 emergency mode is set by writing status 32768 into sysdatabases, which needs
            // 'allow updates' first. The restart then has to act on the stored status.
            if (c.version == k2000) {
                ASSERT_TRUE(stand.Run("sp_configure 'allow updates', 1\r\nRECONFIGURE WITH OVERRIDE\r\n"
                                      "UPDATE master..sysdatabases SET status = 32768 WHERE name = 'sales'")
                                .succeeded);
            }
            stand.Restart();
        } else {
            const OdbcOutcome outcome = stand.Run(c.statement);
            EXPECT_THAT(outcome.numbers, ElementsAreArray(c.numbers)) << outcome.messages;
            if (!c.says.empty()) {
                std::string says = c.says;
                if (const std::size_t at = says.find("{3}"); at != std::string::npos) says.replace(at, 3, third);
                EXPECT_THAT(outcome.messages, HasSubstr(says));
            }
        }
        EXPECT_EQ(stand.Database().liveState, c.stateAfter);
        EXPECT_EQ(ReadFile(stand.Path("sales.mdf")), before);
    }
}

// A log rebuilt (DBCC REBUILD_LOG in 2000, the emergency-mode repair later) leaves the database of
// several data files with one log, and every data file registered where it was.
TEST(DatabaseFiles, ARebuiltLogLeavesEveryDataFileAndOneLog) {
    // The steps run in order on one server, each relying on the state the one before it left.
    struct Case {
        std::string version;
        std::vector<std::string> steps;  // after the swap, each a batch that must succeed
    };
    const std::string rebuilt = "/rebuilt_log.ldf";
    // 2000 goes through the emergency status and a start without the log before the log can be
    // rebuilt, and names the new file itself. 2019 needs emergency mode and a single user before
    // CHECKDB accepts REPAIR_ALLOW_DATA_LOSS, and no step names a log file.
    for (const Case& c : {Case{k2000,
                               {"sp_configure 'allow updates', 1\r\nRECONFIGURE WITH OVERRIDE\r\n"
                                "UPDATE master..sysdatabases SET status = 32768 WHERE name = 'sales'",
                                "ALTER DATABASE [sales] SET ONLINE", "DBCC REBUILD_LOG('sales', '{log}')"}},
                          Case{k2019,
                               {"ALTER DATABASE [sales] SET EMERGENCY", "ALTER DATABASE [sales] SET SINGLE_USER",
                                "DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH NO_INFOMSGS"}}}) {
        SCOPED_TRACE(c.version);
        Stand stand(c.version);
        // Two logs to begin with, so that the single log left at the end is a real change.
        ASSERT_TRUE(stand.CreateSales(3, 2).succeeded);
        ASSERT_TRUE(stand.Run("ALTER DATABASE [sales] SET OFFLINE").succeeded);
        const std::vector<testserver::ListedFile> layout = FileLayout(stand.Folder(), "sales", 3, 2);
        for (const testserver::ListedFile& file : layout) fs::remove(file.path);
        WriteRealFiles(layout, stand.Path("sales.mdf"), c.version);
        // Where the new log must appear: the path given to DBCC REBUILD_LOG in 2000, the
        // registered path of the first log in 2019.
        const std::string log = c.version == k2000 ? stand.Folder() + "rebuilt_log.ldf" : stand.Path("sales_log.ldf");
        // Taken by value, since the {log} mark is replaced in place and the case itself is const.
        for (std::string step : c.steps) {
            if (const std::size_t at = step.find("{log}"); at != std::string::npos) step.replace(at, 5, log);
            const OdbcOutcome outcome = stand.Run(step);
            // 2000: the start in bypass mode reports the missing log; the later repair warns.
            EXPECT_TRUE(outcome.succeeded || step.find("SET ONLINE") != std::string::npos) << step << outcome.messages;
        }
        const DatabaseState sales = stand.Database();
        EXPECT_EQ(sales.liveState, "ONLINE");
        // File id 2 now stands for the rebuilt log and 5, the second log, is gone. The data files
        // keep 1, 3 and 4 with their old paths, so the ids are not handed out anew.
        EXPECT_EQ(stand.Run("SELECT fileid, filename FROM [sales]..sysfiles").rows,
                  (Rows{{"1", stand.Path("sales.mdf")},
                        {"2", log},
                        {"3", stand.Path("sales_2.ndf")},
                        {"4", stand.Path("sales_3.ndf")}}));
        EXPECT_TRUE(fs::exists(log));
        EXPECT_FALSE(fs::exists(stand.Path("sales_log2.ldf")));
    }
}

// CREATE DATABASE ... FOR ATTACH_REBUILD_LOG of a primary that lists several data files: each is
// looked for where a later FILENAME clause of the same file name says, else at its recorded path.
TEST(DatabaseFiles, TheAttachFindsEveryDataFileOfThePrimarysList) {
    // Where the secondaries are when the attach runs. MovedUnnamed names only one of the two moved
    // files, and UnknownFile adds a clause for a file that the primary does not list.
    enum class Where { Recorded, Moved, MovedUnnamed, Missing, OtherDatabase, UnknownFile };
    struct Case {
        std::string what;
        Where where;
        std::vector<int> numbers;
        std::string says;  // {3}: the third data file's recorded path
        Rows files;        // fileid, filename afterwards; {moved}: the other folder
    };
    const Rows recorded{{"1", "{data}sales.mdf"}, {"2", "{data}sales_log.ldf"}, {"3", "{data}sales_2.ndf"},
                        {"4", "{data}sales_3.ndf"}};
    const std::string mismatch = "One or more files do not match the primary file of the database.";
    // In the two cases that attach, 5111 and 5182 are reports about the missing old log and the
    // new one, not failures. In the others 1802 follows the error that stopped the statement.
    // SALES_2.ndf must match the listed sales_2.ndf although the case differs, and the registered
    // path keeps the spelling of the clause.
    const std::vector<Case> cases{
        {"at their recorded paths", Where::Recorded, {5111, 5182}, "", recorded},
        {"moved and named", Where::Moved, {5111, 5182}, "",
         {{"1", "{data}sales.mdf"}, {"2", "{data}sales_log.ldf"}, {"3", "{moved}SALES_2.ndf"},
          {"4", "{moved}sales_3.ndf"}}},
        {"moved and not named", Where::MovedUnnamed, {5120, 1802},
         "Unable to open the physical file \"{3}\". Operating system error 2", {}},
        {"one missing", Where::Missing, {5120, 1802}, "Unable to open the physical file \"{3}\".", {}},
        {"a secondary of another database", Where::OtherDatabase, {5173, 1802}, mismatch, {}},
        {"a FILENAME of no listed file", Where::UnknownFile, {5173, 1802}, mismatch, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A log can be rebuilt on attach only for a database that was shut down cleanly, which
        // this option declares for `sales`. No database is created beforehand: the files are
        // simply put into the folder.
        Stand stand(k2019, {"--cleanly-shut-down", "sales"});
        const std::string moved = stand.Server().Folder() + "/moved/";
        fs::create_directories(moved);
        const std::vector<testserver::ListedFile> layout = FileLayout(stand.Folder(), "sales", 3);
        WriteRealFiles(layout, stand.Path("sales.mdf"), k2019, c.where == Where::OtherDatabase ? "hr" : "sales");
        std::string clauses;
        if (c.where == Where::Moved || c.where == Where::MovedUnnamed) {
            // The name changes to capitals with the move, to show that clauses and listed files
            // are matched without regard to case.
            fs::rename(stand.Path("sales_2.ndf"), moved + "SALES_2.ndf");
            fs::rename(stand.Path("sales_3.ndf"), moved + "sales_3.ndf");
            // Named in either order; the log's name is passed over.
            clauses = ", (FILENAME = N'" + moved + "sales_3.ndf'), (FILENAME = N'" + moved + "sales_log.ldf')";
            if (c.where == Where::Moved) clauses += ", (FILENAME = N'" + moved + "SALES_2.ndf')";
        }
        if (c.where == Where::Missing) fs::remove(stand.Path("sales_2.ndf"));
        if (c.where == Where::UnknownFile) clauses = ", (FILENAME = N'" + stand.Path("other.ndf") + "')";
        const OdbcOutcome outcome = stand.Run("CREATE DATABASE [sales] ON (FILENAME = N'" + stand.Path("sales.mdf") +
                                              "')" + clauses + " FOR ATTACH_REBUILD_LOG");
        EXPECT_THAT(outcome.numbers, ElementsAreArray(c.numbers)) << outcome.messages;
        // Puts the real paths in place of the marks. Here {3} is the path of sales_2.ndf, the file
        // with id 3, whereas in the test of opening a database the same mark stands for
        // sales_3.ndf.
        const auto paths = [&](std::string text) {
            for (const auto& [mark, path] : {std::pair<std::string, std::string>{"{data}", stand.Folder()},
                                             {"{moved}", moved},
                                             {"{3}", stand.Path("sales_2.ndf")}}) {
                for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), path);
            }
            return text;
        };
        if (!c.says.empty()) {
            EXPECT_THAT(outcome.messages, HasSubstr(paths(c.says)));
            // A refused attach must leave no trace: no database registered and no new log on disk.
            // The log's absence means something because WriteRealFiles did not write one.
            EXPECT_EQ(stand.Database().name, "");
            EXPECT_FALSE(fs::exists(stand.Path("sales_log.ldf")));
            continue;
        }
        // The old log reported is the one the primary lists.
        EXPECT_THAT(outcome.messages, HasSubstr("The physical file name \"" + stand.Path("sales_log.ldf")));
        Rows expected;
        for (const auto& row : c.files) expected.push_back({row[0], paths(row[1])});
        EXPECT_EQ(stand.Run("SELECT file_id, physical_name FROM [sales].sys.database_files").rows, expected);
        EXPECT_EQ(stand.Database().liveState, "ONLINE");
    }
}

// The files of a database outlive a restart, and the start opens every data file.
TEST(DatabaseFiles, EveryFileIsKeptOverARestart) {
    Stand stand(k2000);
    ASSERT_TRUE(stand.CreateSales(3, 2).succeeded);
    const std::vector<FileState> before = stand.Database().files;
    // Three data files and two logs. The check also guards against a comparison of two empty lists
    // that would pass without proving anything.
    ASSERT_EQ(before.size(), 5u);
    stand.Restart();
    const DatabaseState after = stand.Database();
    ASSERT_EQ(after.files.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after.files[i].fileId, before[i].fileId);
        EXPECT_EQ(after.files[i].name, before[i].name);
        EXPECT_EQ(after.files[i].path, before[i].path);
        EXPECT_EQ(after.files[i].log, before[i].log);
    }
    EXPECT_EQ(after.liveState, "ONLINE");
    // Counts over the whole table, so the five files must be neither lost nor registered twice by
    // the start.
    EXPECT_THAT(stand.Run("SELECT COUNT(*) FROM master..sysaltfiles").values, ElementsAre("5"));
    // One secondary is removed before a second start. The primary and the logs are still there, so
    // a state other than ONLINE shows that the start really looked for the other data files.
    fs::remove(stand.Path("sales_3.ndf"));
    stand.Restart();
    EXPECT_EQ(stand.Database().liveState, "SUSPECT");
}

// The demo's sample: a primary that lists N data files and a log at their real paths, and the N-1
// other data files beside it, which the stand-in attaches as one database.
TEST(DatabaseFiles, TheSampleWriterWritesADatabaseOfSeveralFiles) {
    Stand stand(k2019, {"--cleanly-shut-down", "sales"});
    const std::string primary = stand.Path("sales_Data.mdf");
    // Nine files are more than the writer accepts; it must end with exit code 2. The valid call
    // below then uses the same path.
    const ProcessResult tooMany = RunProcess(
        {TestServerProgram(), "--write-sample-data-file", primary, "--sample-files", "9"}, "");
    EXPECT_EQ(tooMany.exitCode, 2) << tooMany.output;
    const ProcessResult written = RunProcess({TestServerProgram(), "--write-sample-data-file", primary,
                                              "--sample-files", "3", "--sample-size", "163840", "--product-version",
                                              k2019},
                                             "");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // The number in the file name is one less than the file id, because id 2 belongs to the log:
    // sales_2.ndf carries 3 and sales_3.ndf carries 4.
    EXPECT_EQ(FileIdOf(stand.Path("sales_2.ndf")), 3);
    EXPECT_EQ(FileIdOf(stand.Path("sales_3.ndf")), 4);
    // The size asked for holds for a secondary too: 163840 bytes are 20 pages of 8192.
    EXPECT_EQ(fs::file_size(stand.Path("sales_3.ndf")), 163840u);
    // The list must hold real paths and not fixed sample ones, since the attach below names only
    // the primary and finds the other files through it.
    EXPECT_EQ(stand.Run("DBCC CHECKPRIMARYFILE (N'" + primary + "', 3)").rows,
              (Rows{{"2", "1", "sales", primary},
                    {"66", "2", "sales_log", stand.Path("sales_log.ldf")},
                    {"2", "3", "sales_2", stand.Path("sales_2.ndf")},
                    {"2", "4", "sales_3", stand.Path("sales_3.ndf")}}));
    const OdbcOutcome attached =
        stand.Run("CREATE DATABASE [sales] ON (FILENAME = N'" + primary + "') FOR ATTACH_REBUILD_LOG");
    EXPECT_TRUE(attached.succeeded) << attached.messages;
    EXPECT_THAT(stand.Run("SELECT COUNT(*) FROM sys.master_files WHERE database_id = DB_ID(N'sales') AND type = 0")
                    .values,
                ElementsAre("3"));
    // Another sample's secondary does not belong to this one.
    const std::string other = stand.Server().Folder() + "/other/";
    fs::create_directories(other);
    // A second sample made by the same program under the same file names, so its sales_2.ndf looks
    // like the first one's from the outside.
    ASSERT_EQ(RunProcess({TestServerProgram(), "--write-sample-data-file", other + "sales_Data.mdf",
                          "--sample-files", "2", "--product-version", k2019},
                         "")
                  .exitCode,
              0);
    ASSERT_TRUE(stand.Run("ALTER DATABASE [sales] SET OFFLINE").succeeded);
    // Replaces the attached database's secondary while it is offline; the next statement has to
    // open the foreign file.
    fs::copy_file(other + "sales_2.ndf", stand.Path("sales_2.ndf"), fs::copy_options::overwrite_existing);
    // Emergency mode does not need the log, so the refusal can only come from the data files. It
    // shows that the right file name in the right place is not enough for a secondary to be taken
    // as part of this database.
    EXPECT_THAT(stand.Run("ALTER DATABASE [sales] SET EMERGENCY").numbers, ElementsAre(5173, 5069));
}

}  // namespace
}  // namespace quenlor::testing
