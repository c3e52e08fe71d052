#pragma once

// The English texts of what a repair check cost: rows per table before and after it.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::en::CostText {

inline constexpr std::string_view kSameRows = "Every table has as many rows as before the repair.";
inline constexpr std::string_view kNoTables = "The database has no user tables.";
inline std::string TablesLostRows(std::size_t tables, std::string_view rows, bool approximate) {
    return std::to_string(tables) + (tables == 1 ? " table has" : " tables have") + " fewer rows, " +
           (approximate ? "about " : "") + std::string(rows) + (rows == "1" ? " row" : " rows") + " in all";
}
inline std::string IndexesRebuilt(int indexes) {
    return std::to_string(indexes) + (indexes == 1 ? " index" : " indexes") + " rebuilt";
}
inline constexpr std::string_view kSameRowsAs = "Every table has as many rows as before the repair";
inline std::string ApproximateTables(std::size_t tables) {
    return std::to_string(tables) + (tables == 1 ? " table" : " tables") + " could not be counted and " +
           (tables == 1 ? "was" : "were") + " compared by the row counts in the catalogue (approximate)";
}
inline constexpr std::string_view kListSeparator = "; ";
inline constexpr std::string_view kEnd = ".";
inline constexpr std::string_view kApproximate = "about ";
inline constexpr std::string_view kUnreadableBefore = "unreadable before the repair";
inline constexpr std::string_view kUnknown = "unknown";
inline constexpr std::string_view kNothingDone = "nothing";
inline std::string ErrorsFound(int errors, int repaired) {
    return std::to_string(errors) + (errors == 1 ? " error" : " errors") + " found, " + std::to_string(repaired) +
           " repaired";
}
inline std::string StillFound(int errors) {
    return "the verifying check still finds " + std::to_string(errors) + (errors == 1 ? " error" : " errors");
}
// The columns of the report's table and of the CSV file.
inline constexpr std::string_view kTableColumn = "Table";
inline constexpr std::string_view kBeforeColumn = "Rows before repair";
inline constexpr std::string_view kAfterColumn = "Rows after repair";
inline constexpr std::string_view kLostColumn = "Rows lost";
inline constexpr std::string_view kDoneColumn = "What the repair check did";
inline constexpr std::string_view kReportHeading =
    "What the repair cost (each table's rows before and after the repair):";
// The counting itself.
inline constexpr std::string_view kStepCountBefore = "Count the tables' rows (before the repair check)";
inline constexpr std::string_view kStepCountAfter = "Count the tables' rows (after the repair check)";
inline std::string CountStatus(std::string_view table, std::size_t number, std::size_t of) {
    return "Counting the tables' rows: " + std::string(table) + " (" + std::to_string(number) + "/" +
           std::to_string(of) + ")…";
}
inline constexpr std::string_view kConfirmStopCount =
    "Stop counting the tables' rows? The remaining tables are reported by the row counts in the catalogue "
    "(approximate), and the repair goes on as usual.";
inline constexpr std::string_view kCountStopped = "counting stopped";
inline constexpr std::string_view kCountOutOfTime = "counting ran out of time";
inline constexpr std::string_view kNotCounted = "not counted";
inline constexpr std::string_view kCsvSaved = "Each table's row counts also saved to: ";

}  // namespace quenlor::en::CostText
