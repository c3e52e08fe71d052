// The units a repair run is made of, each alone: the paths of a run, the step runner's scoped
// steps, the file moves with their flushes, and the checks before anything is touched.

#include "platform/errors.h"
#include "repair/files/file_moves.h"
#include "repair/setup/preflight.h"
#include "repair/setup/run_paths.h"
#include "repair/run/step_runner.h"
#include "tests/repair/repair_fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <string>
#include <vector>

namespace quenlor {
namespace {

const LocalTime kStart{2026, 12, 15, 10, 30, 5};

TEST(RunPaths, EveryPathOfARunComesFromTheDataFileTheNameAndTheStart) {
    struct Case {
        std::string dataFile, name;
        std::optional<std::string> registeredLog;
        RunPaths paths;
    };
    const Case cases[] = {
        {"/srv/data/sales_Data.MDF", "sales", std::nullopt,
         {"/srv/data/sales_Data.MDF", "/srv/data/sales_log.ldf", "/srv/data/sales_log.ldf_bak",
          "/srv/data/sales_Data.mdf1", "/srv/data/sales_Data.MDF.repair-journal",
          "/srv/data/sales_repair_20261215-103005"}},
        {"/srv/data/stock", "shop", std::nullopt,
         {"/srv/data/stock", "/srv/data/shop_log.ldf", "/srv/data/shop_log.ldf_bak", "/srv/data/stock.mdf1",
          "/srv/data/stock.repair-journal", "/srv/data/shop_repair_20261215-103005"}},
        // In place the log is where the server registered it.
        {"/srv/data/sales_Data.MDF", "sales", "/logs/sales.ldf",
         {"/srv/data/sales_Data.MDF", "/logs/sales.ldf", "/logs/sales.ldf_bak", "/srv/data/sales_Data.mdf1",
          "/srv/data/sales_Data.MDF.repair-journal", "/srv/data/sales_repair_20261215-103005"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFile);
        const RunPaths paths = PathsOfRun(c.dataFile, c.name, kStart, c.registeredLog);
        EXPECT_EQ(paths.dataFile, c.paths.dataFile);
        EXPECT_EQ(paths.log, c.paths.log);
        EXPECT_EQ(paths.logBackup, c.paths.logBackup);
        EXPECT_EQ(paths.parked, c.paths.parked);
        EXPECT_EQ(paths.journal, c.paths.journal);
        EXPECT_EQ(paths.reportBase, c.paths.reportBase);
    }
}

// A query that says the same messages to every execution, or fails every one; otherwise it answers
// each statement with a result set holding its own text, but for the refused ones, which it answers
// with an error; the first error is raised at the batch's end.
class ScriptedQuery : public Query {
public:
    std::vector<ServerMessage> messages;
    bool fails = false;
    std::set<std::string> refused;
    std::vector<std::vector<std::string>> batches;
    void SetConnectionString(const std::string&) override {}
    void Open() override {}
    void ClearLines() override { lines_.clear(); }
    void AddLine(const std::string& line) override { lines_.push_back(line); }
    std::string Text() const override { return {}; }
    void Execute() override {
        batches.push_back(lines_);
        results_.clear();
        messages_ = messages;
        if (fails) throw DatabaseError("refused");
        std::optional<std::string> firstError;
        for (const std::string& line : lines_) {
            if (refused.count(line)) {
                messages_.push_back({208, 1, 16, 1, "Invalid object name '" + line + "'."});
                if (!firstError) firstError = messages_.back().text;
            } else {
                results_.push_back({{"value"}, {{line}}});
            }
        }
        if (firstError) throw DatabaseError(*firstError);
    }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds>) override { Execute(); }
    void Cancel() override {}
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return results_; }

private:
    std::vector<std::string> lines_;
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> results_;
};

TEST(StepRunner, AStepLeftOpenClosesAsFailedAndMessagesGoUnderTheStepStartedLast) {
    ScriptedQuery query;
    RepairReport report;
    FakeClock clock;
    StepRunner steps(query, report, clock);
    {
        StepRunner::Step done = steps.Start(RunStep::MoveLog);
        done.Done();
        StepRunner::Step left = steps.Start(RunStep::Copy);
    }
    query.messages = {{5029, 1, 10, 1, "The log has been rebuilt."}};
    EXPECT_TRUE(steps.RunReported(RunStep::Stub, {"x"}));
    steps.Read("read", "");
    query.fails = true;
    EXPECT_FALSE(steps.RunReported(RunStep::Swap, {"x"}));
    EXPECT_TRUE(steps.ServerSaid(5029));
    EXPECT_THROW(steps.ReadColumn("column"), DatabaseError);

    ASSERT_EQ(report.steps.size(), 4u);
    const std::pair<RunStep, ReportStep::Outcome> expected[] = {
        {RunStep::MoveLog, ReportStep::Outcome::Done},
        {RunStep::Copy, ReportStep::Outcome::Failed},  // left by an early return
        {RunStep::Stub, ReportStep::Outcome::Done},
        {RunStep::Swap, ReportStep::Outcome::Failed},
    };
    for (std::size_t i = 0; i < report.steps.size(); ++i) {
        EXPECT_EQ(report.steps[i].id, expected[i].first);
        EXPECT_EQ(report.steps[i].name, StepName(expected[i].first));
        EXPECT_EQ(report.steps[i].outcome, expected[i].second);
    }
    EXPECT_EQ(report.steps[3].problem, "refused");
    std::vector<std::optional<RunStep>> under;
    for (const ReportMessages& kept : report.messages) under.push_back(kept.id);
    EXPECT_EQ(under, (std::vector<std::optional<RunStep>>{RunStep::Stub, RunStep::Stub, RunStep::Swap}));
}

// Reads go as one batch; when the server refuses one, each is read again alone, so that the refusal
// is the refused read's own and the others keep their values.
TEST(StepRunner, ReadsGoInOneBatchAndAloneWhenOneIsRefused) {
    ScriptedQuery query;
    RepairReport report;
    FakeClock clock;
    StepRunner steps(query, report, clock);
    std::vector<ReadSet> reads = steps.ReadAll({"a", "b", "c"});
    EXPECT_EQ(query.batches, (std::vector<std::vector<std::string>>{{"a", "b", "c"}}));
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(FirstValue(reads[2], "none").value, "c");

    query.batches.clear();
    query.refused = {"b"};
    reads = steps.ReadAll({"a", "b", "c"});
    EXPECT_EQ(query.batches, (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"a"}, {"b"}, {"c"}}));
    EXPECT_EQ(FirstValue(reads[0], "none").value, "a");
    EXPECT_FALSE(reads[1].set);
    EXPECT_EQ(FirstValue(reads[1], "none").problem, "Invalid object name 'b'.");
    EXPECT_EQ(FirstValue(reads[2], "none").value, "c");
    EXPECT_EQ(report.messages.size(), 4u) << "the whole batch's when it went through, then each read's alone";
}

class FileMovesTest : public ::testing::Test {
protected:
    const RunPaths paths = PathsOfRun("/data/sales_Data.MDF", "sales", kStart);
    FakeFiles files;
    StopNotice notice;
    RepairReport report;
    FileMoves moves{files, paths, notice, report};

    void SetUp() override { files.files = {{paths.dataFile, "data"}, {paths.log, "old log"}}; }
};

TEST_F(FileMovesTest, EachMoveIsFlushedBeforeTheNextAndTheStubGivesWayToTheDataFile) {
    ASSERT_TRUE(moves.MoveOldLogAside());
    ASSERT_TRUE(moves.ParkDataFile());
    files.files[paths.dataFile] = "stub";
    files.files[paths.log] = "stub log";
    ASSERT_TRUE(moves.SwapStubForDataFile());
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{paths.dataFile, "data"}, {paths.logBackup, "old log"}}));
    EXPECT_EQ(files.operations,
              (std::vector<std::string>{"rename /data/sales_log.ldf > /data/sales_log.ldf_bak", "flush /data/",
                                        "rename /data/sales_Data.MDF > /data/sales_Data.mdf1", "flush /data/",
                                        "delete /data/sales_Data.MDF", "delete /data/sales_log.ldf",
                                        "rename /data/sales_Data.mdf1 > /data/sales_Data.MDF", "flush /data/"}));
    EXPECT_EQ(report.oldLogPath, paths.logBackup);
    EXPECT_TRUE(notice.texts.empty());
}

TEST_F(FileMovesTest, AMoveThatCannotBeFlushedIsUndoneAndSaysWhereTheFilesAre) {
    files.flushFailsAfter = {"rename /data/sales_Data.MDF > /data/sales_Data.mdf1"};
    ASSERT_TRUE(moves.MoveOldLogAside());
    EXPECT_FALSE(moves.ParkDataFile());
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{paths.dataFile, "data"}, {paths.log, "old log"}}));
    EXPECT_TRUE(moves.DataFileBack());
    EXPECT_FALSE(moves.LogMoved());
    EXPECT_TRUE(moves.LogWasMoved());
    EXPECT_EQ(notice.texts, std::vector<std::string>{"无法确认文件的移动已写入磁盘，修复已停止。文件夹：/data/"});
}

TEST_F(FileMovesTest, TheJournalIsWrittenOnceAndGoesAtTheEnd) {
    const RepairJournal journal{paths.dataFile, paths.parked, paths.log, paths.logBackup, "sales", "db1", "2026-12-15"};
    ASSERT_TRUE(moves.StartJournal(journal));
    EXPECT_FALSE(moves.StartJournal(journal));
    EXPECT_EQ(notice.texts, std::vector<std::string>{"无法写入修复记录，修复已停止，未做任何修改：" + paths.journal});
    moves.EndJournal();
    EXPECT_FALSE(files.Exists(paths.journal));
}

TEST(Preflight, TheServersGenerationChoosesTheProcedure) {
    struct Case {
        std::string version;
        std::optional<Procedure> procedure;
        bool tooNew;
    };
    const Case cases[] = {
        {"8.00.2039", Procedure::Server2000, false}, {"7.00.623", Procedure::Server2000, false},
        {"9.00.5000.00", Procedure::LaterServer, false}, {"16.0.1000.6", Procedure::LaterServer, false},
        {"17.0.100.1", std::nullopt, true}, {"8.00.x", std::nullopt, false}, {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const ServerGeneration generation = GenerationOf(c.version);
        EXPECT_EQ(generation.procedure, c.procedure);
        EXPECT_EQ(generation.tooNew, c.tooNew);
    }
}

TEST(Preflight, OnlyTheChosenDatabasesOwnDataFileWithItsLogMissingIsRepairedInPlace) {
    FakeFiles files;
    const std::string data = "/data/sales_Data.MDF", log = "/logs/sales_log.ldf";
    using Kind = RegisteredFile::Kind;
    const std::vector<RegisteredFile> own = {{"Sales", data, Kind::Data}, {"Sales", log, Kind::Log}};
    EXPECT_EQ(MissingRegisteredLog(own, "sales", data, files), log);
    EXPECT_EQ(MissingRegisteredLog(own, "shop", data, files), std::nullopt);
    EXPECT_EQ(MissingRegisteredLog(own, "sales", "/data/other.mdf", files), std::nullopt);
    files.files[log] = "log";
    EXPECT_EQ(MissingRegisteredLog(own, "sales", data, files), std::nullopt);
}

}  // namespace
}  // namespace quenlor
