#pragma once

// What a repair check cost: the user tables with their rows before and after it, as the catalogue
// records them and as counted, and what the check's own messages say it did to each, put as one
// line for the result, a table for the report and a CSV file for a spreadsheet. Never a claim beyond
// what was measured: a difference is exact only where the table was counted before and after.

#include "platform/query.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// One user table as the catalogue of a database gives it, and its rows counted where they could be.
struct TableRows {
    std::int64_t objectId = 0;
    std::string schema;
    std::string name;
    std::optional<std::int64_t> catalogue = std::nullopt;  // the catalogue's count (approximate from 2005 on)
    std::optional<std::int64_t> counted = std::nullopt;    // COUNT_BIG(*): exact
    std::string problem = {};  // why it was not counted, in the report's words, when it was not
};

// The rows of the catalogue read (object id, schema, name, rows; several rows of one table, its
// partitions, are added up), in the order read; none when a row does not read.
std::optional<std::vector<TableRows>> TablesOfCatalogue(const ResultSet& set);

// What the repair check's messages say of one object: the errors found, those repaired, and the
// indexes to be rebuilt; and the errors a verifying check after the repair still finds.
struct RepairFindings {
    int errors = 0;
    int repaired = 0;
    int indexesRebuilt = 0;
    int stillFound = 0;
};

// The findings per object id, from the check's messages ("Object ID N" in their texts; "The error has
// been repaired." counts for the object named last before it) or, where the server gave them, from its
// TABLERESULTS rows (read by column name: Error, Level, ObjectId).
std::vector<std::pair<std::int64_t, RepairFindings>> FindingsOf(const std::vector<ServerMessage>& messages,
                                                                 const std::vector<ResultSet>& tableResults = {});

// The findings per object id of several repair checks in turn: the first's whole; of each later one,
// what it repaired, so that an error each check finds and none can repair counts once.
std::vector<std::pair<std::int64_t, RepairFindings>> FindingsOfRepairs(const std::vector<std::vector<ServerMessage>>& checks);

// One table's cost.
struct TableCost {
    std::string schema;
    std::string name;
    std::optional<std::int64_t> before;  // counted, else the catalogue's
    bool beforeApproximate = false;      // the count before failed: the catalogue's figure stands in
    std::string beforeProblem;           // why, in the report's words
    std::optional<std::int64_t> after = std::nullopt;
    bool afterApproximate = false;
    std::optional<std::int64_t> lost = std::nullopt;  // rows fewer after than before; exact when both were counted
    RepairFindings findings = {};
};

// The tables before and after the check, matched by schema and name, with what the check did to each
// and, from the errors per object of a verifying check after it, what is still found.
std::vector<TableCost> CompareTables(const std::vector<TableRows>& before, const std::vector<TableRows>& after,
                                     const std::vector<std::pair<std::int64_t, RepairFindings>>& findings,
                                     const std::vector<std::pair<std::int64_t, RepairFindings>>& verified = {});

// "2 张表少了行，共 1,204 行；1 个索引已重建。", "所有表的行数与修复前相同。", approximate figures marked.
std::string CostLine(const std::vector<TableCost>& costs);

// The report's lines, its heading first, then one per table: name, rows before, after, the
// difference, what the repair did; none without tables.
std::vector<std::string> CostLines(const std::vector<TableCost>& costs);

// The same as CSV (RFC 4180, UTF-8 with a byte order mark so that a spreadsheet reads the Chinese).
std::string CostCsv(const std::vector<TableCost>& costs);

// A row count as the server gives it; none for anything but a whole number.
std::optional<std::int64_t> RowCountOf(std::string_view text);

// 1204 as "1,204".
std::string WithThousands(std::int64_t value);

}  // namespace quenlor
