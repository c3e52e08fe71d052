#pragma once

// The texts of what a repair check cost: rows per table before and after it.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::zh::CostText {

inline constexpr std::string_view kSameRows = "所有表的行数与修复前相同。";
inline constexpr std::string_view kNoTables = "数据库中没有用户表。";
inline std::string TablesLostRows(std::size_t tables, std::string_view rows, bool approximate) {
    return std::to_string(tables) + " 张表少了行，共" + (approximate ? "约 " : " ") + std::string(rows) + " 行";
}
inline std::string IndexesRebuilt(int indexes) { return std::to_string(indexes) + " 个索引已重建"; }
inline constexpr std::string_view kSameRowsAs = "所有表的行数与修复前相同";
inline std::string ApproximateTables(std::size_t tables) {
    return std::to_string(tables) + " 张表未能清点，按目录中的行数（约数）比较";
}
inline constexpr std::string_view kListSeparator = "；";
inline constexpr std::string_view kEnd = "。";
inline constexpr std::string_view kApproximate = "约 ";
inline constexpr std::string_view kUnreadableBefore = "修复前无法读取";
inline constexpr std::string_view kUnknown = "未知";
inline constexpr std::string_view kNothingDone = "无";
inline std::string ErrorsFound(int errors, int repaired) {
    return "发现 " + std::to_string(errors) + " 处错误，已修复 " + std::to_string(repaired) + " 处";
}
inline std::string StillFound(int errors) { return "验证检查仍发现 " + std::to_string(errors) + " 处错误"; }
// The columns of the report's table and of the CSV file.
inline constexpr std::string_view kTableColumn = "表";
inline constexpr std::string_view kBeforeColumn = "修复前行数";
inline constexpr std::string_view kAfterColumn = "修复后行数";
inline constexpr std::string_view kLostColumn = "少了的行数";
inline constexpr std::string_view kDoneColumn = "修复检查所做的";
inline constexpr std::string_view kReportHeading = "修复的代价（每张表修复前后的行数）：";
// The counting itself.
inline constexpr std::string_view kStepCountBefore = "清点表的行数（修复检查前）";
inline constexpr std::string_view kStepCountAfter = "清点表的行数（修复检查后）";
inline std::string CountStatus(std::string_view table, std::size_t number, std::size_t of) {
    return "正在清点表的行数：" + std::string(table) + "（" + std::to_string(number) + "/" + std::to_string(of) + "）…";
}
inline constexpr std::string_view kConfirmStopCount =
    "要停止清点表的行数吗？其余的表用目录中的行数（约数）报告，修复照常进行。";
inline constexpr std::string_view kCountStopped = "清点已停止";
inline constexpr std::string_view kCountOutOfTime = "超出清点时间";
inline constexpr std::string_view kNotCounted = "未清点";
inline constexpr std::string_view kCsvSaved = "每张表的行数另存为：";

}  // namespace quenlor::zh::CostText
