#include "tests/e2e/end_to_end_fixture.h"

#include "repair/setup/data_file_header.h"
#include "repair/files/repair_journal.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/status_texts.h"
#include "tests/repair/composed_text.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <iterator>
#include <map>

namespace quenlor {
namespace {

using namespace end_to_end;
using namespace RepairText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(RepairEndToEnd, TypicalRunBringsTheDatabaseBack) {
    StartServer();
    const fs::path dataFile = data / "sales_Data.MDF";
    Write(dataFile, dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(dataFile);
    ASSERT_EQ(form->db_name->text(), "sales");

    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(dataFile), dataContent);  // back at exactly its own path, upper-case extension kept
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf1"));
    EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "damaged log");
    ASSERT_TRUE(fs::exists(data / "sales_log.ldf"));
    EXPECT_NE(Read(data / "sales_log.ldf"), "damaged log");

    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->status, 28);
    EXPECT_EQ(sales->attachedContent, "file");
    EXPECT_EQ(sales->digest, Sha256Hex(dataContent));
    EXPECT_EQ(sales->dataPath, dataFile.string());
    EXPECT_EQ(sales->logPath, (data / "sales_log.ldf").string());
    EXPECT_EQ(state.allowUpdates, 0);
    EXPECT_EQ(state.logins, 1);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, NothingChosenAsksForAFileAndConnectsNowhere) {
    StartServer();
    OpenWindow();
    Repair();
    EXPECT_THAT(Information(), ElementsAre("请先选择文件"));
    EXPECT_EQ(server->State().connections, 0);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, EditedNameWithoutOldLogAndASecondRunOnTheSameConnection) {
    StartServer();
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "shop.mdf", "shop data");
    OpenWindow();

    Choose(data / "sales_Data.mdf");
    EXPECT_EQ(form->FileLine->text().toStdString(),
              "SQL Server 2000 数据文件 · 数据库 sales · 未正常关闭 · " + FileSizeText(dataContent.size()));
    form->db_name->setText("销售");
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_TRUE(fs::exists(data / "销售_log.ldf"));
    EXPECT_FALSE(fs::exists(data / "销售_log.ldf_bak"));

    // A file without a recognisable header: repaired as before once the user says yes.
    Choose(data / "shop.mdf");
    EXPECT_EQ(form->FileLine->text().toStdString(), "无法识别的文件头（文件可能已损坏）");
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    Repair();
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre("无法识别数据文件的文件头（文件可能已损坏）。仍要继续修复吗？"));
    EXPECT_THAT(Information(), ElementsAre("修复完成", "修复完成"));
    const auto state = server->State();
    ASSERT_NE(state.Find("销售"), nullptr);
    EXPECT_EQ(state.Find("销售")->dataPath, (data / "sales_Data.mdf").string());
    ASSERT_NE(state.Find("shop"), nullptr);
    EXPECT_EQ(Read(data / "shop.mdf"), "shop data");
    EXPECT_EQ(state.logins, 1);
}

// A file without a recognisable header, and the user's no: nothing moves, the server is not changed.
TEST_F(RepairEndToEnd, AnUnrecognisedHeaderAnsweredNoTouchesNothing) {
    StartServer();
    const std::map<std::string, std::string> files = {{"shop.mdf", "shop data"}, {"shop_log.ldf", "log"}};
    for (const auto& [name, content] : files) Write(data / name, content);
    OpenWindow();
    Choose(data / "shop.mdf");
    QuestionDialog::testHook().answering = true;
    Repair();
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre("无法识别数据文件的文件头（文件可能已损坏）。仍要继续修复吗？"));
    EXPECT_THAT(Information(), ElementsAre());
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_FILES_UNTOUCHED(data, files);
    EXPECT_EQ(server->State().Find("shop"), nullptr);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, LoginProblemsTouchNoFile) {
    StartServer();
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    form->db_pwd->setText("wrong password");
    Repair();
    // The tool's explanation first, the server's words beneath.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors().front(), ::testing::HasSubstr("Login failed for user 'quenlor'."));
    EXPECT_TRUE(Button2Idle());

    server->Stop();
    form->db_pwd->setText(QString::fromStdString(server->Password()));
    Repair();
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Button2Idle());
    EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
    EXPECT_EQ(Read(data / "sales_log.ldf"), "damaged log");
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
}

TEST_F(RepairEndToEnd, RefusedStubPutsEverythingBack) {
    struct Case {
        std::string name;
        std::vector<std::string> faults;
        std::string error;
        std::string_view putBack;
    };
    // The empty name has no old log of its own ("_log.ldf"): only the data file moved.
    const std::vector<Case> cases = {
        {"", {}, "Cannot use empty object or column names. Use a single space if necessary.", kDataFilePutBack},
        {"sales", {"--fail-statement", "1:1802:CREATE DATABASE"}, "CREATE DATABASE failed", kFilesPutBack},
    };
    for (const auto& c : cases) {
        StartServer(c.faults);
        Write(data / "sales_Data.mdf", dataContent);
        Write(data / "sales_log.ldf", "damaged log");
        OpenWindow();
        Choose(data / "sales_Data.mdf");
        form->db_name->setText(QString::fromStdString(c.name));
        InformationDialog::testHook().setAnswering(true);
        ErrorDisplay::testHook().setAnswering(true);
        Repair();
        // One dialog: the server's error first, then what became of the files and the copy.
        const std::string copy = (data / "sales_Data.mdf.before-repair").string();
        const std::vector<std::string> lines = StopLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_THAT(lines.front(), HasSubstr(c.error));
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
                  (std::vector<std::string>{std::string(c.putBack), std::string(kCopyKeptAt) + copy}));
        EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
        EXPECT_EQ(Read(data / "sales_log.ldf"), "damaged log");
        // The safety copy made before the stub stays.
        EXPECT_EQ(Read(data / "sales_Data.mdf.before-repair"), dataContent);
        EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 3);
        fs::remove(data / "sales_Data.mdf.before-repair");
        EXPECT_TRUE(Button2Idle());
    }
}

TEST_F(RepairEndToEnd, LeftoverLogBackupKeepsTheOldLogAndTheDataFile) {
    StartServer();
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    Write(data / "sales_log.ldf_bak", "older log");
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr((data / "sales_log.ldf").string()));
    EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
    EXPECT_EQ(Read(data / "sales_log.ldf"), "damaged log");
    EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "older log");
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, LeftoverParkedFileStopsBeforeTheServerIsAsked) {
    StartServer();
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "sales_Data.mdf1", "leftover");
    Write(data / "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(StopLines(), ElementsAre(std::string(kDataFileNotMoved) + (data / "sales_Data.mdf").string()));
    EXPECT_EQ(Read(data / "sales_Data.mdf1"), "leftover");
    EXPECT_EQ(Read(data / "sales_log.ldf"), "damaged log");
    EXPECT_FALSE(fs::exists(data / "sales_log.ldf_bak"));
    EXPECT_EQ(server->State().Find("sales"), nullptr);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, ServerOnAnotherMachineStopsTheRun) {
    const fs::path serverSide = folder / "server-machine";
    StartServer({"--file-root", serverSide.string()});
    fs::create_directories(serverSide / data.relative_path());
    Write(data / "sales_Data.mdf", dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(StopLines(), ElementsAre(std::string(kStubNotHere),
                                         std::string(kCopyKeptAt) + (data / "sales_Data.mdf.before-repair").string()));
    EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
    EXPECT_EQ(Read(data / "sales_log.ldf"), "damaged log");
    EXPECT_EQ(Read(data / "sales_Data.mdf.before-repair"), dataContent);
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 3);
    EXPECT_TRUE(fs::exists(serverSide / data.relative_path() / "sales_Data.mdf"));  // the stub, left alone
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, StubThatCannotBeRemovedStopsBeforeTheLogRebuild) {
    StartServer();
    const fs::path dataFile = data / "sales_Data.mdf";
    Write(dataFile, dataContent);
    OpenWindow(std::make_unique<FilesWithUndeletable>(dataFile.string()));
    Choose(dataFile);
    Repair();
    EXPECT_THAT(StopLines(), ElementsAre(std::string(kStubFileNotDeleted) + dataFile.string(),
                                         std::string(kDataFileNowAt) + (data / "sales_Data.mdf1").string(),
                                         std::string(kCopyKeptAt) + dataFile.string() + ".before-repair"));
    EXPECT_EQ(Read(data / "sales_Data.mdf1"), dataContent);
    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->attachedContent, "stub");
    EXPECT_NE(sales->status & 512, 0);  // still offline: nothing ran on the stub
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, FolderNamedLikeADataFileAndAFileNotNamedMdf) {
    StartServer();
    const fs::path dataFile = data / "x.mdf" / "sales.dat";
    Write(dataFile, dataContent);
    OpenWindow();
    Choose(dataFile);
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_EQ(Read(dataFile), dataContent);
    EXPECT_EQ(server->State().Find("sales")->dataPath, dataFile.string());
}

TEST_F(RepairEndToEnd, ErrorOfTheSecondCheckIsReportedAndTheRunFinishes) {
    StartServer({"--fail-statement", "2:8928:checkdb"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    // The second check finds an error: nothing proves the database free of errors.
    EXPECT_THAT(Information(), ElementsAre(std::string(kOtherErrors), SecondCheckFoundErrors(1, 0)));
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, RepairChecksOutlastTheCommandTimeout) {
    StartServer({"--delay-statement", "2500:checkdb"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow(nullptr, std::chrono::seconds(1));
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_EQ(server->State().Find("sales")->status, 28);
}

TEST_F(RepairEndToEnd, InputDuringARunIsDiscarded) {
    StartServer({"--delay-statement", "300:checkdb"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    OpenFileDialog::setNextCancel();  // taken only if a click on Button1 got through
    QTimer::singleShot(0, form.get(), [this] {
        const QPointF centre(10, 10);
        QCoreApplication::postEvent(form->Button1, new QMouseEvent(QEvent::MouseButtonPress, centre, centre,
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(form->Button1, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre,
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(form.get(), new QCloseEvent);
    });
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(OpenFileDialog::testHook().nextAnswers.size(), 1u);
}

TEST_F(RepairEndToEnd, UnfinishedRepairIsNotReportedAsDone) {
    // The log is not rebuilt, and the status reset and the end of catalogue updates are refused.
    StartServer({"--fail-statement", "0:5105:rebuild_log", "--fail-statement", "1:259:set status = 28",
                 "--fail-statement", "1:15123:EXECUTE sp_configure"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Information(), ElementsAre(std::string(kLogNotRebuilt) + (data / "sales_log.ldf").string(),
                                           HasSubstr(std::string(kRepairIncomplete) + "32768"),
                                           std::string(kUpdatesStillAllowed)));
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, RefusedLogRebuildIsNotReportedAsDoneThoughTheStatusWasReset) {
    StartServer({"--fail-statement", "0:5105:rebuild_log"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    // The status column says 28, but the server still holds the database in emergency mode.
    EXPECT_THAT(Information(), ElementsAre(std::string(kLogNotRebuilt) + (data / "sales_log.ldf").string(),
                                           std::string(kRepairIncomplete) + "SUSPECT"));
    EXPECT_EQ(server->State().Find("sales")->status, 28);
    EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
}

// The files of the run are where the run began, byte for byte, and nothing else is in the folder.
TEST_F(RepairEndToEnd, ADatabaseOfThatNameOnTheServerStopsTheRunBeforeAnyFileMoves) {
    StartServer();
    RepairSalesOnce();

    // Another copy of the data file, under a name that matches the live database but for case.
    const fs::path other = folder / "other";
    const std::map<std::string, std::string> files = {{"sales_Data.mdf", "other copy"}, {"sales_log.ldf", "log"}};
    for (const auto& [name, content] : files) Write(other / name, content);
    Choose(other / "sales_Data.mdf");
    form->db_name->setText("SALES");
    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成", DatabaseAlreadyExists("SALES")));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_FILES_UNTOUCHED(other, files);
    const std::string log = server->BatchLog();
    EXPECT_EQ(log.find("CREATE DATABASE"), log.rfind("CREATE DATABASE"));  // the first run's only
    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->status & 512, 0);
    EXPECT_EQ(sales->liveState, "ONLINE");
    EXPECT_EQ(sales->dataPath, (data / "sales_Data.mdf").string());
    EXPECT_TRUE(Button2Idle());
}

// The data file of a database in service, chosen again under another name: the server names the
// database that uses it (its sysaltfiles path padded with blanks), and nothing moves.
TEST_F(RepairEndToEnd, ADataFileInUseByAnotherDatabaseStopsTheRunBeforeAnyFileMoves) {
    StartServer();
    RepairSalesOnce();
    const std::string logBefore = server->BatchLog();
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) files[entry.path().filename().string()] = Read(entry.path());

    Choose(data / "sales_Data.mdf");
    form->db_name->setText("sales_copy");
    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成", DataFileInUse("sales")));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_FILES_UNTOUCHED(data, files);
    EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
    const std::string log = server->BatchLog();
    ASSERT_EQ(log.rfind(logBefore, 0), 0u);
    std::string after = log.substr(logBefore.size());
    EXPECT_NE(after.find("FROM master..sysaltfiles"), std::string::npos);
    // The read of the primary file's list changes nothing.
    for (std::size_t at; (at = after.find("DBCC CHECKPRIMARYFILE")) != std::string::npos;) after.erase(at, 4);
    for (const std::string changing : {"CREATE", "ALTER", "UPDATE", "DBCC", "sp_"}) {
        EXPECT_EQ(after.find(changing), std::string::npos) << changing;
    }
    const auto state = server->State();
    EXPECT_EQ(state.Find("sales_copy"), nullptr);
    ASSERT_NE(state.Find("sales"), nullptr);
    EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
    EXPECT_TRUE(Button2Idle());
}

// Another database whose log the server keeps at the log path the repair would clear: the server
// names it, and nothing moves.
TEST_F(RepairEndToEnd, ALogPathInUseByAnotherDatabaseStopsTheRunBeforeAnyFileMoves) {
    StartServer();
    OdbcQuery other;
    other.SetConnectionString(BuildConnectionString(server->Address(), server->Login(), server->Password()));
    other.AddLine("CREATE DATABASE [hr] ON (NAME = [hr], FILENAME = " + QuoteText((data / "hr.mdf").string(), true) +
                  ") LOG ON (NAME = [hr_log], FILENAME = " + QuoteText((data / "sales_log.ldf").string(), true) + ")");
    other.Execute();
    Write(data / "sales_Data.mdf", dataContent);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) files[entry.path().filename().string()] = Read(entry.path());
    OpenWindow();

    Choose(data / "sales_Data.mdf");
    Repair();

    EXPECT_THAT(Information(), ElementsAre(LogFileInUse("hr")));
    EXPECT_FILES_UNTOUCHED(data, files);
    EXPECT_EQ(server->BatchLog().find("[sales]"), std::string::npos);
    EXPECT_EQ(server->State().Find("sales"), nullptr);
    EXPECT_TRUE(Button2Idle());
}

// A run killed after its moves left its journal, the parked data file and the old log's backup:
// choosing the data file shows the journal, and yes puts both files back; a repair then runs as
// usual and leaves no journal behind.
TEST_F(RepairEndToEnd, ARunCutShortIsFoundAgainAndItsFilesPutBack) {
    StartServer();
    const fs::path dataFile = data / "sales_Data.mdf", journal = data / "sales_Data.mdf.repair-journal";
    const RepairJournal left{dataFile.string(), (data / "sales_Data.mdf1").string(), (data / "sales_log.ldf").string(),
                             (data / "sales_log.ldf_bak").string(), "sales", server->Address(), "2026-12-15 09:05:07"};
    Write(data / "sales_Data.mdf1", dataContent);
    Write(data / "sales_log.ldf_bak", "damaged log");
    Write(journal, FormatJournal(left));
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    OpenWindow();

    Choose(dataFile);

    ASSERT_EQ(QuestionDialog::testHook().asked.size(), 1u);
    const std::string& question = QuestionDialog::testHook().asked.front();
    EXPECT_THAT(question, ::testing::StartsWith(std::string(kJournalFound) + journal.string() + "\n"));
    EXPECT_THAT(question, ::testing::HasSubstr(std::string(kJournalParked) + left.parkedPath + std::string(kFileThere)));
    EXPECT_THAT(question, ::testing::HasSubstr(std::string(kJournalDataFile) + left.dataFilePath + std::string(kNoFileThere)));
    EXPECT_THAT(question, ::testing::EndsWith(std::string(kAskPutBack)));
    EXPECT_THAT(Information(), ElementsAre(std::string(kCutShortFilesBack)));
    const std::map<std::string, std::string> back = {{"sales_Data.mdf", dataContent}, {"sales_log.ldf", "damaged log"}};
    EXPECT_FILES_UNTOUCHED(data, back);
    EXPECT_EQ(form->Edit1->text().toStdString(), dataFile.string());
    EXPECT_EQ(server->BatchLog().find("CREATE DATABASE"), std::string::npos);

    Repair();
    EXPECT_THAT(Information(), ElementsAre(std::string(kCutShortFilesBack), "修复完成"));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(Read(dataFile), dataContent);
    EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "damaged log");
}

// A run killed after the server made its stub leaves the data file parked, the old log aside and the
// stub on the data file's path: the choice of the file says the next repair finishes it, and the
// click on Button2, on the user's yes, does.
TEST_F(RepairEndToEnd, ARunCutShortAfterItsStubIsFinishedFromTheWindow) {
    StartServer();
    const fs::path dataFile = data / "sales_Data.mdf", journal = data / "sales_Data.mdf.repair-journal";
    RepairJournal left{dataFile.string(), (data / "sales_Data.mdf1").string(), (data / "sales_log.ldf").string(),
                       (data / "sales_log.ldf_bak").string(), "sales", server->Address(), "2026-12-15 09:05:07"};
    left.steps = {{"09:05:07", std::string(kStepMoves)}, {"09:05:08", std::string(kStepStub)}};
    Write(data / "sales_Data.mdf1", dataContent);
    Write(data / "sales_log.ldf_bak", "damaged log");
    Write(journal, FormatJournal(left));
    {
        OdbcQuery stub;
        stub.SetConnectionString(BuildConnectionString(server->Address(), server->Login(), server->Password()));
        for (const std::string& line : BuildBatch(1, "sales", left.dataFilePath, left.logPath)) stub.AddLine(line);
        stub.Execute();
    }
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    OpenWindow();

    Choose(dataFile);
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre());
    ASSERT_EQ(Information().size(), 1u);
    EXPECT_THAT(Information().front(), ::testing::HasSubstr(JournalStepsText(left)));
    EXPECT_THAT(Information().front(), ::testing::EndsWith(std::string(kCutShortAfterStub)));

    Repair();
    ASSERT_EQ(QuestionDialog::testHook().asked.size(), 1u);
    EXPECT_EQ(QuestionDialog::testHook().asked.front(), FinishCutShortQuestion(journal.string(), left, false));
    EXPECT_EQ(Information().back(), "修复完成");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf1"));
    EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "damaged log");
    const auto state = server->State();
    EXPECT_EQ(state.allowUpdates, 0);
    ASSERT_NE(state.Find("sales"), nullptr);
    EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, AServerNewerThanTheProceduresKnowIsRefusedBeforeAnyFileMoves) {
    StartServer({"--product-version", "17.0.100.1"});
    const std::map<std::string, std::string> files = {{"sales_Data.mdf", dataContent}, {"sales_log.ldf", "log"}};
    for (const auto& [name, content] : files) Write(data / name, content);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Information(), ElementsAre(ServerVersionNotSupported("17.0.100.1")));
    EXPECT_FILES_UNTOUCHED(data, files);
    EXPECT_EQ(server->BatchLog().find("CREATE DATABASE"), std::string::npos);
    EXPECT_TRUE(Button2Idle());
}

// After a run the connection is kept. A server that went away meanwhile is found before any file
// moves; one that came back on the same address is logged in to afresh.
TEST_F(RepairEndToEnd, AKeptConnectionIsProvedBeforeAnyFileMoves) {
    StartServer();
    RepairSalesOnce();

    const fs::path other = folder / "other";
    const std::map<std::string, std::string> files = {{"shop_Data.mdf", dataContent}, {"shop_log.ldf", "log"}};
    for (const auto& [name, content] : files) Write(other / name, content);
    const int port = server->Port();
    const std::string password = server->Password();
    server->Stop();
    Choose(other / "shop_Data.mdf");
    Repair();
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_FILES_UNTOUCHED(other, files);
    EXPECT_TRUE(Button2Idle());

    TestServerOptions options;
    options.port = port;
    options.password = password;
    server = std::make_unique<TestServer>(options);
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成", "修复完成"));
    EXPECT_EQ(Read(other / "shop_Data.mdf"), dataContent);
    EXPECT_EQ(server->State().logins, 1);
}

// Faults after the stub that a real server or file system can give: none of them ends in "修复完成",
// and the data file is never lost.
TEST_F(RepairEndToEnd, UnfinishedRepairsAreSaidToBeUnfinished) {
    struct Case {
        std::string what;
        std::vector<std::string> faults;
        bool stubLogUndeletable;  // the run stops, in one dialog
        std::vector<std::string> shownStartsWith;
    };
    const std::string logPath = (data / "sales_log.ldf").string();
    const std::vector<Case> cases = {
        {"the stub's log cannot be deleted", {}, true,
         {std::string(kStubFileNotDeleted) + logPath, std::string(kCopyKeptAt)}},
        {"the database cannot be read", {"--fail-statement", "0:926:sysfiles"}, false,
         {std::string(kDatabaseUnreadable)}},
        {"another connection uses the database", {"--in-use-elsewhere", "sales"}, false,
         {std::string(kOtherErrors), std::string(kRepairCheckCutOff) + "7919: ", std::string(kLogNotRebuilt) + logPath,
          std::string(kRepairIncomplete)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        StartServer(c.faults);
        Write(data / "sales_Data.mdf", dataContent);
        OpenWindow(c.stubLogUndeletable ? std::make_unique<FilesWithUndeletable>(logPath) : nullptr);
        InformationDialog::testHook().setAnswering(true);
        Choose(data / "sales_Data.mdf");
        Repair();
        const auto shown = c.stubLogUndeletable ? StopLines() : Information();
        ASSERT_EQ(shown.size(), c.shownStartsWith.size()) << ::testing::PrintToString(shown);
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.shownStartsWith[i], 0), 0u) << shown[i];
        EXPECT_EQ(Read(data / "sales_Data.mdf"), dataContent);
        EXPECT_TRUE(Button2Idle());
    }
}

TEST_F(RepairEndToEnd, CatalogueUpdatesLeftOnAreRemindedOfThoughTheRepairIsDone) {
    // The second RECONFIGURE of the run, batch 7's, fails: 'allow updates' stays on while running.
    StartServer({"--fail-statement", "2:5808:RECONFIGURE"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成", std::string(kUpdatesStillAllowed)));
    EXPECT_EQ(server->State().allowUpdates, 1);
    EXPECT_EQ(server->State().allowUpdatesConfigured, 0);
}

TEST_F(RepairEndToEnd, NameWithAPathSeparatorIsRefused) {
    StartServer();
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    form->db_name->setText("../sales");
    Repair();
    EXPECT_THAT(Information(), ElementsAre(std::string(kNameHoldsSeparator)));
    EXPECT_EQ(server->State().connections, 0);
    EXPECT_TRUE(Button2Idle());
}

// Copies like the real file system, except that every copy fails.
class FilesWithFailingCopy : public PosixFileSystem {
public:
    bool CopyToNew(const std::string&, const std::string&,
                   const std::function<void(std::uint64_t, std::uint64_t)>&) override {
        return false;
    }
};

// The files of a folder whose names begin with the prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

// What the repair cost, in the window: the line right under "修复完成" in the result dialog, the table
// of tables in its details, and the CSV beside the report; a table unreadable before is marked.
TEST_F(RepairEndToEnd, TheResultDialogSaysWhatTheRepairCost) {
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "2019" : "2000");
        SetUp();
        std::vector<std::string> arguments = {"--damaged-table", "sales.客户=4", "--damaged-table", "sales.orders=1200",
                                              "--unreadable-table", "sales.产品"};
        if (later) arguments.insert(arguments.end(), {"--product-version", "15.0.2000.5"});
        StartServer(arguments);
        const fs::path dataFile = data / "sales_Data.MDF";
        const int version = later ? 904 : 539;
        Write(dataFile, testing::DataFileBytes({.version = version,
                                                .createVersion = version,
                                                .cleanlyShutDown = false,
                                                .tables = {{"dbo", "客户", 1204, 0}, {"dbo", "orders", 5000, 0},
                                                           {"dbo", "产品", 311, 0}}}));
        Write(data / "sales_log.ldf", "damaged log");
        OpenWindow();
        Choose(dataFile);
        Repair();

        // A later server's repair check raises the errors it repaired; the verifying check after it proves
        // the repair.
        EXPECT_THAT(Information(), ElementsAre("修复完成"));
        const auto& results = InformationDialog::testHook().results();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_THAT(results[0].note,
                    ::testing::StartsWith(std::string(later ? "修复检查发现 3 处错误，已全部修复；验证检查未发现错误。"
                                                            : "第一次修复检查发现 3 处错误，已全部修复；第二次修复检查未发现错误。") +
                                          "\n2 张表少了行，共 1,204 行；1 张表未能清点，按目录中的行数（约数）比较。"));
        EXPECT_THAT(results[0].details, HasSubstr("orders | 5,000 | 3,800 | 1,200 | 发现 1 处错误，已修复 1 处"));
        EXPECT_THAT(results[0].details, HasSubstr("产品 | 约 311（修复前无法读取） | 311 | 约 0"));
        const std::vector<fs::path> csv = FilesStartingWith(data, "sales_repair_");
        ASSERT_EQ(csv.size(), 2u);  // the report and its table
        EXPECT_THAT(Read(csv[0].extension() == ".csv" ? csv[0] : csv[1]), HasSubstr("orders,5000,3800,1200,"));
        form.reset();
        TearDown();
    }
}

// A run in English, on both generations: the window's own texts, every status line, the result
// with its note and details, the report and the table of rows hold no Chinese character.
TEST_F(RepairEndToEnd, AnEnglishRunShowsEveryTextInEnglish) {
    const testing::EnglishRun english;
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "2019" : "2000");
        SetUp();
        StartServer(later ? std::vector<std::string>{"--product-version", "15.0.2000.5"} : std::vector<std::string>{});
        const fs::path dataFile = data / "sales_Data.mdf";
        const int version = later ? 904 : 539;
        Write(dataFile, testing::DataFileBytes({.version = version,
                                                .createVersion = version,
                                                .cleanlyShutDown = false,
                                                .tables = {{"dbo", "orders", 5000, 0}}}));
        Write(data / "sales_log.ldf", "damaged log");
        OpenWindow();
        Choose(dataFile);
        std::vector<std::string> shown;
        const auto look = [&] {
            for (QWidget* control : form->clientArea()->findChildren<QWidget*>()) {
                if (auto* label = qobject_cast<QLabel*>(control)) shown.push_back(label->text().toStdString());
                if (auto* button = qobject_cast<QAbstractButton*>(control)) shown.push_back(button->text().toStdString());
                if (auto* box = qobject_cast<QGroupBox*>(control)) shown.push_back(box->title().toStdString());
            }
        };
        look();
        {
            const Observer observer(look);
            Repair();
        }
        look();

        EXPECT_THAT(Information(), ElementsAre("Repair complete"));
        EXPECT_THAT(Errors(), ElementsAre());
        const auto& results = InformationDialog::testHook().results();
        ASSERT_EQ(results.size(), 1u);
        shown.insert(shown.end(), {results[0].text, results[0].note, results[0].details});
        for (const fs::path& written : FilesStartingWith(data, "sales_repair_")) shown.push_back(Read(written));
        for (const std::string& text : shown) EXPECT_EQ(testing::FirstChineseCharacter(text), "") << text;
        EXPECT_EQ(Read(dataFile), testing::DataFileBytes({.version = version,
                                                           .createVersion = version,
                                                           .cleanlyShutDown = false,
                                                           .tables = {{"dbo", "orders", 5000, 0}}}));
        form.reset();
        TearDown();
    }
}

TEST_F(RepairEndToEnd, TypicalRunKeepsAByteIdenticalCopyAndWritesTheReport) {
    StartServer({"--damaged", "sales:3"});
    const fs::path dataFile = data / "sales_Data.MDF";
    Write(dataFile, dataContent);
    Write(data / "sales_log.ldf", "damaged log");
    OpenWindow();
    ASSERT_TRUE(form->CheckBox1->isChecked());
    Choose(dataFile);
    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_EQ(Read(data / "sales_Data.MDF.before-repair"), dataContent);
    EXPECT_EQ(server->State().Find("sales")->digest, Sha256Hex(dataContent));  // the server opened the real file

    const std::vector<fs::path> reports = FilesStartingWith(data, "sales_repair_");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0].filename().string(), ::testing::MatchesRegex("sales_repair_[0-9]{8}-[0-9]{6}\\.txt"));
    const auto& results = InformationDialog::testHook().results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].note, "第一次修复检查发现 3 处错误，已全部修复；第二次修复检查未发现错误。\n" + std::string(kReportSaved) +
                                   reports[0].string());
    const std::string report = Read(reports[0]);
    EXPECT_EQ(report, results[0].details);
    for (const std::string& expected : std::vector<std::string>{
             "CHECKDB found 0 allocation errors and 3 consistency errors in database 'sales'.",
          "CHECKDB fixed 0 allocation errors and 3 consistency errors in database 'sales'.",
          "CHECKDB found 0 allocation errors and 0 consistency errors in database 'sales'.",
          "原日志文件保存在：" + (data / "sales_log.ldf_bak").string(),
          "修复前的数据文件副本：" + (data / "sales_Data.MDF.before-repair").string(), "REPAIR_ALLOW_DATA_LOSS"})
        EXPECT_THAT(report, HasSubstr(expected));
    EXPECT_THAT(report, ::testing::Not(HasSubstr(server->Password())));
    EXPECT_TRUE(Button2Idle());
    EXPECT_TRUE(form->StatusLine->text().isEmpty());
}

// What a killed run left under the unfinished name of this data file's copy is deleted and
// reported, and its name is used; nothing of this run's copy stays under an unfinished name.
TEST_F(RepairEndToEnd, UnfinishedCopyOfAnEarlierRunIsRemovedAndReported) {
    StartServer();
    const fs::path dataFile = data / "sales_Data.mdf";
    const fs::path copy = data / "sales_Data.mdf.before-repair";
    const fs::path unfinished = data / "sales_Data.mdf.before-repair.partial";
    const fs::path otherFile = data / "orders_Data.mdf.before-repair.partial";
    Write(dataFile, dataContent);
    Write(unfinished, "half of an earlier copy");
    Write(otherFile, "another data file's");
    OpenWindow();
    Choose(dataFile);
    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_EQ(Read(copy), dataContent);
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_EQ(Read(otherFile), "another data file's");
    const auto& results = InformationDialog::testHook().results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0].details, HasSubstr("已删除上次未完成的数据文件副本：" + unfinished.string() + "\n"));
}

TEST_F(RepairEndToEnd, AFailedCopyPutsEverythingBackBeforeTheServerIsAsked) {
    StartServer();
    const std::map<std::string, std::string> files = {{"sales_Data.mdf", dataContent}, {"sales_log.ldf", "log"}};
    for (const auto& [name, content] : files) Write(data / name, content);
    OpenWindow(std::make_unique<FilesWithFailingCopy>());
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(StopLines(), ElementsAre(std::string(kCopyFailed) + (data / "sales_Data.mdf.before-repair").string()));
    EXPECT_FILES_UNTOUCHED(data, files);
    EXPECT_EQ(server->BatchLog().find("CREATE DATABASE"), std::string::npos);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(RepairEndToEnd, UncheckedCopyBoxMakesNoCopy) {
    StartServer();
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    form->CheckBox1->setChecked(false);
    Choose(data / "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_TRUE(FilesStartingWith(data, "sales_Data.mdf.").empty());
}

// The status line moves through the steps and counts the time of a slow check; a close request
// meanwhile is refused with a notice.
TEST_F(RepairEndToEnd, StatusLineFollowsASlowRun) {
    StartServer({"--delay-statement", "2000:checkdb"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    std::vector<QString> seen;
    bool closeSent = false;
    const Observer observer([&] {
        const QString text = form->StatusLine->text();
        if (seen.empty() || seen.back() != text) seen.push_back(text);
        if (!closeSent && text.startsWith("正在执行修复检查（第 2 次")) {
            closeSent = true;
            QCoreApplication::postEvent(form.get(), new QCloseEvent);
        }
    });
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    const auto sawText = [&](const std::string& text) {
        return std::find(seen.begin(), seen.end(), QString::fromStdString(text)) != seen.end();
    };
    EXPECT_TRUE(sawText(RepairCheckStatus(1, std::chrono::seconds(0)))) << ::testing::PrintToString(seen);
    EXPECT_TRUE(sawText(RepairCheckStatus(1, std::chrono::seconds(1)))) << ::testing::PrintToString(seen);
    EXPECT_TRUE(sawText(RepairCheckStatus(2, std::chrono::seconds(0)))) << ::testing::PrintToString(seen);
    EXPECT_TRUE(sawText(std::string(kStatusCloseRefused))) << ::testing::PrintToString(seen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->StatusLine->text().isEmpty());  // the notice ends with the run
}

// A click on "停止检查" during a check that would run for long, confirmed, cancels it; the status
// reset and single user off still run.
TEST_F(RepairEndToEnd, StoppingADelayedCheckRunsTheResetsAndSaysSo) {
    StartServer({"--delay-statement", "30000:checkdb"});
    Write(data / "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data / "sales_Data.mdf");
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    bool clicked = false;
    const Observer observer([&] {
        if (clicked || !form->Button2->isEnabled() || form->Button2->text() != kStopCaption.data()) return;
        clicked = true;
        const QPointF centre = QRectF(form->Button2->rect()).center();
        QCoreApplication::postEvent(form->Button2, new QMouseEvent(QEvent::MouseButtonPress, centre, centre,
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(form->Button2, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre,
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    QElapsedTimer took;
    took.start();
    Repair();
    EXPECT_LT(took.elapsed(), 25000);
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(std::string(kConfirmStop)));
    EXPECT_THAT(Information(), ElementsAre(std::string(kChecksStopped)));
    const std::string log = server->BatchLog();
    // The stop cancels the check it meets running, or keeps it from being sent at all.
    EXPECT_TRUE(log.find("cancelled by the client") != std::string::npos || log.find("checkdb") == std::string::npos);
    EXPECT_EQ(log.find("checkdb"), log.rfind("checkdb"));  // the second check never ran
    EXPECT_THAT(log, HasSubstr("set status = 28"));
    EXPECT_THAT(log, HasSubstr("'single user', 'false'"));
    const auto state = server->State();
    EXPECT_EQ(state.Find("sales")->status, 28);
    EXPECT_EQ(state.allowUpdates, 0);
    const auto& results = InformationDialog::testHook().results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0].details, HasSubstr("修复检查被用户停止"));
    EXPECT_TRUE(Button2Idle());
}

}  // namespace
}  // namespace quenlor
