// The verdict of a run's checks, from what each check's messages say it found, fixed and left.

#include "repair/server/check_verdict.h"

#include "repair/telling/repair_texts.h"
#include "repair/telling/report_texts.h"
#include "repair/telling/text_parts.h"

#include <algorithm>

namespace quenlor {

namespace {

using namespace RepairText;

constexpr std::size_t kErrorsNamed = 3;
constexpr int kIndexWillBeRebuilt = 8945;

std::string Quoted(const ServerMessage& message) { return std::to_string(message.number) + ": " + message.text; }

// What ended a check, in the server's words or the client's.
std::string CauseOf(const CheckFindings& findings) {
    if (findings.cutOffBy) return Quoted(*findings.cutOffBy);
    return findings.clientError.value_or("");
}

// The first errors a check raised, each with its number.
std::string ErrorsNamed(const std::vector<ServerMessage>& messages) {
    std::vector<std::string> named;
    std::size_t errors = 0;
    for (const ServerMessage& message : messages) {
        if (message.severity <= 10 || message.number == kIndexWillBeRebuilt) continue;
        if (++errors <= kErrorsNamed) named.push_back(Quoted(message));
    }
    std::string text = JoinAll(named, kErrorsSeparator);
    if (errors > kErrorsNamed) {
        text += "…";
    } else if (text.ends_with('.')) {
        text.pop_back();  // the sentence around it ends it
    }
    return text;
}

// The round of each check among its kind: 0 when it is the only one, else 1 and 2.
int RoundOf(const std::vector<RanCheck>& checks, std::size_t index, bool counted) {
    int round = 0;
    int ofKind = 0;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (checks[i].kind != checks[index].kind || (!checks[i].sent && !checks[i].stopped)) continue;
        ++ofKind;
        if (i == index) round = ofKind;
    }
    return ofKind > 1 || counted ? round : 0;
}

// What one check found, as the findings sentence and the report say it.
std::string FoundBy(const std::vector<RanCheck>& checks, std::size_t index, bool counted) {
    const RanCheck& check = checks[index];
    const int round = RoundOf(checks, index, counted);
    const bool repair = check.kind == RanCheck::Kind::Repair;
    if (!check.findings.Completed()) {
        return CheckCutOff(repair ? kRepairCheckName : kVerifyCheckName);
    }
    return repair ? RepairCheckFound(round, check.findings.Found(), check.findings.Fixed())
                  : VerifyCheckFound(round, check.findings.Found());
}

ChecksVerdict Describe(const std::vector<RanCheck>& checks, bool counted) {
    ChecksVerdict verdict;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const RanCheck& check = checks[i];
        if (check.stopped) {
            verdict.lines.push_back(CheckReportLine(check.stepName, ReportText::kStopped.str(), ""));
            continue;
        }
        if (!check.sent) continue;
        const std::string found = FoundBy(checks, i, counted);
        parts.push_back(found);
        verdict.lines.push_back(
            CheckReportLine(check.stepName, found, check.findings.Completed() ? std::string() : CauseOf(check.findings)));
    }
    verdict.findings = FindingsLine(parts);
    return verdict;
}

const RanCheck* Stopped(const std::vector<RanCheck>& checks) {
    for (const RanCheck& check : checks) {
        if (check.stopped) return &check;
    }
    return nullptr;
}

}  // namespace

ChecksVerdict JudgeEmergencyChecks(const std::vector<RanCheck>& checks) {
    ChecksVerdict verdict = Describe(checks, false);
    if (const RanCheck* stopped = Stopped(checks)) {
        verdict.problem = std::string(stopped->kind == RanCheck::Kind::Repair ? kEmergencyCheckStopped : kVerifyCheckStopped);
        return verdict;
    }
    const RanCheck* lastRepair = nullptr;
    const RanCheck* verifyAfter = nullptr;
    for (const RanCheck& check : checks) {
        if (!check.sent) continue;
        if (check.kind == RanCheck::Kind::Repair) {
            lastRepair = &check;
            verifyAfter = nullptr;
        } else if (lastRepair != nullptr) {
            verifyAfter = &check;
        }
    }
    if (lastRepair == nullptr) {
        verdict.problem = std::string(kRepairCheckCutOff);
        return verdict;
    }
    if (!lastRepair->findings.Completed()) {
        verdict.problem = Join(lastRepair->findings.ConnectionEnded() ? kConnectionEndedInCheck : kRepairCheckCutOff,
                               CauseOf(lastRepair->findings));
        verdict.noRepairGetsPast = lastRepair->findings.CutOffForGood();
        return verdict;
    }
    if (verifyAfter == nullptr || !verifyAfter->findings.Completed()) {
        verdict.problem = Join(kVerifyCheckCutOff, verifyAfter ? CauseOf(verifyAfter->findings) : std::string());
        return verdict;
    }
    if (!verifyAfter->findings.ProvesClean()) {
        verdict.problem = VerifyFoundErrors(std::max(verifyAfter->findings.Found(), 1), ErrorsNamed(verifyAfter->messages));
        verdict.noRepairGetsPast = true;
        return verdict;
    }
    verdict.proven = true;
    return verdict;
}

ChecksVerdict JudgeChecks2000(const std::vector<RanCheck>& checks) {
    ChecksVerdict verdict = Describe(checks, true);
    if (Stopped(checks) != nullptr) {
        verdict.problem = std::string(kChecksStopped);
        return verdict;
    }
    const RanCheck* last = nullptr;
    for (const RanCheck& check : checks) {
        if (check.sent) last = &check;
    }
    if (last == nullptr || !last->findings.Completed()) {
        verdict.problem = Join(kRepairCheckCutOff, last ? CauseOf(last->findings) : std::string());
        verdict.noRepairGetsPast = last != nullptr && last->findings.CutOffForGood();
        return verdict;
    }
    const CheckFindings& second = last->findings;
    if (second.Found() > 0 || second.highestSeverity > 10) {
        verdict.problem = SecondCheckFoundErrors(std::max(second.Found(), 1), second.Fixed());
        return verdict;
    }
    verdict.proven = true;
    return verdict;
}

}  // namespace quenlor
