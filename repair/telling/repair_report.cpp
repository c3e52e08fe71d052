// The report of a run as text.

#include "repair/telling/repair_report.h"

#include "repair/telling/cost_texts.h"
#include "repair/telling/data_file_texts.h"
#include "repair/telling/refusal_texts.h"
#include "repair/telling/report_texts.h"
#include "repair/telling/status_texts.h"

#include <cstdio>

namespace quenlor {

using namespace ReportText;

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
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(duration.count()) / 1000.0);
        return Seconds(std::string_view(text));
    }
    return FormatElapsed(std::chrono::duration_cast<std::chrono::seconds>(duration));
}

std::string OutcomeText(const ReportStep& step) {
    switch (step.outcome) {
    case ReportStep::Outcome::Done:
        return kDone.str();
    case ReportStep::Outcome::Failed:
        return Failed(step.problem);
    case ReportStep::Outcome::Stopped:
        return kStopped.str();
    case ReportStep::Outcome::Skipped:
        return kSkipped.str();
    }
    return {};
}

std::string MessageLine(const ServerMessage& m) {
    return "    " + Message(m.number, m.severity, m.state, m.text) + "\n";
}

}  // namespace

std::string FormatTime(const LocalTime& t) {
    return Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2) + " " + Digits(t.hour, 2) + ":" +
           Digits(t.minute, 2) + ":" + Digits(t.second, 2);
}

std::string BatchStepName(int batch) {
    return StepName(quenlor::BatchStep(batch));
}

std::string FormatReport(const RepairReport& r) {
    std::string text = kTitle + "\n\n";
    text += kDatabase + r.databaseName + "\n";
    text += kDataFile + r.dataFilePath + "\n";
    text += Server(r.serverName, r.userName) + "\n";
    if (!r.connection.empty()) text += r.connection + "\n";
    text += Started(FormatTime(r.started), FormatDuration(r.duration)) + "\n";

    if (!r.dataFileFacts.empty()) {
        text += "\n" + kDataFileFacts + "\n";
        for (const std::string& fact : r.dataFileFacts) text += "  " + fact + "\n";
    }
    if (!r.databaseFiles.empty()) {
        text += "\n" + DatabaseFilesText::kReportHeading + "\n";
        for (const std::string& line : r.databaseFiles) text += "  " + line + "\n";
    }
    if (!r.way.empty()) text += kWay + r.way + "\n";

    text += "\n" + kOutcome + "\n";
    for (const std::string& line : r.outcome) text += "  " + line + "\n";
    if (!r.optionsAfterReset.empty()) text += "  " + r.optionsAfterReset + "\n";

    if (!r.checkLines.empty()) {
        text += "\n" + kChecks + "\n";
        for (const std::string& line : r.checkLines) text += "  " + line + "\n";
    }

    if (!r.costLine.empty()) {
        text += "\n" + CostText::kReportHeading + "\n  " + r.costLine + "\n";
        for (const std::string& line : r.costTable) text += "  " + line + "\n";
    }

    text += "\n" + kSteps + "\n";
    for (const ReportStep& step : r.steps)
        text += "  " + Step(step.name, OutcomeText(step), FormatDuration(step.duration)) + "\n";

    text += "\n" + kMessages + "\n";
    bool anyMessage = false;
    for (const ReportMessages& group : r.messages) {
        if (group.messages.empty()) continue;
        anyMessage = true;
        text += "  " + MessagesOf(group.step) + "\n";
        for (const ServerMessage& m : group.messages) text += MessageLine(m);
    }
    if (!anyMessage) text += "  " + kNoMessages + "\n";
    if (!r.explanations.empty()) {
        text += "\n" + RefusalText::kExplained + "\n";
        for (const std::string& line : r.explanations) text += "  " + line + "\n";
    }

    text += "\n";
    text += (r.oldLogPath.empty() ? kNoOldLog.str() : kOldLogAt + r.oldLogPath) + "\n";
    text += (r.safetyCopyPath.empty() ? kNoSafetyCopy.str() : kSafetyCopyAt + r.safetyCopyPath) + "\n";
    for (const std::string& copy : r.secondaryCopyPaths) text += kSafetyCopyAt + copy + "\n";
    for (const std::string& path : r.unfinishedCopiesRemoved) text += kUnfinishedCopyRemoved + path + "\n";
    if (r.checksStopped) text += kChecksStopped + "\n";
    if (r.repairCheckRan) text += DataLossWarning(!r.safetyCopyPath.empty()) + "\n";
    return text;
}

std::string ReportFileStem(std::string_view databaseName, const LocalTime& t) {
    return std::string(databaseName) + "_repair_" + Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + "-" +
           Digits(t.hour, 2) + Digits(t.minute, 2) + Digits(t.second, 2);
}

}  // namespace quenlor
