// What the stand-in reads from a database's primary file when it opens it (pages 0 and 9): a file that
// is not primary, a version the server cannot open (the connection ends), an older version it opens and
// upgrades in the file. The files come from the tests' own page writer; the server reads them with its
// own code; everything goes through the FreeTDS ODBC driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/data_file_pages.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr std::size_t kPage = 8192;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int Word16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t Word32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(Word16(bytes, at)) | static_cast<std::uint32_t>(Word16(bytes, at + 2)) << 16;
}

// A server of that product version with the database "sales" created as a stub (its log by LOG ON)
// and taken offline, its data file then replaced by the given bytes: the repair's swap.
struct SwappedServer {
    SwappedServer(const std::string& productVersion, std::vector<std::string> arguments = {})
        : server([&] {
              TestServerOptions options;
              options.extraArgs = {"--product-version", productVersion};
              options.extraArgs.insert(options.extraArgs.end(), arguments.begin(), arguments.end());
              return options;
          }()),
          session(server.OdbcConnectionString()),
          dataPath(server.Folder() + "/sales.mdf"),
          logPath(server.Folder() + "/sales_log.ldf") {}

    // The stub, taken offline.
    bool Create() {
        const OdbcOutcome created = session.Execute("CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" +
                                                    dataPath + "') LOG ON (NAME = [sales_log], FILENAME = N'" +
                                                    logPath + "')");
        return created.succeeded && session.Execute("ALTER DATABASE [sales] SET OFFLINE").succeeded;
    }

    bool CreateAndSwap(const std::string& bytes) {
        const bool created = Create();
        WriteFile(dataPath, bytes);
        return created;
    }

    DatabaseState Sales() const {
        const ServerState state = server.State();
        const DatabaseState* found = state.Find("sales");
        return found ? *found : DatabaseState{};
    }

    // Whether the connection still answers (a severity-20 error ends it).
    bool StillConnected() { return session.Execute("SELECT 1").succeeded; }

    TestServer server;
    OdbcSession session;
    std::string dataPath;
    std::string logPath;
};

DataFilePages Primary(int version, bool checksum = true) {
    return {.version = version, .createVersion = version, .checksum = checksum};
}

// ALTER DATABASE ... SET ONLINE after the swap, in both generations: one row per file and server.
TEST(PrimaryFile, TheServerOpensOnlyAPrimaryFileOfAVersionItAccepts) {
    struct Case {
        std::string what;
        std::string productVersion;
        std::string file;           // the data file's bytes
        std::string says;           // among the messages; empty when it opens
        bool connectionEnds;        // severity 20
        std::string liveState;      // after the statement
        int fileVersion;            // in the state file (0: not known)
        int versionAfter;           // at 0x64 of page 9 after the statement (0: no such page)
    };
    const std::string secondary = DataFileBytes({.kind = DataFileKind::SecondaryData});
    const std::string log = DataFileBytes({.kind = DataFileKind::Log});
    const std::string tooShort = DataFileBytes({.pages = 9});
    const std::vector<Case> cases{
        {"a secondary file, 2000", "8.00.2039", secondary, " is not a primary database file.", false, "OFFLINE", 0, 0},
        {"a log file, 2019", "15.0.2000.5", log, " is not a primary database file.", false, "RECOVERY_PENDING", 0, 0},
        {"no boot page, 2005", "9.00.5000.00", tooShort, " is not a primary database file.", false,
         "RECOVERY_PENDING", 0, 0},
        {"2005 file on 2000", "8.00.2039", DataFileBytes(Primary(611)),
         "The database 'sales' cannot be opened because it is version 611. This server supports version 539 and "
         "earlier. A downgrade path is not supported.",
         true, "OFFLINE", 0, 611},
        {"2022 file on 2019", "15.0.2000.5", DataFileBytes(Primary(957)),
         "cannot be opened because it is version 957. This server supports version 904 and earlier.", true,
         "OFFLINE", 0, 957},
        {"2008 R2 file on 2008", "10.00.1600.22", DataFileBytes(Primary(661)),
         "This server supports version 655 and earlier.", true, "OFFLINE", 0, 661},
        {"7.0 file on 2005", "9.00.5000.00", DataFileBytes(Primary(515)),
         "Database 'sales' cannot be upgraded because its non-release version (515) is not supported by this "
         "version of SQL Server.",
         true, "OFFLINE", 0, 515},
        {"2000 file on 2012", "11.0.2100.60", DataFileBytes(Primary(539)), "non-release version (539)", true,
         "OFFLINE", 0, 539},
        {"2000 file on 2000", "8.00.2039", DataFileBytes(Primary(539)), "", false, "ONLINE", 539, 539},
        {"7.0 file on 2000", "8.00.2039", DataFileBytes(Primary(515)), "", false, "ONLINE", 515, 539},
        {"2000 file on 2008 R2", "10.50.1600.1", DataFileBytes(Primary(539)), "", false, "ONLINE", 539, 661},
        {"2005 file on 2022", "16.00.1000.6", DataFileBytes(Primary(611)), "", false, "ONLINE", 611, 957},
        {"2008 file without checksum on 2016", "13.0.1601.5", DataFileBytes(Primary(655, false)), "", false,
         "ONLINE", 655, 852},
        {"2019 file on 2019", "15.0.2000.5", DataFileBytes(Primary(904)), "", false, "ONLINE", 904, 904},
        {"headerless test file on 2019", "15.0.2000.5", "the real data", "", false, "ONLINE", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwappedServer swapped(c.productVersion);
        ASSERT_TRUE(swapped.session.Connected()) << swapped.session.ConnectMessages();
        ASSERT_TRUE(swapped.CreateAndSwap(c.file));
        const OdbcOutcome online = swapped.session.Execute("ALTER DATABASE [sales] SET ONLINE");
        EXPECT_EQ(online.succeeded, c.says.empty()) << online.messages;
        if (!c.says.empty()) {
            EXPECT_THAT(online.messages, HasSubstr(c.says));
        }
        if (c.says.find("not a primary") != std::string::npos) {
            EXPECT_THAT(online.messages, HasSubstr(swapped.dataPath + " is not a primary database file."));
        }
        EXPECT_EQ(swapped.StillConnected(), !c.connectionEnds);
        const DatabaseState sales = swapped.Sales();
        EXPECT_EQ(sales.liveState, c.liveState);
        EXPECT_EQ(sales.fileVersion, c.fileVersion);

        const std::string after = ReadFile(swapped.dataPath);
        const std::string boot = PageOf(after, 9);
        if (c.versionAfter == 0) {
            EXPECT_EQ(after, c.file);
            continue;
        }
        ASSERT_EQ(boot.size(), kPage);
        EXPECT_EQ(Word16(boot, 0x64), c.versionAfter);
        // Only the version (and a checksum) may change, and the checksum stays valid.
        const std::string before = PageOf(c.file, 9);
        EXPECT_EQ(Word16(boot, 0x66), Word16(before, 0x66));
        EXPECT_EQ(after.substr(0, 9 * kPage), c.file.substr(0, 9 * kPage));
        EXPECT_EQ(boot.substr(0x94), before.substr(0x94));
        if ((Word16(before, 4) & 0x200) != 0) {
            EXPECT_EQ(Word32(boot, 60), FixturePageChecksum(boot));
        } else {
            EXPECT_EQ(Word32(boot, 60), 0u);
        }
        if (c.versionAfter == Word16(before, 0x64)) {
            EXPECT_EQ(after, c.file);
        }
        if (c.connectionEnds) {
            // A fresh connection finds the server as it was: nothing opened.
            OdbcSession again(swapped.server.OdbcConnectionString());
            EXPECT_TRUE(again.Execute("SELECT 1").succeeded);
        }
    }
}

// The other statements that open a database's primary file read it the same way.
TEST(PrimaryFile, EveryStatementThatOpensTheDataFileReadsItsVersion) {
    using Step = std::function<std::string(SwappedServer&)>;  // gives the statement
    struct Case {
        std::string what;
        std::string productVersion;
        std::vector<std::string> arguments;
        bool stub;      // the stub is created and taken offline first
        Step prepare;   // then this, with the stub in place (false: the case cannot run)
        int version;    // of the file then put in place
        Step statement;
        std::string says;  // among the messages; empty when it succeeds
        bool connectionEnds;
        std::string liveState;  // afterwards; "" when the database must not exist
        int versionAfter;
    };
    const Step nothing = [](SwappedServer&) { return std::string("ok"); };
    // 2000: the stored emergency bit makes SET ONLINE open the stub in bypass mode; then the log goes.
    const Step emergency2000 = [](SwappedServer& s) {
        s.session.Execute("sp_configure 'allow updates', 1 RECONFIGURE WITH OVERRIDE "
                          "UPDATE master..sysdatabases SET status = 32768 WHERE name = 'sales' "
                          "ALTER DATABASE [sales] SET ONLINE");
        fs::remove(s.logPath);
        return s.Sales().liveState == "EMERGENCY" ? "ok" : "";
    };
    const Step emergencyLater = [](SwappedServer& s) {
        fs::remove(s.logPath);
        const bool ready = s.session.Execute("ALTER DATABASE [sales] SET EMERGENCY").succeeded &&
                           s.session.Execute("ALTER DATABASE [sales] SET SINGLE_USER").succeeded;
        return std::string(ready ? "ok" : "");
    };
    const Step attach = [](SwappedServer& s) {
        return "CREATE DATABASE [sales] ON (FILENAME = N'" + s.dataPath + "') FOR ATTACH_REBUILD_LOG";
    };
    const Step setEmergency = [](SwappedServer&) { return std::string("ALTER DATABASE [sales] SET EMERGENCY"); };
    const Step repair = [](SwappedServer&) { return std::string("DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS)"); };
    const Step rebuildLog = [](SwappedServer& s) { return "DBCC REBUILD_LOG('sales', '" + s.logPath + "')"; };
    const std::vector<std::string> clean{"--cleanly-shut-down", "sales"};
    const std::vector<Case> cases{
        {"attach, too new", "15.0.2000.5", clean, false, nothing, 957, attach,
         "This server supports version 904 and earlier.", true, "", 957},
        {"attach, too old", "12.0.2000.8", clean, false, nothing, 539, attach, "non-release version (539)", true, "",
         539},
        {"attach, older", "15.0.2000.5", clean, false, nothing, 706, attach, "", false, "ONLINE", 904},
        {"SET EMERGENCY, too new", "13.0.1601.5", {}, true, nothing, 869, setEmergency,
         "This server supports version 852 and earlier.", true, "OFFLINE", 869},
        {"SET EMERGENCY, older", "13.0.1601.5", {}, true, nothing, 782, setEmergency, "", false, "EMERGENCY", 852},
        {"emergency repair, too new", "14.0.1000.169", {}, true, emergencyLater, 904, repair,
         "This server supports version 869 and earlier.", true, "EMERGENCY", 904},
        {"DBCC REBUILD_LOG, too new", "8.00.2039", {}, true, emergency2000, 611, rebuildLog,
         "This server supports version 539 and earlier.", true, "EMERGENCY", 611},
        {"DBCC REBUILD_LOG, older", "8.00.2039", {}, true, emergency2000, 515, rebuildLog, "", false, "ONLINE", 539},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwappedServer swapped(c.productVersion, c.arguments);
        ASSERT_TRUE(swapped.session.Connected()) << swapped.session.ConnectMessages();
        if (c.stub) {
            ASSERT_TRUE(swapped.Create());
        }
        ASSERT_FALSE(c.prepare(swapped).empty());
        WriteFile(swapped.dataPath, DataFileBytes(Primary(c.version)));
        const bool logBefore = fs::exists(swapped.logPath);
        const OdbcOutcome outcome = swapped.session.Execute(c.statement(swapped));
        if (c.says.empty()) {
            EXPECT_TRUE(outcome.succeeded) << outcome.messages;
        } else {
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_THAT(outcome.messages, HasSubstr(c.says));
        }
        EXPECT_EQ(swapped.StillConnected(), !c.connectionEnds);
        EXPECT_EQ(swapped.Sales().liveState, c.liveState);
        EXPECT_EQ(Word16(PageOf(ReadFile(swapped.dataPath), 9), 0x64), c.versionAfter);
        if (c.connectionEnds) {
            EXPECT_EQ(fs::exists(swapped.logPath), logBefore) << "no log is written";
        }
    }
}

}  // namespace
}  // namespace quenlor::testing
