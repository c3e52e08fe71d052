// The stand-in's block inside a primary file: its user tables written and read back, the object ids
// it gives, and the blocks it refuses to write or to read.

#include "testserver/primary_file_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace quenlor::testserver {
namespace {

using ::testing::HasSubstr;

std::vector<std::string> Described(const std::vector<ListedTable>& tables) {
    std::vector<std::string> lines;
    for (const ListedTable& table : tables) {
        lines.push_back(std::to_string(table.objectId) + " " + table.schema + "." + table.name + " " +
                        std::to_string(table.rows));
    }
    return lines;
}

// Tables without an id take the next free one in the servers' spacing, passing over ids given; the
// names, Chinese ones included, and the rows come back as written; the files are not disturbed.
TEST(PrimaryFileList, TablesComeBackWithTheIdsGiven) {
    const FileListBlock block{"sales",
                              {{1, "sales", "/d/sales.mdf", false}, {2, "sales_log", "/d/sales_log.ldf", true}},
                              {{"dbo", "客户", 1204, 0}, {"dbo", "orders", 53810, 2073058421}, {"销售", "产品", 0, 0}}};
    const std::optional<FileListBlock> read = DecodeFileListBlock(EncodeFileListBlock(block));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->files.size(), 2u);
    EXPECT_THAT(Described(read->tables), ::testing::ElementsAre("2089058478 dbo.客户 1204", "2073058421 dbo.orders 53810",
                                                                "2105058535 销售.产品 0"));
    EXPECT_EQ(NextTableObjectId(2137058649), 5575058);  // below 2^31
    // Tables alone are no list of files.
    const std::optional<FileListBlock> alone = DecodeFileListBlock(EncodeFileListBlock({"sales", {}, {{"dbo", "t", 1, 0}}}));
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->files.empty());
    EXPECT_EQ(alone->tables.size(), 1u);
}

TEST(PrimaryFileList, RefusesTablesItCannotRecord) {
    const struct {
        std::vector<ListedTable> tables;
        std::string says;
    } cases[] = {
        {{{"dbo", "", 1, 0}}, "a table's name is empty"},
        {{{"", "t", 1, 0}}, "a table's schema is empty"},
        {{{"dbo", "a\tb", 1, 0}}, "holds a tab"},
        {{{"dbo", "t", -1, 0}}, "fewer than no rows"},
        {{{"dbo", "t", 1, 7}, {"dbo", "u", 1, 7}}, "comes twice"},
        {{{"dbo", "Orders", 1, 0}, {"DBO", "orders", 2, 0}}, "comes twice"},
    };
    for (const auto& c : cases) {
        try {
            EncodeFileListBlock({"sales", {}, c.tables});
            ADD_FAILURE() << "written: " << c.says;
        } catch (const std::invalid_argument& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.says));
        }
    }
    const std::string start = "QUENLOR STAND-IN FILE LIST\nof\tsales\n";
    for (const std::string line : {"table\t0\tdbo\tt\t1\n", "table\t5\tdbo\tt\t-1\n", "table\t5\tdbo\t\t1\n",
                                    "table\t5\tdbo\tt\n", "table\tx\tdbo\tt\t1\n"}) {
        EXPECT_FALSE(DecodeFileListBlock(start + line + "end\n")) << line;
    }
    EXPECT_FALSE(DecodeFileListBlock(start + "table\t5\tdbo\tt\t1\ntable\t6\tDBO\tT\t1\nend\n"));
}

}  // namespace
}  // namespace quenlor::testserver
