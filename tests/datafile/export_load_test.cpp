// `quenlor export` of each real pubs file, then its schema.sql and load.sql run against the stand-in
// server as sqlcmd runs them, under each reading of BULK INSERT the stand-in plays: every table
// comes back with exactly the rows of instpubs.sql (the differences the fixtures' PROVENANCE lists
// aside).
//
// The test's sqlcmd: a script is split into batches at lines that hold GO alone (ignoring case and
// blanks around it), $(ExportFolder) is replaced by the export's folder as `sqlcmd -v
// ExportFolder=...` replaces it, and each batch is sent over one ODBC connection, in order, the
// connection's database the one created for the load. sqlcmd without -b goes on after a batch that
// fails, and so does this one; every failure is reported.
#include "tests/datafile/data_file_writer.h"
#include "tests/datafile/instpubs.h"
#include "tests/datafile/real_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace quenlor::datafile {
namespace {

namespace fs = std::filesystem;
using test::ScriptValue;
using Row = std::vector<std::optional<std::string>>;

std::string Content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The script's batches as sqlcmd sends them.
std::vector<std::string> Batches(const std::string& script, const std::string& folder) {
    std::vector<std::string> batches;
    std::string batch;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::string bare = line;
        bare.erase(std::remove_if(bare.begin(), bare.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }),
                   bare.end());
        if (bare.size() == 2 && std::toupper(static_cast<unsigned char>(bare[0])) == 'G' &&
            std::toupper(static_cast<unsigned char>(bare[1])) == 'O') {
            batches.push_back(batch);
            batch.clear();
            continue;
        }
        for (std::size_t at = line.find("$(ExportFolder)"); at != std::string::npos; at = line.find("$(ExportFolder)", at)) {
            line.replace(at, 15, folder);
            at += folder.size();
        }
        batch += line + "\n";
    }
    if (batch.find_first_not_of(" \r\n\t") != std::string::npos) batches.push_back(batch);
    return batches;
}

// A dumped table: its column names and types, and its rows.
struct LoadedTable {
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<Row> rows;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

std::optional<std::string> Unescaped(const std::string& field) {
    if (field == "\\N") return std::nullopt;
    std::string value;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            value.push_back(field[i]);
            continue;
        }
        const char next = field[++i];
        value.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
    }
    return value;
}

LoadedTable ReadDump(const fs::path& path) {
    LoadedTable table;
    std::istringstream lines(Content(path));
    std::string line;
    if (std::getline(lines, line)) table.names = Fields(line);
    if (std::getline(lines, line)) table.types = Fields(line);
    while (std::getline(lines, line)) {
        Row row;
        for (const std::string& field : Fields(line)) row.push_back(Unescaped(field));
        table.rows.push_back(row);
    }
    return table;
}

// What a script value reads as in a column of the loaded table, by the column's type as the dump
// names it (the server's forms: char padded, datetime to the millisecond, money with four decimals).
std::optional<std::string> Expected(const std::string& type, const ScriptValue& value) {
    if (value.kind == ScriptValue::Kind::Null) return std::nullopt;
    std::string text = value.text;
    if (type.rfind("char(", 0) == 0) {
        text.resize(static_cast<std::size_t>(std::stoi(type.substr(5))), ' ');
    } else if (type == "datetime") {  // written m/d/yy in the script
        const std::size_t first = text.find('/'), second = text.find('/', first + 1);
        const int month = std::stoi(text.substr(0, first)), day = std::stoi(text.substr(first + 1, second - first - 1));
        const int year = std::stoi(text.substr(second + 1));
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d 00:00:00.000", year < 50 ? 2000 + year : 1900 + year, month, day);
        text = date;
    } else if (type == "bit") {
        text = text == "0" ? "0" : "1";
    } else if (type == "money" || type.rfind("decimal(", 0) == 0) {
        const int scale = type == "money" ? 4 : std::stoi(type.substr(type.find(',') + 1));
        std::size_t point = text.find('.');
        if (point == std::string::npos) {
            point = text.size();
            text += ".";
        }
        text.resize(point + 1 + static_cast<std::size_t>(scale), '0');
    } else if (type == "image") {
        std::transform(text.begin() + 2, text.end(), text.begin() + 2,
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    }
    return text;
}

std::string Shown(const Row& row) {
    std::string shown;
    for (const auto& value : row) shown += (value ? "'" + value->substr(0, 40) + "'" : "NULL") + std::string(" ");
    return shown;
}

struct LoadCase {
    const char* file;
    int version;
    std::map<std::string, std::size_t> extraTables;  // tables the file's owner added, with their rows
};

const LoadCase kFiles[] = {
    {"pubs-611.mdf", 611, {{"Menus", 6}, {"Users", 0}, {"sysdiagrams", 0}}},
    {"pubs-655.mdf", 655, {}},
};

// The readings of BULK INSERT the stand-in plays, each an option of its own.
const std::vector<std::pair<const char*, std::vector<std::string>>> kReadings = {
    {"default", {}},
    {"quoted empty is NULL", {"--bulk-quoted-empty-null"}},
    {"final terminator required", {"--bulk-final-terminator-required"}},
    {"skipped rows as CSV", {"--bulk-skipped-rows-as-csv"}},
};

// The export of a real file into a new folder; the exit status must be 0.
fs::path Exported(const std::string& file, const fs::path& work) {
    const fs::path exported = work / "export";
    const testing::ProcessResult run = testing::RunProcess(
        {QUENLOR_PROGRAM, "export", test::RealFile(file).string(), "--to", exported.string(), "--lang", "en"}, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return exported;
}

// schema.sql then load.sql sent to a new stand-in server (later generation, 2022) with these
// further options, into a new database: the batches that failed, with their messages, and where
// the server dumped the tables.
struct LoadRun {
    std::vector<std::string> failures;
    fs::path tables;  // the dumps of the loaded database's tables
};

LoadRun Load(const fs::path& exported, const fs::path& work, const std::vector<std::string>& arguments) {
    static int runs = 0;
    const fs::path own = work / ("run-" + std::to_string(++runs));
    fs::create_directories(own);
    testing::TestServerOptions options;
    options.extraArgs = {"--product-version", "16.00.1000.6", "--dump-tables", (own / "dump").string()};
    options.extraArgs.insert(options.extraArgs.end(), arguments.begin(), arguments.end());
    testing::TestServer server(options);
    testing::OdbcSession session(server.OdbcConnectionString());
    LoadRun run;
    run.tables = own / "dump" / "pubs_loaded";
    if (!session.Connected()) {
        run.failures.push_back("no connection: " + session.ConnectMessages());
        return run;
    }
    const testing::OdbcOutcome created = session.Execute(
        "CREATE DATABASE [pubs_loaded] ON (NAME = pubs_loaded, FILENAME = N'" + own.string() +
        "/pubs_loaded.mdf') LOG ON (NAME = pubs_loaded_log, FILENAME = N'" + own.string() + "/pubs_loaded_log.ldf')");
    if (!created.succeeded || !session.Execute("USE [pubs_loaded]").succeeded) {
        run.failures.push_back("no database: " + created.messages);
        return run;
    }
    for (const std::string& script : {Content(exported / "schema.sql"), Content(exported / "load.sql")}) {
        for (const std::string& batch : Batches(script, exported.string())) {
            const testing::OdbcOutcome outcome = session.Execute(batch);
            if (!outcome.succeeded) run.failures.push_back(outcome.messages + "in the batch:\n" + batch.substr(0, 300));
        }
    }
    return run;
}

class ExportLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ExportLoad, SchemaAndLoadScriptsRecreateEveryTableWithTheScriptsRows) {
    const LoadCase& real = GetParam();
    const fs::path work = test::NewTemporaryFolder("export-load");
    const fs::path exported = Exported(real.file, work);
    auto inserts = test::ReadScriptInserts(test::FixtureFolder() / "instpubs.sql");
    ASSERT_EQ(inserts.size(), 11u);

    for (const auto& [reading, arguments] : kReadings) {
        SCOPED_TRACE(std::string(real.file) + ", " + reading);
        const LoadRun run = Load(exported, work, arguments);
        for (const std::string& failure : run.failures) ADD_FAILURE() << failure;

        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(run.tables)) {
            const std::string file = entry.path().filename().string();
            ASSERT_EQ(file.rfind("dbo.", 0), 0u) << file;
            const std::string name = file.substr(4, file.size() - 8);
            found.insert(name);
            SCOPED_TRACE(name);
            const LoadedTable table = ReadDump(entry.path());
            if (real.extraTables.count(name)) {
                EXPECT_EQ(table.rows.size(), real.extraTables.at(name));
                continue;
            }
            ASSERT_TRUE(inserts.count(name));
            // The script's rows in the loaded table's terms; a column the script leaves to its default
            // is not compared (its value is the server's: getdate(), 'UNDECIDED').
            int identity = 0;
            std::vector<Row> expected;
            std::vector<std::vector<bool>> compared;
            for (const test::ScriptInsert& insert : inserts[name]) {
                std::vector<ScriptValue> values = insert.values;
                Row row(table.names.size());
                std::vector<bool> compare(table.names.size(), true);
                if (name == "jobs") values.insert(values.begin(), ScriptValue{ScriptValue::Kind::Number, std::to_string(++identity)});
                for (std::size_t i = 0; i < table.names.size(); ++i) {
                    const std::string& column = table.names[i];
                    std::optional<std::size_t> at;
                    if (insert.columns.empty()) {
                        at = i;
                    } else {
                        for (std::size_t c = 0; c < insert.columns.size(); ++c) {
                            if (insert.columns[c] == column) at = c;
                        }
                    }
                    if (!at || *at >= values.size()) {
                        compare[i] = false;
                        continue;
                    }
                    ScriptValue value = values[*at];
                    // The differences the fixtures' PROVENANCE lists: CR LF in pr_info, the u-umlaut of
                    // München (in the 655 file byte 0x81, U+0081 in code page 1252), and the 611 file's own.
                    if (column == "pr_info") {
                        for (std::size_t p = value.text.find('\n'); p != std::string::npos; p = value.text.find('\n', p + 2)) {
                            value.text.replace(p, 1, "\r\n");
                        }
                        if (real.version == 611 && (values[0].text == "0877" || values[0].text == "9901")) value.text += "\r\n\r\n";
                    }
                    const bool oem = real.version == 655 && name == "publishers";
                    for (std::size_t p = value.text.find("M\xEF\xBF\xBDnchen"); p != std::string::npos;
                         p = value.text.find("M\xEF\xBF\xBDnchen", p)) {
                        value.text.replace(p + 1, 3, oem ? "\xC2\x81" : "\xC3\xBC");
                    }
                    if (real.version == 611 && name == "jobs" && identity == 14 && column == "job_desc") {
                        value.text = "Web " + value.text;
                    }
                    row[i] = Expected(table.types[i], value);
                }
                expected.push_back(row);
                compared.push_back(compare);
            }
            ASSERT_EQ(table.rows.size(), expected.size());
            std::vector<bool> used(table.rows.size(), false);
            for (std::size_t e = 0; e < expected.size(); ++e) {
                bool matched = false;
                for (std::size_t a = 0; a < table.rows.size() && !matched; ++a) {
                    if (used[a]) continue;
                    bool same = table.rows[a].size() == expected[e].size();
                    for (std::size_t i = 0; i < expected[e].size() && same; ++i) {
                        if (compared[e][i]) same = expected[e][i] == table.rows[a][i];
                    }
                    if (same) used[a] = matched = true;
                }
                EXPECT_TRUE(matched) << "no loaded row like " << Shown(expected[e]);
            }
        }
        std::set<std::string> wanted;
        for (const auto& [name, rows] : real.extraTables) wanted.insert(name);
        for (const auto& [name, rows] : inserts) wanted.insert(name);
        EXPECT_EQ(found, wanted);
    }
}

// One value that does not convert (a damaged CSV, a hand edit) loses its own table's load and no
// other: its batch ends at the conversion error (XACT_ABORT, and a conversion error ends a batch
// anyway) before its DROP TABLE #staged, and the next batch drops what it left before creating its own.
TEST(ExportLoadAfterAFailure, OneValueThatDoesNotConvertLosesOnlyItsTable) {
    const fs::path work = test::NewTemporaryFolder("export-load-bad");
    const fs::path exported = Exported("pubs-655.mdf", work);
    std::string discounts = Content(exported / "dbo.discounts.csv");
    discounts.replace(discounts.find("10.50"), 5, "ten");
    std::ofstream(exported / "dbo.discounts.csv", std::ios::binary | std::ios::trunc) << discounts;
    const LoadRun run = Load(exported, work, {});
    ASSERT_EQ(run.failures.size(), 1u) << (run.failures.empty() ? "" : run.failures.back());
    EXPECT_NE(run.failures[0].find("Error converting data type nvarchar to numeric."), std::string::npos) << run.failures[0];
    EXPECT_TRUE(ReadDump(run.tables / "dbo.discounts.tsv").rows.empty());
    for (const auto& [table, rows] : std::map<std::string, std::size_t>{{"authors", 23}, {"employee", 43}, {"titles", 18}}) {
        EXPECT_EQ(ReadDump(run.tables / ("dbo." + table + ".tsv")).rows.size(), rows) << table;
    }
}

// The export writes the empty string as "" and NULL as an empty field. Where BULK INSERT loads ""
// as NULL (--bulk-quoted-empty-null), an empty string cannot come back: in a NOT NULL column the
// table's load fails (515 ends its batch, XACT_ABORT being on), in a column that takes NULL the row
// comes back with NULL in its place. The default reading loads the empty string.
TEST(ExportLoadOfAnEmptyString, UnderEachReading) {
    const fs::path work = test::NewTemporaryFolder("export-load-empty");
    const fs::path exported = Exported("pubs-655.mdf", work);
    // Author 172-32-1176 (White, Johnson) with an empty first name (NOT NULL) and an empty address.
    std::string authors = Content(exported / "dbo.authors.csv");
    const std::size_t row = authors.find("172-32-1176,White,Johnson,");
    ASSERT_NE(row, std::string::npos);
    authors.replace(row, 26, "172-32-1176,White,\"\",");
    const std::size_t address = authors.find("10932 Bigge Rd.", row);
    authors.replace(address, 15, "\"\"");
    std::ofstream(exported / "dbo.authors.csv", std::ios::binary | std::ios::trunc) << authors;

    const LoadRun loaded = Load(exported, work, {});
    EXPECT_TRUE(loaded.failures.empty()) << (loaded.failures.empty() ? "" : loaded.failures[0]);
    const LoadedTable table = ReadDump(loaded.tables / "dbo.authors.tsv");
    ASSERT_EQ(table.rows.size(), 23u);
    const auto white = std::find_if(table.rows.begin(), table.rows.end(), [](const Row& r) { return r[0] == "172-32-1176"; });
    ASSERT_NE(white, table.rows.end());
    EXPECT_EQ((*white)[2], std::optional<std::string>(""));
    EXPECT_EQ((*white)[4], std::optional<std::string>(""));

    // The tables after it fail too, for the #staged the failed batch leaves (see the disabled test above).
    const LoadRun asNull = Load(exported, work, {"--bulk-quoted-empty-null"});
    ASSERT_FALSE(asNull.failures.empty());
    EXPECT_NE(asNull.failures[0].find("Cannot insert the value NULL into column 'au_fname', table "
                                      "'pubs_loaded.dbo.authors'; column does not allow nulls. INSERT fails."),
              std::string::npos)
        << asNull.failures[0];
    EXPECT_TRUE(ReadDump(asNull.tables / "dbo.authors.tsv").rows.empty());
}

// A file of the tests' own writer holding one row of every type the export writes but sql_variant,
// exported and loaded: each value comes back as the server holds it.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int byte : bytes) out.push_back(static_cast<char>(byte));
    return out;
}

struct TypeCase {
    test::WriterColumn column;
    std::optional<std::string> stored;
    std::optional<std::string> loaded;  // the loaded value's text, nullopt for NULL
};

fs::path WrittenFile(const fs::path& folder, const std::string& name, const std::vector<TypeCase>& cases) {
    test::WriterTable table;
    table.name = name;
    std::vector<test::StoredValue> values;
    for (const TypeCase& c : cases) {
        table.columns.push_back(c.column);
        values.push_back({c.stored});
    }
    auto done = std::make_shared<bool>(false);
    table.nextRow = [values, done](test::WriterRow& row) {
        if (*done) return false;
        row.values = values;
        *done = true;
        return true;
    };
    test::DataFileWriter writer;
    writer.add(std::move(table));
    const fs::path path = folder / (name + ".mdf");
    writer.write(path);
    return path;
}

constexpr std::uint32_t kLatin1General = 0x0000d008;  // code page 1252

TEST(ExportLoadOfEveryType, EachValueComesBackAsTheServerHoldsIt) {
    using test::StoredInt;
    const std::vector<TypeCase> cases = {
        {{"i", 56, 4}, StoredInt(-123456, 4), "-123456"},
        {{"b", 127, 8}, StoredInt(-9223372036854775807LL - 1, 8), "-9223372036854775808"},
        {{"s", 52, 2}, StoredInt(-2, 2), "-2"},
        {{"t", 48, 1}, StoredInt(255, 1), "255"},
        {{"bit", 104, 1}, Bytes({1}), "1"},
        {{"dec", 106, 5, 9, 2}, Bytes({0, 0x39, 0x30, 0, 0}), "-123.45"},
        {{"num", 108, 17, 38, 10},
         Bytes({1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f}),
         "2126764793255865396646091296.4485513215"},
        {{"small", 106, 5, 5, 5}, Bytes({1, 7, 0, 0, 0}), "0.00007"},
        {{"m", 60, 8}, StoredInt(-12345678, 8), "-1234.5678"},
        {{"sm", 122, 4}, StoredInt(10000, 4), "1.0000"},
        {{"r", 59, 4}, Bytes({0x00, 0x00, 0xc0, 0x3f}), "1.5"},
        {{"f", 62, 8}, Bytes({0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f}), "0.1"},
        {{"dt", 61, 8}, StoredInt(299, 4) + StoredInt(36524, 4), "2000-01-01 00:00:00.997"},
        {{"dt0", 61, 8}, StoredInt(0, 4) + StoredInt(-1, 4), "1899-12-31 00:00:00.000"},
        {{"sdt", 58, 4}, StoredInt(61, 2) + StoredInt(1, 2), "1900-01-02 01:01:00.000"},
        {{"d", 40, 3}, StoredInt(730119, 3), "2000-01-01"},
        {{"d1", 40, 3}, StoredInt(0, 3), "0001-01-01"},
        {{"tm", 41, 5, 16, 7}, StoredInt(123456789012LL, 5), "03:25:45.6789012"},
        {{"dt2", 42, 7, 23, 3}, StoredInt(3723004, 4) + StoredInt(738000, 3), "2021-07-30 01:02:03.004"},
        {{"dto", 43, 10, 34, 7}, StoredInt(0, 5) + StoredInt(730119, 3) + StoredInt(-90, 2),
         "1999-12-31 22:30:00.0000000 -01:30"},
        {{"g", 36, 16}, Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}),
         "00112233-4455-6677-8899-AABBCCDDEEFF"},
        {{"bin", 173, 4}, Bytes({0xde, 0xad, 0x00, 0x0f}), "0xDEAD000F"},
        {{"vb", 165, 10}, Bytes({0xab}), "0xAB"},
        {{"vbe", 165, 10}, std::string(), "0x"},
        {{"ts", 189, 8}, StoredInt(0x0102, 8), "0x0201000000000000"},
        {{"c", 175, 4, 0, 0, kLatin1General}, Bytes({'c', 0xe9, ' ', ' '}), "c\xC3\xA9  "},
        {{"vc", 167, 20, 0, 0, kLatin1General}, Bytes({0x80, '"', ',', 'a'}), "\xE2\x82\xAC\",a"},
        {{"vce", 167, 20, 0, 0, kLatin1General}, std::string(), ""},
        {{"nc", 239, 4}, test::StoredUtf16(u"\u4e2d\u6587"), "\xE4\xB8\xAD\xE6\x96\x87"},
        {{"nv", 231, 40}, test::StoredUtf16(u"\U0001F600\r\nx"), "\xF0\x9F\x98\x80\r\nx"},
        {{"null", 56, 4}, std::nullopt, std::nullopt},
        {{"nullv", 167, 10, 0, 0, kLatin1General}, std::nullopt, std::nullopt},
    };
    const fs::path work = test::NewTemporaryFolder("export-load-types");
    const fs::path file = WrittenFile(work, "types", cases);
    const fs::path exported = work / "export";
    const testing::ProcessResult run =
        testing::RunProcess({QUENLOR_PROGRAM, "export", file.string(), "--to", exported.string(), "--lang", "en"}, "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& [reading, arguments] : kReadings) {
        SCOPED_TRACE(reading);
        const LoadRun loaded = Load(exported, work, arguments);
        for (const std::string& failure : loaded.failures) ADD_FAILURE() << failure;
        const LoadedTable table = ReadDump(loaded.tables / "dbo.types.tsv");
        ASSERT_EQ(table.rows.size(), 1u);
        ASSERT_EQ(table.rows[0].size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Where "" loads as NULL, the empty string comes back as NULL.
            const bool emptyAsNull = !arguments.empty() && arguments[0] == "--bulk-quoted-empty-null" &&
                                     cases[i].loaded == std::optional<std::string>("");
            EXPECT_EQ(table.rows[0][i], emptyAsNull ? std::nullopt : cases[i].loaded)
                << cases[i].column.name << " " << table.types[i];
        }
    }
}

// sql_variant holds no (max) value (206 "Operand type clash: nvarchar(max) is incompatible with
// sql_variant"): its text is staged as nvarchar(4000), and comes back as that text.
TEST(ExportLoadOfEveryType, SqlVariantComesBackAsText) {
    using test::StoredInt;
    const std::vector<TypeCase> cases = {
        {{"var", 98, 8016}, Bytes({56, 1}) + StoredInt(42, 4), "42"},
        {{"vardec", 98, 8016}, Bytes({106, 1, 5, 2}) + Bytes({1, 0x10, 0x27, 0, 0}), "100.00"},
    };
    const fs::path work = test::NewTemporaryFolder("export-load-variant");
    const fs::path file = WrittenFile(work, "variants", cases);
    const fs::path exported = work / "export";
    const testing::ProcessResult run =
        testing::RunProcess({QUENLOR_PROGRAM, "export", file.string(), "--to", exported.string(), "--lang", "en"}, "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const LoadRun loaded = Load(exported, work, {});
    for (const std::string& failure : loaded.failures) ADD_FAILURE() << failure;
    const LoadedTable table = ReadDump(loaded.tables / "dbo.variants.tsv");
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], (Row{"42", "100.00"}));
}

INSTANTIATE_TEST_SUITE_P(Pubs, ExportLoad, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.file).substr(5, 3); });

}  // namespace
}  // namespace quenlor::datafile
