#pragma once

// The texts of a run that carry numbers or join others: the status line's progress, the chosen
// file's facts for the report, the refusals of a NUL in a connection's field, and the separators
// of the lists a run's outcome is made of.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor::zh::RunText {

// The status line while it changes: sizes and times come formatted.
inline std::string CopyStatus(std::string_view copied, std::string_view total,
                              std::optional<std::uint64_t> megabytesPerSecond) {
    std::string text = "正在复制数据文件… " + std::string(copied) + " / " + std::string(total);
    if (megabytesPerSecond) text += "（" + std::to_string(*megabytesPerSecond) + " MB/s）";
    return text;
}
inline std::string RepairCheckStatus(int check, std::string_view elapsed) {
    return "正在执行修复检查（第 " + std::to_string(check) + " 次，共 2 次）… 已用时 " + std::string(elapsed);
}
inline std::string EmergencyCheckStatus(std::string_view elapsed) {
    return "正在执行紧急模式修复检查… 已用时 " + std::string(elapsed);
}
inline std::string SecondEmergencyCheckStatus(std::string_view elapsed) {
    return "正在执行第二次紧急模式修复检查… 已用时 " + std::string(elapsed);
}
// The verifying check takes about as long as the repair check took.
inline std::string VerifyCheckStatus(std::string_view elapsed, std::string_view repairTook) {
    return "正在验证修复结果（DBCC CHECKDB）… 已用时 " + std::string(elapsed) + "，修复检查用时 " + std::string(repairTook);
}

// The chosen file's facts, one line each, as the report lists them.
inline constexpr std::string_view kFileType = "文件类型：";
inline constexpr std::string_view kPrimaryDataFile = "主数据文件";
inline constexpr std::string_view kLogFile = "日志文件";
inline constexpr std::string_view kSecondaryDataFile = "辅助数据文件";
inline constexpr std::string_view kBackupFile = "备份文件";
inline constexpr std::string_view kStoredName = "文件中的数据库名：";
inline constexpr std::string_view kDatabaseVersion = "数据库版本：";
inline constexpr std::string_view kCreateVersion = "创建时的版本：";
// A version with the release that writes it: "539（SQL Server 2000）".
inline std::string VersionOfRelease(int version, std::string_view release) {
    return std::to_string(version) + "（" + std::string(release) + "）";
}
inline constexpr std::string_view kUnknownRelease = "未知版本";
inline constexpr std::string_view kCleanlyShutDown = "已正常关闭：";
inline constexpr std::string_view kYes = "是";
inline constexpr std::string_view kNo = "否";
inline constexpr std::string_view kUnknown = "未知";
inline std::string PageFact(int page, std::string_view check) {
    return "第 " + std::to_string(page) + " 页：" + std::string(check);
}
inline constexpr std::string_view kPageNotRead = "未读到";
inline constexpr std::string_view kPageUnprotected = "无校验和";
inline constexpr std::string_view kPageTornBits = "残缺页保护（未检查）";
inline constexpr std::string_view kChecksumPassed = "校验和相符";
inline constexpr std::string_view kChecksumFailed = "校验和不符";
inline constexpr std::string_view kListEnd = "。";

// A NUL cannot be passed inside a connection string's value.
inline constexpr std::string_view kNulInServerName = "服务器名称中含有空字符，无法连接服务器。";
inline constexpr std::string_view kNulInLogin = "登录名中含有空字符，无法连接服务器。";
inline constexpr std::string_view kNulInPassword = "密码中含有空字符，无法连接服务器。";
inline constexpr std::string_view kNulInConnectionValue = "连接字符串的值中含有空字符。";
inline std::string NoSuchBatch(int batch) { return "没有第 " + std::to_string(batch) + " 批修复语句。"; }

// The lists of an outcome's line: the states that are not in service, the reads that failed, the
// options a status reset left.
inline constexpr std::string_view kStateSeparator = "，";
inline constexpr std::string_view kProblemSeparator = "；";
inline constexpr std::string_view kOptionSeparator = "、";
// What a figure is followed by when it is not what it seems: "约 1,204（修复前无法读取）".
inline std::string FigureNote(std::string_view note) { return "（" + std::string(note) + "）"; }

}  // namespace quenlor::zh::RunText
