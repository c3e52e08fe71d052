// The stand-in's command line: the forms it takes and the ones it refuses, with what it says.

#include "testserver/server_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace quenlor::testserver {
namespace {

using ::testing::HasSubstr;

class ServerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUENLOR_TESTSERVER_LOGIN", "quenlor", 1);
        ::setenv("QUENLOR_TESTSERVER_PASSWORD", "secret in the environment", 1);
    }
    void TearDown() override {
        ::unsetenv("QUENLOR_TESTSERVER_LOGIN");
        ::unsetenv("QUENLOR_TESTSERVER_PASSWORD");
    }
};

TEST_F(ServerOptionsTest, TakesEachOptionInBothForms) {
    const ServerOptions options = ParseServerOptions(
        {"--port", "1433", "--state=/tmp/s.json", "--drive", "z:=/", "--product-version", "9.00.5000.00",
         "--fail-statement", "2:5808:RECONFIGURE", "--delay-statement=250:checkdb", "--damaged", "sales:3",
         "--in-use-elsewhere", "shop", "--no-digests", "--default-log-folder", "Z:\\logs"});
    EXPECT_EQ(options.port, 1433);
    EXPECT_EQ(options.statePath, "/tmp/s.json");
    EXPECT_EQ(options.drives.at('Z'), "/");
    EXPECT_EQ(options.productVersion, "9.00.5000.00");
    EXPECT_EQ(options.defaultLogFolder, "Z:\\logs");
    ASSERT_EQ(options.faults.failures.size(), 1u);
    EXPECT_EQ(options.faults.failures[0].occurrence, 2);
    EXPECT_EQ(options.faults.failures[0].errorNumber, 5808);
    EXPECT_EQ(options.faults.failures[0].pattern, "RECONFIGURE");
    ASSERT_EQ(options.faults.delays.size(), 1u);
    EXPECT_EQ(options.faults.delays[0].delay.count(), 250);
    EXPECT_EQ(options.faults.damaged.at("SALES"), 3);
    EXPECT_TRUE(options.faults.inUse.contains("SHOP"));
    EXPECT_FALSE(options.digests);
    EXPECT_EQ(options.credentials.login, "quenlor");
    EXPECT_EQ(options.credentials.password, "secret in the environment");
}

// The causes that keep the server from rebuilding a log, each for the databases named (upper case),
// each option as often as wanted.
TEST_F(ServerOptionsTest, TakesTheCausesThatKeepALogFromBeingRebuilt) {
    const RebuildObstacles none = ParseServerOptions({}).faults.obstacles;
    EXPECT_TRUE(none.openErrors.empty() && none.readOnlyPrimary.empty() && none.encrypted.empty() &&
                none.availabilityGroup.empty() && none.mirrored.empty() && none.memoryOptimized.empty());
    const RebuildObstacles given =
        ParseServerOptions({"--open-error", "sales:5", "--open-error=a:b:32", "--read-only-primary", "Sales",
                            "--encrypted=hr", "--availability-group", "hr", "--availability-group", "shop",
                            "--mirrored", "crm", "--memory-optimized", "iot"})
            .faults.obstacles;
    EXPECT_EQ(given.openErrors, (std::map<std::string, int>{{"SALES", 5}, {"A:B", 32}}));
    EXPECT_EQ(given.readOnlyPrimary, std::set<std::string>{"SALES"});
    EXPECT_EQ(given.encrypted, std::set<std::string>{"HR"});
    EXPECT_EQ(given.availabilityGroup, (std::set<std::string>{"HR", "SHOP"}));
    EXPECT_EQ(given.mirrored, std::set<std::string>{"CRM"});
    EXPECT_EQ(given.memoryOptimized, std::set<std::string>{"IOT"});
}

TEST_F(ServerOptionsTest, EachAlternativeIsOffUntilItsOptionIsGiven) {
    const BehaviourChoices none = ParseServerOptions({}).choices;
    EXPECT_FALSE(none.statusNeedsRestart);
    EXPECT_FALSE(none.catalogCheckAtCompile);
    EXPECT_FALSE(none.onlineFailureEndsBatch);
    EXPECT_EQ(none.modelSizeMb, 0);
    EXPECT_FALSE(none.refuseCheckPrimaryFile);
    EXPECT_FALSE(none.layoutChecksPaths);
    const BehaviourChoices all =
        ParseServerOptions({"--status-needs-restart", "--catalog-check-at-compile", "--online-failure-ends-batch",
                            "--model-size=3", "--refuse-checkprimaryfile", "--layout-checks-paths"})
            .choices;
    EXPECT_TRUE(all.statusNeedsRestart);
    EXPECT_TRUE(all.catalogCheckAtCompile);
    EXPECT_TRUE(all.onlineFailureEndsBatch);
    EXPECT_EQ(all.modelSizeMb, 3);
    EXPECT_TRUE(all.refuseCheckPrimaryFile);
    EXPECT_TRUE(all.layoutChecksPaths);

    // BULK INSERT's readings, and the dump of tables with rows.
    const ServerOptions plain = ParseServerOptions({});
    EXPECT_FALSE(plain.bulk.quotedEmptyIsNull);
    EXPECT_FALSE(plain.bulk.finalTerminatorRequired);
    EXPECT_FALSE(plain.bulk.skippedRowsAsCsv);
    EXPECT_EQ(plain.dumpFolder, "");
    const ServerOptions bulk = ParseServerOptions({"--bulk-quoted-empty-null", "--bulk-final-terminator-required",
                                                   "--bulk-skipped-rows-as-csv", "--dump-tables", "/tmp/d"});
    EXPECT_TRUE(bulk.bulk.quotedEmptyIsNull);
    EXPECT_TRUE(bulk.bulk.finalTerminatorRequired);
    EXPECT_TRUE(bulk.bulk.skippedRowsAsCsv);
    EXPECT_EQ(bulk.dumpFolder, "/tmp/d");
}

// The table faults and the sample's tables: a table of a database, its schema dbo unless named,
// the names compared ignoring case; the sample's tables in their order, Chinese names included.
TEST_F(ServerOptionsTest, TakesTheTableFaultsAndTheSamplesTables) {
    const ServerOptions options = ParseServerOptions(
        {"--damaged-table", "Sales.Orders=12", "--damaged-table=sales.archive.客户=0", "--unreadable-table", "sales.产品",
         "--unreadable-table", "shop.dbo.items", "--sample-tables", "客户=1204,archive.orders=7"});
    EXPECT_EQ(options.faults.damagedTables,
              (std::map<std::string, std::int64_t>{{TableFaultKey("sales", "dbo", "orders"), 12},
                                                   {TableFaultKey("SALES", "ARCHIVE", "客户"), 0}}));
    EXPECT_EQ(options.faults.unreadableTables,
              (std::set<std::string>{TableFaultKey("sales", "dbo", "产品"), TableFaultKey("shop", "dbo", "ITEMS")}));
    ASSERT_EQ(options.sampleTables.size(), 2u);
    EXPECT_EQ(options.sampleTables[0].schema, "dbo");
    EXPECT_EQ(options.sampleTables[0].name, "客户");
    EXPECT_EQ(options.sampleTables[0].rows, 1204);
    EXPECT_EQ(options.sampleTables[1].schema, "archive");
    EXPECT_EQ(options.sampleTables[1].name, "orders");
    // The faults of a repair check: damage no repair fixes, damage a repair masks, a bad page; and a
    // failing emergency-mode repair, off until given.
    const ServerOptions checks = ParseServerOptions({"--unrepaired-table", "Sales.客户", "--masked-damage=sales.archive.orders",
                                                     "--bad-page", "shop.items=3", "--emergency-repair-fails"});
    EXPECT_EQ(checks.faults.unrepairedTables, std::set<std::string>{TableFaultKey("sales", "dbo", "客户")});
    EXPECT_EQ(checks.faults.maskedTables, std::set<std::string>{TableFaultKey("sales", "archive", "orders")});
    EXPECT_EQ(checks.faults.badPages, (std::map<std::string, std::int64_t>{{TableFaultKey("shop", "dbo", "items"), 3}}));
    EXPECT_TRUE(checks.faults.emergencyRepairFails);
    EXPECT_FALSE(options.faults.emergencyRepairFails);
    // Without the option a few tables, in Chinese and in Latin letters.
    const ServerOptions plain = ParseServerOptions({});
    ASSERT_EQ(plain.sampleTables.size(), 4u);
    EXPECT_EQ(plain.sampleTables[0].name, "客户");
    EXPECT_EQ(plain.sampleTables[1].name, "orders");
    EXPECT_EQ(plain.sampleTables[3].rows, 0);
}

TEST_F(ServerOptionsTest, RefusesWhatItCannotFollow) {
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "x"}, "--port: 'x' is not a whole number"},
        {{"--port", "70000"}, "no such port"},
        {{"--password", "hunter2"}, "never taken on the command line"},
        {{"--password=hunter2"}, "never taken on the command line"},
        {{"--drive", "zz"}, "give LETTER:=FOLDER"},
        {{"--default-log-folder"}, "--default-log-folder needs a value"},
        {{"--default-log-folder="}, "--default-log-folder: the folder is empty"},
        {{"--fail-statement", "1:5808"}, "expected a ':'"},
        {{"--model-size", "0"}, "--model-size: '0' is not a whole number of at least 1"},
        {{"--model-size", "3MB"}, "--model-size: '3MB' is not a whole number"},
        {{"--dump-tables="}, "--dump-tables: the folder is empty"},
        {{"--bulk-quoted-empty-null=yes"}, "unknown option"},
        {{"--status-needs-restart=yes"}, "unknown option"},
        {{"--open-error", "sales"}, "--open-error: expected NAME:OSERROR in 'sales'"},
        {{"--open-error", "sales:4"}, "--open-error: operating-system error 4 is none of 2, 3, 5, 32"},
        {{"--open-error", "sales:0x5"}, "--open-error: '0x5' is not a whole number"},
        {{"--open-error", ":5"}, "--open-error: the database name is empty"},
        {{"--open-error"}, "--open-error needs a value"},
        {{"--read-only-primary="}, "--read-only-primary: the database name is empty"},
        {{"--encrypted="}, "--encrypted: the database name is empty"},
        {{"--availability-group="}, "--availability-group: the database name is empty"},
        {{"--mirrored"}, "--mirrored needs a value"},
        {{"--memory-optimized="}, "--memory-optimized: the database name is empty"},
        {{"--damaged-table", "sales.orders"}, "--damaged-table: expected DATABASE.TABLE=ROWS in 'sales.orders'"},
        {{"--damaged-table", "sales=3"}, "--damaged-table: expected DATABASE.TABLE in 'sales'"},
        {{"--damaged-table", ".orders=3"}, "--damaged-table: expected DATABASE.TABLE in '.orders'"},
        {{"--damaged-table", "sales.a.b.c=3"}, "expected DATABASE.TABLE or DATABASE.SCHEMA.TABLE"},
        {{"--damaged-table", "sales..orders=3"}, "expected DATABASE.TABLE or DATABASE.SCHEMA.TABLE"},
        {{"--damaged-table", "sales.orders=-1"}, "--damaged-table: '-1' is not a whole number of at least 0"},
        {{"--unreadable-table", "sales"}, "--unreadable-table: expected DATABASE.TABLE in 'sales'"},
        {{"--unrepaired-table", "sales"}, "--unrepaired-table: expected DATABASE.TABLE in 'sales'"},
        {{"--masked-damage", "sales..x"}, "expected DATABASE.TABLE or DATABASE.SCHEMA.TABLE"},
        {{"--bad-page", "sales.orders"}, "--bad-page: expected DATABASE.TABLE=ROWS in 'sales.orders'"},
        {{"--bad-page", "sales.orders=x"}, "--bad-page: 'x' is not a whole number of at least 0"},
        {{"--emergency-repair-fails=sales"}, "unknown option"},
        {{"--unreadable-table", "sales."}, "expected DATABASE.TABLE or DATABASE.SCHEMA.TABLE"},
        {{"--sample-tables", "orders"}, "--sample-tables: expected NAME=ROWS in 'orders'"},
        {{"--sample-tables", "orders=x"}, "--sample-tables: 'x' is not a whole number"},
        {{"--sample-tables", "orders=1,,b=2"}, "expected NAME=ROWS in ''"},
        {{"--sample-tables", ".orders=1"}, "a table needs a name"},
        {{"--sample-tables", "orders=1,ORDERS=2"}, "comes twice"},
        {{"stray"}, "unknown option 'stray'"},
        {{"--port", "1", "stray"}, "unknown option 'stray'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        try {
            ParseServerOptions(c.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.says));
            EXPECT_THAT(error.what(), ::testing::Not(HasSubstr("hunter2")));
        }
    }
}

}  // namespace
}  // namespace quenlor::testserver
