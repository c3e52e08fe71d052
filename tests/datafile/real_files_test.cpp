// The reader on two real data files of Microsoft's pubs (file versions 611 and 655): the boot
// page, every page's protection, and every table with exactly the rows of instpubs.sql (the
// differences the fixtures' PROVENANCE lists aside).
#include "datafile/catalogue.h"
#include "datafile/data_file.h"
#include "datafile/table_rows.h"
#include "tests/datafile/instpubs.h"
#include "tests/datafile/real_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace quenlor::datafile {
namespace {

using quenlor::test::ScriptValue;

struct RealFileCase {
    const char* file;
    int version;
    int createVersion;
    const char* name;
    std::size_t pages;
    std::size_t protectedPages;  // pages carrying the file's protection, each found good
    bool checksums;              // page checksums (else torn-page bits)
    std::set<std::string> extraTables;  // tables the file's owner added to the script's
};

const RealFileCase kRealFiles[] = {
    {"pubs-611.mdf", 611, 539, "pubs", 256, 239, false, {"Menus", "Users", "sysdiagrams"}},
    {"pubs-655.mdf", 655, 655, "C:\\DBS\\PUBS.MDF", 288, 224, true, {}},
};

void PrintTo(const RealFileCase& real, std::ostream* out) { *out << real.file; }

class RealFiles : public ::testing::TestWithParam<RealFileCase> {};

TEST_P(RealFiles, BootPageAndEveryPagesProtection) {
    const RealFileCase& real = GetParam();
    DataFile file(OpenRandomAccessFile(test::RealFile(real.file).string()));
    EXPECT_EQ(file.boot().version, real.version);
    EXPECT_EQ(file.boot().createVersion, real.createVersion);
    EXPECT_EQ(file.boot().name, real.name);
    EXPECT_EQ(file.pageCount(), real.pages);

    std::ifstream raw(test::RealFile(real.file), std::ios::binary);
    std::size_t good = 0, failed = 0;
    for (std::size_t number = 0; number < real.pages; ++number) {
        PageBuffer page;
        raw.read(reinterpret_cast<char*>(page.data()), kPageSize);
        const PageHeader header = ReadPageHeader(page);
        const bool protectedPage = real.checksums ? header.hasChecksum() : header.hasTornBits();
        // Pages past the last one written are leftovers that name another page: not pages of the file.
        if (!protectedPage || header.self != PageId{1, static_cast<std::uint32_t>(number)}) continue;
        (CheckPage(page) == PageCheck::Good ? good : failed) += 1;
    }
    EXPECT_EQ(good, real.protectedPages);
    EXPECT_EQ(failed, 0u);
}

// What a script value reads as in a column of the file.
std::optional<std::string> Expected(const Column& column, const ScriptValue& value) {
    if (value.kind == ScriptValue::Kind::Null) return std::nullopt;
    std::string text = value.text;
    switch (column.type) {
    case 175:  // char: padded to its length
        text.resize(static_cast<std::size_t>(column.length), ' ');
        return text;
    case 61: {  // datetime, written m/d/yy
        const std::size_t first = text.find('/'), second = text.find('/', first + 1);
        const int month = std::stoi(text.substr(0, first)), day = std::stoi(text.substr(first + 1, second - first - 1));
        const int year = std::stoi(text.substr(second + 1));
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d 00:00:00.000", year < 50 ? 2000 + year : 1900 + year, month, day);
        return std::string(date);
    }
    case 104:  // bit: any value but 0 is stored as 1
        return std::string(text == "0" ? "0" : "1");
    case 60: case 106: case 108: {  // money, decimal: to the column's scale
        const int scale = column.type == 60 ? 4 : column.scale;
        std::size_t point = text.find('.');
        if (point == std::string::npos) {
            point = text.size();
            text += ".";
        }
        text.resize(point + 1 + static_cast<std::size_t>(scale), '0');
        return text;
    }
    case 34: {  // image: upper-case hex
        std::transform(text.begin() + 2, text.end(), text.begin() + 2, [](char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    }
    default:
        return text;
    }
}

std::string Shown(const std::vector<std::optional<std::string>>& row) {
    std::string shown;
    for (const auto& value : row) shown += (value ? "'" + *value + "'" : "NULL") + std::string(" ");
    return shown;
}

TEST_P(RealFiles, EveryTableHoldsTheScriptsRows) {
    const RealFileCase& real = GetParam();
    DataFile file(OpenRandomAccessFile(test::RealFile(real.file).string()));
    const Catalogue catalogue = ReadCatalogue(file);
    EXPECT_TRUE(catalogue.damage.empty());
    auto inserts = test::ReadScriptInserts(test::FixtureFolder() / "instpubs.sql");
    ASSERT_EQ(inserts.size(), 11u);

    std::set<std::string> found;
    for (const Table& table : catalogue.tables) {
        SCOPED_TRACE(table.qualifiedName());
        EXPECT_EQ(table.schema, "dbo");
        EXPECT_TRUE(table.unreadable.empty()) << table.unreadable;
        found.insert(table.name);
        std::vector<std::vector<std::optional<std::string>>> actual;
        const TableReadResult result = ReadTableRows(file, table, [&](const std::vector<Cell>& row) {
            std::vector<std::optional<std::string>> values;
            for (const Cell& cell : row) {
                values.push_back(cell.state == Cell::State::Null ? std::nullopt : std::optional<std::string>(cell.text));
            }
            actual.push_back(values);
        });
        EXPECT_EQ(result.rowsSkipped, 0);
        EXPECT_EQ(result.pagesSkipped, 0);
        EXPECT_TRUE(result.problems.empty());
        EXPECT_EQ(result.rows, table.rowCount);
        if (real.extraTables.count(table.name)) continue;
        ASSERT_TRUE(inserts.count(table.name));

        // The script's rows in the file's terms; a column the script leaves to its default is
        // not compared (its value is the server's: getdate(), 'UNDECIDED').
        int identity = 0;
        std::vector<std::vector<std::optional<std::string>>> expected;
        std::vector<std::vector<bool>> compared;
        for (const test::ScriptInsert& insert : inserts[table.name]) {
            std::vector<test::ScriptValue> values = insert.values;
            std::vector<std::optional<std::string>> row(table.columns.size());
            std::vector<bool> compare(table.columns.size(), true);
            if (table.name == "jobs") values.insert(values.begin(), ScriptValue{ScriptValue::Kind::Number, std::to_string(++identity)});
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                const Column& column = table.columns[i];
                std::optional<std::size_t> at;
                if (insert.columns.empty()) {
                    at = i;
                } else {
                    for (std::size_t c = 0; c < insert.columns.size(); ++c) {
                        if (insert.columns[c] == column.name) at = c;
                    }
                }
                if (!at || *at >= values.size()) {
                    compare[i] = false;
                    continue;
                }
                ScriptValue value = values[*at];
                // The differences the fixtures' PROVENANCE lists.
                if (column.name == "pr_info") {
                    for (std::size_t p = value.text.find('\n'); p != std::string::npos; p = value.text.find('\n', p + 2)) {
                        value.text.replace(p, 1, "\r\n");
                    }
                }
                // The script lost the u-umlaut of Muenchen; the files did not, except that the 655 file's
                // publishers row holds byte 0x81 there (the u-umlaut of code page 850, stored as it
                // came in a column of code page 1252, where the server reads it as U+0081).
                const bool oem = real.version == 655 && table.name == "publishers";
                for (std::size_t p = value.text.find("M\xEF\xBF\xBDnchen"); p != std::string::npos;
                     p = value.text.find("M\xEF\xBF\xBDnchen", p)) {
                    value.text.replace(p + 1, 3, oem ? "\xC2\x81" : "\xC3\xBC");
                }
                // Found beyond PROVENANCE's list: the 611 file's texts of publishers 0877 and 9901 end
                // with two more line breaks than the script's (the bytes lie so in its page (1:92),
                // inside the lengths its LOB root records).
                if (real.version == 611 && column.name == "pr_info" && (values[0].text == "0877" || values[0].text == "9901")) {
                    value.text += "\r\n\r\n";
                }
                if (real.version == 611 && table.name == "jobs" && identity == 14 && column.name == "job_desc") {
                    value.text = "Web " + value.text;
                }
                row[i] = Expected(column, value);
            }
            expected.push_back(row);
            compared.push_back(compare);
        }
        ASSERT_EQ(actual.size(), expected.size());
        std::vector<bool> used(actual.size(), false);
        for (std::size_t e = 0; e < expected.size(); ++e) {
            bool matched = false;
            for (std::size_t a = 0; a < actual.size() && !matched; ++a) {
                if (used[a]) continue;
                bool same = true;
                for (std::size_t i = 0; i < expected[e].size() && same; ++i) {
                    if (compared[e][i]) same = expected[e][i] == actual[a][i];
                }
                if (same) used[a] = matched = true;
            }
            EXPECT_TRUE(matched) << "no row in the file like " << Shown(expected[e]);
        }
    }
    std::set<std::string> wanted = real.extraTables;
    for (const auto& [name, rows] : inserts) wanted.insert(name);
    EXPECT_EQ(found, wanted);
}

// The primary keys of instpubs.sql's CREATE TABLE statements, found in both files' catalogues.
TEST_P(RealFiles, PrimaryKeysAsTheScriptDeclaresThem) {
    const std::map<std::string, std::pair<std::vector<std::string>, bool>> keys = {
        {"authors", {{"au_id"}, true}},        {"publishers", {{"pub_id"}, true}},
        {"titles", {{"title_id"}, true}},      {"titleauthor", {{"au_id", "title_id"}, true}},
        {"stores", {{"stor_id"}, true}},       {"sales", {{"stor_id", "ord_num", "title_id"}, true}},
        {"jobs", {{"job_id"}, true}},          {"pub_info", {{"pub_id"}, true}},
        {"employee", {{"emp_id"}, false}},     {"roysched", {{}, false}},
        {"discounts", {{}, false}},
    };
    DataFile file(OpenRandomAccessFile(test::RealFile(GetParam().file).string()));
    for (const Table& table : ReadCatalogue(file).tables) {
        const auto key = keys.find(table.name);
        if (key == keys.end()) continue;
        EXPECT_EQ(table.primaryKey, key->second.first) << table.name;
        if (!table.primaryKey.empty()) {
            EXPECT_EQ(table.primaryKeyClustered, key->second.second) << table.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pubs, RealFiles, ::testing::ValuesIn(kRealFiles),
                         [](const auto& info) { return std::string(info.param.file).substr(5, 3); });

}  // namespace
}  // namespace quenlor::datafile
