// A table's rows as text by several readers at once: the same text, counts and named damage as one
// reader gives, in the table's order; a failure on either side stops the readers and reaches the
// caller; a table with values off the row is read by one reader.
#include "datafile/catalogue.h"
#include "datafile/data_file.h"
#include "datafile/table_text.h"
#include "platform/errors.h"
#include "platform/text/language.h"
#include "tests/datafile/data_file_writer.h"
#include "tests/datafile/real_files.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace quenlor::datafile {
namespace {

using test::StoredInt;
using test::WriterRow;
using test::WriterTable;
using test::XorByte;

constexpr std::uint32_t kLatin1General = 0x0000d008;

// A heap of `rows` rows over two partitions, with deleted and forwarded rows among them.
WriterTable ManyRows(int rows) {
    WriterTable table;
    table.name = "orders";
    table.columns = {{"id", 56, 4}, {"customer", 167, 40, 0, 0, kLatin1General}};
    table.partitions = 2;
    auto n = std::make_shared<int>(0);
    table.nextRow = [rows, n](WriterRow& row) {
        if (*n == rows) return false;
        ++*n;
        row.ghost = *n % 97 == 0;
        row.forwarded = *n % 89 == 0;
        row.values = {{StoredInt(*n, 4)}, {"customer, \"" + std::to_string(*n * 7) + "\""}};
        return true;
    };
    return table;
}

struct TextRead {
    std::string text;
    std::int64_t rowsHandedOn = 0;
    TableReadResult result;
    std::size_t lastDone = 0, total = 0;
    std::int64_t rowsAtLastStep = 0;  // handed on when the last step was told
    bool progressInOrder = true;
};

TextRead ReadText(DataFile& file, const Table& table, unsigned readers) {
    TextRead read;
    read.result = ReadTableText(
        file, table, readers,
        [](const std::vector<Cell>& row, std::string& text) { text += row[0].text + ";" + row[1].text + "\n"; },
        [&](const std::string& text, std::int64_t rows) {
            read.text += text;
            read.rowsHandedOn += rows;
        },
        [&](std::size_t done, std::size_t total) {
            read.progressInOrder = read.progressInOrder && done > read.lastDone && done <= total;
            read.lastDone = done;
            read.total = total;
            read.rowsAtLastStep = read.rowsHandedOn;
        });
    return read;
}

std::vector<std::string> Problems(const TableReadResult& result) {
    std::vector<std::string> problems;
    for (const TableProblem& problem : result.problems) problems.push_back(problem.what);
    return problems;
}

TEST(TableText, SeveralReadersGiveWhatOneReaderGivesDamageIncluded) {
    SetRunLanguage(Language::English);
    const std::filesystem::path path = test::NewTemporaryFolder("text") / "many.mdf";
    test::DataFileWriter writer;
    writer.add(ManyRows(60000));
    const auto pages = writer.write(path);
    ASSERT_GT(pages[0].data.size(), 600u);  // many batches of pages
    // Pages failing their checksum in three different batches; the first and last of them too.
    for (const std::size_t at : {std::size_t{0}, std::size_t{150}, pages[0].data.size() - 1}) {
        XorByte(path, std::uint64_t{pages[0].data[at]} * kPageSize + 4000, 0x10);
    }

    DataFile file(OpenRandomAccessFile(path.string()));
    const Catalogue catalogue = ReadCatalogue(file);
    ASSERT_EQ(catalogue.tables.size(), 1u);
    const TextRead one = ReadText(file, catalogue.tables[0], 1);
    EXPECT_EQ(one.result.pagesSkipped, 3);
    EXPECT_GT(one.result.rows, 50000);
    EXPECT_EQ(one.rowsHandedOn, one.result.rows);
    EXPECT_EQ(one.rowsAtLastStep, one.result.rows);
    for (const unsigned readers : {2u, 4u, 8u}) {
        SCOPED_TRACE(readers);
        const TextRead several = ReadText(file, catalogue.tables[0], readers);
        EXPECT_EQ(several.text, one.text);
        EXPECT_EQ(several.result.rows, one.result.rows);
        EXPECT_EQ(several.rowsHandedOn, one.result.rows);
        EXPECT_EQ(several.result.pagesSkipped, one.result.pagesSkipped);
        EXPECT_EQ(several.result.rowsSkipped, one.result.rowsSkipped);
        EXPECT_EQ(Problems(several.result), Problems(one.result));
        EXPECT_TRUE(several.progressInOrder);
        EXPECT_EQ(several.lastDone, several.total);
        EXPECT_EQ(several.rowsAtLastStep, one.result.rows);
    }
}

TEST(TableText, AFailureOnEitherSideStopsTheReadersAndReachesTheCaller) {
    const std::filesystem::path path = test::NewTemporaryFolder("text") / "many.mdf";
    test::DataFileWriter writer;
    writer.add(ManyRows(30000));
    writer.write(path);
    DataFile file(OpenRandomAccessFile(path.string()));
    const Catalogue catalogue = ReadCatalogue(file);
    const Table& table = catalogue.tables[0];

    int handedOn = 0;
    EXPECT_THROW(ReadTableText(
                     file, table, 4, [](const std::vector<Cell>& row, std::string& text) { text += row[0].text; },
                     [&](const std::string&, std::int64_t) {
                         if (++handedOn == 3) throw Exception("the disk is full");
                     }),
                 Exception);
    EXPECT_EQ(handedOn, 3);

    EXPECT_THROW(ReadTableText(
                     file, table, 4,
                     [](const std::vector<Cell>& row, std::string& text) {
                         if (row[0].text == "20000") throw Exception("a value that cannot be written");
                         text += row[0].text;
                     },
                     [](const std::string&, std::int64_t) {}),
                 Exception);
}

TEST(TableText, ATableWithValuesOffTheRowIsReadByOneReader) {
    const std::filesystem::path path = test::NewTemporaryFolder("text") / "lob.mdf";
    test::DataFileWriter writer;
    WriterTable table;
    table.name = "documents";
    table.columns = {{"id", 56, 4}, {"body", 35, 16, 0, 0, kLatin1General}};
    int n = 0;
    table.nextRow = [&](WriterRow& row) {
        if (n == 2000) return false;
        ++n;
        row.values = {{StoredInt(n, 4)}, {std::string(3000, static_cast<char>('a' + n % 26))}};
        return true;
    };
    writer.add(std::move(table));
    writer.write(path);
    DataFile file(OpenRandomAccessFile(path.string()));
    const Catalogue catalogue = ReadCatalogue(file);

    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::int64_t rows = 0;
    const TableReadResult result = ReadTableText(
        file, catalogue.tables[0], 8,
        [&](const std::vector<Cell>& row, std::string& text) {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            text += row[1].text;
        },
        [&](const std::string&, std::int64_t count) { rows += count; });
    EXPECT_EQ(result.rows, 2000);
    EXPECT_EQ(rows, 2000);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
}  // namespace quenlor::datafile
