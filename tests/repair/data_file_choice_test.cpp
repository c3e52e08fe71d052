#include "repair/setup/data_file_choice.h"

#include "repair/files/repair_journal.h"
#include "tests/repair/repair_fakes.h"
#include "tests/support/data_file_pages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quenlor {
namespace {

class DataFileChoiceTest : public ::testing::Test {
protected:
    FakeWindow window;
    FakeFiles files;
};

TEST_F(DataFileChoiceTest, APathGivesTheProposedName) {
    struct Case {
        std::string path, baseName;
    };
    const Case cases[] = {
        {"/data/sales_Data.MDF", "sales"},
        {"/data/my.shop_Data.mdf", "my.shop"},
        {"/data/sales.mdf", "sales"},
        {"/data/stock", ""},
        {"/srv/x.y/z", ""},
        {"/data/", ""},
        {"/数据/销售_Data.mdf", "销售"},
        {"D:\\data\\web_Data.mdf", "D:\\data\\web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        window.databaseName = "typed over";
        const DataFileChoice choice = ChooseDataFile(window, files, c.path, true);
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.proposedName, c.baseName);
        EXPECT_EQ(window.fileName, c.path);
        EXPECT_EQ(window.databaseName, c.baseName);
    }
    EXPECT_TRUE(window.shown.empty());
}

// Under the path the front says what the chosen file is; the proposed name stays as derived, and a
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
        ChooseDataFile(window, files, c.path, true);
        EXPECT_EQ(window.fileLine, c.line);
        EXPECT_EQ(window.databaseName, c.path == "/data/sales_Data.mdf" ? "sales" : "gone");
    }
}

// A journal in the chosen file's folder is offered after the choice is shown; a dry run looks for none.
TEST_F(DataFileChoiceTest, AJournalInTheChosenFilesFolderIsOfferedAfterTheChoice) {
    const RepairJournal journal{"/data/sales_Data.mdf", "/data/sales_Data.mdf1", "/data/sales_log.ldf",
                                "/data/sales_log.ldf_bak", "sales", "db1", "2026-12-15 09:05:07"};
    files.files = {{"/data/sales_Data.mdf1", "real data"}, {"/data/sales_Data.mdf.repair-journal", FormatJournal(journal)}};
    ChooseDataFile(window, files, "/data/shop.mdf", false);
    EXPECT_TRUE(window.shown.empty());
    ChooseDataFile(window, files, "/data/shop.mdf", true);
    EXPECT_EQ(window.fileName, "/data/shop.mdf");
    EXPECT_EQ(window.databaseName, "shop");
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].rfind("ask: 发现一次未完成的修复留下的记录：/data/sales_Data.mdf.repair-journal\n", 0), 0u);
    EXPECT_EQ(window.asked, std::vector<Question>{Question::PutFilesBack});
}

}  // namespace
}  // namespace quenlor
