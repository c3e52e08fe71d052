// A database's user tables in the stand-in, through the FreeTDS ODBC driver: taken up from the block
// of its primary file, read through the catalogue of either generation, counted, damaged and
// unreadable tables before and after a repair (as messages and as TABLERESULTS rows), kept over a
// restart, and the sample writer's tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "testserver/primary_file_list.h"
#include "tests/support/child_process.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;
using Rows = std::vector<std::vector<std::string>>;

constexpr char k2000[] = "8.00.2039";
constexpr char k2019[] = "15.0.2000.5";

constexpr char kCatalogue2000[] =
    "SELECT o.id, USER_NAME(o.uid), o.name, i.rowcnt FROM [sales]..sysobjects AS o JOIN [sales]..sysindexes AS i "
    "ON i.id = o.id WHERE o.xtype = 'U' AND i.indid < 2";
constexpr char kCatalogueLater[] =
    "SELECT t.object_id, SCHEMA_NAME(t.schema_id), t.name, p.rows FROM [sales].sys.tables AS t JOIN "
    "[sales].sys.partitions AS p ON p.object_id = t.object_id WHERE p.index_id < 2";

// The tables of the fixture: Chinese and Latin names, another schema, an object id of its own.
const std::vector<testserver::ListedTable> kTables = {
    {"dbo", "客户", 1204, 0},
    {"dbo", "orders", 53810, 0},
    {"archive", "log_entries", 0, 0},
    {"dbo", "产品", 311, 5575058},
};

// A stand-in of that version with those options, one connection to it, and the database sales: the
// stub taken offline, a real primary recording `tables` put in its place, and opened again.
class Stand {
public:
    Stand(const std::string& version, std::vector<std::string> arguments = {},
          const std::vector<testserver::ListedTable>& tables = kTables)
        : version_(version), server_([&] {
              TestServerOptions options;
              options.extraArgs = {"--product-version", version};
              options.extraArgs.insert(options.extraArgs.end(), arguments.begin(), arguments.end());
              return options;
          }()) {
        fs::create_directories(server_.Folder() + "/data");
        Connect();
        Run("CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'" + Data() + "') LOG ON (NAME = [sales_log], "
            "FILENAME = N'" + server_.Folder() + "/data/sales_log.ldf')");
        Run("ALTER DATABASE [sales] SET OFFLINE");
        const int own = version == k2000 ? 539 : 904;
        EXPECT_TRUE(WriteDataFile(Data(), {.version = own, .createVersion = own, .name = "sales", .tables = tables}));
        const OdbcOutcome online = Run("ALTER DATABASE [sales] SET ONLINE");
        EXPECT_TRUE(online.succeeded) << online.messages;
    }

    bool Later() const { return version_ != k2000; }
    std::string Data() const { return server_.Folder() + "/data/sales.mdf"; }
    OdbcOutcome Run(const std::string& batch) { return session_->Execute(batch); }
    TestServer& Server() { return server_; }
    std::string Catalogue() const { return Later() ? kCatalogueLater : kCatalogue2000; }
    OdbcOutcome SingleUser() {
        return Run(Later() ? "ALTER DATABASE [sales] SET SINGLE_USER" : "sp_dboption 'sales', 'single user', 'true'");
    }
    std::string Count(const std::string& table) {
        const OdbcOutcome counted = Run("SELECT COUNT_BIG(*) FROM [sales]." + table);
        return counted.values.empty() ? "failed: " + counted.messages : counted.values.front();
    }

    void Connect() {
        session_ = std::make_unique<OdbcSession>(server_.OdbcConnectionString());
        ASSERT_TRUE(session_->Connected()) << session_->ConnectMessages();
    }
    void Restart() {
        session_.reset();
        server_.Restart();
        Connect();
    }

private:
    std::string version_;
    TestServer server_;
    std::unique_ptr<OdbcSession> session_;
};

// Sorted, as the order of the catalogue's rows is not promised.
Rows Sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

const Rows kCatalogued = Sorted({{"2073058421", "dbo", "客户", "1204"},
                                 {"2089058478", "dbo", "orders", "53810"},
                                 {"2105058535", "archive", "log_entries", "0"},
                                 {"5575058", "dbo", "产品", "311"}});

// Both generations' catalogue reads list the user tables the primary file records, with the ids the
// stand-in gives; a database whose primary records none lists none; a database that cannot be read
// answers the error every read of it gives; the other generation's form is unknown.
TEST(UserTables, TheCatalogueOfEachGenerationListsTheTablesOfThePrimaryFile) {
    for (const std::string version : {k2000, k2019}) {
        SCOPED_TRACE(version);
        Stand stand(version);
        EXPECT_EQ(Sorted(stand.Run(stand.Catalogue()).rows), kCatalogued);
        const OdbcOutcome other = stand.Run(stand.Later() ? kCatalogue2000 : kCatalogueLater);
        EXPECT_EQ(other.succeeded, stand.Later()) << other.messages;  // the compatibility views stay in 2005 on
        // The join's conditions are what keeps the system tables and other indexes out.
        const OdbcOutcome all = stand.Run(stand.Later() ? "SELECT p.object_id FROM [sales].sys.partitions AS p"
                                                        : "SELECT o.name, o.xtype FROM [sales]..sysobjects AS o");
        EXPECT_GT(all.rows.size(), kCatalogued.size());

        stand.Run("ALTER DATABASE [sales] SET OFFLINE");
        const OdbcOutcome offline = stand.Run(stand.Catalogue());
        EXPECT_THAT(offline.numbers, ElementsAre(942));
        if (stand.Later()) {
            stand.Run("ALTER DATABASE [sales] SET EMERGENCY");
            EXPECT_EQ(Sorted(stand.Run(stand.Catalogue()).rows), kCatalogued);  // readable to the administrator
        }
        EXPECT_THAT(stand.Run(std::string(stand.Catalogue()).replace(stand.Catalogue().find("[sales]"), 7, "[nosuch]"))
                        .numbers,
                    ElementsAre(911));
    }
    Stand empty(k2000, {}, {});
    EXPECT_TRUE(empty.Run(kCatalogue2000).rows.empty());
    EXPECT_TRUE(empty.Server().State().Find("sales")->tables.empty());
}

// COUNT_BIG(*) gives a table's rows, by its three-part name or, in 2000's way, db..table for the owner
// dbo; names are compared ignoring case; a table the database does not have is 208, which ends the
// batch.
TEST(UserTables, CountingGivesEachTablesRows) {
    struct Case {
        std::string table;
        std::string answer;
    };
    for (const std::string version : {k2000, k2019}) {
        SCOPED_TRACE(version);
        Stand stand(version);
        for (const Case& c : {Case{".[orders]", "53810"}, Case{"[dbo].[客户]", "1204"}, Case{"dbo.ORDERS", "53810"},
                              Case{"[archive].[log_entries]", "0"}, Case{".[log_entries]", "failed: "}}) {
            EXPECT_THAT(stand.Count(c.table), HasSubstr(c.answer)) << c.table;
        }
        const OdbcOutcome unknown = stand.Run("SELECT COUNT_BIG(*) FROM [sales].[dbo].[nosuch]\r\nSELECT 7");
        EXPECT_THAT(unknown.numbers, ElementsAre(208));
        EXPECT_THAT(unknown.messages, HasSubstr("Invalid object name 'sales.dbo.nosuch'."));
        EXPECT_THAT(unknown.values, Not(Contains("7")));
    }
}

// A check's findings for the damaged tables beside the --damaged errors, the repair's own messages
// or rows, and what the repair leaves: fewer rows, the catalogue's count too, and a clean check.
TEST(UserTables, ARepairWithDataLossDeletesTheDamagedTablesRows) {
    struct Case {
        std::string version;
        std::string with;  // the check's options
        bool rows;         // the findings come as a result set
    };
    for (const Case& c : {Case{k2000, "", false}, Case{k2000, " WITH TABLERESULTS", false},
                          Case{k2019, " WITH ALL_ERRORMSGS, NO_INFOMSGS", false},
                          Case{k2019, " WITH ALL_ERRORMSGS, NO_INFOMSGS, TABLERESULTS", true},
                          Case{k2019, " WITH TABLERESULTS, NO_INFOMSGS", true}}) {
        SCOPED_TRACE(c.version + c.with);
        Stand stand(c.version, {"--damaged", "sales:1", "--damaged-table", "SALES.orders=10", "--damaged-table",
                                "sales.archive.log_entries=5", "--damaged-table", "sales.nosuch=3"});
        EXPECT_EQ(stand.Count(".orders"), "53810");
        const OdbcOutcome before = stand.Run("DBCC CHECKDB (N'sales') WITH NO_INFOMSGS");
        EXPECT_THAT(before.numbers, UnorderedElementsAreArray({8928, 8928, 8928, 8990, 8990, 8989, 8958}));
        EXPECT_THAT(before.messages, HasSubstr("Object ID 2089058478, index ID 0"));
        EXPECT_THAT(before.messages, HasSubstr("0 allocation errors and 3 consistency errors"));
        if (c.version != k2000) {
            EXPECT_THAT(before.messages, HasSubstr("(type In-row data): Page (1:216)"));
        }

        stand.SingleUser();
        const OdbcOutcome repair = stand.Run("DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS)" + c.with);
        if (c.rows) {
            EXPECT_TRUE(repair.numbers.empty()) << repair.messages;
            Rows findings;  // Error, ObjectId, RepairLevel
            for (const std::vector<std::string>& row : repair.rows) findings.push_back({row[0], row[7], row[4]});
            EXPECT_THAT(findings, ElementsAre(ElementsAre("8928", "2009058193", "repair_allow_data_loss"),
                                              ElementsAre("8911", "2009058193", kNullValue),
                                              ElementsAre("7916", "2089058478", kNullValue),
                                              ElementsAre("8928", "2089058478", "repair_allow_data_loss"),
                                              ElementsAre("8911", "2089058478", kNullValue),
                                              ElementsAre("8990", "2089058478", kNullValue),
                                              ElementsAre("8949", "2089058478", kNullValue),
                                              ElementsAre("7916", "2105058535", kNullValue),
                                              ElementsAre("8928", "2105058535", "repair_allow_data_loss"),
                                              ElementsAre("8911", "2105058535", kNullValue),
                                              ElementsAre("8990", "2105058535", kNullValue),
                                              ElementsAre("8949", "2105058535", kNullValue),
                                              ElementsAre("8989", "0", kNullValue), ElementsAre("8912", "0", kNullValue)));
            ASSERT_EQ(repair.rows.front().size(), 18u);
            EXPECT_THAT(repair.rows[3][3], HasSubstr("partition ID 72057594038386688"));
            EXPECT_EQ(repair.rows[3][12], "216");  // Page
        } else {
            const std::vector<int> expected =
                c.with.empty() ? std::vector<int>{2536, 2536, 2593, 2536, 2593, 2536, 2593, 8928, 8911, 2536, 2593,
                                                  2536, 7916, 8928, 8911, 2593, 8990, 8949, 2536, 7916, 8928, 8911,
                                                  2593, 8990, 8949, 2536, 2593, 8989, 8912, 2528}
                               : std::vector<int>{8928, 8911, 7916, 8928, 8911, 8990, 8949, 7916, 8928, 8911, 8990,
                                                  8949, 8989, 8912};
            // The driver ranks the errors before the information, so the order is the TABLERESULTS rows' to say.
            if (c.with.find("NO_INFOMSGS") != std::string::npos || c.with.empty()) {
                EXPECT_THAT(repair.numbers, UnorderedElementsAreArray(expected)) << repair.messages;
            }
            EXPECT_THAT(repair.messages, HasSubstr("Repair: Deleted record for object ID 2089058478, index ID 0"));
            EXPECT_THAT(repair.messages, HasSubstr("CHECKDB fixed 0 allocation errors and 3 consistency errors"));
        }
        EXPECT_EQ(stand.Count(".orders"), "53800");
        EXPECT_EQ(stand.Count("archive.log_entries"), "0");  // no more rows than it had
        EXPECT_THAT(Sorted(stand.Run(stand.Catalogue()).rows), Contains(ElementsAre("2089058478", "dbo", "orders", "53800")));
        EXPECT_THAT(stand.Run("DBCC CHECKDB (N'sales') WITH NO_INFOMSGS").numbers, ElementsAre());
    }
}

// A table a page of which cannot be read: counting it ends the connection with 824, the catalogue
// still gives its count, a repair check reports and repairs it keeping its rows, and then it counts.
TEST(UserTables, AnUnreadableTableCountsAgainOnceRepaired) {
    for (const std::string version : {k2000, k2019}) {
        SCOPED_TRACE(version);
        Stand stand(version, {"--unreadable-table", "sales.产品"});
        const OdbcOutcome counted = stand.Run("SELECT COUNT_BIG(*) FROM [sales].[dbo].[产品]");
        EXPECT_FALSE(counted.succeeded);
        EXPECT_THAT(counted.numbers, Contains(824));
        EXPECT_THAT(counted.messages, HasSubstr("SQL Server detected a logical consistency-based I/O error: "));
        EXPECT_THAT(counted.messages, HasSubstr("It occurred during a read of page (1:249) in database ID 5"));
        EXPECT_FALSE(stand.Run("SELECT 1").succeeded);  // the server ended the connection
        stand.Connect();
        EXPECT_THAT(Sorted(stand.Run(stand.Catalogue()).rows), Contains(ElementsAre("5575058", "dbo", "产品", "311")));
        EXPECT_THAT(stand.Run("DBCC CHECKDB (N'sales') WITH NO_INFOMSGS").numbers,
                    UnorderedElementsAreArray({8928, 8990, 8989, 8958}));
        stand.SingleUser();
        EXPECT_THAT(stand.Run("DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH NO_INFOMSGS").numbers,
                    UnorderedElementsAreArray({8928, 8911, 8990, 8949, 8989, 8912}));
        EXPECT_EQ(stand.Count("dbo.产品"), "311");
    }
}

// The state keeps each database's tables; a restart takes them up again, with the rows a repair
// deleted, which the repair wrote to the primary file.
TEST(UserTables, TheTablesOutlastARestart) {
    Stand stand(k2019, {"--damaged-table", "sales.客户=4"});
    stand.SingleUser();
    stand.Run("DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS) WITH NO_INFOMSGS");
    const auto kept = [&] {
        Rows tables;
        const ServerState state = stand.Server().State();
        for (const TableState& table : state.Find("sales")->tables) {
            tables.push_back({std::to_string(table.objectId), table.schema, table.name, std::to_string(table.rows)});
        }
        return Sorted(tables);
    };
    Rows expected = kCatalogued;
    for (std::vector<std::string>& row : expected) {
        if (row[2] == "客户") row[3] = "1200";
    }
    EXPECT_EQ(kept(), expected);
    stand.Restart();
    EXPECT_EQ(kept(), expected);
    EXPECT_EQ(Sorted(stand.Run(kCatalogueLater).rows), expected);
    EXPECT_EQ(stand.Count("dbo.客户"), "1200");
}

// The sample writer records its tables in the primary: the default ones, or --sample-tables, beside
// --sample-files; the server that opens the sample lists them.
TEST(UserTables, TheSampleWriterRecordsItsTables) {
    TestServer scratch;
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> tables;  // schema.name=rows
    };
    for (const Case& c : {Case{{}, {"dbo.客户=1204", "dbo.orders=53810", "dbo.产品=311", "dbo.log_entries=0"}},
                          Case{{"--sample-tables", "销售.订单=9,items=0", "--sample-files", "2"},
                               {"销售.订单=9", "dbo.items=0"}}}) {
        const std::string path = scratch.Folder() + "/sample" + std::to_string(c.tables.size()) + ".mdf";
        std::vector<std::string> arguments{TestServerProgram(), "--write-sample-data-file", path};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult written = RunProcess(arguments, "");
        ASSERT_EQ(written.exitCode, 0) << written.output;
        const std::optional<testserver::FileListBlock> block = testserver::ReadFileListBlock(path);
        ASSERT_TRUE(block);
        std::vector<std::string> tables;
        for (const testserver::ListedTable& table : block->tables) {
            tables.push_back(table.schema + "." + table.name + "=" + std::to_string(table.rows));
        }
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(block->tables.front().objectId, testserver::kFirstTableObjectId);
        EXPECT_EQ(block->files.size(), c.arguments.empty() ? 2u : 3u);
    }
}

}  // namespace
}  // namespace quenlor::testing
