#include "repair/data_file_choice.h"

#include "repair/repair_journal.h"
#include "tests/repair/repair_fakes.h"
#include "tests/support/data_file_pages.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {
namespace {

// A window whose open-file dialog answers from a queue and keeps its file name as the
// real one does: replaced by a confirmed choice, unchanged on cancel.
class ChoosingWindow : public WindowServices {
public:
    std::deque<std::optional<std::string>> answers;  // no value: the user cancels
    std::string fileName, edit1, databaseName;
    std::vector<std::string> messages;

    std::string ServerName() const override { return {}; }
    std::string UserName() const override { return {}; }
    std::string Password() const override { return {}; }
    std::string DatabaseName() const override { return databaseName; }
    void SetEdit1Text(const std::string& text) override { edit1 = text; }
    void SetDatabaseName(const std::string& text) override { databaseName = text; }
    std::string fileLine;
    void SetFileLine(const std::string& text) override { fileLine = text; }
    void SetButton2Caption(const std::string&) override {}
    void SetButton2Enabled(bool) override {}
    bool RunOpenDialog() override {
        const std::optional<std::string> answer = answers.front();
        answers.pop_front();
        if (answer) fileName = *answer;
        return answer.has_value();
    }
    std::string OpenDialogFileName() const override { return fileName; }
    void ShowInformation(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& message) override { messages.push_back(message); }
    void ShowStop(const std::string& text) override { messages.push_back(text); }
    bool Ask(Question, const std::string& question) override {
        messages.push_back("ask: " + question);
        return false;
    }
    bool ConfirmPlan(const std::string&) override { return true; }
    bool SafetyCopyWanted() const override { return false; }
    void RequireSafetyCopy(bool) override {}
    void ShowStatus(std::function<std::string(std::chrono::seconds)>) override {}
    void ShowProgress(std::optional<int>) override {}
    void OfferStop(const std::string&, std::function<void()>) override {}
    void ShowResult(const std::string& text, const std::string&, const std::string&) override { messages.push_back(text); }
};

class DataFileChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SourceDir.clear();
        SourceBaseName.clear();
    }
    ChoosingWindow window;
    FakeFiles files;
};

TEST_F(DataFileChoiceTest, ConfirmedChoiceFillsEdit1TheSourceValuesAndDbName) {
    struct Case {
        std::string path, sourceDir, baseName;
    };
    const Case cases[] = {
        {"/data/sales_Data.MDF", "/data/", "sales"},
        {"/data/my.shop_Data.mdf", "/data/", "my.shop"},
        {"/data/sales.mdf", "/data/", "sales"},
        {"/data/stock", "/data/", ""},
        {"/srv/x.y/z", "/srv/x.y/", ""},
        {"/data/", "/data/", ""},
        {"/数据/销售_Data.mdf", "/数据/", "销售"},
        {"D:\\data\\web_Data.mdf", "", "D:\\data\\web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        window.databaseName = "typed over";
        window.answers = {c.path};
        ChooseDataFile(window, files);
        EXPECT_EQ(window.edit1, c.path);
        EXPECT_EQ(SourceDir, c.sourceDir);
        EXPECT_EQ(SourceBaseName, c.baseName);
        EXPECT_EQ(window.databaseName, c.baseName);
    }
    EXPECT_TRUE(window.messages.empty());
}

// Under Edit1 the window says what the chosen file is; the proposed name stays as derived, and a
// stored name that differs is shown beside it.
TEST_F(DataFileChoiceTest, TheLineUnderEdit1SaysWhatTheFileIs) {
    struct Case {
        std::string path;
        std::optional<std::string> bytes;
        std::string line;
    };
    const Case cases[] = {
        {"/data/sales_Data.mdf", testing::DataFileBytes({.cleanlyShutDown = true, .pages = 16}),
         "SQL Server 2000 数据文件 · 数据库 sales · 已正常关闭 · 0.1 MB"},
        {"/data/sales_Data.mdf", testing::DataFileBytes({.version = 655, .createVersion = 655, .name = "Sales2008",
                                                         .cleanlyShutDown = false}),
         "SQL Server 2008 数据文件 · 数据库 sales · 未正常关闭 · 0.1 MB · 文件中的数据库名：Sales2008"},
        {"/data/sales_Data.mdf", std::string(20000, 'x'), "无法识别的文件头（文件可能已损坏）"},
        {"/data/gone_Data.mdf", std::nullopt, "无法读取所选文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        files.files.clear();
        if (c.bytes) files.files[c.path] = *c.bytes;
        window.answers = {c.path};
        ChooseDataFile(window, files);
        EXPECT_EQ(window.fileLine, c.line);
        EXPECT_EQ(window.databaseName, c.path == "/data/sales_Data.mdf" ? "sales" : "gone");
    }
}

TEST_F(DataFileChoiceTest, CancelChangesNothing) {
    window.answers = {std::nullopt};
    ChooseDataFile(window, files);
    EXPECT_EQ(window.edit1, "");
    EXPECT_EQ(window.databaseName, "");
    EXPECT_EQ(SourceDir, "");

    window.answers = {"/data/sales_Data.mdf", std::nullopt};
    ChooseDataFile(window, files);
    window.databaseName = "sales2";
    ChooseDataFile(window, files);
    EXPECT_EQ(window.edit1, "/data/sales_Data.mdf");
    EXPECT_EQ(window.databaseName, "sales2");
    EXPECT_EQ(SourceDir, "/data/");
    EXPECT_EQ(SourceBaseName, "sales");
    EXPECT_EQ(window.fileName, "/data/sales_Data.mdf");
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(DataFileChoiceTest, ChoosingTheSameFileAgainProposesTheNameOverAnEdit) {
    window.answers = {"/data/sales_Data.mdf", "/data/sales_Data.mdf"};
    ChooseDataFile(window, files);
    window.databaseName = "edited";
    ChooseDataFile(window, files);
    EXPECT_EQ(window.databaseName, "sales");
}

// A journal in the chosen file's folder is offered after the choice is shown; a cancel looks for none.
TEST_F(DataFileChoiceTest, AJournalInTheChosenFilesFolderIsOfferedAfterTheChoice) {
    const RepairJournal journal{"/data/sales_Data.mdf", "/data/sales_Data.mdf1", "/data/sales_log.ldf",
                                "/data/sales_log.ldf_bak", "sales", "db1", "2026-12-15 09:05:07"};
    files.files = {{"/data/sales_Data.mdf1", "real data"}, {"/data/sales_Data.mdf.repair-journal", FormatJournal(journal)}};
    window.answers = {std::nullopt, "/data/shop.mdf"};
    ChooseDataFile(window, files);
    EXPECT_TRUE(window.messages.empty());
    ChooseDataFile(window, files);
    EXPECT_EQ(window.edit1, "/data/shop.mdf");
    EXPECT_EQ(window.databaseName, "shop");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].rfind("ask: 发现一次未完成的修复留下的记录：/data/sales_Data.mdf.repair-journal\n", 0), 0u);
}

}  // namespace
}  // namespace quenlor
