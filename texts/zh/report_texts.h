#pragma once

// The texts of a run's report: its heading lines, steps, server messages and where the files are.

#include <string>
#include <string_view>

namespace quenlor::zh::ReportText {

inline constexpr std::string_view kTitle = "Quenlor 修复报告";
inline constexpr std::string_view kDatabase = "数据库：";
inline constexpr std::string_view kDataFile = "数据文件：";
inline std::string Server(std::string_view server, std::string_view login) {
    return "服务器：" + std::string(server) + "，登录名：" + std::string(login);
}
inline std::string Started(std::string_view time, std::string_view duration) {
    return "开始时间：" + std::string(time) + "，总用时：" + std::string(duration);
}
// A duration below a minute, its seconds given to a tenth: "4.2".
inline std::string Seconds(std::string_view seconds) { return std::string(seconds) + " 秒"; }
inline constexpr std::string_view kDataFileFacts = "数据文件（修复前读取）：";
inline constexpr std::string_view kWay = "修复方式：";
inline constexpr std::string_view kChecks = "各项检查的结果：";
inline constexpr std::string_view kOutcome = "结果：";
inline constexpr std::string_view kSteps = "步骤：";
inline std::string Step(std::string_view step, std::string_view outcome, std::string_view duration) {
    return std::string(step) + "：" + std::string(outcome) + "（" + std::string(duration) + "）";
}
inline constexpr std::string_view kDone = "完成";
inline std::string Failed(std::string_view problem) { return "出错：" + std::string(problem); }
inline constexpr std::string_view kStopped = "已停止";
inline constexpr std::string_view kSkipped = "未执行";
// The name of the step of batch 2 to 8: "第 1 次修复检查（批处理 5）".
inline std::string BatchStep(int batch) {
    static constexpr std::string_view names[] = {"重建日志",         "关闭仅限所有者",         "打开单用户",
                                                 "第 1 次修复检查", "第 2 次修复检查",        "恢复状态并禁止目录更新",
                                                 "关闭单用户"};
    const std::string name(batch >= 2 && batch <= 8 ? names[batch - 2] : "批处理");
    return name + "（批处理 " + std::to_string(batch) + "）";
}
inline constexpr std::string_view kMessages = "服务器消息：";
inline std::string MessagesOf(std::string_view step) { return std::string(step) + "："; }
inline std::string Message(int number, int severity, int state, std::string_view text) {
    return std::to_string(number) + "（级别 " + std::to_string(severity) + "，状态 " + std::to_string(state) + "）：" +
           std::string(text);
}
inline constexpr std::string_view kNoMessages = "（无）";
inline constexpr std::string_view kNoOldLog = "没有原日志文件被移开。";
inline constexpr std::string_view kOldLogAt = "原日志文件保存在：";
inline constexpr std::string_view kNoSafetyCopy = "没有制作修复前的数据文件副本。";
inline constexpr std::string_view kSafetyCopyAt = "修复前的数据文件副本：";
inline constexpr std::string_view kUnfinishedCopyRemoved = "已删除上次未完成的数据文件副本：";
inline constexpr std::string_view kChecksStopped = "修复检查被用户停止：数据库没有完成检查和修复。";
inline std::string DataLossWarning(bool safetyCopy) {
    return std::string("警告：DBCC CHECKDB 的 REPAIR_ALLOW_DATA_LOSS 可能已删除无法修复的行、页或索引项，删除的数据无法由"
                       "修复找回。") +
           (safetyCopy ? "修复前的副本保存了修复前的全部数据。" : "");
}

}  // namespace quenlor::zh::ReportText
