// Where the documentation leaves the real server's behaviour open, the stand-in plays each
// alternative; the repair ends "修复完成" in every one, with the final checks' proof, or says what
// the next step is and leaves the data file intact.

#include "app/qt/main_window.h"
#include "platform/qt/question_dialog.h"
#include "repair/telling/repair_texts.h"
#include "tests/e2e/end_to_end_fixture.h"
#include "tests/support/data_file_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlor {
namespace {

using namespace end_to_end;
using namespace RepairText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DocumentedWorlds : public RepairEndToEnd {
protected:
    fs::path DataFile() const { return data / "sales_Data.mdf"; }
    fs::path LogFile() const { return data / "sales_log.ldf"; }

    // The same data file chosen again and repaired, each question answered so.
    void RepairAgain(bool answer) {
        QuestionDialog::testHook() = {};
        QuestionDialog::testHook().answering = true;
        QuestionDialog::testHook().answer = answer;
        InformationDialog::testHook().setAnswering(true);
        Choose(DataFile());
        Repair();
    }

    // The log lost while the server was down: at its start the server cannot recover the database.
    void LoseTheLogOverARestart(const std::string& state) {
        fs::remove(LogFile());
        server->Restart();
        ASSERT_EQ(server->State().Find("sales")->liveState, state);
    }

    // The proof behind "修复完成": the database in service by its status and its live state, and its
    // new log at the path the server has registered.
    void ExpectInService() {
        const auto state = server->State();
        const auto* sales = state.Find("sales");
        ASSERT_NE(sales, nullptr);
        EXPECT_EQ(sales->status & 32768, 0);
        EXPECT_EQ(sales->liveState, "ONLINE");
        EXPECT_TRUE(fs::exists(LogFile()));
    }

    // How often the server received a statement holding this text.
    std::size_t Sent(const std::string& text) const {
        const std::string log = server->BatchLog();
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
};

// One run in each world that ends the repair in a single run.
TEST_F(DocumentedWorlds, EachAlternativeAloneEndsRepaired) {
    struct Case {
        std::string world;
        std::vector<std::string> options;
        std::string sentTwice;  // a statement of batch 1 or 2 that had to go again, empty for none
    };
    const Case cases[] = {
        {"as guessed", {}, ""},
        {"catalogue updates checked when the batch compiles", {"--catalog-check-at-compile"}, "UPDATE SYSDATABASES"},
        {"a failed start ends its batch", {"--online-failure-ends-batch"}, ""},
        {"model larger than the stub", {"--model-size", "3"}, "CREATE DATABASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        StartServer(c.options);
        Write(DataFile(), dataContent);
        Write(LogFile(), "damaged log");
        OpenWindow();
        Choose(DataFile());
        InformationDialog::testHook().setAnswering(true);
        Repair();
        EXPECT_THAT(Information(), ElementsAre("修复完成"));
        ExpectInService();
        if (!c.sentTwice.empty()) {
            EXPECT_EQ(Sent(c.sentTwice), 2u);
        }
        form.reset();
        server.reset();
        fs::remove_all(data);
        fs::create_directories(data);
    }
}

// The emergency status takes effect only at the server's restart: the first run stops before batch 3
// with the data file in place and says to restart; after the restart the second run continues in
// place from the log rebuild and ends repaired. Alone, and with every other alternative at once.
TEST_F(DocumentedWorlds, StatusThatNeedsARestartIsRepairedInTwoRuns) {
    const std::vector<std::vector<std::string>> worlds = {
        {"--status-needs-restart"},
        {"--status-needs-restart", "--catalog-check-at-compile", "--online-failure-ends-batch", "--model-size", "3"},
    };
    for (const auto& options : worlds) {
        SCOPED_TRACE(::testing::PrintToString(options));
        StartServer(options);
        Write(DataFile(), dataContent);
        Write(LogFile(), "damaged log");
        OpenWindow();
        Choose(DataFile());
        InformationDialog::testHook().setAnswering(true);
        Repair();
        ASSERT_THAT(Information(), ::testing::Contains(std::string(kRestartNeeded)));
        EXPECT_EQ(Information().back(), kRestartNeeded);
        EXPECT_EQ(Read(DataFile()), dataContent);
        EXPECT_FALSE(fs::exists(LogFile()));
        EXPECT_EQ(Sent("update sysdatabases set status = 28"), 0u);  // no batch after the log rebuild
        {
            const auto state = server->State();
            ASSERT_NE(state.Find("sales"), nullptr);
            EXPECT_EQ(state.Find("sales")->status, 32768);
        }

        server->Restart();
        RepairAgain(true);
        EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ContinueInPlaceQuestion("sales", "EMERGENCY")));
        EXPECT_THAT(Information(), ElementsAre("修复完成"));
        ExpectInService();
        EXPECT_EQ(Sent("CREATE DATABASE"), options.size() > 1 ? 2u : 1u);  // the first run's stub only

        QuestionDialog::testHook() = {};
        form.reset();
        server.reset();
        fs::remove_all(data);
        fs::create_directories(data);
    }
}

// The most common case in the field: a database left suspect on its server after its log was lost.
// Repaired where it is on yes; left untouched on no; an ONLINE one is refused as before.
TEST_F(DocumentedWorlds, DatabaseLeftSuspectIsRepairedInPlace) {
    StartServer();
    RepairSalesOnce();
    // The same data file while the database is in service: never touched.
    InformationDialog::testHook().setAnswering(true);
    Choose(DataFile());
    Repair();
    EXPECT_THAT(Information(), ElementsAre(DatabaseAlreadyExists("sales")));

    LoseTheLogOverARestart("SUSPECT");

    RepairAgain(false);
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ContinueInPlaceQuestion("sales", "SUSPECT")));
    EXPECT_THAT(Information(), ElementsAre());
    EXPECT_EQ(server->State().Find("sales")->liveState, "SUSPECT");

    RepairAgain(true);
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    ExpectInService();
    EXPECT_EQ(Read(fs::path(DataFile().string() + ".before-repair")), Read(DataFile()));
}

// The same on SQL Server 2019: a database RECOVERY_PENDING after its log was lost.
TEST_F(DocumentedWorlds, DatabaseRecoveryPendingOn2019IsRepairedInPlace) {
    StartServer({"--product-version", "15.0.2000.5"});
    Write(DataFile(), testing::DataFileBytes({.version = 904, .createVersion = 904, .cleanlyShutDown = false}));
    Write(LogFile(), "damaged log");
    OpenWindow();
    Choose(DataFile());
    Repair();
    ASSERT_THAT(Information(), ElementsAre("修复完成"));

    LoseTheLogOverARestart("RECOVERY_PENDING");

    RepairAgain(true);
    EXPECT_THAT(QuestionDialog::testHook().asked, ElementsAre(ContinueInPlaceQuestion("sales", "RECOVERY_PENDING")));
    EXPECT_THAT(Information(), ElementsAre("修复完成"));
    const auto state = server->State();
    EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
    EXPECT_EQ(state.Find("sales")->userAccess, "MULTI_USER");
    EXPECT_TRUE(fs::exists(LogFile()));
}

}  // namespace
}  // namespace quenlor
