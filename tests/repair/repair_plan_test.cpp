#include "repair/telling/repair_plan.h"

#include "repair/telling/repair_report.h"
#include "repair/server/repair_statements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quenlor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

RepairPlanFacts Facts(bool server2000, bool attachFirst, bool copy) {
    RepairPlanFacts facts{server2000,
            attachFirst,
            false,
            "",
            "sales",
            "/data/sales_Data.MDF",
            "/data/sales_log.ldf",
            "/data/sales_Data.mdf1",
            copy ? "/data/sales_Data.MDF.before-repair" : "",
            "/data/sales_Data.MDF.repair-journal",
            "/data/sales_repair_20261215-103005.txt"};
    facts.logBackupPath = "/data/sales_log.ldf_bak";
    return facts;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Where each text first appears, for checking the order of the plan.
std::size_t At(const std::string& plan, const std::string& text) {
    const std::size_t at = plan.find(text);
    EXPECT_NE(at, std::string::npos) << "missing: " << text << "\nin:\n" << plan;
    return at;
}

TEST(RepairPlan, Server2000MovesCopiesThenSendsTheEightBatchesInOrder) {
    const RepairPlanFacts f = Facts(true, false, true);
    const std::string plan = BuildRepairPlan(f);
    EXPECT_EQ(Lines(plan).front(), "修复计划：数据库 sales，数据文件 /data/sales_Data.MDF");
    std::vector<std::string> inOrder = {"/data/sales_Data.MDF.repair-journal",
                                        "/data/sales_log.ldf → /data/sales_log.ldf_bak",
                                        "/data/sales_Data.MDF → /data/sales_Data.mdf1",
                                        "/data/sales_Data.mdf1 → /data/sales_Data.MDF.before-repair"};
    for (int batch = 1; batch <= kLastBatch; ++batch) {
        inOrder.push_back("批处理 " + std::to_string(batch) + "）");
        for (const std::string& statement : BuildBatch(batch, f.databaseName, f.dataFilePath, f.logPath))
            inOrder.push_back("      " + statement + "\n");
        if (batch == 1) inOrder.push_back("/data/sales_Data.mdf1 → /data/sales_Data.MDF");
    }
    inOrder.push_back("/data/sales_repair_20261215-103005.txt");
    inOrder.push_back("REPAIR_ALLOW_DATA_LOSS，可能删除数据");
    std::size_t last = 0;
    for (const std::string& text : inOrder) {
        const std::size_t at = plan.find(text, last);
        ASSERT_NE(at, std::string::npos) << "not in order: " << text << "\nin:\n" << plan;
        last = at;
    }
    EXPECT_THAT(plan, Not(HasSubstr("ATTACH")));
    EXPECT_EQ(plan.back(), '\n');
}

TEST(RepairPlan, LaterServerTriesTheAttachFirstWhenTheFileAllowsIt) {
    const RepairPlanFacts f = Facts(false, true, true);
    const std::string plan = BuildRepairPlan(f);
    const std::string& name = f.databaseName;
    // The copy is of the data file in its place; the attach comes before the park and the stub.
    EXPECT_LT(At(plan, "/data/sales_log.ldf → /data/sales_log.ldf_bak"),
              At(plan, "/data/sales_Data.MDF → /data/sales_Data.MDF.before-repair"));
    EXPECT_LT(At(plan, "/data/sales_Data.MDF → /data/sales_Data.MDF.before-repair"),
              At(plan, BuildAttachRebuildLog(name, f.dataFilePath).front()));
    EXPECT_LT(At(plan, BuildAttachRebuildLog(name, f.dataFilePath).front()), At(plan, "服务器拒绝附加时"));
    EXPECT_LT(At(plan, "服务器拒绝附加时"), At(plan, "/data/sales_Data.MDF → /data/sales_Data.mdf1"));
    std::size_t last = At(plan, "/data/sales_Data.MDF → /data/sales_Data.mdf1");
    std::vector<std::string> statements = BuildStubWithLog(name, f.dataFilePath, f.logPath);
    for (const std::string& s : {BuildSetOnline(name), BuildSetEmergency(name), BuildSetSingleUser(name),
                                 BuildEmergencyRepairCheck(name), BuildSetMultiUser(name)})
        statements.push_back(s);
    for (const std::string& statement : statements) {
        const std::size_t at = plan.find("      " + statement + "\n", last);
        ASSERT_NE(at, std::string::npos) << "not in order: " << statement << "\nin:\n" << plan;
        last = at;
    }
    EXPECT_THAT(plan, HasSubstr("REPAIR_ALLOW_DATA_LOSS，可能删除数据"));
}

TEST(RepairPlan, WithoutTheAttachOrTheCopyNeitherIsPlanned) {
    const std::string later = BuildRepairPlan(Facts(false, false, false));
    EXPECT_THAT(later, Not(HasSubstr("ATTACH")));
    EXPECT_THAT(later, Not(HasSubstr("before-repair")));
    EXPECT_THAT(later, HasSubstr("不复制数据文件。"));
    const std::string old = BuildRepairPlan(Facts(true, false, false));
    EXPECT_THAT(old, Not(HasSubstr("before-repair")));
    EXPECT_THAT(old, HasSubstr("不复制数据文件。"));
}

// A database the server keeps registered on the file, out of service: nothing moves, no stub, no
// journal; the copy with the database offline, then each generation's way from the log rebuild on.
// A database of several files: each secondary is moved, copied and swapped with the primary, the
// stub and the attach name it, and the other old logs go aside.
TEST(RepairPlan, EveryFileOfTheDatabaseIsInThePlan) {
    for (const bool server2000 : {true, false}) {
        SCOPED_TRACE(server2000 ? "2000" : "2019");
        RepairPlanFacts f = Facts(server2000, !server2000, true);
        f.stubSecondaries = {{"sales_2", "/data/sales_2.ndf"}};
        f.secondaries = {{"/data/sales_2.ndf", "/data/sales_2.ndf1"}};
        f.secondaryCopyPaths = {"/data/sales_2.ndf.before-repair"};
        f.otherLogs = {{"/logs/l2.ldf", "/logs/l2.ldf_bak"}};
        const std::string plan = BuildRepairPlan(f);
        EXPECT_THAT(plan, HasSubstr("移开辅助数据文件：/data/sales_2.ndf → /data/sales_2.ndf1"));
        EXPECT_THAT(plan, HasSubstr(" → /data/sales_2.ndf.before-repair"));
        EXPECT_THAT(plan, HasSubstr("辅助数据文件移回：/data/sales_2.ndf1 → /data/sales_2.ndf"));
        EXPECT_THAT(plan, HasSubstr("移开原日志文件：/logs/l2.ldf → /logs/l2.ldf_bak"));
        const std::vector<std::string> stub =
            server2000 ? BuildStub2000("sales", f.dataFilePath, f.stubSecondaries, true)
                       : BuildStubWithLog("sales", f.dataFilePath, f.logPath, f.stubSecondaries);
        EXPECT_THAT(plan, HasSubstr(stub.at(1)));
        if (!server2000) {
            EXPECT_THAT(plan, HasSubstr(BuildAttachRebuildLog("sales", f.dataFilePath, {"/data/sales_2.ndf"}).at(1)));
        }
    }
}

TEST(RepairPlan, InPlaceMovesNothingAndStartsFromTheLogRebuild) {
    for (const bool server2000 : {true, false}) {
        SCOPED_TRACE(server2000 ? "2000" : "2019");
        RepairPlanFacts f = Facts(server2000, false, true);
        f.inPlace = true;
        f.inPlaceState = "SUSPECT";
        f.logPath = "/logs/sales_log.LDF";
        const std::string plan = BuildRepairPlan(f);
        EXPECT_THAT(plan, HasSubstr("（状态：SUSPECT）"));
        EXPECT_THAT(plan, HasSubstr("/logs/sales_log.LDF"));
        EXPECT_THAT(plan, Not(HasSubstr(" → /data/sales_Data.mdf1")));
        EXPECT_THAT(plan, Not(HasSubstr("_bak")));
        EXPECT_THAT(plan, Not(HasSubstr("repair-journal")));
        EXPECT_THAT(plan, Not(HasSubstr("CREATE DATABASE")));
        EXPECT_LT(At(plan, BuildSetOffline("sales")), At(plan, "/data/sales_Data.MDF → /data/sales_Data.MDF.before-repair"));
        if (server2000) {
            EXPECT_LT(At(plan, "/data/sales_Data.MDF.before-repair"),
                      At(plan, BuildBatch(2, f.databaseName, f.dataFilePath, f.logPath).back()));
            // Batch 2 is not sent whole in place: only what the server does not show done yet.
            EXPECT_THAT(plan, HasSubstr("以下语句中服务器尚未生效的，逐条单独发送"));
            EXPECT_THAT(plan, Not(HasSubstr(BatchStepName(2))));
        } else {
            EXPECT_LT(At(plan, "/data/sales_Data.MDF.before-repair"), At(plan, BuildEmergencyRepairCheck("sales")));
        }
        EXPECT_THAT(plan, HasSubstr("REPAIR_ALLOW_DATA_LOSS，可能删除数据"));
    }
}

}  // namespace
}  // namespace quenlor
