// A run in English: its plan, its report and its status lines hold no Chinese character, and
// every path, name and statement they quote stays as it is.

#include "platform/errors.h"
#include "platform/text/language.h"
#include "repair/setup/data_file_check.h"
#include "repair/telling/repair_plan.h"
#include "repair/telling/repair_report.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/status_texts.h"
#include "tests/repair/composed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlor {
namespace {

RepairPlanFacts PlanFacts(bool server2000, bool attachFirst, bool copy, bool inPlace) {
    RepairPlanFacts f;
    f.server2000 = server2000;
    f.attachFirst = attachFirst;
    f.inPlace = inPlace;
    f.inPlaceState = "SUSPECT";
    f.databaseName = "sales";
    f.dataFilePath = "/data/sales_Data.MDF";
    f.logPath = "/data/sales_log.ldf";
    f.logBackupPath = "/data/sales_log.ldf_bak";
    f.parkedPath = "/data/sales_Data.mdf1";
    f.copyPath = copy ? "/data/sales_Data.MDF.before-repair" : "";
    f.journalPath = "/data/sales_Data.MDF.repair-journal";
    f.reportPath = "/data/sales_repair_20261215-103005.txt";
    f.stubSecondaries = {{"sales_2", "/data/sales_2.ndf"}};
    f.secondaries = {{"/data/sales_2.ndf", "/data/sales_2.ndf1"}};
    f.secondaryCopyPaths = {"/data/sales_2.ndf.before-repair"};
    f.otherLogs = {{"/logs/l2.ldf", "/logs/l2.ldf_bak"}};
    return f;
}

// A report with every part filled: the file's facts and the database's files, the outcome, the
// cost, each outcome of a step, a server message and its explanation, the files kept and removed,
// the stop and the data-loss warning.
RepairReport FullReport() {
    RepairReport r;
    r.databaseName = "sales";
    r.dataFilePath = "/data/sales_Data.MDF";
    r.serverName = "db01";
    r.userName = "sa";
    r.started = {2026, 12, 15, 10, 30, 5};
    r.duration = std::chrono::minutes(3);
    r.steps = {{BatchStepName(2), ReportStep::Outcome::Done, "", std::chrono::milliseconds(1200)},
               {BatchStepName(5), ReportStep::Outcome::Failed, "Msg 8921", std::chrono::milliseconds(300)},
               {BatchStepName(6), ReportStep::Outcome::Stopped, "", std::chrono::minutes(2)},
               {BatchStepName(8), ReportStep::Outcome::Skipped, "", std::chrono::milliseconds(0)}};
    r.messages = {{BatchStepName(5), {{.number = 8921, .state = 1, .severity = 16, .text = "Check terminated."}}}};
    r.oldLogPath = "/data/sales_log.ldf_bak";
    r.safetyCopyPath = "/data/sales_Data.MDF.before-repair";
    r.secondaryCopyPaths = {"/data/sales_2.ndf.before-repair"};
    r.unfinishedCopiesRemoved = {"/data/old.before-repair"};
    r.repairCheckRan = true;
    r.checksStopped = true;
    DataFileHeader primary;
    primary.kind = DataFileKind::PrimaryData;
    primary.fileHeaderPage = PageCheck::ChecksumPassed;
    primary.bootPage = PageCheck::TornPageBits;
    primary.databaseName = "sales";
    primary.version = 539;
    primary.cleanlyShutDown = false;
    r.dataFileFacts = DataFileFacts(primary);
    r.databaseFiles = {"/data/sales_2.ndf"};
    r.outcome = {"outcome line"};
    r.costLine = "cost line";
    r.costTable = {"dbo.orders | 10 | 9 | 1 | -"};
    r.explanations = {"explanation line"};
    return r;
}

std::string NulRefusal() {
    try {
        BuildConnectionString(std::string("db\0", 3), "sa", "pw");
    } catch (const Exception& error) {
        return error.what();
    }
    return "accepted";
}

TEST(EnglishTexts, APlanAReportAndTheStatusLinesHoldNoChineseAndKeepWhatTheyQuote) {
    const testing::EnglishRun english;
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> quoted;
    };
    const RepairPlanFacts server2000 = PlanFacts(true, false, true, false);
    const std::vector<Case> cases = {
        {"2000 plan", BuildRepairPlan(server2000),
         {"/data/sales_Data.MDF.repair-journal", "/data/sales_log.ldf → /data/sales_log.ldf_bak",
          "/data/sales_Data.mdf1 → /data/sales_Data.MDF.before-repair", "/data/sales_2.ndf1 → /data/sales_2.ndf",
          BuildBatch(2, "sales", server2000.dataFilePath, server2000.logPath).back(), "REPAIR_ALLOW_DATA_LOSS",
          "/data/sales_repair_20261215-103005.txt"}},
        {"later plan with the attach", BuildRepairPlan(PlanFacts(false, true, false, false)),
         {BuildAttachRebuildLog("sales", "/data/sales_Data.MDF", {"/data/sales_2.ndf"}).front(),
          BuildEmergencyRepairCheck("sales"), "/logs/l2.ldf → /logs/l2.ldf_bak"}},
        {"2000 plan in place", BuildRepairPlan(PlanFacts(true, false, true, true)), {"SUSPECT", BuildSetOffline("sales")}},
        {"later plan in place", BuildRepairPlan(PlanFacts(false, false, false, true)), {BuildSetMultiUser("sales")}},
        {"report", FormatReport(FullReport()),
         {"2026-12-15 10:30:05", "db01", "sa", "/data/sales_log.ldf_bak", "/data/sales_Data.MDF.before-repair",
          "/data/sales_2.ndf.before-repair", "/data/old.before-repair", "Msg 8921", "Check terminated.",
          "DBCC CHECKDB", "REPAIR_ALLOW_DATA_LOSS", "539 (SQL Server 2000)", "dbo.orders | 10 | 9 | 1 | -"}},
        {"status lines",
         CopyStatus(std::uint64_t{1} << 30, std::uint64_t{8} << 30, 350.0 * (1 << 20)) + "\n" +
             RepairCheckStatus(2, std::chrono::seconds(751)) + "\n" + EmergencyCheckStatus(std::chrono::seconds(3723)) +
             "\n" + NulRefusal(),
         {"1.0 GB / 8.0 GB", "350 MB/s", "12:31", "1:02:03"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::FirstChineseCharacter(c.text), "") << c.name << ":\n" << c.text;
        for (const std::string& quoted : c.quoted) EXPECT_NE(c.text.find(quoted), std::string::npos) << c.name << ": " << quoted;
    }
}

}  // namespace
}  // namespace quenlor
