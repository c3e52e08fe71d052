// The report of a run as text.

#include "repair/repair_report.h"

#include "repair/cost_texts.h"
#include "repair/data_file_texts.h"
#include "repair/refusal_texts.h"
#include "repair/status_texts.h"

#include <cstdio>

namespace quenlor {

namespace {

std::string Digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}


// Below a minute in tenths of a second, above as minutes and seconds.
std::string FormatDuration(std::chrono::milliseconds duration) {
    if (duration < std::chrono::minutes(1)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f 秒", static_cast<double>(duration.count()) / 1000.0);
        return text;
    }
    return FormatElapsed(std::chrono::duration_cast<std::chrono::seconds>(duration));
}

std::string OutcomeText(const ReportStep& step) {
    switch (step.outcome) {
    case ReportStep::Outcome::Done:
        return "完成";
    case ReportStep::Outcome::Failed:
        return "出错：" + step.problem;
    case ReportStep::Outcome::Stopped:
        return "已停止";
    case ReportStep::Outcome::Skipped:
        return "未执行";
    }
    return {};
}

std::string MessageLine(const ServerMessage& m) {
    return "    " + std::to_string(m.number) + "（级别 " + std::to_string(m.severity) + "，状态 " +
           std::to_string(m.state) + "）：" + m.text + "\n";
}

}  // namespace

std::string FormatTime(const LocalTime& t) {
    return Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2) + " " + Digits(t.hour, 2) + ":" +
           Digits(t.minute, 2) + ":" + Digits(t.second, 2);
}

std::string BatchStepName(int batch) {
    static const char* const names[] = {"重建日志", "关闭仅限所有者", "打开单用户", "第 1 次修复检查",
                                        "第 2 次修复检查", "恢复状态并禁止目录更新", "关闭单用户"};
    const std::string name = batch >= 2 && batch <= 8 ? names[batch - 2] : "批处理";
    return name + "（批处理 " + std::to_string(batch) + "）";
}

std::string FormatReport(const RepairReport& r) {
    std::string text = "Quenlor 修复报告\n\n";
    text += "数据库：" + r.databaseName + "\n";
    text += "数据文件：" + r.dataFilePath + "\n";
    text += "服务器：" + r.serverName + "，登录名：" + r.userName + "\n";
    text += "开始时间：" + FormatTime(r.started) + "，总用时：" + FormatDuration(r.duration) + "\n";

    if (!r.dataFileFacts.empty()) {
        text += "\n数据文件（修复前读取）：\n";
        for (const std::string& fact : r.dataFileFacts) text += "  " + fact + "\n";
    }
    if (!r.databaseFiles.empty()) {
        text += "\n" + std::string(DatabaseFilesText::kReportHeading) + "\n";
        for (const std::string& line : r.databaseFiles) text += "  " + line + "\n";
    }
    if (!r.way.empty()) text += "修复方式：" + r.way + "\n";

    text += "\n结果：\n";
    for (const std::string& line : r.outcome) text += "  " + line + "\n";
    if (!r.optionsAfterReset.empty()) text += "  " + r.optionsAfterReset + "\n";

    if (!r.costLine.empty()) {
        text += "\n" + std::string(CostText::kReportHeading) + "\n  " + r.costLine + "\n";
        for (const std::string& line : r.costTable) text += "  " + line + "\n";
    }

    text += "\n步骤：\n";
    for (const ReportStep& step : r.steps)
        text += "  " + step.name + "：" + OutcomeText(step) + "（" + FormatDuration(step.duration) + "）\n";

    text += "\n服务器消息：\n";
    bool anyMessage = false;
    for (const ReportMessages& group : r.messages) {
        if (group.messages.empty()) continue;
        anyMessage = true;
        text += "  " + group.step + "：\n";
        for (const ServerMessage& m : group.messages) text += MessageLine(m);
    }
    if (!anyMessage) text += "  （无）\n";
    if (!r.explanations.empty()) {
        text += "\n" + std::string(RefusalText::kExplained) + "\n";
        for (const std::string& line : r.explanations) text += "  " + line + "\n";
    }

    text += "\n";
    text += r.oldLogPath.empty() ? "没有原日志文件被移开。\n" : "原日志文件保存在：" + r.oldLogPath + "\n";
    text += r.safetyCopyPath.empty() ? "没有制作修复前的数据文件副本。\n"
                                     : "修复前的数据文件副本：" + r.safetyCopyPath + "\n";
    for (const std::string& copy : r.secondaryCopyPaths) text += "修复前的数据文件副本：" + copy + "\n";
    for (const std::string& path : r.unfinishedCopiesRemoved) text += "已删除上次未完成的数据文件副本：" + path + "\n";
    if (r.checksStopped) text += "修复检查被用户停止：数据库没有完成检查和修复。\n";
    if (r.repairCheckRan)
        text += "警告：DBCC CHECKDB 的 REPAIR_ALLOW_DATA_LOSS 可能已删除无法修复的行、页或索引项，删除的数据无法由"
                "修复找回。" +
                std::string(r.safetyCopyPath.empty() ? "" : "修复前的副本保存了修复前的全部数据。") + "\n";
    return text;
}

std::string ReportFileStem(std::string_view databaseName, const LocalTime& t) {
    return std::string(databaseName) + "_repair_" + Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + "-" +
           Digits(t.hour, 2) + Digits(t.minute, 2) + Digits(t.second, 2);
}

}  // namespace quenlor
