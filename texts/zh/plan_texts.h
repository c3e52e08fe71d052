#pragma once

// The texts of a run's plan, as the user confirms it before anything is touched.

#include <string>
#include <string_view>

namespace quenlor::zh::PlanText {

inline std::string Heading(std::string_view database, std::string_view dataFile) {
    return "修复计划：数据库 " + std::string(database) + "，数据文件 " + std::string(dataFile);
}
inline constexpr std::string_view kServer2000 = "服务器：SQL Server 2000 一代（占位数据库、重建日志、两次修复检查）";
inline constexpr std::string_view kLaterServer = "服务器：SQL Server 2005 及以后";
inline std::string InPlace(std::string_view state, std::string_view logPath) {
    return "就地修复服务器上已登记的数据库（状态：" + std::string(state) + "），不移动文件，不创建占位数据库；日志文件：" +
           std::string(logPath);
}
inline std::string Journal(std::string_view path) { return "修复记录：" + std::string(path) + "（运行结束时删除）"; }
// A step that moves or copies a file: "移开数据文件：/a → /b".
inline std::string FileStep(std::string_view what, std::string_view from, std::string_view to) {
    return std::string(what) + "：" + std::string(from) + " → " + std::string(to);
}
inline constexpr std::string_view kMoveOldLogIfThere = "移开原日志文件（存在时）";
inline constexpr std::string_view kMoveOldLog = "移开原日志文件";
inline constexpr std::string_view kMoveDataFile = "移开数据文件";
inline constexpr std::string_view kMoveSecondary = "移开辅助数据文件";
inline constexpr std::string_view kCopyDataFile = "复制数据文件";
inline constexpr std::string_view kCopySecondary = "复制辅助数据文件";
inline std::string SwapBack(std::string_view dataFile, std::string_view log, std::string_view parked) {
    return "删除服务器创建的占位文件 " + std::string(dataFile) + " 和 " + std::string(log) + "，数据文件移回：" +
           std::string(parked) + " → " + std::string(dataFile);
}
inline std::string SwapBackSecondary(std::string_view path, std::string_view aside) {
    return "删除占位文件 " + std::string(path) + "，辅助数据文件移回：" + std::string(aside) + " → " + std::string(path);
}
// A step whose statements follow it, one a line.
inline std::string StatementsOf(std::string_view step) { return std::string(step) + "："; }
inline constexpr std::string_view kRebuildLogInPlace = "重建日志：以下语句中服务器尚未生效的，逐条单独发送：";
inline constexpr std::string_view kSentAgainAlone = "（服务器未执行的语句会再单独发送一次）";
inline constexpr std::string_view kEmergencyRepair =
    "以紧急模式打开数据库，执行修复检查，再用不修复的检查验证修复结果（验证检查仍发现错误时，再执行一次修复检查和验证检查）：";
inline constexpr std::string_view kMultiUser = "恢复多用户访问（修复检查失败或被停止时也执行）：";
inline constexpr std::string_view kStub2000 = "创建占位数据库（批处理 1）：";
inline constexpr std::string_view kStub = "创建占位数据库：";
inline constexpr std::string_view kAttach = "附加数据库并重建日志（不删除数据）：";
inline constexpr std::string_view kIfAttachRefused = "服务器拒绝附加时，改为紧急模式修复：";
inline constexpr std::string_view kOfflineForCopy = "使数据库脱机以复制数据文件：";
inline std::string RemoveUnfinishedCopy(std::string_view path) {
    return "删除上次运行未完成的数据文件副本：" + std::string(path);
}
inline std::string FinishCutShort(std::string_view journal) {
    return "按修复记录从中断处完成被中断的修复：" + std::string(journal) + "（运行结束时删除）";
}
inline std::string UndoCutShort(std::string_view journal) {
    return "按修复记录撤销被中断的修复：" + std::string(journal) + "（运行结束时删除）";
}
inline constexpr std::string_view kStubOffline = "使占位数据库脱机：";
inline constexpr std::string_view kUpdatesOff = "重新禁止更新系统目录：";
inline constexpr std::string_view kDetach = "使数据库脱离服务器（先脱机，再分离；从不删除数据库）：";
inline std::string DeleteServerFile(std::string_view path) { return "删除服务器创建的日志文件：" + std::string(path); }
inline constexpr std::string_view kMoveBack = "移回文件";
inline constexpr std::string_view kWriteReport = "写入运行报告：";
inline constexpr std::string_view kCheckAndReport = "检查修复结果，写入运行报告：";
inline constexpr std::string_view kNoCopy = "不复制数据文件。";
inline constexpr std::string_view kDataLossWarning =
    "警告：修复检查 DBCC CHECKDB 使用 REPAIR_ALLOW_DATA_LOSS，可能删除数据：服务器无法修复的行、页和索引项会被删除，"
    "丢失的日志中尚未写入数据文件的事务也无法找回。";

}  // namespace quenlor::zh::PlanText
