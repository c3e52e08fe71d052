// The stand-in's repair checks and the checks after them, as FreeTDS's tsql receives them (in order,
// with their severities) and through the FreeTDS ODBC driver: the repairs' own lines first, each error
// followed by what the repair did, the summaries per table and for the database with counts that
// match the errors sent; damage a repair cannot fix, damage only a second check finds, a clean check;
// the emergency-mode repair's log rebuild and its failure, in each generation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include "tests/support/data_file_pages.h"
#include "tests/support/sql_clients.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char k2000[] = "8.00.2039";
constexpr char k2005[] = "9.00.5000.00";
constexpr char k2019[] = "15.0.2000.5";

// One message as tsql prints it.
struct Received {
    int number = 0;
    int severity = 0;
    std::string text;
};

// The messages of tsql's output, in the order they came: "Msg N (severity S, state X) from SERVER
// Line L:" and the text on the next line, in quotes.
std::vector<Received> MessagesOf(const std::string& output) {
    static const std::regex message(R"(Msg (\d+) \(severity (\d+), state \d+\) from \S+ Line \d+:\n\t"(.*)\"\n)");
    std::vector<Received> received;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), message); it != std::sregex_iterator(); ++it) {
        received.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3]});
    }
    return received;
}

// The consistency errors a summary line gives ("... 0 allocation errors and N consistency errors ...").
int ConsistencyErrorsIn(const std::string& text) {
    static const std::regex count(R"((\d+) allocation errors and (\d+) consistency errors)");
    std::smatch match;
    return std::regex_search(text, match, count) ? std::stoi(match[1]) + std::stoi(match[2]) : -1;
}

// What a check found and fixed by its database summaries (0 when it sent none), after checking that
// they agree with the errors it sent: every error but 8945 counted in 8989 and in its table's 8990;
// each error of a repair followed by what the repair did (8911, 8922, 8923); the errors followed by
// 8911 counted in 8912 and in their tables' 8949; every line but an error at severity 10.
std::pair<int, int> CheckedCounts(const std::vector<Received>& messages, bool repair) {
    int errors = 0, repaired = 0, tablesFound = 0, tablesFixed = 0, found = 0, fixed = 0;
    bool summarised = false;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Received& m = messages[i];
        SCOPED_TRACE(std::to_string(m.number) + " " + m.text);
        const bool error = m.severity > 10;
        EXPECT_EQ(m.severity, error ? 16 : 10);
        if (error) {
            EXPECT_FALSE(summarised) << "an error after the database's summary";
            const int next = i + 1 < messages.size() ? messages[i + 1].number : 0;
            if (repair) {
                EXPECT_THAT((std::vector<int>{8911, 8922, 8923}), Contains(next)) << "what the repair did";
            }
            if (m.number == 8945) continue;
            ++errors;
            if (next == 8911) ++repaired;
        }
        if (m.number == 8990) tablesFound += ConsistencyErrorsIn(m.text);
        if (m.number == 8949) tablesFixed += ConsistencyErrorsIn(m.text);
        if (m.number == 8989) found = ConsistencyErrorsIn(m.text), summarised = true;
        if (m.number == 8912) fixed = ConsistencyErrorsIn(m.text);
    }
    EXPECT_EQ(found, errors);
    EXPECT_EQ(tablesFound, errors);
    EXPECT_EQ(fixed, repaired);
    EXPECT_EQ(tablesFixed, repaired);
    return {found, fixed};
}

// The numbers of a check's findings: its messages without the lines every check sends (the results
// and rows of each object, the end of DBCC's execution), the database's summaries (checked by
// CheckedCounts) and the emergency-mode repair's log rebuild.
std::vector<int> FindingsOf(const std::vector<Received>& messages) {
    std::vector<int> findings;
    for (const Received& m : messages) {
        if (std::set<int>{2536, 2593, 2528, 8989, 8912, 5111, 5113, 5029, 5068}.count(m.number) == 0) {
            findings.push_back(m.number);
        }
    }
    return findings;
}

const std::vector<testserver::ListedTable> kTables = {
    {"dbo", "客户", 1204, 0}, {"dbo", "orders", 53810, 0}, {"dbo", "产品", 311, 0}};

// A stand-in of that version with those faults, and the database sales of kTables put in the state
// a repair check meets it in: in 2000 single user; later without its log, in EMERGENCY and single user.
class Damaged {
public:
    Damaged(const std::string& version, const std::vector<std::string>& faults)
        : version_(version), server_([&] {
              TestServerOptions options;
              // What a check says, in plain sessions: the encryption of a later server's login is not
              // what these tests are about.
              options.extraArgs = {"--product-version", version, "--encryption", "none"};
              options.extraArgs.insert(options.extraArgs.end(), faults.begin(), faults.end());
              return options;
          }()) {
        fs::create_directories(server_.Folder() + "/data");
        Connect();
        Run("CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" + Path("sales.mdf") + "') LOG ON (NAME = "
            "[sales_log], FILENAME = N'" + Path("sales_log.ldf") + "')");
        Run("ALTER DATABASE [sales] SET OFFLINE");
        const int own = version == k2000 ? 539 : version == k2005 ? 612 : 904;
        EXPECT_TRUE(WriteDataFile(Path("sales.mdf"), {.version = own, .createVersion = own, .tables = kTables}));
        if (Later()) {
            fs::remove(Path("sales_log.ldf"));
            Run("ALTER DATABASE [sales] SET EMERGENCY");
            Run("ALTER DATABASE [sales] SET SINGLE_USER");
        } else {
            Run("ALTER DATABASE [sales] SET ONLINE");
            Run("sp_dboption 'sales', 'single user', 'true'");
        }
    }

    bool Later() const { return version_ != k2000; }
    std::string Path(const std::string& name) const { return server_.Folder() + "/data/" + name; }
    TestServer& Server() { return server_; }
    OdbcOutcome Run(const std::string& batch) { return session_->Execute(batch); }
    void Connect() {
        session_ = std::make_unique<OdbcSession>(server_.OdbcConnectionString());
        ASSERT_TRUE(session_->Connected()) << session_->ConnectMessages();
    }

    // The statements the repair sends: the repair check (the emergency-mode one first on a later
    // server) and the verifying check after it.
    std::string RepairCheck() const {
        return Later() ? "DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS"
                       : "DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)";
    }
    std::string VerifyingCheck() const {
        return Later() ? "DBCC CHECKDB (N'sales') WITH ALL_ERRORMSGS" : "DBCC checkdb('sales')";
    }
    // The batch through tsql, on a connection of its own; the server may end it (severity 20 and above).
    std::vector<Received> Tsql(const std::string& batch, bool connectionStays = true) {
        const ProcessResult run = RunTsql(server_, {batch});
        if (connectionStays) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
        }
        return MessagesOf(run.output);
    }
    long long Rows(const std::string& table) const {
        const ServerState state = server_.State();
        for (const TableState& t : state.Find("sales")->tables) {
            if (t.name == table) return t.rows;
        }
        return -1;
    }

private:
    std::string version_;
    TestServer server_;
    std::unique_ptr<OdbcSession> session_;
};

// Each fault through a sequence of checks as the repair runs them, in each generation: the findings
// of every check in order, what it found and fixed, and the rows left.
TEST(RepairChecks, EachCheckSendsItsRepairsThenEachErrorWithWhatTheRepairDidThenTheSummaries) {
    enum class Kind { Repair, Rebuild, Verify };
    struct Check {
        Kind kind;
        std::vector<int> findings;
        int found;
        int fixed;
    };
    struct Case {
        std::string what;
        std::vector<std::string> faults;
        std::vector<Check> checks;
        long long ordersAfter = 53810;
    };
    const Check clean{Kind::Verify, {}, 0, 0};
    const Case cases[] = {
        {"no damage", {}, {{Kind::Repair, {}, 0, 0}, clean}},
        {"a damaged table", {"--damaged-table", "sales.orders=10"}, {{Kind::Repair, {7916, 8928, 8911, 8990, 8949}, 1, 1}, clean}, 53800},
        // One page, two errors, and the index it makes the repair rebuild (8945, not counted).
        {"a bad page",
         {"--bad-page", "sales.orders=7"},
         {{Kind::Repair, {7911, 2592, 8928, 8911, 8939, 8911, 8945, 8911, 8990, 8949}, 2, 2}, clean},
         53803},
        {"damage no repair fixes",
         {"--unrepaired-table", "sales.客户"},
         {{Kind::Repair, {8928, 8922, 8990, 8949}, 1, 0},
          {Kind::Verify, {8928, 8990, 8958}, 1, 0},
          {Kind::Rebuild, {8928, 8923, 8990, 8958}, 1, 0},
          {Kind::Repair, {8928, 8922, 8990, 8949}, 1, 0},
          {Kind::Verify, {8928, 8990, 8958}, 1, 0}}},
        {"damage the first repair masks",
         {"--masked-damage", "sales.产品"},
         {{Kind::Repair, {}, 0, 0},
          {Kind::Verify, {8978, 8990, 8958}, 1, 0},
          {Kind::Repair, {8978, 8911, 8990, 8949}, 1, 1},
          clean}},
        {"all of them",
         {"--unrepaired-table", "sales.客户", "--damaged-table", "sales.orders=10", "--masked-damage", "sales.orders"},
         {{Kind::Repair, {8928, 8922, 8990, 8949, 7916, 8928, 8911, 8990, 8949}, 2, 1},
          {Kind::Verify, {8928, 8990, 8978, 8990, 8958}, 2, 0},
          {Kind::Repair, {8928, 8922, 8990, 8949, 8978, 8911, 8990, 8949}, 2, 1},
          {Kind::Verify, {8928, 8990, 8958}, 1, 0}},
         53800},
    };
    for (const std::string version : {k2000, k2005, k2019}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(version + ": " + c.what);
            Damaged database(version, c.faults);
            int step = 0;
            for (const Check& check : c.checks) {
                SCOPED_TRACE("check " + std::to_string(++step));
                const std::string statement = check.kind == Kind::Repair   ? database.RepairCheck()
                                              : check.kind == Kind::Verify ? database.VerifyingCheck()
                                              : database.Later()           ? "DBCC CHECKDB (N'sales', REPAIR_REBUILD)"
                                                                           : "DBCC checkdb('sales', REPAIR_REBUILD)";
                const std::vector<Received> messages = database.Tsql(statement);
                EXPECT_THAT(FindingsOf(messages), ElementsAreArray(check.findings));
                EXPECT_EQ(CheckedCounts(messages, check.kind != Kind::Verify), std::make_pair(check.found, check.fixed));
                // A check that finds nothing with NO_INFOMSGS sends nothing at all; every other ends
                // with the database's summary (and DBCC's end without NO_INFOMSGS).
                const bool quiet = database.Later() && check.kind == Kind::Repair;
                if (quiet && check.found == 0) {
                    EXPECT_THAT(FindingsOf(messages), IsEmpty());
                    EXPECT_EQ(messages.size(), step == 1 ? 3u : 0u);  // the first: the log rebuild's 5111, 5113, 5029
                }
                if (!quiet) {
                    ASSERT_GE(messages.size(), 2u);
                    EXPECT_EQ(messages.back().number, 2528);
                }
            }
            EXPECT_EQ(database.Rows("orders"), c.ordersAfter);
            EXPECT_EQ(database.Rows("客户"), 1204);
        }
    }
}

// The summaries' and the new lines' wording in each generation, as the published lists give them.
TEST(RepairChecks, TheLinesOfARepairReadAsEachGenerationWordsThem) {
    struct Case {
        std::string version;
        std::vector<std::string> lines;
    };
    for (const Case& c : {
             Case{k2000,
                  {"Repair: The page (1:218) has been deallocated from object ID 2089058478, index ID 0.",
                   "Repair: The Nonclustered index successfully rebuilt for the object \"dbo.orders, IX_orders\" in "
                   "database \"sales\".",
                   "Table error: Object ID 2089058478, index ID 0, page (1:218). Test (IS_OFF (BUF_IOERR, "
                   "pBUF->bstat)) failed. Values are 12716041 and -4.",
                   "Table error: Object ID 2089058478, index ID 2 will be rebuilt.", "Could not repair this error.",
                   "CHECKDB found 0 allocation errors and 1 consistency errors in table '客户' (object ID 2073058421).",
                   "CHECKDB fixed 0 allocation errors and 2 consistency errors in table 'orders' (object ID 2089058478).",
                   "CHECKDB found 0 allocation errors and 3 consistency errors in database 'sales'.",
                   "CHECKDB fixed 0 allocation errors and 2 consistency errors in database 'sales'."}},
             Case{k2019,
                  {"Repair: The page (1:218) has been deallocated from object ID 2089058478, index ID 0, partition ID "
                   "72057594038386688, alloc unit ID 72057594042384384 (type In-row data).",
                   "Table error: Object ID 2089058478, index ID 0, partition ID 72057594038386688, alloc unit ID "
                   "72057594042384384 (type In-row data), page (1:218). Test (IS_OFF (BUF_IOERR, pBUF->bstat)) failed. "
                   "Values are 12716041 and -4.",
                   "CHECKDB fixed 0 allocation errors and 0 consistency errors in table '客户' (object ID 2073058421).",
                   "CHECKDB fixed 0 allocation errors and 2 consistency errors in database 'sales'."}},
         }) {
        SCOPED_TRACE(c.version);
        Damaged database(c.version, {"--bad-page", "sales.orders=7", "--unrepaired-table", "sales.客户"});
        std::vector<std::string> texts;
        for (const Received& m : database.Tsql(database.RepairCheck())) texts.push_back(m.text);
        for (const std::string& line : c.lines) EXPECT_THAT(texts, Contains(line));
    }
}

// WITH TABLERESULTS the same lines come as rows in the same order, the index a repair rebuilds by
// its id, and the log rebuild's lines as messages without an error.
TEST(RepairChecks, TableResultsGiveTheSameLinesAsRows) {
    Damaged database(k2019, {"--bad-page", "sales.orders=7", "--unrepaired-table", "sales.客户"});
    const OdbcOutcome repair = database.Run(
        "DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS, TABLERESULTS");
    EXPECT_TRUE(repair.succeeded) << repair.messages;
    EXPECT_THAT(repair.numbers, ElementsAre(5111, 5113, 5029));
    std::vector<std::vector<std::string>> rows;  // Error, Level, ObjectId, IndexId
    for (const std::vector<std::string>& row : repair.rows) rows.push_back({row[0], row[1], row[7], row[8]});
    const std::string customers = "2073058421", orders = "2089058478";
    EXPECT_THAT(rows, ElementsAre(ElementsAre("8928", "16", customers, "0"), ElementsAre("8922", "10", customers, "0"),
                                  ElementsAre("8990", "10", customers, "0"), ElementsAre("8949", "10", customers, "0"),
                                  ElementsAre("7911", "10", orders, "0"), ElementsAre("2592", "10", orders, "0"),
                                  ElementsAre("8928", "16", orders, "0"), ElementsAre("8911", "10", orders, "0"),
                                  ElementsAre("8939", "16", orders, "0"), ElementsAre("8911", "10", orders, "0"),
                                  ElementsAre("8945", "16", orders, "2"), ElementsAre("8911", "10", orders, "2"),
                                  ElementsAre("8990", "10", orders, "0"), ElementsAre("8949", "10", orders, "0"),
                                  ElementsAre("8989", "10", "0", "0"), ElementsAre("8912", "10", "0", "0")));
}

// A check of a database without damage: WITH NO_INFOMSGS nothing at all, through either client;
// without it the lines of each object, then "found 0 and 0" and the end of DBCC's execution.
TEST(RepairChecks, ACleanCheckSendsNothingWithNoInfomsgsAndItsInformationOtherwise) {
    for (const std::string version : {k2000, k2019}) {
        SCOPED_TRACE(version);
        Damaged database(version, {});
        const std::string quiet = version == k2000 ? "DBCC checkdb('sales') WITH NO_INFOMSGS"
                                                   : "DBCC CHECKDB (N'sales') WITH ALL_ERRORMSGS, NO_INFOMSGS";
        EXPECT_THAT(database.Tsql(quiet), IsEmpty());
        const OdbcOutcome odbc = database.Run(quiet);
        EXPECT_TRUE(odbc.succeeded);
        EXPECT_THAT(odbc.numbers, IsEmpty());

        const std::vector<Received> full = database.Tsql(database.VerifyingCheck());
        ASSERT_GE(full.size(), 3u);
        EXPECT_EQ(full.front().text, "DBCC results for 'sales'.");
        EXPECT_THAT(full, Contains(::testing::Field(&Received::text, version == k2000
                                                                         ? "There are 1204 rows in 25 pages for object '客户'."
                                                                         : "There are 1204 rows in 25 pages for object \"客户\".")));
        EXPECT_EQ(full[full.size() - 2].number, 8989);
        EXPECT_EQ(full[full.size() - 2].text, "CHECKDB found 0 allocation errors and 0 consistency errors in database 'sales'.");
        EXPECT_EQ(full.back().number, 2528);
        for (const Received& m : full) EXPECT_EQ(m.severity, 10) << m.number;
    }
}

// The emergency-mode repair's log rebuild at severity 10 before the check's own lines, 5113 as 2005
// and the later lists word it, and 5068 to a session in the database, which is switched to master.
TEST(RepairChecks, TheEmergencyRepairsLogRebuildSpeaksAtSeverityTenAndSwitchesASessionInItToMaster) {
    struct Case {
        std::string version;
        std::string notCleanlyShutDown;
    };
    for (const Case& c : {Case{k2005, "The log cannot be rebuilt because the database was not cleanly shut down."},
                          Case{k2019, "The log cannot be rebuilt because there were open transactions/users when the "
                                      "database was shutdown, no checkpoint occurred to the database, or the database "
                                      "was read-only. This error could occur if the transaction log file was manually "
                                      "deleted or lost due to a hardware or environment failure."}}) {
        SCOPED_TRACE(c.version);
        {
            Damaged database(c.version, {"--damaged-table", "sales.orders=10"});
            const std::vector<Received> messages = database.Tsql(database.RepairCheck());
            ASSERT_GE(messages.size(), 4u);
            EXPECT_EQ(messages[0].number, 5111);
            EXPECT_EQ(messages[0].text,
                      "File activation failure. The physical file name \"" + database.Path("sales_log.ldf") +
                          "\" may be incorrect.");
            EXPECT_EQ(messages[1].number, 5113);
            EXPECT_EQ(messages[1].text, c.notCleanlyShutDown);
            EXPECT_EQ(messages[2].number, 5029);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(messages[i].severity, 10);
            EXPECT_EQ(messages[3].number, 7916);
            EXPECT_THAT(FindingsOf(messages), Not(Contains(5068)));
            const ServerState kept = database.Server().State();
            const DatabaseState* state = kept.Find("sales");
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->liveState, "ONLINE");
            EXPECT_EQ(state->userAccess, "SINGLE_USER");
        }
        Damaged database(c.version, {});
        EXPECT_TRUE(database.Run("USE [sales]").succeeded);
        EXPECT_EQ(database.Run("SELECT COUNT_BIG(*) FROM [dbo].[orders]").values, std::vector<std::string>{"53810"});
        const OdbcOutcome repair = database.Run(database.RepairCheck());
        EXPECT_TRUE(repair.succeeded) << repair.messages;
        EXPECT_THAT(repair.numbers, ElementsAre(5111, 5113, 5029, 5068));
        EXPECT_THAT(repair.messages,
                    HasSubstr("Failed to restart the current database. The current database is switched to master."));
        EXPECT_THAT(database.Run("SELECT COUNT_BIG(*) FROM [dbo].[orders]").numbers, ElementsAre(208));  // in master now
    }
}

// --emergency-repair-fails: the log is rebuilt, then 7909 at severity 20 and the server ends the
// connection; the database stays in EMERGENCY and single user, its new log in place, and a repair
// tried again fails the same way.
TEST(RepairChecks, AFailedEmergencyRepairEndsTheConnectionAndLeavesTheDatabaseInEmergency) {
    for (const std::string version : {k2005, k2019}) {
        SCOPED_TRACE(version);
        Damaged database(version, {"--emergency-repair-fails", "--damaged-table", "sales.orders=10"});
        const std::vector<Received> messages = database.Tsql(database.RepairCheck(), false);
        std::vector<int> numbers;
        for (const Received& m : messages) numbers.push_back(m.number);
        EXPECT_THAT(numbers, ElementsAre(5111, 5113, 5029, 7909));
        ASSERT_EQ(messages.size(), 4u);
        EXPECT_EQ(messages[3].severity, 20);
        EXPECT_EQ(messages[3].text, "The emergency-mode repair failed.You must restore from backup.");

        const OdbcOutcome again = database.Run(database.RepairCheck());
        EXPECT_FALSE(again.succeeded);
        EXPECT_THAT(again.numbers, Contains(7909));
        EXPECT_FALSE(database.Run("SELECT 1").succeeded);  // the server ended the connection
        database.Connect();
        const ServerState kept = database.Server().State();
        const DatabaseState* state = kept.Find("sales");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->liveState, "EMERGENCY");
        EXPECT_EQ(state->userAccess, "SINGLE_USER");
        EXPECT_TRUE(fs::exists(database.Path("sales_log.ldf")));
        EXPECT_EQ(database.Rows("orders"), 53810);  // nothing repaired
    }
}

}  // namespace
}  // namespace quenlor::testing
