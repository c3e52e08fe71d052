// The verdict of a run's end from what its final checks read.

#include "repair/server/end_verdict.h"

#include "repair/setup/preflight.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/run_texts.h"
#include "repair/telling/text_parts.h"

#include <algorithm>

namespace quenlor {

namespace {

using namespace RepairText;

constexpr std::string_view kEveryUser = "MULTI_USER";

// The rows of a read's first column; none when the read failed.
std::optional<std::vector<std::string>> FirstColumn(const ReadSet& read) {
    if (!read.set) return std::nullopt;
    std::vector<std::string> values;
    for (const std::vector<std::string>& row : read.set->rows) {
        if (!row.empty()) values.push_back(row.front());
    }
    return values;
}

// What the checks say first: why they prove nothing, and what can still be read out.
void SayChecks(std::vector<std::string>& texts, const std::optional<ChecksVerdict>& checks,
               const std::optional<std::string>& readOut) {
    if (checks && checks->problem) texts.push_back(*checks->problem);
    if (readOut) texts.push_back(*readOut);
}

}  // namespace

std::string LogLookedFor(const LaterEndFacts& facts) {
    if (!facts.attached || facts.reads.size() < 3) return facts.logPath;
    const std::optional<std::vector<std::string>> logs = FirstColumn(facts.reads[2]);
    return logs && !logs->empty() ? logs->front() : facts.logPath;
}

EndVerdict JudgeLaterEnd(const LaterEndFacts& facts) {
    EndVerdict verdict;
    const std::string& name = facts.databaseName;
    const auto read = [&](std::size_t index) { return index < facts.reads.size() ? facts.reads[index] : ReadSet{}; };
    const ReadValue state = FirstValue(read(0), NotInCatalogue("sys.databases", name));
    const ReadValue access = FirstValue(read(1), NotInCatalogue("sys.databases", name));
    const std::optional<std::vector<std::string>> logs = FirstColumn(read(2));
    std::vector<std::string> problems;
    if (!logs && !read(2).problem.empty()) AddDistinct(problems, read(2).problem);
    std::optional<std::string> unreadable;
    if (!read(3).problem.empty()) unreadable = read(3).problem;

    std::vector<std::string> notInService;
    for (const auto& [value, wanted] : {std::pair{&state, kOnline}, std::pair{&access, kEveryUser}}) {
        if (!value->value) {
            AddDistinct(problems, value->problem);
        } else if (*value->value != wanted) {
            notInService.push_back(value->value->empty() ? "NULL" : *value->value);
        }
    }

    // After a repair, the log at the path the stub registered, new; after the attach, the log the
    // server names, present.
    const std::string namedLog = LogLookedFor(facts);
    bool logProven = false;
    bool logNew = false;
    if (facts.attached) {
        logProven = logs && !logs->empty() && facts.namedLogExists;
        logNew = logProven && ((namedLog == facts.logPath && facts.logPathFreeBefore) || facts.attachSaidNewLog);
        if (logs && logs->empty()) AddDistinct(problems, NoLogRegistered(name));
    } else {
        logProven = facts.newLog && (!logs || std::find(logs->begin(), logs->end(), facts.logPath) != logs->end());
    }

    std::vector<std::string>& end = verdict.texts;
    SayChecks(end, facts.checks, facts.readOut);
    if (!logProven && (logs || !facts.attached)) end.push_back(Join(kLogNotRebuilt, namedLog));
    if (!notInService.empty()) end.push_back(Join(kRepairIncomplete, JoinAll(notInService, RunText::kStateSeparator)));
    if (!problems.empty()) end.push_back(Join(kStatusUnreadable, JoinAll(problems, RunText::kProblemSeparator)));
    if (unreadable) end.push_back(Join(kDatabaseUnreadable, *unreadable));
    if (logProven && notInService.empty() && problems.empty() && !unreadable && (!facts.checks || facts.checks->proven)) {
        verdict.proven = true;
        if (!facts.attached) {
            end.emplace_back(kRepairDone);
        } else if (logNew) {
            end.push_back(Join(kAttachedWithNewLog, Join(kNewLogAt, namedLog)));
        } else {
            end.push_back(Join(kAttachedWithItsLog, Join(kLogAt, namedLog)));
        }
    }
    return verdict;
}

EndVerdict JudgeEnd2000(const End2000Facts& facts) {
    EndVerdict verdict;
    std::vector<std::string> notInService;
    std::vector<std::string> problems;
    if (facts.status.value) {
        const std::optional<long> bits = Number(*facts.status.value);
        if (!bits) {
            AddDistinct(problems, "status " + *facts.status.value);
        } else if ((*bits & kStatusNotInService) != 0) {
            notInService.push_back(*facts.status.value);
        }
    } else {
        AddDistinct(problems, facts.status.problem);
    }
    if (facts.liveState.value) {
        if (*facts.liveState.value != kOnline)
            notInService.push_back(facts.liveState.value->empty() ? "NULL" : *facts.liveState.value);
    } else {
        AddDistinct(problems, facts.liveState.problem);
    }

    std::vector<std::string>& end = verdict.texts;
    SayChecks(end, facts.checks, facts.readOut);
    if (!facts.newLog) end.push_back(Join(kLogNotRebuilt, facts.logPath));
    if (!notInService.empty()) end.push_back(Join(kRepairIncomplete, JoinAll(notInService, RunText::kStateSeparator)));
    if (!problems.empty()) end.push_back(Join(kStatusUnreadable, JoinAll(problems, RunText::kProblemSeparator)));
    if (facts.unreadable) end.push_back(Join(kDatabaseUnreadable, *facts.unreadable));
    if (facts.newLog && notInService.empty() && problems.empty() && !facts.unreadable && facts.checks &&
        facts.checks->proven) {
        end.emplace_back(kRepairDone);
        verdict.proven = true;
    }
    return verdict;
}

}  // namespace quenlor
