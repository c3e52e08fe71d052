// What a repair check cost: the tables read from the catalogue, the check's findings per object, and
// the line, table and CSV that say it, never claiming an exact loss where a count failed.

#include "repair/telling/repair_cost.h"

#include "repair/telling/cost_texts.h"

#include <gtest/gtest.h>

namespace quenlor {
namespace {

using namespace CostText;

ResultSet Catalogue(std::vector<std::vector<std::string>> rows) { return {{"id", "schema", "name", "rows"}, std::move(rows)}; }

TEST(RepairCost, TheCatalogueGivesEachTableOnceWithItsPartitionsAddedUp) {
    const std::optional<std::vector<TableRows>> tables =
        TablesOfCatalogue(Catalogue({{"7", "dbo", "客户", "1200"}, {"9", "sales", "orders", "10"}, {"7", "dbo", "客户", "4"}}));
    ASSERT_TRUE(tables);
    ASSERT_EQ(tables->size(), 2u);
    EXPECT_EQ((*tables)[0].name, "客户");
    EXPECT_EQ((*tables)[0].catalogue, 1204);
    EXPECT_EQ((*tables)[1].schema, "sales");
    for (const ResultSet& broken : {Catalogue({{"x", "dbo", "t", "1"}}), Catalogue({{"1", "dbo", "", "1"}}),
                                    ResultSet{{"id", "name"}, {{"1", "t"}}}}) {
        EXPECT_FALSE(TablesOfCatalogue(broken));
    }
}

// The check's findings per object: from its messages (a repair counts for the error before it), or
// from its TABLERESULTS rows where the server gave them.
TEST(RepairCost, TheChecksFindingsAreCountedPerObject) {
    const std::vector<ServerMessage> said = {
        {8928, 1, 16, 1, "Object ID 7, index ID 0, partition ID 1, alloc unit ID 1 (type In-row data): Page (1:80) could not be processed."},
        {8911, 1, 10, 1, "The error has been repaired."},
        {8928, 1, 16, 1, "Object ID 9, index ID 0 ...: Page (1:81) could not be processed."},
        {8945, 1, 16, 1, "Table error: Object ID 9, index ID 1 will be rebuilt."},
        {8911, 1, 10, 1, "The error has been repaired."},
        {8989, 1, 10, 1, "CHECKDB found 0 allocation errors and 3 consistency errors in database 'sales'."},
    };
    const auto findings = FindingsOf(said);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].first, 7);
    EXPECT_EQ(findings[0].second.errors, 1);
    EXPECT_EQ(findings[0].second.repaired, 1);
    EXPECT_EQ(findings[1].first, 9);
    EXPECT_EQ(findings[1].second.errors, 2);
    EXPECT_EQ(findings[1].second.repaired, 1);
    EXPECT_EQ(findings[1].second.indexesRebuilt, 1);

    // A driver that gives every error first: each repair still goes to an object with an error left.
    const std::vector<ServerMessage> errorsFirst = {
        {8928, 1, 16, 1, "Object ID 7, index ID 0: Page (1:80) could not be processed."},
        {8928, 1, 16, 1, "Object ID 9, index ID 0: Page (1:81) could not be processed."},
        {8928, 1, 16, 1, "Object ID 11, index ID 0: Page (1:82) could not be processed."},
        {7916, 1, 10, 1, "Repair: Deleted record for object ID 7, index ID 0, on page (1:80), slot 0."},
        {8911, 1, 10, 1, "The error has been repaired."},
        {7916, 1, 10, 1, "Repair: Deleted record for object ID 9, index ID 0, on page (1:81), slot 0."},
        {8911, 1, 10, 1, "The error has been repaired."},
        {8911, 1, 10, 1, "The error has been repaired."},
    };
    for (const auto& [id, found] : FindingsOf(errorsFirst)) {
        EXPECT_EQ(found.errors, 1) << id;
        EXPECT_EQ(found.repaired, 1) << id;
    }

    const ResultSet rows{{"Error", "Level", "State", "MessageText", "ObjectId"},
                         {{"8928", "16", "1", "…", "7"}, {"8911", "10", "1", "The error has been repaired.", "0"}}};
    const auto fromRows = FindingsOf(said, {rows});
    ASSERT_EQ(fromRows.size(), 1u);
    EXPECT_EQ(fromRows[0].second.errors, 1);
    EXPECT_EQ(fromRows[0].second.repaired, 1);
}

// The line under the result: what was lost where both counts stand, approximate where a count failed.
TEST(RepairCost, TheLineSaysWhatWasLostAndNoMoreThanWasMeasured) {
    const auto table = [](std::int64_t id, std::string name, std::optional<std::int64_t> counted,
                          std::optional<std::int64_t> catalogue, std::string problem = {}) {
        return TableRows{id, "dbo", std::move(name), catalogue, counted, std::move(problem)};
    };
    struct Case {
        std::string what;
        std::vector<TableRows> before, after;
        std::vector<std::pair<std::int64_t, RepairFindings>> findings;
        std::string line;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing lost", {table(7, "客户", 1204, 1204), table(9, "orders", 10, 10)},
         {table(7, "客户", 1204, 1204), table(9, "orders", 10, 10)}, {}, std::string(kSameRows),
         {"客户 | 1,204 | 1,204 | 0 | 无", "orders | 10 | 10 | 0 | 无"}},
        {"two tables lost rows, an index rebuilt",
         {table(7, "客户", 1204, 1204), table(9, "orders", 5000, 5000), table(11, "产品", 3, 3)},
         {table(7, "客户", 1200, 1200), table(9, "orders", 3800, 3800), table(11, "产品", 3, 3)},
         {{7, {1, 1, 0}}, {9, {2, 2, 1}}},
         "2 张表少了行，共 1,204 行；1 个索引已重建。",
         {"客户 | 1,204 | 1,200 | 4 | 发现 1 处错误，已修复 1 处", "orders | 5,000 | 3,800 | 1,200 | 发现 2 处错误，已修复 2 处；1 个索引已重建",
          "产品 | 3 | 3 | 0 | 无"}},
        {"the count before failed: the catalogue's stands in, marked",
         {table(7, "客户", std::nullopt, 1204, std::string(kUnreadableBefore))}, {table(7, "客户", 1100, 1100)}, {{7, {1, 1, 0}}},
         "1 张表少了行，共约 104 行；1 张表未能清点，按目录中的行数（约数）比较。", {"客户 | 约 1,204（修复前无法读取） | 1,100 | 约 104 | 发现 1 处错误，已修复 1 处"}},
        {"no user table", {}, {}, {}, std::string(kNoTables), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TableCost> costs = CompareTables(c.before, c.after, c.findings);
        EXPECT_EQ(CostLine(costs), c.line);
        std::vector<std::string> lines = CostLines(costs);
        if (!lines.empty()) lines.erase(lines.begin());  // the heading
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(RepairCost, TheCsvIsReadByASpreadsheetAsItIs) {
    const std::vector<TableCost> costs =
        CompareTables({{7, "dbo", "a,\"b\"", 10, 10, {}}, {8, "hr", "人员", 5, std::nullopt, std::string(kUnreadableBefore)}},
                      {{7, "dbo", "a,\"b\"", 8, 8, {}}, {8, "hr", "人员", 5, 5, {}}}, {});
    EXPECT_EQ(CostCsv(costs), "\xEF\xBB\xBF"
                              "表,修复前行数,修复后行数,少了的行数,修复检查所做的\r\n"
                              "\"a,\"\"b\"\"\",10,8,2,无\r\n"
                              "hr.人员,约 5,5,约 0,无\r\n");
    EXPECT_EQ(WithThousands(0), "0");
    EXPECT_EQ(WithThousands(1234567), "1,234,567");
}

}  // namespace
}  // namespace quenlor
