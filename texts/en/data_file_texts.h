#pragma once

// The texts that describe a data file and the verdicts on it.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::en {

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

}  // namespace quenlor::en

namespace quenlor::en {

// The texts of the check of the chosen file at a run's start.
namespace FileCheckText {
inline constexpr std::string_view kUnreadable = "无法读取所选文件的开头，修复已停止，未做任何修改：";
inline constexpr std::string_view kLineUnreadable = "无法读取所选文件";
inline constexpr std::string_view kLogFile =
    "所选文件是日志文件，不是主数据文件（.mdf），修复已停止，未做任何修改。";
inline constexpr std::string_view kSecondaryDataFile =
    "所选文件是辅助数据文件（.ndf），不是主数据文件（.mdf），修复已停止，未做任何修改。";
inline constexpr std::string_view kBackupFile =
    "所选文件是备份文件，不是主数据文件（.mdf），修复已停止，未做任何修改。";
inline constexpr std::string_view kUnrecognisedQuestion =
    "无法识别数据文件的文件头（文件可能已损坏）。仍要继续修复吗？";
// "此数据文件来自 SQL Server 2019（版本 904），服务器 SQL Server 2000 无法打开它，未做任何修改。"
inline constexpr std::string_view kFrom = "此数据文件来自 ";
inline constexpr std::string_view kOfVersion = "此数据文件的版本为 ";
inline constexpr std::string_view kServer = "，服务器 ";
inline constexpr std::string_view kCannotOpen = " 无法打开它，未做任何修改。";
inline constexpr std::string_view kOpenedBy = "能打开它的服务器：";
inline constexpr std::string_view kOpenedByNone = "本工具所知的服务器都不能打开它。";
inline constexpr std::string_view kListSeparator = "、";
inline constexpr std::string_view kUpgradeOpen = "服务器会把此数据文件升级到 ";
inline constexpr std::string_view kUpgradeClose =
    " 的格式，升级不可撤销，之后只能用修复前的副本回到原来的版本。是否继续？";
// The way on servers from 2005 on.
inline constexpr std::string_view kWayAttachClean = "数据文件已正常关闭：先尝试无损附加并重建日志";
inline constexpr std::string_view kWayAttachUnknown = "无法得知数据文件是否正常关闭：先尝试无损附加并重建日志";
inline constexpr std::string_view kWayEmergency =
    "数据文件未正常关闭，服务器会拒绝附加：直接以紧急模式修复";
}  // namespace FileCheckText

}  // namespace quenlor::en

namespace quenlor::en {

// The texts about a database's other files, learned from its primary file before anything moves.
namespace DatabaseFilesText {
inline std::string FileCount(std::string_view database, std::size_t dataFiles, std::size_t logFiles) {
    return "数据库 " + std::string(database) + " 有 " + std::to_string(dataFiles) + " 个数据文件、" +
           std::to_string(logFiles) + " 个日志文件。";
}
inline constexpr std::string_view kListUnknown =
    "服务器未能读出主数据文件中的文件列表，按一个数据文件和一个日志文件修复。";
inline std::string SecondaryMissing(std::string_view database, std::string_view fileName, std::string_view recorded,
                                    std::string_view folder) {
    return "数据库 " + std::string(database) + " 还有数据文件 " + std::string(fileName) + "（记录的位置 " +
           std::string(recorded) + "），在 " + std::string(folder) + " 中找不到，修复已停止，未做任何修改。";
}
inline std::string SecondaryInUse(std::string_view database, std::string_view path, std::string_view user) {
    return "数据库 " + std::string(database) + " 的数据文件 " + std::string(path) + " 正由服务器上的数据库 " +
           std::string(user) + " 使用，修复已停止，未做任何修改。";
}
inline std::string NotItsSecondary(std::string_view database, std::string_view path) {
    return "文件 " + std::string(path) + " 不是数据库 " + std::string(database) +
           " 的辅助数据文件（它的文件头不符），修复已停止，未做任何修改。";
}
// The report's lines, one per file.
inline constexpr std::string_view kReportHeading = "数据库的文件（修复前）：";
inline constexpr std::string_view kDataFile = "数据文件 ";
inline constexpr std::string_view kPrimary = "（主数据文件）";
inline constexpr std::string_view kLogFile = "日志文件 ";
inline constexpr std::string_view kRecordedAt = "：记录的位置 ";
inline constexpr std::string_view kNowAt = "，现在的位置 ";
inline constexpr std::string_view kNotFound = "，找不到";
}  // namespace DatabaseFilesText

}  // namespace quenlor::en
