// What a check's messages say it found, fixed and left, and the verdict of a run's checks, in the
// order and the words real servers send them (the driver gives the errors before the rest).

#include "repair/server/check_findings.h"
#include "repair/server/check_verdict.h"
#include "repair/server/end_verdict.h"
#include "repair/telling/repair_texts.h"

#include <gtest/gtest.h>

#include <functional>

namespace quenlor {
namespace {

using namespace RepairText;

ServerMessage Msg(int number, int severity, std::string text = "") { return {number, 1, severity, 1, std::move(text)}; }

ServerMessage Found(int allocation, int consistency, std::string database = "sales") {
    return Msg(8989, 10, "CHECKDB found " + std::to_string(allocation) + " allocation errors and " +
                             std::to_string(consistency) + " consistency errors in database '" + database + "'.");
}
ServerMessage Fixed(int allocation, int consistency) {
    return Msg(8912, 10, "CHECKDB fixed " + std::to_string(allocation) + " allocation errors and " +
                             std::to_string(consistency) + " consistency errors in database 'sales'.");
}
const ServerMessage kPage = Msg(8928, 16, "Object ID 5, index ID 0: Page (1:200) could not be processed.");
const ServerMessage kRebuilt = Msg(8945, 16, "Table error: Object ID 5, index ID 1 will be rebuilt.");
const ServerMessage kRepaired = Msg(8911, 10, "The error has been repaired.");
const ServerMessage kNotRepaired = Msg(8922, 10, "Could not repair this error.");

TEST(CheckFindings, CountsComeFromTheSummariesAndTheLinesAfterEachError) {
    struct Case {
        std::string what;
        std::vector<ServerMessage> messages;
        std::optional<std::string> clientError;
        bool completed;
        int found, fixed, left;
        std::optional<int> cutOffBy;
    };
    const Case cases[] = {
        {"a clean check without informational messages", {}, std::nullopt, true, 0, 0, 0, std::nullopt},
        {"all repaired, the errors first as the driver orders them",
         {kPage, kPage, kRebuilt, Msg(7916, 10, "Repair: Deleted record."), kRepaired, kRepaired, Found(0, 2), Fixed(0, 2)},
         "Page (1:200) could not be processed.", true, 2, 2, 0, std::nullopt},
        {"one left", {kPage, kPage, kRepaired, kNotRepaired, Found(0, 2), Fixed(0, 1)}, "x", true, 2, 1, 1, std::nullopt},
        {"no summary: one error each", {kPage, kRepaired}, "x", true, 1, 1, 0, std::nullopt},
        {"a digit in the database's name", {Found(1, 2, "sales2019'x'9"), Fixed(1, 2)}, std::nullopt, true, 3, 3, 0,
         std::nullopt},
        {"a server that speaks Chinese",
         {Msg(8989, 10, "CHECKDB 在数据库 'sales7' 中发现 0 个分配错误和 4 个一致性错误。")}, std::nullopt, true, 4, 0, 4,
         std::nullopt},
        {"the facts could not be collected", {Msg(8921, 16, "Check terminated.")}, "x", false, 0, 0, 0, 8921},
        {"system tables damaged", {kPage, Msg(7985, 16, "System table pre-checks failed.")}, "x", false, 1, 0, 1, 7985},
        {"the emergency repair failed and the connection ended", {Msg(7909, 20, "The emergency-mode repair failed.")}, "x",
         false, 0, 0, 0, 7909},
        {"the file cannot be opened", {Msg(5120, 16, "Unable to open the physical file.")}, "x", false, 0, 0, 0, 5120},
        {"any other refusal", {Msg(5173, 16, "One or more files do not match."), Msg(945, 14, "cannot be opened")}, "x",
         false, 0, 0, 0, 5173},
        {"the client's error alone", {}, "Communication link failure", false, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckFindings findings = ReadCheckFindings(c.messages, c.clientError);
        EXPECT_EQ(findings.Completed(), c.completed);
        EXPECT_EQ(findings.Found(), c.found);
        EXPECT_EQ(findings.Fixed(), c.fixed);
        EXPECT_EQ(findings.Left(), c.left);
        EXPECT_EQ(findings.cutOffBy ? std::optional<int>(findings.cutOffBy->number) : std::nullopt, c.cutOffBy);
    }
}

TEST(CheckFindings, OnlyACompleteSummaryOfNoErrorsWithNothingAboveSeverityTenProves) {
    EXPECT_TRUE(ReadCheckFindings({Msg(2536, 10, "DBCC results for 'sales'."), Found(0, 0)}).ProvesClean());
    EXPECT_FALSE(ReadCheckFindings({}).ProvesClean());  // no summary: the check said nothing
    EXPECT_FALSE(ReadCheckFindings({kPage, Found(0, 1)}, "x").ProvesClean());
    EXPECT_FALSE(ReadCheckFindings({Found(0, 0), Msg(8921, 16, "Check terminated.")}, "x").ProvesClean());
}

RanCheck Ran(RanCheck::Kind kind, std::vector<ServerMessage> messages, std::optional<std::string> clientError = std::nullopt) {
    RanCheck check;
    check.kind = kind;
    check.stepName = kind == RanCheck::Kind::Repair ? "repair" : "verify";
    check.sent = true;
    check.findings = ReadCheckFindings(messages, clientError);
    check.messages = std::move(messages);
    return check;
}
RanCheck Repair(std::vector<ServerMessage> messages) {
    const bool failed = std::any_of(messages.begin(), messages.end(), [](const ServerMessage& m) { return m.severity > 10; });
    return Ran(RanCheck::Kind::Repair, std::move(messages), failed ? std::optional<std::string>("error") : std::nullopt);
}
RanCheck Verify(int errors) {
    std::vector<ServerMessage> messages(static_cast<std::size_t>(errors), kPage);
    messages.push_back(Found(0, errors));
    return Ran(RanCheck::Kind::Verify, messages, errors > 0 ? std::optional<std::string>("error") : std::nullopt);
}
RanCheck StoppedCheck(RanCheck::Kind kind) {
    RanCheck check = Ran(kind, {}, "Operation cancelled by user.");
    check.stopped = true;
    return check;
}

TEST(ChecksVerdict, EmergencyRepairIsProvenOnlyByAVerifyingCheckAfterItsLastRepair) {
    struct Case {
        std::string what;
        std::vector<RanCheck> checks;
        std::optional<std::string> problem;  // none: proven
        std::string findings;
    };
    const std::vector<ServerMessage> repairedTwo = {kPage, kPage, kRepaired, kRepaired, Found(0, 2), Fixed(0, 2)};
    const Case cases[] = {
        {"no damage", {Repair({}), Verify(0)}, std::nullopt, "修复检查未发现错误；验证检查未发现错误。"},
        {"damage all repaired", {Repair(repairedTwo), Verify(0)}, std::nullopt,
         "修复检查发现 2 处错误，已全部修复；验证检查未发现错误。"},
        {"masked damage repaired the second time",
         {Repair(repairedTwo), Verify(1), Repair({kPage, kRepaired, Found(0, 1), Fixed(0, 1)}), Verify(0)}, std::nullopt,
         "第一次修复检查发现 2 处错误，已全部修复；验证检查发现 1 处错误；第二次修复检查发现 1 处错误，已全部修复；第二次验证检查未发现错误。"},
        {"damage left",
         {Repair({kPage, kNotRepaired, Found(0, 1)}), Verify(1), Repair({kPage, kNotRepaired, Found(0, 1)}), Verify(1)},
         VerifyFoundErrors(1, "8928: " + kPage.text.substr(0, kPage.text.size() - 1)), ""},
        {"cut off", {Repair({Msg(8921, 16, "Check terminated.")})},
         std::string(kRepairCheckCutOff) + "8921: Check terminated.", "修复检查没有完成。"},
        {"the connection ended", {Repair({Msg(7909, 20, "The emergency-mode repair failed.")})},
         std::string(kConnectionEndedInCheck) + "7909: The emergency-mode repair failed.", ""},
        {"the verifying check cut off", {Repair({}), Ran(RanCheck::Kind::Verify, {Msg(7985, 16, "pre-checks failed")}, "x")},
         std::string(kVerifyCheckCutOff) + "7985: pre-checks failed", ""},
        {"stopped in the repair", {StoppedCheck(RanCheck::Kind::Repair)}, std::string(kEmergencyCheckStopped), ""},
        {"stopped in the verification", {Repair(repairedTwo), StoppedCheck(RanCheck::Kind::Verify)},
         std::string(kVerifyCheckStopped), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChecksVerdict verdict = JudgeEmergencyChecks(c.checks);
        EXPECT_EQ(verdict.proven, !c.problem);
        EXPECT_EQ(verdict.problem, c.problem);
        if (!c.findings.empty()) {
            EXPECT_EQ(verdict.findings, c.findings);
        }
        EXPECT_EQ(verdict.lines.size(), c.checks.size());
    }
}

// Only what stops every repair offers to read the tables out of the file: not a database in use, not a stop.
TEST(ChecksVerdict, WhatNoRepairGetsPastIsSaid) {
    const std::vector<ServerMessage> left = {kPage, kNotRepaired, Found(0, 1)};
    const std::pair<std::vector<RanCheck>, bool> cases[] = {
        {{Repair(left), Verify(1), Repair(left), Verify(1)}, true},
        {{Repair({Msg(8921, 16, "Check terminated.")})}, true},
        {{Repair({Msg(7909, 20, "The emergency-mode repair failed.")})}, true},
        {{Repair({Msg(7919, 16, "Repair statement not processed. Database needs to be in single user mode.")})}, false},
        {{StoppedCheck(RanCheck::Kind::Repair)}, false},
        {{Repair({}), Verify(0)}, false},
    };
    for (const auto& [checks, noRepairGetsPast] : cases) {
        EXPECT_EQ(JudgeEmergencyChecks(checks).noRepairGetsPast, noRepairGetsPast) << checks.front().messages.size();
    }
}

TEST(ChecksVerdict, OnA2000ServerTheSecondRepairCheckProvesWhenItFindsNothing) {
    const RanCheck first = Repair({kPage, kRepaired, Found(0, 1), Fixed(0, 1)});
    const ChecksVerdict proven = JudgeChecks2000({first, Repair({Found(0, 0)})});
    EXPECT_TRUE(proven.proven);
    EXPECT_EQ(proven.findings, "第一次修复检查发现 1 处错误，已全部修复；第二次修复检查未发现错误。");

    const ChecksVerdict left = JudgeChecks2000({first, Repair({kPage, kRepaired, Found(0, 1), Fixed(0, 1)})});
    EXPECT_FALSE(left.proven);
    EXPECT_EQ(left.problem, SecondCheckFoundErrors(1, 1));

    const ChecksVerdict stopped = JudgeChecks2000({first, StoppedCheck(RanCheck::Kind::Repair)});
    EXPECT_EQ(stopped.problem, std::string(kChecksStopped));
}

ReadSet Rows(std::vector<std::string> values) {
    ResultSet set;
    set.columns = {"value"};
    for (std::string& value : values) set.rows.push_back({std::move(value)});
    return {set, {}};
}

// The end of a run on a server from 2005 on, from what its final checks read: proven only with the
// database online for every user, readable, its log this run's, and the checks' proof when a repair ran.
TEST(EndVerdict, ALaterServersEndIsProvenOnlyByAllItsFacts) {
    struct Case {
        std::string what;
        std::function<void(LaterEndFacts&)> change;
        bool proven;
        std::vector<std::string> texts;
    };
    ChecksVerdict unproven;
    unproven.problem = "修复未完成：验证检查仍发现 1 处错误";
    ChecksVerdict proven;
    proven.proven = true;
    const Case cases[] = {
        {"repaired", [](LaterEndFacts&) {}, true, {std::string(kRepairDone)}},
        {"the checks prove nothing", [&](LaterEndFacts& f) { f.checks = unproven; }, false, {*unproven.problem}},
        {"single user", [](LaterEndFacts& f) { f.reads[1] = Rows({"SINGLE_USER"}); }, false,
         {std::string(kRepairIncomplete) + "SINGLE_USER"}},
        {"no new log", [](LaterEndFacts& f) { f.newLog = false; }, false,
         {std::string(kLogNotRebuilt) + "/data/sales_log.ldf"}},
        {"attached with a new log",
         [](LaterEndFacts& f) {
             f.attached = true;
             f.checks.reset();
         },
         true, {std::string(kAttachedWithNewLog) + std::string(kNewLogAt) + "/data/sales_log.ldf"}},
        {"attached with its own log",
         [](LaterEndFacts& f) {
             f.attached = true;
             f.checks.reset();
             f.reads[2] = Rows({"/logs/sales_log.ldf"});
         },
         true, {std::string(kAttachedWithItsLog) + std::string(kLogAt) + "/logs/sales_log.ldf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaterEndFacts facts;
        facts.databaseName = "sales";
        facts.logPath = "/data/sales_log.ldf";
        facts.logPathFreeBefore = true;
        facts.reads = {Rows({"ONLINE"}), Rows({"MULTI_USER"}), Rows({"/data/sales_log.ldf"}), Rows({"1"})};
        facts.namedLogExists = true;
        facts.newLog = true;
        facts.checks = proven;
        c.change(facts);
        if (facts.attached) facts.logPathFreeBefore = LogLookedFor(facts) == facts.logPath;
        const EndVerdict verdict = JudgeLaterEnd(facts);
        EXPECT_EQ(verdict.proven, c.proven);
        EXPECT_EQ(verdict.texts, c.texts);
    }
}

}  // namespace
}  // namespace quenlor
