// The plan of a run as the user confirms it.

#include "repair/repair_plan.h"

#include "repair/repair_report.h"
#include "repair/repair_statements.h"

#include <vector>

namespace quenlor {

namespace {

constexpr const char* kStepIndent = "  ";
constexpr const char* kStatementIndent = "      ";

// Collects the plan's text and numbers its steps. The helpers below share one object by reference,
// so the numbering runs on from one to the next; Line and Statements leave the count alone.
class PlanText {
public:
    void Line(const std::string& text) { text_ += text + "\n"; }
    void Step(const std::string& text) { text_ += kStepIndent + std::to_string(++step_) + ". " + text + "\n"; }
    void Statements(const std::vector<std::string>& statements) {
        for (const std::string& statement : statements) text_ += kStatementIndent + statement + "\n";
    }
    std::string Text() const { return text_; }

private:
    std::string text_;
    int step_ = 0;
};

// Builds only the wording of a move; no file is touched here.
std::string Move(const std::string& what, const std::string& from, const std::string& to) {
    return what + "：" + from + " → " + to;
}

void StubSwap(PlanText& plan, const RepairPlanFacts& f, const std::string& stubStep,
              const std::vector<std::string>& stub) {
    plan.Step(stubStep);
    plan.Statements(stub);
    plan.Step("删除服务器创建的占位文件 " + f.dataFilePath + " 和 " + f.logPath + "，数据文件移回：" + f.parkedPath +
              " → " + f.dataFilePath);
    for (const FilePlace& secondary : f.secondaries)
        plan.Line("    删除占位文件 " + secondary.path + "，辅助数据文件移回：" + secondary.aside + " → " + secondary.path);
}

// The secondary data files go aside with the primary, and each is copied where the primary is.
void MoveSecondaries(PlanText& plan, const RepairPlanFacts& f) {
    for (const FilePlace& secondary : f.secondaries) plan.Step(Move("移开辅助数据文件", secondary.path, secondary.aside));
}

void CopySecondaries(PlanText& plan, const RepairPlanFacts& f, bool parked) {
    for (std::size_t i = 0; i < f.secondaries.size() && i < f.secondaryCopyPaths.size(); ++i) {
        plan.Step("复制辅助数据文件：" + (parked ? f.secondaries[i].aside : f.secondaries[i].path) + " → " +
                  f.secondaryCopyPaths[i]);
    }
}

std::vector<std::string> SecondaryPaths(const RepairPlanFacts& f) {
    std::vector<std::string> paths;
    for (const FilePlace& secondary : f.secondaries) paths.push_back(secondary.path);
    return paths;
}

// Batches 2 to 8; what of batch 2 the server leaves undone goes again alone. In place, batch 2
// is not sent whole: only its statements whose effect the server does not show yet, each alone.
void Server2000Batches(PlanText& plan, const RepairPlanFacts& f) {
    // Batch 1 creates the stub and is listed by Server2000Steps; an in-place repair has no stub,
    // so both ways start at 2.
    for (int batch = 2; batch <= kLastBatch; ++batch) {
        if (batch == 2 && f.inPlace) {
            plan.Step("重建日志：以下语句中服务器尚未生效的，逐条单独发送：");
        } else {
            plan.Step(BatchStepName(batch) + "：");
        }
        plan.Statements(BuildBatch(batch, f.databaseName, f.dataFilePath, f.logPath));
        if (batch == 2 && !f.inPlace) plan.Line("    （服务器未执行的语句会再单独发送一次）");
    }
}

// Setting the database online comes first, as an in-place run may just have taken it offline for
// the copy. Single-user access precedes the check because DBCC CHECKDB requires it for a repair.
void EmergencyRepair(PlanText& plan, const RepairPlanFacts& f) {
    const std::string& name = f.databaseName;
    plan.Step("以紧急模式打开数据库并执行修复检查：");
    plan.Statements({BuildSetOnline(name), BuildSetEmergency(name), BuildSetSingleUser(name),
                     BuildEmergencyRepairCheck(name)});
    plan.Step("恢复多用户访问（修复检查失败或被停止时也执行）：");
    plan.Statements({BuildSetMultiUser(name)});
}

void Server2000Steps(PlanText& plan, const RepairPlanFacts& f) {
    plan.Step(Move("移开数据文件", f.dataFilePath, f.parkedPath));
    MoveSecondaries(plan, f);
    if (!f.copyPath.empty()) {
        plan.Step("复制数据文件：" + f.parkedPath + " → " + f.copyPath);
        CopySecondaries(plan, f, true);
    }
    StubSwap(plan, f, "创建占位数据库（批处理 1）：", BuildStub2000(f.databaseName, f.dataFilePath, f.stubSecondaries, true));
    Server2000Batches(plan, f);
}

void LaterServerSteps(PlanText& plan, const RepairPlanFacts& f) {
    const std::string& name = f.databaseName;
    if (!f.copyPath.empty()) {
        plan.Step("复制数据文件：" + f.dataFilePath + " → " + f.copyPath);
        CopySecondaries(plan, f, false);
    }
    if (f.attachFirst) {
        plan.Step("附加数据库并重建日志（不删除数据）：");
        plan.Statements(BuildAttachRebuildLog(name, f.dataFilePath, SecondaryPaths(f)));
        plan.Line("  服务器拒绝附加时，改为紧急模式修复：");
    }
    plan.Step(Move("移开数据文件", f.dataFilePath, f.parkedPath));
    MoveSecondaries(plan, f);
    StubSwap(plan, f, "创建占位数据库：", BuildStubWithLog(name, f.dataFilePath, f.logPath, f.stubSecondaries));
    EmergencyRepair(plan, f);
}

// Nothing moves and no stub is made: the copy is taken with the database offline, then the
// generation's own way from the log rebuild on.
void InPlaceSteps(PlanText& plan, const RepairPlanFacts& f) {
    if (!f.copyPath.empty()) {
        plan.Step("使数据库脱机以复制数据文件：");
        plan.Statements({BuildSetOffline(f.databaseName)});
        plan.Step("复制数据文件：" + f.dataFilePath + " → " + f.copyPath);
        CopySecondaries(plan, f, false);
    }
    if (f.server2000) {
        Server2000Batches(plan, f);
    } else {
        EmergencyRepair(plan, f);
    }
}

}  // namespace

std::string BuildRepairPlan(const RepairPlanFacts& f) {
    PlanText plan;
    plan.Line("修复计划：数据库 " + f.databaseName + "，数据文件 " + f.dataFilePath);
    plan.Line(f.server2000 ? "服务器：SQL Server 2000 一代（占位数据库、重建日志、两次修复检查）"
                           : "服务器：SQL Server 2005 及以后");
    if (f.inPlace) {
        plan.Line("就地修复服务器上已登记的数据库（状态：" + f.inPlaceState + "），不移动文件，不创建占位数据库；日志文件：" +
                  f.logPath);
        InPlaceSteps(plan, f);
    } else {
        plan.Step("修复记录：" + f.journalPath + "（运行结束时删除）");
        plan.Step(Move("移开原日志文件（存在时）", f.logPath, f.logPath + "_bak"));
        for (const FilePlace& log : f.otherLogs) plan.Step(Move("移开原日志文件", log.path, log.aside));
        if (f.server2000) {
            Server2000Steps(plan, f);
        } else {
            LaterServerSteps(plan, f);
        }
    }
    plan.Step("检查修复结果，写入运行报告：" + f.reportPath);
    if (f.copyPath.empty()) plan.Line("不复制数据文件。");
    plan.Line("警告：修复检查 DBCC CHECKDB 使用 REPAIR_ALLOW_DATA_LOSS，可能删除数据：服务器无法修复的行、页和索引项会被删除，"
              "丢失的日志中尚未写入数据文件的事务也无法找回。");
    return plan.Text();
}

}  // namespace quenlor
