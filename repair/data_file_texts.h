#pragma once

#include <string_view>

namespace quenlor {

// The window's texts about a chosen file, before it is touched.
namespace DataFileText {
inline constexpr std::string_view kSeparator = " · ";
inline constexpr std::string_view kUnrecognised = "无法识别的文件头（文件可能已损坏）";
inline constexpr std::string_view kProduct = "SQL Server";
inline constexpr std::string_view kDataFile = "数据文件";
inline constexpr std::string_view kLogFile = "SQL Server 日志文件";
inline constexpr std::string_view kSecondaryDataFile = "SQL Server 辅助数据文件";
inline constexpr std::string_view kBackupFile = "SQL Server 备份文件";
// After kDataFile when the version names no known release: "（版本 999）".
inline constexpr std::string_view kVersionOpen = "（版本 ";
inline constexpr std::string_view kVersionClose = "）";
inline constexpr std::string_view kDatabase = "数据库 ";
inline constexpr std::string_view kCleanlyShutDown = "已正常关闭";
inline constexpr std::string_view kNotCleanlyShutDown = "未正常关闭";
inline constexpr std::string_view kBootPageUnreadable = "无法读取引导页（文件可能已损坏）";
inline constexpr std::string_view kBootPageDamaged = "引导页校验和不符（文件可能已损坏）";
inline constexpr std::string_view kStoredName = "文件中的数据库名：";
inline constexpr std::string_view kGigabytes = " GB";
inline constexpr std::string_view kMegabytes = " MB";
}  // namespace DataFileText

}  // namespace quenlor
