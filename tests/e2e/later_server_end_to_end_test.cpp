// The repair against the stand-in playing a server from 2005 on (SQL Server 2019), and the
// 2000-generation batches unchanged beside it.

#include "tests/e2e/end_to_end_fixture.h"
#include "tests/datafile/real_files.h"

#include "repair/server/repair_statements.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include <map>
#include <regex>

namespace quenlor {
namespace {

using namespace end_to_end;
using namespace RepairText;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kServer2019 = {"--product-version", "15.0.2000.5"};

std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The batches the server received, in order, as the client sent them.
std::vector<std::string> Batches(const std::string& log) {
    static const std::regex batch("=== connection \\d+ batch \\d+ ===\\n([\\s\\S]*?)\\n=== end ===\\n");
    std::vector<std::string> batches;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), batch); it != std::sregex_iterator(); ++it)
        batches.push_back((*it)[1].str());
    return batches;
}

// The batches that change something: everything but the reads (the primary file's list among
// them) and the driver's own settings.
std::vector<std::string> ChangingBatches(const std::string& log) {
    std::vector<std::string> changing;
    for (const std::string& text : Batches(log)) {
        if (text.rfind("SELECT ", 0) != 0 && text.rfind("SET ", 0) != 0 && text.rfind("DBCC CHECKPRIMARYFILE", 0) != 0)
            changing.push_back(text);
    }
    return changing;
}

std::string AsSent(const std::vector<std::string>& statements) {
    std::string text;
    for (const std::string& statement : statements) text += statement + "\r\n";
    return text;
}

class LaterServerEndToEnd : public RepairEndToEnd {
protected:
    static std::string FileOf2019(bool cleanlyShutDown) {
        return testing::DataFileBytes({.version = 904, .createVersion = 904, .cleanlyShutDown = cleanlyShutDown});
    }
    // A data file of the 2019 stand-in's version; a test of the attach sets a cleanly shut down one.
    std::string dataContent = FileOf2019(false);

    fs::path DataFile() const { return data / "sales_Data.mdf"; }
    fs::path LogFile() const { return data / "sales_log.ldf"; }

    // A data file and its damaged log, repaired from the window.
    void RepairSales() {
        Write(DataFile(), dataContent);
        Write(LogFile(), "damaged log");
        OpenWindow();
        Choose(DataFile());
        Repair();
    }

    bool Claimed() const {
        for (const std::string& text : Information()) {
            if (text == kRepairDone || text.rfind(kAttachedWithNewLog, 0) == 0 || text.rfind(kAttachedWithItsLog, 0) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(LaterServerEndToEnd, CleanlyShutDownFileComesBackThroughTheAttachWithoutARepair) {
    StartServer(With(kServer2019, {"--cleanly-shut-down", "sales"}));
    dataContent = FileOf2019(true);
    RepairSales();

    EXPECT_THAT(Information(), ElementsAre(std::string(kAttachedWithNewLog) + std::string(kNewLogAt) + LogFile().string()));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(DataFile()), dataContent);
    EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "damaged log");
    ASSERT_TRUE(fs::exists(LogFile()));
    EXPECT_NE(Read(LogFile()), "damaged log");
    const std::string name = "sales", path = DataFile().string();
    EXPECT_EQ(ChangingBatches(server->BatchLog()), std::vector<std::string>{AsSent(BuildAttachRebuildLog(name, path))});

    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->liveState, "ONLINE");
    EXPECT_EQ(sales->userAccess, "MULTI_USER");
    EXPECT_EQ(sales->digest, Sha256Hex(dataContent));
    EXPECT_TRUE(Button2Idle());
}

// The data file of the database just attached, chosen again under another name: sys.master_files
// names the database that uses it, and nothing moves.
TEST_F(LaterServerEndToEnd, ADataFileInUseByAnotherDatabaseStopsTheRunBeforeAnyFileMoves) {
    StartServer(With(kServer2019, {"--cleanly-shut-down", "sales"}));
    dataContent = FileOf2019(true);
    RepairSales();
    ASSERT_TRUE(Claimed());
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) files[entry.path().filename().string()] = Read(entry.path());

    Choose(DataFile());
    form->db_name->setText("sales_copy");
    Repair();

    ASSERT_EQ(Information().size(), 2u);
    EXPECT_EQ(Information().back(), DataFileInUse("sales"));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_FILES_UNTOUCHED(data, files);
    EXPECT_EQ(Read(DataFile()), dataContent);
    const std::string name = "sales", path = DataFile().string();
    EXPECT_EQ(ChangingBatches(server->BatchLog()), std::vector<std::string>{AsSent(BuildAttachRebuildLog(name, path))});
    EXPECT_THAT(server->BatchLog(), HasSubstr(BuildRegisteredFilesReadLater()));
    EXPECT_EQ(server->State().Find("sales_copy"), nullptr);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(LaterServerEndToEnd, CrashedFileGoesThroughTheEmergencyRepair) {
    StartServer(kServer2019);
    RepairSales();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(DataFile()), dataContent);
    EXPECT_FALSE(fs::exists(data / "sales_Data.mdf1"));
    EXPECT_EQ(Read(data / "sales_log.ldf_bak"), "damaged log");
    ASSERT_TRUE(fs::exists(LogFile()));
    EXPECT_NE(Read(LogFile()), "damaged log");

    const std::string name = "sales", path = DataFile().string(), log = LogFile().string();
    // Not shut down cleanly: no attach, straight to the emergency repair.
    EXPECT_EQ(ChangingBatches(server->BatchLog()),
              (std::vector<std::string>{AsSent(BuildStubWithLog(name, path, log)), AsSent({BuildSetOnline(name)}),
                                        AsSent({BuildSetEmergency(name)}), AsSent({BuildSetSingleUser(name)}),
                                        AsSent({BuildEmergencyRepairCheck(name)}), AsSent({BuildVerifyingCheck(name)}), AsSent({BuildSetMultiUser(name)})}));

    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->liveState, "ONLINE");
    EXPECT_EQ(sales->userAccess, "MULTI_USER");
    EXPECT_EQ(sales->attachedContent, "file");
    EXPECT_EQ(sales->digest, Sha256Hex(dataContent));
    EXPECT_EQ(sales->dataPath, path);
    EXPECT_EQ(sales->logPath, log);
    EXPECT_TRUE(Button2Idle());
}

// Without its explicit log clause the stub's log would land in the server's default log folder,
// out of the tool's reach; with it, nothing is left there. An attach, though, builds its log
// where the server chooses, and the end names that place.
TEST_F(LaterServerEndToEnd, DefaultLogFolderElsewhereKeepsNoStubLogAndNamesTheAttachedLog) {
    const fs::path logs = folder / "logs";
    fs::create_directories(logs);
    StartServer(With(kServer2019, {"--default-log-folder", logs.string()}));
    RepairSales();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_TRUE(fs::is_empty(logs));
    EXPECT_TRUE(fs::exists(LogFile()));

    TearDown();
    SetUp();
    fs::create_directories(logs);
    StartServer(With(kServer2019, {"--default-log-folder", logs.string(), "--cleanly-shut-down", "sales"}));
    dataContent = FileOf2019(true);
    RepairSales();
    ASSERT_EQ(Information().size(), 1u);
    EXPECT_THAT(Information()[0], HasSubstr((logs / "sales_log.ldf").string()));
    EXPECT_TRUE(Claimed());
    EXPECT_FALSE(fs::exists(LogFile()));
    EXPECT_EQ(Read(DataFile()), dataContent);
}

TEST_F(LaterServerEndToEnd, EachFailingStepLeavesTheDataFileIntactAndClaimsNothing) {
    struct Case {
        std::string pattern;  // the first statement holding it fails (a read: every one, as a read is tried again)
        int error;
        std::vector<std::string> extra;
    };
    for (const Case& c : std::vector<Case>{
             {"LOG ON", 1802, {}},
             {"SET EMERGENCY", 5069, {}},
             {"SINGLE_USER", 5069, {}},
             {"CHECKDB", 8921, {}},
             {"MULTI_USER", 5069, {}},
             {"sys.database_files", 942, {}},
             {"state_desc", 208, {}},
             {"sys.master_files", 208, {}},
             {"", 0, {"--unrepairable", "sales"}},
         }) {
        TearDown();
        SetUp();
        std::vector<std::string> options = kServer2019;
        const bool read = c.pattern.starts_with("sys.") || c.pattern == "state_desc";
        if (!c.pattern.empty())
            options = With(options, {"--fail-statement", (read ? "0:" : "1:") + std::to_string(c.error) + ":" + c.pattern});
        StartServer(With(options, c.extra));
        // A check cut off for good offers to read the tables out of the safety copy: declined here.
        QuestionDialog::testHook() = {};
        QuestionDialog::testHook().answering = true;
        QuestionDialog::testHook().answer = false;
        RepairSales();
        EXPECT_EQ(QuestionDialog::testHook().asked.size(), c.error == 8921 || !c.extra.empty() ? 1u : 0u) << c.pattern;
        QuestionDialog::testHook() = {};
        EXPECT_FALSE(Claimed()) << c.pattern;
        EXPECT_FALSE(Information().empty() && Errors().empty()) << c.pattern;
        const bool parked = fs::exists(data / "sales_Data.mdf1");
        EXPECT_EQ(Read(parked ? data / "sales_Data.mdf1" : DataFile()), dataContent) << c.pattern;
        EXPECT_EQ(Read(data / "sales_log.ldf_bak").empty() ? Read(LogFile()) : Read(data / "sales_log.ldf_bak"),
                  "damaged log")
            << c.pattern;
        EXPECT_TRUE(Button2Idle()) << c.pattern;
    }
}

// A check that hangs is stopped from the window; the database is made multi-user again and
// nothing is claimed.
TEST_F(LaterServerEndToEnd, StoppingTheEmergencyCheckRestoresMultiUserAndClaimsNothing) {
    StartServer(With(kServer2019, {"--delay-statement", "30000:CHECKDB"}));
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    bool clicked = false;
    const Observer observer([&] {
        if (clicked || !form || !form->Button2->isEnabled() || form->Button2->text() != kStopCaption.data()) return;
        clicked = true;
        const QPointF centre = QRectF(form->Button2->rect()).center();
        QCoreApplication::postEvent(form->Button2, new QMouseEvent(QEvent::MouseButtonPress, centre, centre,
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(form->Button2, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre,
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    RepairSales();

    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(std::string(kConfirmStopEmergency)));
    EXPECT_THAT(Information(), ElementsAre(std::string(kEmergencyCheckStopped),
                                           std::string(kLogNotRebuilt) + LogFile().string(),
                                           std::string(kRepairIncomplete) + "EMERGENCY"));
    // The stop cancels the check it meets running, or keeps it from being sent at all.
    const std::string log = server->BatchLog();
    EXPECT_TRUE(log.find("cancelled by the client") != std::string::npos || log.find("CHECKDB") == std::string::npos);
    const auto state = server->State();
    ASSERT_NE(state.Find("sales"), nullptr);
    EXPECT_EQ(state.Find("sales")->userAccess, "MULTI_USER");
    EXPECT_EQ(Read(DataFile()), dataContent);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(LaterServerEndToEnd, A2000GenerationServerStillGetsTheEightBatches) {
    StartServer();
    dataContent = RepairEndToEnd::dataContent;  // of the 2000 stand-in's version
    RepairSales();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    std::vector<std::string> expected;
    for (int batch = kFirstBatch; batch <= kLastBatch; ++batch)
        expected.push_back(AsSent(BuildBatch(batch, "sales", DataFile().string(), LogFile().string())));
    EXPECT_EQ(ChangingBatches(server->BatchLog()), expected);
}

// The chosen file, read before anything moves, stops the run when the stand-in cannot take it:
// nothing is touched and nothing that changes the server is sent.
TEST_F(LaterServerEndToEnd, TheFileCheckStopsTheRunBeforeAnythingMoves) {
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"a log file", {}, testing::DataFileBytes({.kind = DataFileKind::Log}),
         "所选文件是日志文件，不是主数据文件（.mdf），修复已停止，未做任何修改。"},
        {"a newer file", {}, FileOf2019(true),
         "此数据文件来自 SQL Server 2019（版本 904），服务器 SQL Server 2000 无法打开它，未做任何修改。"},
        {"a file too old", kServer2019, testing::DataFileBytes({.version = 515, .createVersion = 515}),
         "此数据文件来自 SQL Server 7.0（版本 515），服务器 SQL Server 2019 无法打开它，未做任何修改。"
         "能打开它的服务器：SQL Server 2000。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartServer(c.serverArgs);
        const std::map<std::string, std::string> files = {{"sales_Data.mdf", c.bytes}, {"sales_log.ldf", "damaged log"}};
        for (const auto& [name, content] : files) Write(data / name, content);
        OpenWindow();
        Choose(DataFile());
        Repair();
        EXPECT_THAT(Information(), ElementsAre(c.shown));
        EXPECT_THAT(Errors(), ElementsAre());
        EXPECT_FILES_UNTOUCHED(data, files);
        EXPECT_EQ(ChangingBatches(server->BatchLog()), std::vector<std::string>{});
        EXPECT_TRUE(Button2Idle());
    }
}

// A file the server would upgrade: no leaves it untouched; yes repairs it with the safety copy,
// made even though the check box was cleared, which shows the user's choice again afterwards.
TEST_F(LaterServerEndToEnd, TheUpgradeQuestionNoTouchesNothingYesForcesTheSafetyCopy) {
    const std::string question =
        "服务器会把此数据文件升级到 SQL Server 2005 的格式，升级不可撤销，之后只能用修复前的副本回到原来的版本。是否继续？";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        TearDown();
        SetUp();
        StartServer({"--product-version", "9.00.5000.00"});
        const std::string old = testing::DataFileBytes({.version = 539, .createVersion = 539, .cleanlyShutDown = false});
        const std::map<std::string, std::string> files = {{"sales_Data.mdf", old}, {"sales_log.ldf", "damaged log"}};
        for (const auto& [name, content] : files) Write(data / name, content);
        OpenWindow();
        Choose(DataFile());
        form->CheckBox1->setChecked(false);
        QuestionDialog::testHook().answering = true;
        QuestionDialog::testHook().answer = yes;
        Repair();
        EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(question));
        if (!yes) {
            EXPECT_THAT(Information(), ElementsAre());
            EXPECT_FILES_UNTOUCHED(data, files);
            EXPECT_EQ(ChangingBatches(server->BatchLog()), std::vector<std::string>{});
        } else {
            EXPECT_EQ(Read(data / "sales_Data.mdf.before-repair"), old);
            EXPECT_FALSE(Information().empty());
        }
        EXPECT_FALSE(form->CheckBox1->isChecked());
        EXPECT_TRUE(form->CheckBox1->isEnabled());
        EXPECT_TRUE(Button2Idle());
    }
}

// On the 2019 stand-in a file that was not shut down cleanly goes straight to the emergency
// repair: no attach is sent; a clean one is attached.
TEST_F(LaterServerEndToEnd, TheFilesShutdownStateChoosesAttachOrEmergencyRepair) {
    for (const bool clean : {true, false}) {
        SCOPED_TRACE(clean ? "clean" : "not clean");
        TearDown();
        SetUp();
        std::vector<std::string> args = kServer2019;
        if (clean) args = With(args, {"--cleanly-shut-down", "sales"});
        StartServer(args);
        dataContent = FileOf2019(clean);
        RepairSales();
        const std::string attach = AsSent(BuildAttachRebuildLog("sales", DataFile().string()));
        const std::vector<std::string> changing = ChangingBatches(server->BatchLog());
        EXPECT_EQ(std::count(changing.begin(), changing.end(), attach), clean ? 1 : 0);
        EXPECT_TRUE(Claimed());
        EXPECT_NE(server->State().Find("sales"), nullptr);
    }
}

// Where no repair gets past, the window offers to read the tables out of the safety copy; a yes writes
// them into a new folder beside the data file, with the data file and the copy unchanged. The file is
// Microsoft's pubs as a real SQL Server 2008 wrote it.
TEST_F(LaterServerEndToEnd, WhereNoRepairGetsPastTheTablesAreReadOutOfTheCopy) {
    StartServer({"--product-version", "10.0.1600.22", "--unrepairable", "pubs"});
    const fs::path file = data / "pubs.mdf";
    fs::copy_file(test::RealFile("pubs-655.mdf"), file);
    const std::string before = Read(file);
    Write(data / "pubs_log.ldf", "damaged log");
    QuestionDialog::testHook() = {};
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    OpenWindow();
    Choose(file);
    Repair();
    const fs::path folder = data / "pubs_export";
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ReadOutQuestion(folder.string())));
    QuestionDialog::testHook() = {};
    EXPECT_FALSE(Claimed());
    EXPECT_THAT(Information(), ::testing::Contains(ReadOutOffer((data / "pubs.mdf.before-repair").string())));
    EXPECT_THAT(Information().back(), ::testing::StartsWith("已读出 11 张表，共 "));
    EXPECT_THAT(Information().back(), ::testing::EndsWith(folder.string()));
    EXPECT_EQ(Read(data / "pubs.mdf.before-repair"), before);
    EXPECT_THAT(Read(folder / "dbo.authors.csv"), HasSubstr("172-32-1176"));
    EXPECT_TRUE(fs::exists(folder / "schema.sql"));
    EXPECT_TRUE(Button2Idle());
}

}  // namespace
}  // namespace quenlor
