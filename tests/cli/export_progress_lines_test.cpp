// The plain progress lines of `quenlor export --progress-lines`: what the export writes, the window
// reads back whole, names and folders with tabs, line ends and backslashes among them; and a line of
// any other form is no progress.
#include "app/cli/export_progress_lines.h"

#include <gtest/gtest.h>

namespace quenlor::cli {
namespace {

std::string WithoutLineFeed(std::string line) {
    EXPECT_EQ(line.back(), '\n');
    line.pop_back();
    return line;
}

TEST(ExportProgressLines, WhatIsWrittenIsReadBackWhole) {
    const std::string names[] = {"dbo.authors", "", "dbo.[odd\tname]", "a\\b\\", "line\nfeed\r\nend", "\\t",
                                 "销售.订单", "C:\\Users\\x y\\pubs_export"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string table = WithoutLineFeed(TableProgressLine(3, 11, 1234567890123, name));
        EXPECT_EQ(table.find('\n'), std::string::npos);
        const auto readTable = ReadExportProgressLine(table);
        ASSERT_TRUE(readTable);
        EXPECT_EQ(readTable->kind, ExportProgressLine::Kind::Table);
        EXPECT_EQ(readTable->tableNumber, 3u);
        EXPECT_EQ(readTable->tableCount, 11u);
        EXPECT_EQ(readTable->rows, 1234567890123);
        EXPECT_EQ(readTable->name, name);

        for (const ExportOutcome outcome : {ExportOutcome::AllRead, ExportOutcome::SomeSkipped, ExportOutcome::NothingRead}) {
            // A carriage return before the line feed, as a pipe on Windows may be read, is no part of it.
            const auto done = ReadExportProgressLine(WithoutLineFeed(DoneProgressLine(outcome, 10, 0, name)) + "\r");
            ASSERT_TRUE(done);
            EXPECT_EQ(done->kind, ExportProgressLine::Kind::Done);
            EXPECT_EQ(done->outcome, outcome);
            EXPECT_EQ(done->tables, 10u);
            EXPECT_EQ(done->rows, 0);
            EXPECT_EQ(done->name, name);
        }
    }
    EXPECT_EQ(TableProgressLine(1, 2, 0, "dbo.a\tb"), "table\t1\t2\t0\tdbo.a\\tb\n");
    EXPECT_EQ(DoneProgressLine(ExportOutcome::SomeSkipped, 2, 25, "C:\\out"), "done\tsome-skipped\t2\t25\tC:\\\\out\n");
}

TEST(ExportProgressLines, OtherLinesAreNoProgress) {
    for (const char* line : {
             "", "table", "table\t1\t2\t3", "table\t1\t2\t3\tname\textra", "table\t0\t2\t3\tname",
             "table\t3\t2\t3\tname", "table\t-1\t2\t3\tname", "table\t1\t2\t+3\tname", "table\t1\t2\t3x\tname",
             "table\t1\t2\t99999999999999999999\tname", "table\t1\t2\t\tname", "table\t1\t2\t3\tbad\\escape",
             "table\t1\t2\t3\tends in\\", "done\tall read\t1\t2\tfolder", "done\tall-read\tx\t2\tfolder",
             "Table\t1\t2\t3\tname", "[1/11] dbo.authors", "正在读取 pubs.mdf（只读）"}) {
        EXPECT_FALSE(ReadExportProgressLine(line)) << line;
    }
}

}  // namespace
}  // namespace quenlor::cli
