// Whole repairs under Wine: the native TForm1, Windows' ODBC32 (Wine's, over unixODBC and FreeTDS),
// MoveFileExW and DeleteFileW on Z:\ paths, against a stand-in that maps Z:\ to / as Wine does.

#include "app/win32/console_export.h"
#include "app/win32/main_window.h"
#include "platform/odbc/odbc_query.h"
#include "platform/responsive_query.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/control_text.h"
#include "repair/telling/data_file_texts.h"
#include "repair/files/repair_journal.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "tests/repair/composed_text.h"
#include "tests/support/data_file_pages.h"
#include "tests/win32/stand_in.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace quenlor {
namespace {

using namespace RepairText;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::StandIn;

void Write(const std::string& path, const std::string& content) {
    std::ofstream(Widen(path).c_str(), std::ios::binary) << content;
}

std::string Read(const std::string& path) {
    std::ifstream in(Widen(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolders(const std::string& path) {
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryW(Widen(path.substr(0, at)).c_str(), nullptr);
}

class WindowsRepairEndToEnd : public ::testing::Test {
protected:
    // Primary data files of the stand-in's default version (SQL Server 2000) and of SQL Server 2019,
    // not shut down cleanly.
    const std::string dataContent =
        testing::DataFileBytes({.version = 539, .createVersion = 539, .cleanlyShutDown = false});
    const std::string dataContent2019 =
        testing::DataFileBytes({.version = 904, .createVersion = 904, .cleanlyShutDown = false});

    void SetUp() override {
        InformationDialog::testHook().setAnswering(true);
        ErrorDisplay::testHook().setAnswering(true);
        OpenFileDialog::testHook() = {};
    }
    void TearDown() override {
        form.reset();
        InformationDialog::testHook().setAnswering(false);
        ErrorDisplay::testHook().setAnswering(false);
    }

    // A stand-in, and the folder of the data files on Z:, inside the server's own folder.
    void StartServer(const std::vector<std::string>& extraArgs = {}) {
        server = std::make_unique<StandIn>(extraArgs);
        data = server->Folder() + "data\\";
        MakeFolders(data);
    }

    void OpenWindow() {
        auto odbc = std::make_unique<OdbcQuery>();
        odbc->SetConnectionTimeout(std::chrono::seconds(5));
        FormParts parts;
        parts.query = std::make_unique<ResponsiveQuery>(std::move(odbc));
        form = std::make_unique<TForm1>(std::move(parts));
        form->Show();
    }

    // Chooses the file through Button1 and fills in the connection fields.
    void Choose(const std::string& path) {
        OpenFileDialog::setNextFileName(path);
        SendMessageW(form->Button1, BM_CLICK, 0, 0);
        SetControlText(form->sv_name, server->Address());
        SetControlText(form->db_user, server->Login());
        SetControlText(form->db_pwd, server->Password());
    }

    void Repair() { SendMessageW(form->Button2, BM_CLICK, 0, 0); }

    std::vector<std::string> Information() const { return InformationDialog::testHook().texts(); }
    std::vector<std::string> Errors() const { return ErrorDisplay::testHook().texts(); }
    bool Button2Idle() const {
        return IsWindowEnabled(form->Button2) && ControlText(form->Button2) == "点击修复";
    }
    void ExpectFilesUntouched() const {
        EXPECT_EQ(Read(data + "sales_Data.mdf"), dataContent);
        EXPECT_EQ(Read(data + "sales_log.ldf"), "damaged log");
        EXPECT_FALSE(Exists(data + "sales_Data.mdf1"));
        EXPECT_FALSE(Exists(data + "sales_log.ldf_bak"));
    }
    // The last word of a run that stopped after the safety copy: where the copy is.
    std::string SafetyCopyKept() const { return std::string(kCopyKeptAt) + data + "sales_Data.mdf.before-repair"; }
    void PrepareSales() {
        Write(data + "sales_Data.mdf", dataContent);
        Write(data + "sales_log.ldf", "damaged log");
    }

    std::unique_ptr<StandIn> server;
    std::string data;
    std::unique_ptr<TForm1> form;
};

TEST_F(WindowsRepairEndToEnd, TypicalRunBringsTheDatabaseBack) {
    StartServer();
    const std::string dataFile = data + "sales_Data.MDF";
    Write(dataFile, dataContent);
    Write(data + "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(dataFile);
    ASSERT_EQ(ControlText(form->db_name), "sales");

    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(dataFile), dataContent);
    EXPECT_FALSE(Exists(data + "sales_Data.mdf1"));
    EXPECT_EQ(Read(data + "sales_log.ldf_bak"), "damaged log");
    ASSERT_TRUE(Exists(data + "sales_log.ldf"));
    EXPECT_NE(Read(data + "sales_log.ldf"), "damaged log");

    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->status, 28);
    EXPECT_EQ(sales->attachedContent, "file");
    EXPECT_EQ(sales->dataPath, dataFile);  // as the client wrote it, backslashes and all
    EXPECT_EQ(sales->logPath, data + "sales_log.ldf");
    EXPECT_EQ(state.allowUpdates, 0);
    EXPECT_EQ(state.logins, 1);
    EXPECT_TRUE(Button2Idle());

    // The safety copy is kept beside the data file; the result's details name it.
    EXPECT_EQ(Read(dataFile + ".before-repair"), dataContent);
    const auto& results = InformationDialog::testHook().results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0].details, HasSubstr(dataFile + ".before-repair"));
    EXPECT_FALSE(IsWindowVisible(form->StatusLine));
    EXPECT_FALSE(IsWindowVisible(form->ProgressBar1));
}

// A server from 2005 on: the attach is refused for a crashed file, and the emergency repair
// rebuilds the log at the path the stub's explicit log clause registered; the damage it repairs,
// raised as errors, is proven repaired by the verifying check after it.
TEST_F(WindowsRepairEndToEnd, AServerFrom2005OnGoesThroughTheEmergencyRepair) {
    StartServer({"--product-version", "15.0.2000.5", "--damaged-table", "sales.orders=200"});
    const std::string damaged = testing::DataFileBytes(
        {.version = 904, .createVersion = 904, .cleanlyShutDown = false, .tables = {{"dbo", "orders", 5000, 0}}});
    Write(data + "sales_Data.mdf", damaged);
    Write(data + "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(data + "sales_Data.mdf");

    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    ASSERT_EQ(InformationDialog::testHook().results().size(), 1u);
    EXPECT_THAT(InformationDialog::testHook().results()[0].note,
                ::testing::StartsWith("修复检查发现 1 处错误，已全部修复；验证检查未发现错误。\n"));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(data + "sales_Data.mdf.before-repair"), damaged);
    EXPECT_EQ(Read(data + "sales_log.ldf_bak"), "damaged log");
    ASSERT_TRUE(Exists(data + "sales_log.ldf"));
    EXPECT_NE(Read(data + "sales_log.ldf"), "damaged log");
    const auto state = server->State();
    const auto* sales = state.Find("sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->liveState, "ONLINE");
    EXPECT_EQ(sales->userAccess, "MULTI_USER");
    EXPECT_EQ(sales->logPath, data + "sales_log.ldf");
    EXPECT_TRUE(Button2Idle());
}

// A server that forces encryption: the Windows program's login through the driver negotiates TLS
// inside PRELOGIN, the whole session is encrypted, and the repair ends as ever.
TEST_F(WindowsRepairEndToEnd, AServerThatForcesEncryptionIsRepairedOverAnEncryptedSession) {
    StartServer({"--product-version", "15.0.2000.5", "--encryption", "force"});
    Write(data + "sales_Data.mdf", dataContent2019);
    Write(data + "sales_log.ldf", "damaged log");
    OpenWindow();
    Choose(data + "sales_Data.mdf");

    Repair();

    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(data + "sales_Data.mdf"), dataContent2019);
    EXPECT_THAT(server->BatchLog(), HasSubstr("encryption: the whole session"));
    EXPECT_THAT(server->BatchLog(), HasSubstr("encrypt_option"));
    EXPECT_TRUE(Button2Idle());
}

// A run in English, on both generations: the window's own texts, the result with its note and
// details, and the report hold no Chinese character.
TEST_F(WindowsRepairEndToEnd, AnEnglishRunShowsEveryTextInEnglish) {
    const testing::EnglishRun english;
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "2019" : "2000");
        SetUp();
        StartServer(later ? std::vector<std::string>{"--product-version", "15.0.2000.5"} : std::vector<std::string>{});
        Write(data + "sales_Data.mdf", later ? dataContent2019 : dataContent);
        Write(data + "sales_log.ldf", "damaged log");
        OpenWindow();
        Choose(data + "sales_Data.mdf");
        Repair();

        EXPECT_THAT(Information(), ElementsAre("Repair complete"));
        EXPECT_THAT(Errors(), ElementsAre());
        std::vector<std::string> shown;
        for (HWND child = GetWindow(form->Handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            shown.push_back(ControlText(child));
            for (HWND inner = GetWindow(child, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT))
                shown.push_back(ControlText(inner));
        }
        const auto& results = InformationDialog::testHook().results();
        ASSERT_EQ(results.size(), 1u);
        shown.insert(shown.end(), {results[0].text, results[0].note, results[0].details});
        const std::string reportAt = results[0].note.substr(results[0].note.rfind(' ') + 1);
        EXPECT_THAT(reportAt, EndsWith(".txt"));
        shown.push_back(Read(reportAt));
        EXPECT_THAT(shown.back(), HasSubstr("REPAIR_ALLOW_DATA_LOSS"));
        for (const std::string& text : shown) EXPECT_EQ(testing::FirstChineseCharacter(text), "") << text;
        TearDown();
        server.reset();
    }
}

TEST_F(WindowsRepairEndToEnd, WithTheSafetyCopyUncheckedNoCopyIsMade) {
    StartServer();
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    SendMessageW(form->CheckBox1, BM_CLICK, 0, 0);
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    EXPECT_EQ(Read(data + "sales_Data.mdf"), dataContent);
    EXPECT_FALSE(Exists(data + "sales_Data.mdf.before-repair"));
}

TEST_F(WindowsRepairEndToEnd, AWrongPasswordTouchesNoFile) {
    StartServer();
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    SetControlText(form->db_pwd, "wrong password");
    Repair();
    // The tool's explanation first, the server's words beneath.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors().front(), ::testing::HasSubstr("Login failed for user 'quenlor'."));
    EXPECT_THAT(Information(), ElementsAre());
    ExpectFilesUntouched();
    EXPECT_TRUE(Button2Idle());
}

// The line under Edit1 says what the chosen file is; a log file chosen by mistake stops the run
// before anything moves.
TEST_F(WindowsRepairEndToEnd, AChosenLogFileIsNamedAndStopsTheRunBeforeAnythingMoves) {
    StartServer();
    const std::string logFile = testing::DataFileBytes({.kind = DataFileKind::Log});
    Write(data + "sales_log.ldf", logFile);
    OpenWindow();
    Choose(data + "sales_log.ldf");
    EXPECT_EQ(ControlText(form->FileLine).rfind(std::string(DataFileText::kLogFile), 0), 0u)
        << ControlText(form->FileLine);
    Repair();
    EXPECT_THAT(Information(), ElementsAre(std::string(FileCheckText::kLogFile)));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(data + "sales_log.ldf"), logFile);
    EXPECT_FALSE(Exists(data + "sales_log.ldf_bak"));
    EXPECT_EQ(server->BatchLog().find("CREATE DATABASE"), std::string::npos);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(WindowsRepairEndToEnd, ARefusedStubPutsEverythingBack) {
    StartServer({"--fail-statement", "1:1802:CREATE DATABASE"});
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    Repair();
    // One dialog: the server's error, then what became of the files and where the copy is.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("CREATE DATABASE failed"));
    EXPECT_THAT(Errors()[0], EndsWith("\n" + std::string(kFilesPutBack) + "\n" + SafetyCopyKept()));
    EXPECT_THAT(Information(), ElementsAre());
    ExpectFilesUntouched();
    EXPECT_EQ(Read(data + "sales_Data.mdf.before-repair"), dataContent);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(WindowsRepairEndToEnd, AStubMadeElsewhereStopsTheRun) {
    // The server's Z: is another folder: it makes its stub there, not where the tool looks.
    const StandIn scratch;
    StartServer({"--drive", "Z:=" + scratch.HostFolder() + "/elsewhere"});
    MakeFolders(testing::WindowsPathOf(scratch.HostFolder() + "/elsewhere" + server->HostFolder() + "/data/"));
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Errors(), ElementsAre(std::string(kStubNotHere) + "\n" + SafetyCopyKept()));
    EXPECT_THAT(Information(), ElementsAre());
    ExpectFilesUntouched();
    EXPECT_EQ(Read(data + "sales_Data.mdf.before-repair"), dataContent);
    EXPECT_TRUE(Button2Idle());
}

TEST_F(WindowsRepairEndToEnd, AnErrorOfTheSecondCheckIsReportedAndTheRunFinishes) {
    StartServer({"--fail-statement", "2:8928:checkdb"});
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    Repair();
    // The second check finds an error: nothing proves the database free of errors.
    EXPECT_THAT(Information(), ElementsAre(std::string(kOtherErrors), SecondCheckFoundErrors(1, 0)));
    EXPECT_TRUE(Button2Idle());
}

TEST_F(WindowsRepairEndToEnd, ADatabaseOfThatNameOnTheServerStopsTheRunBeforeAnyFileMoves) {
    StartServer();
    Write(data + "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    Repair();
    ASSERT_THAT(Information(), ElementsAre("修复完成"));

    const std::string other = server->Folder() + "other\\";
    MakeFolders(other);
    Write(other + "sales_Data.mdf", "other copy");
    Write(other + "sales_log.ldf", "log");
    Choose(other + "sales_Data.mdf");
    SetControlText(form->db_name, "SALES");
    Repair();
    EXPECT_THAT(Information(), ElementsAre("修复完成", DatabaseAlreadyExists("SALES")));
    EXPECT_EQ(Read(other + "sales_Data.mdf"), "other copy");
    EXPECT_EQ(Read(other + "sales_log.ldf"), "log");
    EXPECT_FALSE(Exists(other + "sales_Data.mdf1"));
    const std::string log = server->BatchLog();
    EXPECT_EQ(log.find("CREATE DATABASE"), log.rfind("CREATE DATABASE"));
    EXPECT_TRUE(Button2Idle());
}

// Wine's ODBC32 passes each batch to unixODBC, which ends a batch's results at its first failed
// statement: whatever that leaves undone, the final check finds and reports.
TEST_F(WindowsRepairEndToEnd, AnUnfinishedRepairIsNotReportedAsDone) {
    // The log is not rebuilt, and the status reset and the end of catalogue updates are refused.
    StartServer({"--fail-statement", "0:5105:rebuild_log", "--fail-statement", "1:259:set status = 28",
                 "--fail-statement", "1:15123:EXECUTE sp_configure"});
    Write(data + "sales_Data.mdf", dataContent);
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    Repair();
    EXPECT_THAT(Information(), ElementsAre(std::string(kLogNotRebuilt) + data + "sales_log.ldf",
                                           HasSubstr(std::string(kRepairIncomplete) + "32768"),
                                           std::string(kUpdatesStillAllowed)));
    EXPECT_EQ(server->State().allowUpdates, 1);
    EXPECT_TRUE(Button2Idle());
}

// Clicks Button2 as soon as it offers to stop the checks, from a thread timer that the run's wait
// serves; once only.
HWND stopButton = nullptr;
bool stopClicked = false;

void CALLBACK ClickStopWhenOffered(HWND, UINT, UINT_PTR, DWORD) {
    if (stopClicked || !IsWindowEnabled(stopButton) || ControlText(stopButton) != kStopCaption) return;
    stopClicked = true;
    PostMessageW(stopButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(stopButton, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// A click on "停止检查" during a check that would run for long, confirmed, cancels it through
// Windows' ODBC; the status reset and single user off still run.
TEST_F(WindowsRepairEndToEnd, StoppingADelayedCheckRunsTheResetsAndSaysSo) {
    StartServer({"--delay-statement", "30000:checkdb"});
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    QuestionDialog::testHook() = {};
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    stopButton = form->Button2;
    stopClicked = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &ClickStopWhenOffered);
    const auto started = std::chrono::steady_clock::now();
    Repair();
    KillTimer(nullptr, timer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(std::string(kConfirmStop)));
    QuestionDialog::testHook() = {};
    EXPECT_THAT(Information(), ElementsAre(std::string(kChecksStopped)));
    const std::string log = server->BatchLog();
    EXPECT_EQ(log.find("checkdb"), log.rfind("checkdb"));  // the second check never ran
    EXPECT_THAT(log, HasSubstr("set status = 28"));
    const auto state = server->State();
    EXPECT_EQ(state.Find("sales")->status, 28);
    EXPECT_EQ(state.allowUpdates, 0);
    EXPECT_TRUE(Button2Idle());
}

// A server that reads the written emergency status only when it restarts: the run ends before
// batch 3 with the restart text and the data file in place; the next run finds the database
// registered on the file and asks to continue in place, and without the restart says the same.
TEST_F(WindowsRepairEndToEnd, StatusThatNeedsARestartIsSaidAndTheNextRunContinuesInPlace) {
    StartServer({"--status-needs-restart"});
    PrepareSales();
    OpenWindow();
    Choose(data + "sales_Data.mdf");
    Repair();
    EXPECT_EQ(Information().back(), kRestartNeeded);
    EXPECT_EQ(Read(data + "sales_Data.mdf"), dataContent);
    EXPECT_EQ(server->State().Find("sales")->status, 32768);
    EXPECT_EQ(server->BatchLog().find("set status = 28"), std::string::npos);

    InformationDialog::testHook().setAnswering(true);
    QuestionDialog::testHook() = {};
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    Choose(data + "sales_Data.mdf");
    Repair();
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ContinueInPlaceQuestion("sales", "OFFLINE")));
    QuestionDialog::testHook() = {};
    EXPECT_EQ(Information().back(), kRestartNeeded);
    const std::string log = server->BatchLog();
    EXPECT_EQ(log.find("CREATE DATABASE"), log.rfind("CREATE DATABASE"));  // no second stub
    EXPECT_EQ(Read(data + "sales_Data.mdf"), dataContent);
    EXPECT_EQ(Read(data + "sales_Data.mdf.before-repair"), dataContent);
    EXPECT_TRUE(Button2Idle());
}

// A run killed after the server made its stub, finished from the window: the choice says so, the
// click on Button2 asks and, on yes, repairs.
TEST_F(WindowsRepairEndToEnd, ARunCutShortAfterItsStubIsFinishedFromTheWindow) {
    StartServer();
    const std::string journal = data + "sales_Data.mdf.repair-journal";
    RepairJournal left{data + "sales_Data.mdf", data + "sales_Data.mdf1", data + "sales_log.ldf",
                       data + "sales_log.ldf_bak", "sales", server->Address(), "2026-12-15 09:05:07"};
    left.steps = {{"09:05:07", std::string(kStepMoves)}, {"09:05:08", std::string(kStepStub)}};
    Write(left.parkedPath, dataContent);
    Write(left.logBackupPath, "damaged log");
    Write(journal, FormatJournal(left));
    {
        OdbcQuery stub;
        stub.SetConnectionString(BuildConnectionString(server->Address(), server->Login(), server->Password()));
        for (const std::string& line : BuildBatch(1, "sales", left.dataFilePath, left.logPath)) stub.AddLine(line);
        stub.Execute();
    }
    QuestionDialog::testHook() = {};
    QuestionDialog::testHook().answering = true;
    QuestionDialog::testHook().answer = true;
    OpenWindow();

    Choose(left.dataFilePath);
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre());
    ASSERT_EQ(Information().size(), 1u);
    EXPECT_NE(Information().front().find(JournalStepsText(left)), std::string::npos);

    Repair();
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(FinishCutShortQuestion(journal, left, false)));
    QuestionDialog::testHook() = {};
    EXPECT_EQ(Information().back(), "修复完成");
    EXPECT_FALSE(Exists(journal));
    EXPECT_FALSE(Exists(left.parkedPath));
    EXPECT_EQ(server->State().allowUpdates, 0);
    EXPECT_TRUE(Button2Idle());
}

// While the console program reads the tables out: the status lines the window showed, and one close
// request sent, seen from a thread timer that the wait serves.
HWND readOutWindow = nullptr;
HWND readOutButton = nullptr;
HWND readOutStatus = nullptr;
std::vector<std::string> readOutStatusSeen;
bool readOutCloseSent = false;

void CALLBACK WatchTheReadOut(HWND, UINT, UINT_PTR, DWORD) {
    if (ControlText(readOutButton) != kReadingOutCaption) return;
    const std::string status = ControlText(readOutStatus);
    if (!status.empty() && (readOutStatusSeen.empty() || readOutStatusSeen.back() != status))
        readOutStatusSeen.push_back(status);
    if (!readOutCloseSent) {
        readOutCloseSent = true;
        PostMessageW(readOutWindow, WM_CLOSE, 0, 0);
    }
}

// Microsoft's pubs as SQL Server 2008 wrote it, on a server that repairs nothing of it.
class WindowsReadOut : public WindowsRepairEndToEnd {
protected:
    void SetUp() override {
        WindowsRepairEndToEnd::SetUp();
        QuestionDialog::testHook() = {};
        QuestionDialog::testHook().answering = true;
        QuestionDialog::testHook().answer = true;
        StartServer({"--product-version", "10.0.1600.22", "--unrepairable", "pubs"});
        // A folder whose name has a blank, as the console program's command line must carry it.
        folder = data + "read out\\";
        MakeFolders(folder);
        file = folder + "pubs.mdf";
        pubs = Read(testing::WindowsPathOf(QUENLOR_PUBS_FILE));
        ASSERT_GT(pubs.size(), 1000000u);
        Write(file, pubs);
        Write(folder + "pubs_log.ldf", "damaged log");
    }
    void TearDown() override {
        QuestionDialog::testHook() = {};
        WindowsRepairEndToEnd::TearDown();
    }

    std::string Copy() const { return file + ".before-repair"; }

    std::string folder;
    std::string file;
    std::string pubs;
};

// Where no repair gets past, the window offers to read the tables out of the safety copy; on yes the
// console program beside it writes them into a new folder beside the data file, the window's status
// line saying so meanwhile and a close request refused until it has ended; the copy is unchanged.
TEST_F(WindowsReadOut, WhereNoRepairGetsPastTheConsoleProgramReadsTheTablesOutOfTheCopy) {
    ASSERT_TRUE(ConsoleProgramExists(ConsoleProgramBesideThisProgram())) << ConsoleProgramBesideThisProgram();
    OpenWindow();
    Choose(file);
    readOutWindow = form->Handle;
    readOutButton = form->Button2;
    readOutStatus = form->StatusLine;
    readOutStatusSeen.clear();
    readOutCloseSent = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &WatchTheReadOut);
    Repair();
    KillTimer(nullptr, timer);

    const std::string exported = folder + "pubs_export";
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ReadOutQuestion(exported)));
    EXPECT_THAT(Information(), ::testing::Contains(ReadOutOffer(Copy())));
    ASSERT_FALSE(Information().empty());
    EXPECT_THAT(Information().back(), ::testing::StartsWith("已读出 11 张表，共 "));
    EXPECT_THAT(Information().back(), EndsWith("。保存在：" + exported));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(Copy()), pubs);
    EXPECT_THAT(Read(exported + "\\dbo.authors.csv"), HasSubstr("172-32-1176"));
    EXPECT_THAT(Read(exported + "\\dbo.titles.csv"), HasSubstr("BU1032,The Busy Executive's Database Guide"));
    for (const char* name : {"schema.sql", "load.sql", "report.txt"}) EXPECT_TRUE(Exists(exported + "\\" + name)) << name;
    // The report speaks the window's language.
    EXPECT_THAT(Read(exported + "\\report.txt"), HasSubstr("结果：所有表都已完整读出。"));

    // The status line showed the reading out, then the refusal of the close; the window stayed.
    ASSERT_TRUE(readOutCloseSent);
    ASSERT_FALSE(readOutStatusSeen.empty());
    EXPECT_THAT(readOutStatusSeen.front(), ::testing::StartsWith("正在从副本读出表："));
    EXPECT_THAT(readOutStatusSeen, ::testing::Contains(std::string(kStatusCloseRefused)));
    EXPECT_TRUE(IsWindow(form->Handle));
    EXPECT_FALSE(IsWindowVisible(form->StatusLine));
    EXPECT_TRUE(Button2Idle());
}

// A copy with a damaged page: the console program's exit status 1 makes the window say that some of
// it could not be read, the report naming the page.
TEST_F(WindowsReadOut, ACopyWithADamagedPageIsReadOutAndTheWindowSaysWhatWasSkipped) {
    // A byte of roysched's first data page, which fails its checksum then.
    std::string damaged = pubs;
    damaged[8192 * 204 + 3000] = '\x7f';
    Write(file, damaged);
    OpenWindow();
    Choose(file);
    Repair();

    const std::string exported = folder + "pubs_export";
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ReadOutQuestion(exported)));
    ASSERT_FALSE(Information().empty());
    EXPECT_THAT(Information().back(), ::testing::StartsWith("已读出 11 张表，共 "));
    EXPECT_THAT(Information().back(), EndsWith("；有的表、页或行无法读出，详见报告。保存在：" + exported));
    EXPECT_THAT(Errors(), ElementsAre());
    EXPECT_EQ(Read(Copy()), damaged);
    EXPECT_THAT(Read(exported + "\\report.txt"), HasSubstr("(1:204)"));
    EXPECT_THAT(Read(exported + "\\dbo.authors.csv"), HasSubstr("172-32-1176"));
    EXPECT_TRUE(Button2Idle());
}

// The same window without the console program beside it: no question, a plain error that names the
// command to run by hand, nothing written, the copy kept. Run from a folder of its own (CMake).
class WindowWithoutConsoleProgram : public WindowsReadOut {};

TEST_F(WindowWithoutConsoleProgram, SaysSoAndNamesTheCommandToRunByHand) {
    const std::string program = ConsoleProgramBesideThisProgram();
    ASSERT_FALSE(ConsoleProgramExists(program)) << program;
    OpenWindow();
    Choose(file);
    Repair();

    const std::string exported = folder + "pubs_export";
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre());
    const std::string command = "quenlor-cli.exe export \"" + Copy() + "\" --to \"" + exported + "\"";
    EXPECT_THAT(Errors(), ElementsAre(ReadOutProgramMissing(program, command)));
    EXPECT_THAT(Errors().back(), HasSubstr(program));
    EXPECT_THAT(Errors().back(), EndsWith(command));
    EXPECT_FALSE(Exists(exported));
    EXPECT_EQ(Read(Copy()), pubs);
    EXPECT_TRUE(Button2Idle());
}

}  // namespace
}  // namespace quenlor
