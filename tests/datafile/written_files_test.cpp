// The reader on files of the tests' own writer: every type's text, 8-bit text in its collation's
// code page (GBK among them), values on LOB pages and row-overflow pages, deleted rows, a
// damaged LOB page costing only its row, and xml values in the row and outside it.
#include "datafile/catalogue.h"
#include "datafile/data_file.h"
#include "datafile/table_export.h"
#include "datafile/table_rows.h"
#include "platform/text/language.h"
#include "tests/datafile/binary_xml_writer.h"
#include "tests/datafile/data_file_writer.h"
#include "tests/datafile/real_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace quenlor::datafile {
namespace {

using test::StoredInt;
using test::StoredValue;
using test::WriterColumn;
using test::WriterRow;
using test::WriterTable;

constexpr std::uint32_t kLatin1General = 0x0000d008;      // code page 1252 (checked on a real file)
constexpr std::uint32_t kUnknownCollation = 0x0000d024;   // a Windows collation this reader does not know

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int byte : bytes) out.push_back(static_cast<char>(byte));
    return out;
}

// A table of one row from the given columns and values.
WriterTable OneRow(const std::string& name, std::vector<WriterColumn> columns, std::vector<StoredValue> values) {
    WriterTable table;
    table.name = name;
    table.columns = std::move(columns);
    auto done = std::make_shared<bool>(false);
    table.nextRow = [values, done](WriterRow& row) {
        if (*done) return false;
        row.values = values;
        *done = true;
        return true;
    };
    return table;
}

std::vector<std::vector<Cell>> RowsOf(DataFile& file, const Table& table, TableReadResult* result = nullptr) {
    std::vector<std::vector<Cell>> rows;
    const TableReadResult read = ReadTableRows(file, table, [&](const std::vector<Cell>& row) { rows.push_back(row); });
    if (result) *result = read;
    return rows;
}

TEST(WrittenFiles, EveryTypeReadsAsItsText) {
    struct Case {
        WriterColumn column;
        std::optional<std::string> stored;
        std::optional<std::string> text;  // nullopt: NULL
    };
    const Case cases[] = {
        {{"i", 56, 4}, StoredInt(-123456, 4), "-123456"},
        {{"b", 127, 8}, StoredInt(-9223372036854775807LL - 1, 8), "-9223372036854775808"},
        {{"s", 52, 2}, StoredInt(-2, 2), "-2"},
        {{"t", 48, 1}, StoredInt(255, 1), "255"},
        {{"bit1", 104, 1}, Bytes({1}), "1"},
        {{"bit2", 104, 1}, Bytes({0}), "0"},
        {{"bit3", 104, 1}, Bytes({1}), "1"},
        {{"dec", 106, 5, 9, 2}, Bytes({0, 0x39, 0x30, 0, 0}), "-123.45"},
        {{"num", 108, 17, 38, 10}, Bytes({1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f}),
         "2126764793255865396646091296.4485513215"},
        {{"small", 106, 5, 5, 5}, Bytes({1, 7, 0, 0, 0}), "0.00007"},
        {{"m", 60, 8}, StoredInt(-12345678, 8), "-1234.5678"},
        {{"sm", 122, 4}, StoredInt(10000, 4), "1.0000"},
        {{"r", 59, 4}, Bytes({0x00, 0x00, 0xc0, 0x3f}), "1.5"},
        {{"f", 62, 8}, Bytes({0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f}), "0.1"},
        {{"dt", 61, 8}, StoredInt(299, 4) + StoredInt(36524, 4), "2000-01-01 00:00:00.997"},
        {{"dt0", 61, 8}, StoredInt(0, 4) + StoredInt(-1, 4), "1899-12-31 00:00:00.000"},
        {{"sdt", 58, 4}, StoredInt(61, 2) + StoredInt(1, 2), "1900-01-02 01:01:00"},
        {{"d", 40, 3}, StoredInt(730119, 3), "2000-01-01"},
        {{"d1", 40, 3}, StoredInt(0, 3), "0001-01-01"},
        {{"tm", 41, 5, 16, 7}, StoredInt(123456789012LL, 5), "03:25:45.6789012"},
        {{"dt2", 42, 7, 23, 3}, StoredInt(3723004, 4) + StoredInt(738000, 3), "2021-07-30 01:02:03.004"},
        {{"dto", 43, 10, 34, 7}, StoredInt(0, 5) + StoredInt(730119, 3) + StoredInt(-90, 2), "1999-12-31 22:30:00.0000000 -01:30"},
        {{"g", 36, 16}, Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}),
         "00112233-4455-6677-8899-AABBCCDDEEFF"},
        {{"bin", 173, 4}, Bytes({0xde, 0xad, 0x00, 0x0f}), "0xDEAD000F"},
        {{"vb", 165, 10}, Bytes({0xab}), "0xAB"},
        {{"ts", 189, 8}, StoredInt(0x0102, 8), "0x0201000000000000"},
        {{"c", 175, 4, 0, 0, kLatin1General}, Bytes({'c', 0xe9, ' ', ' '}), "c\xC3\xA9  "},
        {{"vc", 167, 20, 0, 0, kLatin1General}, Bytes({0x80, 'a'}), "\xE2\x82\xAC" "a"},
        {{"vce", 167, 20, 0, 0, kLatin1General}, std::string(), ""},
        {{"nc", 239, 4}, test::StoredUtf16(u"\u4e2d\u6587"), "\xE4\xB8\xAD\xE6\x96\x87"},
        {{"nv", 231, 40}, test::StoredUtf16(u"\U0001F600x"), "\xF0\x9F\x98\x80x"},
        {{"var", 98, 8016}, Bytes({56, 1}) + StoredInt(42, 4), "42"},
        {{"vardec", 98, 8016}, Bytes({106, 1, 5, 2}) + Bytes({1, 0x10, 0x27, 0, 0}), "100.00"},
        {{"null", 56, 4}, std::nullopt, std::nullopt},
        {{"nullv", 167, 10, 0, 0, kLatin1General}, std::nullopt, std::nullopt},
    };
    std::vector<WriterColumn> columns;
    std::vector<StoredValue> values;
    for (const Case& c : cases) {
        columns.push_back(c.column);
        values.push_back({c.stored});
    }
    const std::filesystem::path path = test::NewTemporaryFolder("types") / "types.mdf";
    test::DataFileWriter writer;
    writer.add(OneRow("types", columns, values));
    writer.write(path);

    DataFile file(OpenRandomAccessFile(path.string()));
    const Catalogue catalogue = ReadCatalogue(file);
    ASSERT_EQ(catalogue.tables.size(), 1u);
    const Table& table = catalogue.tables[0];
    ASSERT_TRUE(table.unreadable.empty()) << table.unreadable;
    const auto rows = RowsOf(file, table);
    ASSERT_EQ(rows.size(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].column.name);
        const Cell& cell = rows[0][i];
        if (!cases[i].text) {
            EXPECT_EQ(cell.state, Cell::State::Null);
        } else {
            EXPECT_EQ(cell.state, Cell::State::Value) << cell.text;
            EXPECT_EQ(cell.text, *cases[i].text);
        }
    }
}

// The tool's Chinese users keep GBK text under Chinese collations: with the code page given for a
// collation this reader does not know, it comes out right; without it, the rows are skipped and say why.
TEST(WrittenFiles, GbkTextUnderItsCodePage) {
    SetRunLanguage(Language::English);
    const std::string gbk = Bytes({0xd6, 0xd0, 0xce, 0xc4, 0xca, 0xfd, 0xbe, 0xdd});  // 中文数据
    const std::filesystem::path path = test::NewTemporaryFolder("gbk") / "gbk.mdf";
    test::DataFileWriter writer;
    writer.add(OneRow("客户", {{"id", 56, 4}, {"name", 167, 50, 0, 0, kUnknownCollation}, {"ascii", 175, 3, 0, 0, kUnknownCollation}},
                      {{StoredInt(1, 4)}, {gbk}, {std::string("abc")}}));
    writer.write(path);

    const std::filesystem::path out = test::NewTemporaryFolder("gbk-out");
    const ExportSummary withCodePage = ExportTables(path.string(), (out / "with").string(), ExportOptions{{}, 936}, nullptr);
    EXPECT_EQ(withCodePage.outcome, ExportSummary::Outcome::AllRead);
    std::ifstream csv(out / "with" / "dbo.客户.csv", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "id,name,ascii\r\n1,\xE4\xB8\xAD\xE6\x96\x87\xE6\x95\xB0\xE6\x8D\xAE,abc\r\n");

    const ExportSummary without = ExportTables(path.string(), (out / "without").string(), ExportOptions{}, nullptr);
    EXPECT_EQ(without.outcome, ExportSummary::Outcome::NothingRead);
    ASSERT_EQ(without.tables.size(), 1u);
    EXPECT_EQ(without.tables[0].rowsSkipped, 1);
    ASSERT_FALSE(without.tables[0].problems.empty());
    EXPECT_NE(without.tables[0].problems[0].what.find("0x0000D024 is not known"), std::string::npos)
        << without.tables[0].problems[0].what;
}

std::string Pattern(std::size_t size, int seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
    return text;
}

// Values outside the row: a text under an internal node (more than five fragments), an image of
// three fragments, an ntext, a varchar on a row-overflow page; deleted rows are no rows.
TEST(WrittenFiles, ValuesOutsideTheRowAndDeletedRows) {
    SetRunLanguage(Language::English);
    const std::string longText = Pattern(100000, 1);
    const std::string image = Pattern(20000, 2);
    const std::u16string wide(3000, u'\u4e2d');
    const std::string overflow = Pattern(5000, 3);
    const std::filesystem::path path = test::NewTemporaryFolder("lob") / "lob.mdf";
    test::DataFileWriter writer;
    WriterTable table;
    table.name = "documents";
    table.columns = {{"id", 56, 4}, {"body", 35, 16, 0, 0, kLatin1General}, {"picture", 34, 16},
                     {"wide", 99, 16}, {"note", 167, -1, 0, 0, kLatin1General}};
    int n = 0;
    table.nextRow = [&](WriterRow& row) {
        if (n == 6) return false;
        ++n;
        row.ghost = n == 2 || n == 5;
        row.values = {{StoredInt(n, 4)}, {longText}, {image}, {test::StoredUtf16(wide)}, {overflow, true}};
        if (n == 3) row.values = {{StoredInt(n, 4)}, {std::nullopt}, {std::nullopt}, {std::nullopt}, {std::string("short")}};
        return true;
    };
    writer.add(std::move(table));
    const auto pages = writer.write(path);

    DataFile file(OpenRandomAccessFile(path.string()));
    const Catalogue catalogue = ReadCatalogue(file);
    ASSERT_EQ(catalogue.tables.size(), 1u);
    TableReadResult result;
    const auto rows = RowsOf(file, catalogue.tables[0], &result);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(result.rowsSkipped, 0);
    std::set<std::string> ids;
    for (const auto& row : rows) {
        ids.insert(row[0].text);
        if (row[0].text == "3") {
            EXPECT_EQ(row[1].state, Cell::State::Null);
            EXPECT_EQ(row[4].text, "short");
            continue;
        }
        EXPECT_EQ(row[1].text, longText);
        std::string hex = "0x";
        for (const char c : image) {
            static const char digits[] = "0123456789ABCDEF";
            hex += digits[(static_cast<unsigned char>(c) >> 4)];
            hex += digits[static_cast<unsigned char>(c) & 15];
        }
        EXPECT_EQ(row[2].text, hex);
        std::string chinese;
        for (std::size_t i = 0; i < wide.size(); ++i) chinese += "\xE4\xB8\xAD";
        EXPECT_EQ(row[3].text, chinese);
        EXPECT_EQ(row[4].text, overflow);
    }
    EXPECT_EQ(ids, (std::set<std::string>{"1", "3", "4", "6"}));

    // A LOB page damaged: the rows whose values lie on it are skipped and named, the rest read whole.
    ASSERT_FALSE(pages[0].lob.empty());
    {
        std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(std::uint64_t{pages[0].lob.front()} * kPageSize + 4000));
        bytes.put('#');
    }
    DataFile damaged(OpenRandomAccessFile(path.string()));
    const auto left = RowsOf(damaged, ReadCatalogue(damaged).tables[0], &result);
    EXPECT_GT(result.rowsSkipped, 0);
    EXPECT_EQ(static_cast<std::int64_t>(left.size()) + result.rowsSkipped, 4);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_NE(result.problems[0].what.find("(1:" + std::to_string(pages[0].lob.front()) + ") holding its value"), std::string::npos)
        << result.problems[0].what;
    for (const auto& row : left) {
        if (row[0].text != "3") {
            EXPECT_EQ(row[1].text, longText);
        }
    }
}

// A heap of three partitions with rows moved away from their place (a forwarding stub left
// behind) and deleted rows: every row read exactly once, from all partitions, with the
// catalogue's count the sum of theirs.
TEST(WrittenFiles, PartitionsForwardedAndDeletedRows) {
    const std::filesystem::path path = test::NewTemporaryFolder("partitions") / "partitions.mdf";
    test::DataFileWriter writer;
    WriterTable table;
    table.name = "events";
    table.partitions = 3;
    table.columns = {{"id", 56, 4, 0, 0, 0, false}, {"what", 167, 200, 0, 0, kLatin1General}};
    int n = 0;
    table.nextRow = [&](WriterRow& row) {
        if (n == 3000) return false;
        ++n;
        row.values = {{StoredInt(n, 4)}, {"event " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 150), '.')}};
        row.forwarded = n % 97 == 0;
        row.ghost = n % 101 == 0;
        return true;
    };
    writer.add(std::move(table));
    writer.write(path);

    DataFile file(OpenRandomAccessFile(path.string()));
    const Catalogue catalogue = ReadCatalogue(file);
    ASSERT_EQ(catalogue.tables.size(), 1u);
    const Table& events = catalogue.tables[0];
    EXPECT_EQ(events.rowsets.size(), 3u);
    TableReadResult result;
    const auto rows = RowsOf(file, events, &result);
    EXPECT_EQ(result.rowsSkipped, 0);
    std::set<int> ids;
    for (const auto& row : rows) {
        const int id = std::stoi(row[0].text);
        EXPECT_TRUE(ids.insert(id).second) << "row " << id << " read twice";
        EXPECT_EQ(row[1].text, "event " + std::to_string(id) + std::string(static_cast<std::size_t>(id % 150), '.'));
    }
    std::set<int> expected;
    for (int id = 1; id <= 3000; ++id) {
        if (id % 101 != 0) expected.insert(id);
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(events.rowCount, static_cast<std::int64_t>(expected.size()));
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// xml values as the export writes them: their XML text in the CSV file, in the row or on a
// row-overflow page alike; a value whose stored form lies costs its row and is named; the table
// is created with an xml column and loaded back through a conversion that keeps its white space.
TEST(WrittenFiles, XmlValuesInAndOutOfTheRow) {
    SetRunLanguage(Language::English);
    test::BinaryXmlWriter small;
    {
        const auto doc = small.qname("doc"), id = small.qname("id");
        small.element(doc).attribute(id).typed(0x02, test::LittleEndian(1, 4)).endAttributes().text("short & sweet").endElement();
    }
    test::BinaryXmlWriter quoted;
    {
        const auto note = quoted.qname("urn:n", "n", "note");
        quoted.element(note).text("say \"hi\",\r\nthen 中文").endElement();
    }
    test::BinaryXmlWriter large;
    std::string largeText = "<list>";
    {
        const auto list = large.qname("list"), item = large.qname("item"), n = large.qname("n");
        large.element(list);
        for (int i = 0; i < 150; ++i) {
            large.element(item).attribute(n).typed(0x02, test::LittleEndian(static_cast<std::uint32_t>(i), 4)).endAttributes();
            large.text("value " + std::to_string(i)).endElement();
            largeText += "<item n=\"" + std::to_string(i) + "\">value " + std::to_string(i) + "</item>";
        }
        large.endElement();
        largeText += "</list>";
    }
    ASSERT_GT(large.bytes().size(), 4000u);  // more than the row keeps
    test::BinaryXmlWriter broken;
    broken.element(1).endElement();  // a name never defined

    const std::filesystem::path path = test::NewTemporaryFolder("xml") / "xml.mdf";
    test::DataFileWriter writer;
    WriterTable table;
    table.name = "documents";
    table.columns = {{"id", 56, 4, 0, 0, 0, false}, {"doc", 241, -1}};
    const std::vector<StoredValue> docs = {{small.bytes()}, {large.bytes(), true}, {std::nullopt},
                                           {broken.bytes()}, {test::BinaryXmlWriter().bytes()}, {quoted.bytes()}};
    std::size_t n = 0;
    table.nextRow = [&](WriterRow& row) {
        if (n == docs.size()) return false;
        row.values = {{StoredInt(static_cast<std::int64_t>(n + 1), 4)}, docs[n]};
        ++n;
        return true;
    };
    writer.add(std::move(table));
    writer.write(path);

    const std::filesystem::path out = test::NewTemporaryFolder("xml-out") / "export";
    const ExportSummary summary = ExportTables(path.string(), out.string(), ExportOptions{}, nullptr);
    EXPECT_EQ(summary.outcome, ExportSummary::Outcome::SomeSkipped);
    ASSERT_EQ(summary.tables.size(), 1u);
    const TableExport& exported = summary.tables[0];
    EXPECT_TRUE(exported.notRead.empty()) << exported.notRead;
    EXPECT_EQ(exported.rows, 5);
    EXPECT_EQ(exported.rowsSkipped, 1);
    ASSERT_EQ(exported.problems.size(), 1u);
    EXPECT_NE(exported.problems[0].what.find("column doc holds an xml value whose stored form cannot be read whole"), std::string::npos)
        << exported.problems[0].what;

    std::string largeField = "\"";
    for (const char c : largeText) largeField += c == '"' ? std::string("\"\"") : std::string(1, c);
    largeField += "\"";
    EXPECT_EQ(FileText(out / exported.file), "id,doc\r\n"
                                             "1,\"<doc id=\"\"1\"\">short &amp; sweet</doc>\"\r\n"
                                             "2," + largeField + "\r\n"
                                             "3,\r\n"
                                             "5,\"\"\r\n"
                                             "6,\"<n:note xmlns:n=\"\"urn:n\"\">say \"\"hi\"\",&#xD;\nthen 中文</n:note>\"\r\n");
    EXPECT_NE(FileText(out / "schema.sql").find("    [doc] xml NULL\n"), std::string::npos);
    EXPECT_NE(FileText(out / "load.sql").find("    CONVERT(xml, [doc], 3)\n"), std::string::npos);
}

}  // namespace
}  // namespace quenlor::datafile
