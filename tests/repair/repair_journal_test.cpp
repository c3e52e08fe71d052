#include "repair/files/repair_journal.h"

#include "repair/run/run_steps.h"
#include "repair/setup/name_derivation.h"
#include "repair/telling/repair_report.h"
#include "repair/telling/repair_texts.h"
#include "tests/repair/composed_text.h"
#include "tests/repair/repair_fakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using namespace RepairText;

// A path of the folder "data" as this build writes paths.
std::string InData(const std::string& name) {
    return kPathSeparator + std::string("data") + kPathSeparator + name;
}

const RepairJournal kSales{InData("sales_Data.MDF"), InData("sales_Data.mdf1"), InData("sales_log.ldf"),
                           InData("sales_log.ldf_bak"), "sales", "127.0.0.1,1433", "2026-12-15 09:05:07"};

TEST(RepairJournal, TextNamesEveryPathTheRunMovesAndReadsBackTheSame) {
    EXPECT_EQ(FormatJournal(kSales),
              "Quenlor repair journal 1\n"
              "data file: " + InData("sales_Data.MDF") + "\n"
              "parked data file: " + InData("sales_Data.mdf1") + "\n"
              "log: " + InData("sales_log.ldf") + "\n"
              "log backup: " + InData("sales_log.ldf_bak") + "\n"
              "database: sales\n"
              "server: 127.0.0.1,1433\n"
              "started: 2026-12-15 09:05:07\n");
    RepairJournal odd = kSales;
    odd.dataFilePath = "/data/50%\nof: it\r.mdf";
    odd.databaseName = "销售: 数据";
    odd.declinedOnce = true;
    const std::string text = FormatJournal(odd);
    EXPECT_NE(text.find("data file: /data/50%25%0Aof: it%0D.mdf\n"), std::string::npos);
    EXPECT_NE(text.find("put-back declined once: yes\n"), std::string::npos);
    for (const RepairJournal& journal : {kSales, odd}) {
        const std::optional<RepairJournal> read = ParseJournal(FormatJournal(journal));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->dataFilePath, journal.dataFilePath);
        EXPECT_EQ(read->parkedPath, journal.parkedPath);
        EXPECT_EQ(read->logPath, journal.logPath);
        EXPECT_EQ(read->logBackupPath, journal.logBackupPath);
        EXPECT_EQ(read->databaseName, journal.databaseName);
        EXPECT_EQ(read->serverName, journal.serverName);
        EXPECT_EQ(read->started, journal.started);
        EXPECT_EQ(read->declinedOnce, journal.declinedOnce);
    }
    // The database's other files, each with where the run moves it.
    RepairJournal whole = kSales;
    whole.secondaries = {{InData("sales_2.ndf"), InData("sales_2.ndf1")}, {"/d2/a\tb%.ndf", "/d2/a\tb%.ndf1"}};
    whole.otherLogs = {{"/logs/sales_log2.ldf", "/logs/sales_log2.ldf_bak"}};
    const std::string wholeText = FormatJournal(whole);
    EXPECT_NE(wholeText.find("secondary data file: /d2/a%09b%25.ndf\t/d2/a%09b%25.ndf1\n"), std::string::npos);
    EXPECT_NE(wholeText.find("other log: /logs/sales_log2.ldf\t/logs/sales_log2.ldf_bak\n"), std::string::npos);
    const std::optional<RepairJournal> wholeRead = ParseJournal(wholeText);
    ASSERT_TRUE(wholeRead);
    EXPECT_EQ(wholeRead->secondaries, whole.secondaries);
    EXPECT_EQ(wholeRead->otherLogs, whole.otherLogs);
    EXPECT_FALSE(ParseJournal(FormatJournal(kSales) + "secondary data file: /d/x.ndf\n"));  // where it went is missing

    const std::string kept = FormatJournal(kSales);
    for (const std::string& broken : {std::string(), std::string("data file: /x\n"),
                                      kept.substr(0, kept.find("log backup")), "Quenlor repair journal 2\n" + kept.substr(25)}) {
        EXPECT_FALSE(ParseJournal(broken)) << broken;
    }
    EXPECT_EQ(JournalPathFor(InData("sales_Data.MDF")), InData("sales_Data.MDF.repair-journal"));
}

TEST(RepairJournal, IsWrittenWholeThroughATemporaryNameAndReplacedOnlyWhenAsked) {
    FakeFiles files;
    const std::string path = JournalPathFor(kSales.dataFilePath);
    EXPECT_TRUE(WriteJournal(files, path, kSales, false));
    EXPECT_EQ(files.written, (std::map<std::string, std::string>{{path, FormatJournal(kSales)}}));
    RepairJournal declined = kSales;
    declined.declinedOnce = true;
    EXPECT_FALSE(WriteJournal(files, path, declined, false));
    EXPECT_EQ(files.written, (std::map<std::string, std::string>{{path, FormatJournal(kSales)}}));
    EXPECT_TRUE(WriteJournal(files, path, declined, true));
    EXPECT_EQ(files.written, (std::map<std::string, std::string>{{path, FormatJournal(declined)}}));
    files.unwritable = {path + ".new"};
    EXPECT_FALSE(WriteJournal(files, path, kSales, true));
    EXPECT_EQ(files.written, (std::map<std::string, std::string>{{path, FormatJournal(declined)}}));
}

// Each step goes at the end of the journal as the run begins it; a line cut short by a crash while
// it was written does not count.
TEST(RepairJournal, StepsAreAddedOneLineEachAndALineCutShortDoesNotCount) {
    FakeFiles files;
    const std::string path = JournalPathFor(kSales.dataFilePath);
    EXPECT_FALSE(AppendJournalStep(files, path, {"09:05:07", "a step"}, true)) << "no journal yet";
    ASSERT_TRUE(WriteJournal(files, path, kSales, false));
    ASSERT_TRUE(AppendJournalStep(files, path, {"09:05:07", std::string(kStepMoves)}, true));
    ASSERT_TRUE(AppendJournalStep(files, path, {"09:05:08", std::string(kStepStub)}, false));
    RepairJournal expected = kSales;
    expected.steps = {{"09:05:07", std::string(kStepMoves)}, {"09:05:08", std::string(kStepStub)}};
    EXPECT_EQ(files.ReadText(path), FormatJournal(expected));

    const std::optional<RepairJournal> read = ParseJournal(*files.ReadText(path) + "step: 09:05:09 " + std::string(kStepSwap));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->steps.size(), 2U);
    EXPECT_EQ(read->steps[1].time, "09:05:08");
    EXPECT_EQ(read->steps[1].name, kStepStub);
    EXPECT_TRUE(read->Reached(RunStep::Stub));
    EXPECT_FALSE(read->Reached(RunStep::Swap));
}

// A journal names its steps in Chinese whichever language its run spoke: a run in English finds
// the steps of one cut short in Chinese, and the other way round, and shows them in its own.
TEST(RepairJournal, StepsAreJournalledByTheirChineseNamesInARunOfEitherLanguage) {
    const std::string chineseStub(kStepStub.in(Language::Chinese)), chineseRebuild = BatchStepName(2);
    RepairJournal cutShort = kSales;
    cutShort.steps = {{"09:05:08", chineseStub}, {"09:05:09", chineseRebuild}, {"09:05:10", "a step of a later version"}};
    const std::optional<RepairJournal> read = ParseJournal(FormatJournal(cutShort));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Reached(RunStep::Stub));

    const testing::EnglishRun english;
    EXPECT_EQ(JournalName(RunStep::Stub), chineseStub);
    EXPECT_EQ(JournalName(BatchStep(2)), chineseRebuild);
    EXPECT_EQ(StepOfJournalName(chineseRebuild), BatchStep(2));
    EXPECT_EQ(StepOfJournalName("a step of a later version"), std::nullopt);
    EXPECT_TRUE(read->Reached(RunStep::Stub));
    EXPECT_TRUE(read->Reached(BatchStep(2)));
    EXPECT_FALSE(read->Reached(RunStep::Swap));
    const std::string shown = JournalStepsText(*read);
    EXPECT_EQ(testing::FirstChineseCharacter(shown), "") << shown;
    EXPECT_NE(shown.find(std::string(kStepStub)), std::string::npos) << shown;
    EXPECT_NE(shown.find("a step of a later version"), std::string::npos) << shown;
}

// Every step has a name in both languages and one of its own in a journal, which reads back as it.
TEST(RepairJournal, EveryStepReadsBackFromItsJournalName) {
    for (int index = 0; index <= static_cast<int>(RunStep::Batch8); ++index) {
        const auto step = static_cast<RunStep>(index);
        SCOPED_TRACE(JournalName(step));
        EXPECT_FALSE(JournalName(step).empty());
        EXPECT_EQ(StepOfJournalName(JournalName(step)), step);
        const testing::EnglishRun english;
        EXPECT_FALSE(StepName(step).empty());
        EXPECT_EQ(testing::FirstChineseCharacter(StepName(step)), "") << StepName(step);
    }
}

// A run cut short left its journal and files; picking a file in that folder offers to put them back.
class CutShortRun : public ::testing::Test {
protected:
    const std::string data = kSales.dataFilePath, parked = kSales.parkedPath, log = kSales.logPath,
                      backup = kSales.logBackupPath, journal = JournalPathFor(kSales.dataFilePath);
    FakeWindow window;
    FakeFiles files;

    void SetUp() override {
        files.files = {{parked, "real data"}, {backup, "old log"}, {journal, FormatJournal(kSales)}};
    }
    void Choose(const std::string& path = InData("sales_Data.MDF")) { OfferPutBackOfCutShortRuns(window, files, path); }
    static std::string Info(std::string_view text) { return "info: " + std::string(text); }
    std::string Question(const std::map<std::string, bool>& there) const {
        const auto where = [&](std::string_view label, const std::string& path) {
            return std::string(label) + path + std::string(there.at(path) ? kFileThere : kNoFileThere) + "\n";
        };
        return "ask: " + std::string(kJournalFound) + journal + "\n" + std::string(kJournalDatabase) + "sales\n" +
               std::string(kJournalServer) + "127.0.0.1,1433\n" + std::string(kJournalStarted) + "2026-12-15 09:05:07\n" +
               where(kJournalDataFile, data) + where(kJournalParked, parked) + where(kJournalLog, log) +
               where(kJournalLogBackup, backup) + std::string(kAskPutBack);
    }
};

TEST_F(CutShortRun, YesPutsTheFilesBackWhereTheirPlacesAreFree) {
    struct Case {
        std::string what;
        std::map<std::string, std::string> before;
        std::map<std::string, std::string> after;
        std::vector<std::string> said;
    };
    const std::string j = FormatJournal(kSales);
    const std::vector<Case> cases = {
        {"both moved", {{parked, "real data"}, {backup, "old log"}, {journal, j}},
         {{data, "real data"}, {log, "old log"}}, {Info(kCutShortFilesBack)}},
        {"cut short before the log moved", {{data, "real data"}, {log, "old log"}, {journal, j}},
         {{data, "real data"}, {log, "old log"}}, {Info(kCutShortFilesBack)}},
        {"the stub holds the data file's path",
         {{parked, "real data"}, {data, "stub"}, {log, "stub log"}, {backup, "old log"}, {journal, j}},
         {{parked, "real data"}, {data, "stub"}, {log, "stub log"}, {backup, "old log"}, {journal, j}},
         {Info(NotPutBack(parked, data) + "\n" + NotPutBack(backup, log) + "\n" + std::string(kJournalKept) + journal)}},
        {"a new log holds the log's path", {{data, "real data"}, {log, "new log"}, {backup, "old log"}, {journal, j}},
         {{data, "real data"}, {log, "new log"}, {backup, "old log"}, {journal, j}},
         {Info(NotPutBack(backup, log) + "\n" + std::string(kJournalKept) + journal)}},
    };
    for (const Case& c : cases) {
        files.files = c.before;
        window = FakeWindow();
        window.answers = {true};
        Choose();
        EXPECT_EQ(files.files, c.after) << c.what;
        ASSERT_FALSE(window.shown.empty()) << c.what;
        EXPECT_EQ(std::vector<std::string>(window.shown.begin() + 1, window.shown.end()), c.said) << c.what;
    }
}

// The secondary data files and the other old logs of a whole database come back with the rest.
TEST_F(CutShortRun, YesPutsEveryFileOfTheDatabaseBack) {
    RepairJournal whole = kSales;
    whole.secondaries = {{InData("sales_2.ndf"), InData("sales_2.ndf1")}};
    whole.otherLogs = {{InData("sales_log2.ldf"), InData("sales_log2.ldf_bak")}};
    files.files = {{parked, "real data"}, {backup, "old log"}, {InData("sales_2.ndf1"), "second"},
                   {InData("sales_log2.ldf_bak"), "old log 2"}, {journal, FormatJournal(whole)}};
    window.answers = {true};
    Choose();
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{data, "real data"},
                                                               {log, "old log"},
                                                               {InData("sales_2.ndf"), "second"},
                                                               {InData("sales_log2.ldf"), "old log 2"}}));
    ASSERT_EQ(window.shown.size(), 2u);
    EXPECT_NE(window.shown[0].find(std::string(kJournalParked) + InData("sales_2.ndf1")), std::string::npos);
    EXPECT_EQ(window.shown[1], Info(kCutShortFilesBack));
}

TEST_F(CutShortRun, TheQuestionSaysWhereEachFileIsAndNoTwiceRemovesTheJournal) {
    Choose(InData("other.mdf"));  // any file of the folder
    EXPECT_EQ(window.shown, std::vector<std::string>{Question({{data, false}, {parked, true}, {log, false}, {backup, true}})});
    RepairJournal declined = kSales;
    declined.declinedOnce = true;
    EXPECT_EQ(files.ReadText(journal), FormatJournal(declined));
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{parked, "real data"}, {backup, "old log"}}));

    window.shown.clear();
    Choose(parked);
    EXPECT_EQ(window.shown, (std::vector<std::string>{Question({{data, false}, {parked, true}, {log, false}, {backup, true}}),
                                                      Info(std::string(kJournalRemovedAfterNo) + journal)}));
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{parked, "real data"}, {backup, "old log"}}));
    EXPECT_TRUE(files.written.empty());

    // Another folder's journal is not this folder's business.
    window.shown.clear();
    files.files[journal] = FormatJournal(kSales);
    Choose(kPathSeparator + std::string("elsewhere") + kPathSeparator + "sales_Data.MDF");
    EXPECT_TRUE(window.shown.empty());
}

// Once the server has made its stub, putting files back cannot finish the run: the choice says what
// the run had done and that the next repair of the file finishes it, and moves nothing.
TEST_F(CutShortRun, AfterTheStubTheChoiceSaysTheNextRepairFinishesItAndMovesNothing) {
    RepairJournal withStub = kSales;
    withStub.steps = {{"09:05:07", std::string(kStepMoves)}, {"09:05:08", std::string(kStepStub)}};
    const std::map<std::string, std::map<std::string, std::string>> worlds = {
        {"the stub on the data file's path", {{parked, "real data"}, {data, "stub"}, {log, "stub log"}, {backup, "old log"}}},
        {"the data file back under the stub's registration", {{data, "real data"}, {backup, "old log"}}},
    };
    for (const auto& [what, before] : worlds) {
        files.files = before;
        files.files[journal] = FormatJournal(withStub);
        window = FakeWindow();
        window.answers = {true};
        Choose();
        EXPECT_TRUE(window.asked.empty()) << what;
        ASSERT_EQ(window.shown.size(), 1U) << what;
        EXPECT_TRUE(window.shown[0].starts_with("info: " + std::string(kJournalFound))) << what;
        EXPECT_NE(window.shown[0].find(JournalStepsText(withStub)), std::string::npos) << what;
        EXPECT_TRUE(window.shown[0].ends_with(kCutShortAfterStub)) << what;
        EXPECT_EQ(files.files.size(), before.size() + 1) << what;
    }

    // Before the stub an answer given in advance puts the files back without asking.
    files.files = {{parked, "real data"}, {backup, "old log"}, {journal, FormatJournal(withStub)}};
    window = FakeWindow();
    OfferPutBackOfCutShortRuns(window, files, data, true);
    EXPECT_EQ(window.asked, std::vector<quenlor::Question>{quenlor::Question::PutFilesBack});
    EXPECT_TRUE(window.shown[0].starts_with("answered: ")) << window.shown[0];
    EXPECT_EQ(files.files, (std::map<std::string, std::string>{{data, "real data"}, {log, "old log"}}));
}

TEST_F(CutShortRun, AJournalThatCannotBeReadIsSaidSo) {
    files.files[journal] = "not a journal";
    Choose();
    EXPECT_EQ(window.shown, std::vector<std::string>{Info(std::string(kJournalUnreadable) + journal)});
    EXPECT_EQ(files.files.at(journal), "not a journal");
    EXPECT_EQ(files.files.at(parked), "real data");
}

}  // namespace
}  // namespace quenlor
