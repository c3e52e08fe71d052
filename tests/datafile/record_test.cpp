// A row's record read with bounds: a layout that does not fit is no record, and columns the
// record does not hold (added after it was written) are NULL only where they may be.
#include "datafile/column_value.h"
#include "datafile/record.h"
#include "platform/text/language.h"
#include "tests/datafile/real_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenlor::datafile {
namespace {

// A record of one int column (42) with a null bitmap and no variable part, at offset 96 of a page.
std::vector<std::uint8_t> PageWithRecord(std::vector<std::uint8_t> record) {
    std::vector<std::uint8_t> page(kPageSize, 0);
    std::copy(record.begin(), record.end(), page.begin() + 96);
    return page;
}

TEST(Records, LayoutsThatDoNotFitAreNoRecords) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> record;
        std::size_t end;  // where the record area ends
        bool decoded;
    } cases[] = {
        {"whole", {0x10, 0, 8, 0, 42, 0, 0, 0, 1, 0, 0}, 200, true},
        {"fixed part past the area", {0x10, 0, 0xff, 0x1f, 42, 0, 0, 0, 1, 0, 0}, 200, false},
        {"fixed part shorter than its header", {0x10, 0, 2, 0, 42, 0, 0, 0, 1, 0, 0}, 200, false},
        {"null bitmap past the area", {0x10, 0, 8, 0, 42, 0, 0, 0, 0xff, 0xff}, 106, false},
        {"variable column ending before it starts", {0x30, 0, 8, 0, 42, 0, 0, 0, 1, 0, 0, 1, 0, 5, 0}, 200, false},
        {"variable column past the area", {0x30, 0, 8, 0, 42, 0, 0, 0, 1, 0, 0, 1, 0, 0xff, 0x0f}, 200, false},
        {"variable count past the area", {0x30, 0, 8, 0, 42, 0, 0, 0, 1, 0, 0, 0xff, 0x7f}, 200, false},
        {"forwarding stub", {0x04, 1, 0, 0, 0, 1, 0, 0, 0}, 200, true},
        {"forwarding stub cut short", {0x04, 1, 0, 0, 0}, 101, false},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> page = PageWithRecord(c.record);
        const auto record = DecodeRecord(Bytes(page), 96, c.end);
        EXPECT_EQ(record.has_value(), c.decoded) << c.what;
        if (record) {
            EXPECT_LE(96 + record->whole.size(), c.end) << c.what;
        }
    }
}

TEST(Records, ColumnsAddedLaterAreNullOnlyWhereTheyMayBe) {
    SetRunLanguage(Language::English);
    const std::vector<std::uint8_t> page = PageWithRecord({0x10, 0, 8, 0, 42, 0, 0, 0, 1, 0, 0});
    const auto record = DecodeRecord(Bytes(page), 96, 200);
    ASSERT_TRUE(record);
    Column first;
    first.name = "first";
    first.type = 56;
    first.length = 4;
    first.fixedOffset = 4;
    first.nullBit = 1;
    first.nullable = false;
    Column later = first;
    later.name = "later";
    later.fixedOffset = 8;
    later.nullBit = 2;
    later.nullable = true;
    Column laterNotNull = later;
    laterNotNull.name = "laterNotNull";
    laterNotNull.nullable = false;

    // Values kept in the row: the file is not read for them.
    DataFile file(OpenRandomAccessFile(test::RealFile("pubs-655.mdf").string()));
    EXPECT_EQ(ReadCell(file, first, *record).text, "42");
    EXPECT_EQ(ReadCell(file, later, *record).state, Cell::State::Null);
    const Cell refused = ReadCell(file, laterNotNull, *record);
    EXPECT_EQ(refused.state, Cell::State::Unreadable);
    EXPECT_NE(refused.text.find("added after the row was written"), std::string::npos) << refused.text;
}

}  // namespace
}  // namespace quenlor::datafile
