// The stand-in's tables with rows: CONVERT from text into each type, BULK INSERT's reading of CSV
// files under each reading the documentation leaves open, and the statements around them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testserver/catalogue.h"
#include "testserver/sql_conversion.h"
#include "testserver/sql_parser.h"

namespace quenlor::testserver {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kLater[] = "16.00.1000.6";

// ---- conversions

struct ConversionCase {
    const char* type;   // as CONVERT names it
    const char* input;  // nvarchar text
    int style;
    const char* expected;  // CanonicalText of the result, or nullptr when it fails
    int error;             // the failure's number
    bool truncated = false;
};

SqlType TypeOf(const std::string& written) {
    const std::vector<Statement> parsed =
        ParseBatch("INSERT INTO t (c) SELECT CONVERT(" + written + ", c) FROM s", Generation::Later, 16);
    const auto& insert = std::get<InsertSelectStatement>(std::get<TableStatement>(parsed.at(0).body).body);
    return *insert.items.at(0).convertTo;
}

const ConversionCase kConversions[] = {
    {"int", " 42 ", 0, "42", 0},
    {"int", "-2147483648", 0, "-2147483648", 0},
    {"int", "", 0, "0", 0},
    {"int", "1.5", 0, nullptr, 245},
    {"int", "abc", 0, nullptr, 245},
    {"int", "2147483648", 0, nullptr, 248},
    {"tinyint", "256", 0, nullptr, 244},
    {"tinyint", "255", 0, "255", 0},
    {"smallint", "-32769", 0, nullptr, 244},
    {"bigint", "9223372036854775807", 0, "9223372036854775807", 0},
    {"bigint", "9223372036854775808", 0, nullptr, 8114},
    {"bit", "0", 0, "0", 0},
    {"bit", "3", 0, "1", 0},
    {"bit", "true", 0, "1", 0},
    {"bit", "yes", 0, nullptr, 245},
    {"decimal(4,2)", "10.50", 0, "10.50", 0},
    {"decimal(4,2)", "6.705", 0, "6.71", 0},
    {"decimal(4,2)", "-0.001", 0, "0.00", 0},
    {"decimal(4,2)", "100", 0, nullptr, 8115},
    {"numeric(38,0)", "99999999999999999999999999999999999999", 0, "99999999999999999999999999999999999999", 0},
    {"decimal(5,1)", "1e2", 0, nullptr, 8114},
    {"decimal(5,1)", "", 0, nullptr, 8114},
    {"money", "19.9900", 0, "19.9900", 0},
    {"money", "$5,000.00", 0, "5000.0000", 0},
    {"money", "-922337203685477.5808", 0, "-922337203685477.5808", 0},
    {"money", "922337203685477.5808", 0, nullptr, 8115},
    {"money", "", 0, "0.0000", 0},
    {"money", "12x", 0, nullptr, 235},
    {"smallmoney", "214748.3648", 0, nullptr, 8115},
    {"float", "0.1", 0, "0.1", 0},
    {"float", "-1.7976931348623157E308", 0, "-1.7976931348623157e+308", 0},
    {"real", "0.1", 0, "0.1", 0},
    {"float", "nan", 0, nullptr, 8114},
    {"datetime", "1991-06-12 00:00:00.000", 121, "1991-06-12 00:00:00.000", 0},
    {"datetime", "2000-02-29 23:59:59.998", 121, "2000-02-29 23:59:59.997", 0},
    {"datetime", "2000-02-29 23:59:59.999", 121, "2000-03-01 00:00:00.000", 0},
    {"datetime", "2000-01-01 00:00:00.005", 121, "2000-01-01 00:00:00.007", 0},
    {"datetime", "2000-01-01 00:00:00.002", 0, "2000-01-01 00:00:00.003", 0},
    {"datetime", "1752-12-31", 0, nullptr, 242},
    {"datetime", "2001-02-29", 121, nullptr, 241},
    {"datetime", "2000-01-01 00:00:00.1234", 121, nullptr, 241},
    {"datetime", "", 0, "1900-01-01 00:00:00.000", 0},
    {"smalldatetime", "2079-06-06 23:59:29.998", 121, "2079-06-06 23:59:00.000", 0},
    {"smalldatetime", "2079-06-06 23:59:29.999", 121, nullptr, 242},
    {"date", "0001-01-01", 0, "0001-01-01", 0},
    {"time(3)", "12:00:00.1235", 0, "12:00:00.124", 0},
    {"time(7)", "12:34:56.1234567", 0, "12:34:56.1234567", 0},
    {"datetime2(0)", "9999-12-31 23:59:59", 0, "9999-12-31 23:59:59", 0},
    {"datetime2(7)", "2024-01-02T03:04:05.1234567", 0, "2024-01-02 03:04:05.1234567", 0},
    {"datetimeoffset(2)", "2024-01-02 03:04:05.126 -08:00", 0, "2024-01-02 03:04:05.13 -08:00", 0},
    {"datetimeoffset(0)", "2024-01-02 03:04:05 +14:01", 0, nullptr, 241},
    {"char(4)", "ab", 0, "ab  ", 0},
    {"varchar(3)", "abcd", 0, "abc", 0, true},
    {"varchar(3)", "ab   ", 0, "ab ", 0},
    {"varchar(10)", "M\xC3\xBCnchen \xE4\xB8\xAD", 0, "M\xC3\xBCnchen ?", 0},
    {"nvarchar(2)", "\xF0\x9F\x98\x80", 0, "\xF0\x9F\x98\x80", 0},
    {"nvarchar(1)", "\xF0\x9F\x98\x80", 0, "", 0, true},
    {"nchar(3)", "\xE4\xB8\xAD", 0, "\xE4\xB8\xAD  ", 0},
    {"varbinary(max)", "0x4749463839", 1, "0x4749463839", 0},
    {"varbinary(max)", "0x", 1, "0x", 0},
    {"varbinary(max)", "4749", 1, nullptr, 8114},
    {"varbinary(max)", "0x474", 1, nullptr, 8114},
    {"varbinary(max)", "0x47zz", 1, nullptr, 8114},
    {"varbinary(max)", "4749", 2, "0x4749", 0},
    {"binary(4)", "0x01", 1, "0x01000000", 0},
    {"varbinary(2)", "0x010203", 1, "0x0102", 0, true},
    {"varbinary(4)", "AB", 0, "0x41004200", 0},
    {"uniqueidentifier", "6f9619ff-8b86-d011-b42d-00c04fc964ff", 0, "6F9619FF-8B86-D011-B42D-00C04FC964FF", 0},
    {"uniqueidentifier", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", 0, "6F9619FF-8B86-D011-B42D-00C04FC964FF", 0},
    {"uniqueidentifier", "6F9619FF-8B86-D011-B42D-00C04FC964F", 0, nullptr, 8169},
    {"xml", "<a>1</a>", 0, "<a>1</a>", 0},
};

TEST(TableConversions, FromTextIntoEveryTypeTheExportWrites) {
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(std::string(c.type) + " <- '" + c.input + "' style " + std::to_string(c.style));
        const SqlValue text{SqlType{TypeKind::NVarChar, kMaxLength}, std::string(c.input)};
        try {
            const Conversion converted = Convert(text, TypeOf(c.type), c.style);
            ASSERT_NE(c.expected, nullptr) << "converted to " << CanonicalText(converted.value);
            EXPECT_EQ(CanonicalText(converted.value), c.expected);
            EXPECT_EQ(converted.truncated, c.truncated);
        } catch (const ConversionError& error) {
            EXPECT_EQ(c.expected, nullptr) << error.what();
            EXPECT_EQ(error.Message().number, c.error) << error.what();
        }
    }
}

// ---- statements, run as a connection sends them

class TableStatements : public ::testing::Test {
protected:
    TableStatements() {
        std::string pattern = (fs::temp_directory_path() / "quenlor-tables-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        fs::create_directories(folder_ + "/dump");
    }
    ~TableStatements() override { fs::remove_all(folder_); }

    Catalogue& Server(const std::string& version = kLater, BulkChoices choices = {}) {
        CatalogueOptions options;
        options.productVersion = version;
        options.dumpFolder = folder_ + "/dump";
        options.bulk = choices;
        catalogue_ = std::make_unique<Catalogue>(options);
        version_ = version;
        return *catalogue_;
    }

    // Runs a batch as the server does, to its end or to the statement that ends it: the numbers of
    // the errors, in order; every message in `messages_`.
    std::vector<int> Run(const std::string& batch, Session* session = nullptr) {
        if (!catalogue_) Server();
        Session& on = session ? *session : session_;
        std::vector<int> errors;
        messages_.clear();
        try {
            const std::vector<Statement> statements =
                ParseBatch(batch, catalogue_->ServerGeneration(), MajorVersion(version_));
            for (const Statement& statement : statements) {
                const StatementOutcome outcome = catalogue_->Execute(statement, on);
                for (const ServerMessage& message : outcome.messages) {
                    if (message.IsError()) errors.push_back(message.number);
                    messages_.push_back(message);
                }
                if (outcome.endsBatch) break;
            }
        } catch (const BatchCompileError& error) {
            errors.push_back(error.Message().number);
            messages_.push_back(error.Message());
        }
        return errors;
    }

    std::string File(const std::string& name, const std::string& content) const {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The rows of the dump of dbo.NAME in master, each as its fields joined by '|'.
    std::vector<std::string> Rows(const std::string& table) const {
        std::ifstream in(folder_ + "/dump/master/" + table + ".tsv", std::ios::binary);
        std::vector<std::string> rows;
        std::string line;
        for (int n = 0; std::getline(in, line); ++n) {
            if (n < 2) continue;
            for (char& c : line) c = c == '\t' ? '|' : c;
            rows.push_back(line);
        }
        return rows;
    }

    std::string folder_;
    std::string version_ = kLater;
    std::unique_ptr<Catalogue> catalogue_;
    Session session_;
    std::vector<ServerMessage> messages_;
};

TEST_F(TableStatements, SchemasTablesAndTheirNamesAsTheServerChecksThem) {
    EXPECT_THAT(Run("IF SCHEMA_ID(N'sales') IS NULL EXEC(N'CREATE SCHEMA [sales]');"), IsEmpty());
    EXPECT_THAT(Run("IF SCHEMA_ID(N'sales') IS NULL EXEC(N'CREATE SCHEMA [sales]');"), IsEmpty());
    EXPECT_THAT(Run("CREATE SCHEMA [sales]"), ElementsAre(2714));
    // CREATE SCHEMA is a batch's first statement or nothing: the whole batch is refused.
    EXPECT_THAT(Run("PRINT N'x';\nCREATE SCHEMA other"), ElementsAre(111));
    EXPECT_THAT(Run("CREATE TABLE [nowhere].[t] ([a] int NULL);"), ElementsAre(2760));
    EXPECT_THAT(Run("CREATE TABLE [sales].[orders] (\n    [id] int NOT NULL,\n    [note] nvarchar(max) NULL,\n"
                    "    CONSTRAINT [PK_orders] PRIMARY KEY NONCLUSTERED ([id])\n);"),
                IsEmpty());
    EXPECT_THAT(Run("CREATE TABLE sales.ORDERS (a int)"), ElementsAre(2714));
    EXPECT_THAT(Run("CREATE TABLE t (a nvarchar(4001))"), ElementsAre(131));
    EXPECT_THAT(Run("CREATE TABLE t (a money(4))"), ElementsAre(2715));
    EXPECT_THAT(Run("CREATE TABLE t (a int, A int)"), ElementsAre(2705));
    // The table counts as a user table of its database: the count sees it.
    EXPECT_THAT(Run("SELECT COUNT_BIG(*) FROM [sales].[orders]"), IsEmpty());
    EXPECT_THAT(Run("DROP TABLE [sales].[orders]; DROP TABLE [sales].[orders];"), ElementsAre(3701));
    EXPECT_THAT(Run("DROP TABLE IF EXISTS [sales].[orders]"), IsEmpty());
    EXPECT_FALSE(fs::exists(folder_ + "/dump/master/sales.orders.tsv"));
    EXPECT_THAT(Run("PRINT N'dbo.authors.csv';"), IsEmpty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].number, 0);
    EXPECT_EQ(messages_[0].severity, 0);
    EXPECT_EQ(messages_[0].text, "dbo.authors.csv");
}

TEST_F(TableStatements, ATemporaryTableBelongsToItsConnection) {
    Session other;
    EXPECT_THAT(Run("CREATE TABLE #staged ([a] nvarchar(max) NULL);"), IsEmpty());
    EXPECT_THAT(Run("CREATE TABLE #staged ([a] nvarchar(max) NULL);"), ElementsAre(2714));
    EXPECT_THAT(Run("CREATE TABLE #staged ([a] nvarchar(max) NULL);", &other), IsEmpty());
    EXPECT_THAT(Run("DROP TABLE #staged; DROP TABLE #staged;", &other), ElementsAre(3701));
    EXPECT_THAT(Run("DROP TABLE #staged;"), IsEmpty());
    EXPECT_THAT(Run("INSERT INTO t (a) SELECT a FROM #staged; PRINT N'not reached';"), ElementsAre(208));
}

TEST_F(TableStatements, InsertSelectConvertsEachValueAndRefusesWhatTheTableDoesNot) {
    const std::string data = File("t.csv", "k,v\r\n1,10.5\r\n2,\r\n");
    const std::string load = "CREATE TABLE #s ([k] nvarchar(max) NULL, [v] nvarchar(max) NULL);\n"
                             "BULK INSERT #s FROM N'" + data + "' WITH (FORMAT = 'CSV', FIRSTROW = 2, KEEPNULLS);\n";
    EXPECT_THAT(Run("CREATE TABLE [t] ([k] int NOT NULL, [v] decimal(4,1) NOT NULL, CONSTRAINT [PK_t] PRIMARY KEY ([k]));"),
                IsEmpty());
    // Without XACT_ABORT a NOT NULL refusal ends the statement only, 3621 after it, nothing inserted.
    EXPECT_THAT(Run(load + "INSERT INTO [t] ([k], [v]) SELECT CONVERT(int, [k]), CONVERT(decimal(4,1), [v]) FROM #s;\n"
                           "PRINT N'after';\nDROP TABLE #s;"),
                ElementsAre(515));
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_EQ(messages_[0].text,
              "Cannot insert the value NULL into column 'v', table 'master.dbo.t'; column does not allow nulls. INSERT fails.");
    EXPECT_EQ(messages_[1].number, 3621);
    EXPECT_EQ(messages_[2].text, "after");
    EXPECT_THAT(Rows("dbo.t"), IsEmpty());

    // With XACT_ABORT a duplicate key ends the batch: the DROP after it does not run.
    const std::string twice = File("twice.csv", "k,v\r\n1,1\r\n01,2\r\n");
    EXPECT_THAT(Run("SET XACT_ABORT ON;\nCREATE TABLE #d ([k] nvarchar(max) NULL, [v] nvarchar(max) NULL);\n"
                    "BULK INSERT #d FROM N'" + twice + "' WITH (FORMAT = 'CSV', FIRSTROW = 2);\n"
                    "INSERT INTO [t] ([k], [v]) SELECT CONVERT(int, [k]), CONVERT(decimal(4,1), [v]) FROM #d;\n"
                    "DROP TABLE #d;"),
                ElementsAre(2627));
    EXPECT_EQ(messages_.back().text,
              "Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key in object 'dbo.t'. The duplicate "
              "key value is (1).");
    EXPECT_THAT(Run("CREATE TABLE #d ([a] int)"), ElementsAre(2714));
    EXPECT_THAT(Run("DROP TABLE #d; SET XACT_ABORT OFF"), IsEmpty());

    // sql_variant takes no (max) value: a staged nvarchar(max) inserted as it is clashes (206), and the
    // batch ends; converted to a type it holds, it goes in.
    EXPECT_THAT(Run("CREATE TABLE [v] ([v] sql_variant NULL); CREATE TABLE #v ([v] nvarchar(max) NULL);\n"
                    "BULK INSERT #v FROM N'" + File("v.csv", "abc\r\n") + "' WITH (FORMAT = 'CSV');\n"
                    "INSERT INTO [v] ([v]) SELECT [v] FROM #v;\nPRINT N'not reached';"),
                ElementsAre(206));
    EXPECT_EQ(messages_.back().text, "Operand type clash: nvarchar(max) is incompatible with sql_variant");
    EXPECT_THAT(Run("INSERT INTO [v] ([v]) SELECT CONVERT(nvarchar(4000), [v]) FROM #v; DROP TABLE #v;"), IsEmpty());
    EXPECT_THAT(Rows("dbo.v"), ElementsAre("abc"));

    // A conversion error ends the batch even without XACT_ABORT.
    EXPECT_THAT(Run("CREATE TABLE #c ([k] nvarchar(max) NULL);\nBULK INSERT #c FROM N'" + File("c.csv", "x\r\n") +
                    "' WITH (FORMAT = 'CSV');\nINSERT INTO [t] ([k], [v]) SELECT CONVERT(int, [k]), CONVERT(decimal(4,1), [k]) FROM #c;\n"
                    "DROP TABLE #c;"),
                ElementsAre(245));
    EXPECT_EQ(messages_.back().text, "Conversion failed when converting the nvarchar value 'x' to data type int.");
    EXPECT_THAT(Run("DROP TABLE #c;"), IsEmpty());

    // The rows that fit go in, converted; the catalogue counts them.
    EXPECT_THAT(Run(load + "INSERT INTO [t] ([k], [v]) SELECT CONVERT(int, [k]), CONVERT(decimal(4,1), ISNULL) FROM #s;"),
                ElementsAre(207));
    EXPECT_THAT(Run("DROP TABLE #s"), IsEmpty());
    const std::string good = File("good.csv", "k,v\r\n7,\"10.55\"\r\n 8 ,-0.04\r\n");
    EXPECT_THAT(Run("CREATE TABLE #g ([k] nvarchar(max) NULL, [v] nvarchar(max) NULL);\n"
                    "BULK INSERT #g FROM N'" + good + "' WITH (FORMAT = 'CSV', FIRSTROW = 2);\n"
                    "INSERT INTO [t] ([k], [v]) SELECT CONVERT(int, [k]), CONVERT(decimal(4,1), [v]) FROM #g;"),
                IsEmpty());
    EXPECT_THAT(Rows("dbo.t"), ElementsAre("7|10.6", "8|0.0"));
}

TEST_F(TableStatements, TruncationIsReportedAsTheServersGenerationDoes) {
    const auto truncate = [&](const std::string& version) {
        Server(version);
        Session session;
        const std::string data = File("b.csv", "0x010203\r\n");
        return Run("CREATE TABLE [b] ([v] varbinary(2) NULL);\nCREATE TABLE #s ([v] nvarchar(max) NULL);\n"
                   "BULK INSERT #s FROM N'" + data + "' WITH (FORMAT = 'CSV');\n"
                   "INSERT INTO [b] ([v]) SELECT CONVERT(varbinary(max), [v], 1) FROM #s;",
                   &session);
    };
    EXPECT_THAT(truncate("14.00.1000.169"), ElementsAre(8152));
    EXPECT_THAT(truncate(kLater), ElementsAre(2628));
    EXPECT_EQ(messages_.front().text,
              "String or binary data would be truncated in table 'master.dbo.b', column 'v'. Truncated value: '0x0102'.");
    // BULK INSERT's CSV format came with 2017 (14): an older server does not know the option.
    Server("13.00.1601.5");
    EXPECT_THAT(Run("BULK INSERT #s FROM N'x' WITH (FORMAT = 'CSV')"), ElementsAre(102));
}

// ---- the CSV data file, under each reading of what the documentation leaves open

struct CsvCase {
    const char* name;
    std::string file;
    std::vector<std::string> rows;  // as Rows gives them; empty with errors
    std::vector<int> errors;
    std::vector<std::string> quotedEmptyNull;  // the rows under --bulk-quoted-empty-null, when they differ
    std::vector<int> terminatorRequiredErrors = {};  // the errors under --bulk-final-terminator-required
    bool terminatorDiffers = false;
};

const std::vector<CsvCase>& CsvCases() {
    static const std::vector<CsvCase> cases = {
        {"plain", "a,b\r\nc,d\r\n", {"a|b", "c|d"}, {}, {}},
        {"quotes, commas, doubled quotes", "\"a,1\",\"say \"\"hi\"\"\"\r\n", {"a,1|say \"hi\""}, {}, {}},
        {"line breaks inside quotes", "\"l1\r\nl2\",\"\n\"\r\n", {"l1\\r\\nl2|\\n"}, {}, {}},
        {"empty unquoted is NULL, quoted empty the empty string", "\"\",\r\n", {"|\\N"}, {}, {"\\N|\\N"}},
        {"UTF-8 beyond the BMP", "\xF0\x9F\x98\x80,\xE4\xB8\xAD\xE6\x96\x87\r\n",
         {"\xF0\x9F\x98\x80|\xE4\xB8\xAD\xE6\x96\x87"}, {}, {}},
        {"a byte-order mark is not data", "\xEF\xBB\xBFx,y\r\n", {"x|y"}, {}, {}},
        {"a last row without its terminator", "a,b\r\nc,d", {"a|b", "c|d"}, {}, {}, {4832}, true},
        {"a quote that never closes", "a,\"b\r\n", {}, {4832}, {}},
        {"text after a closing quote", "\"a\"x,b\r\nc,d\r\n", {"c|d"}, {4879}, {}},
        {"a quote inside an unquoted field", "a\"b,c\r\n", {}, {4879}, {}},
        {"too few fields", "a\r\nc,d\r\n", {"c|d"}, {4879}, {}},
        {"not UTF-8", "\xC3(,b\r\n", {}, {4864}, {}},
    };
    return cases;
}

TEST_F(TableStatements, CsvFilesUnderEachReading) {
    for (const bool quotedEmptyNull : {false, true}) {
        for (const bool terminatorRequired : {false, true}) {
            for (const CsvCase& c : CsvCases()) {
                SCOPED_TRACE(std::string(c.name) + (quotedEmptyNull ? ", quoted empty NULL" : "") +
                             (terminatorRequired ? ", final terminator required" : ""));
                Server(kLater, BulkChoices{quotedEmptyNull, terminatorRequired});
                const std::string path = File("case.csv", c.file);
                EXPECT_THAT(Run("CREATE TABLE [t] ([a] nvarchar(max) NULL, [b] nvarchar(max) NULL);"), IsEmpty());
                const std::vector<int> errors =
                    Run("BULK INSERT [t] FROM N'" + path + "' WITH (FORMAT = 'CSV', CODEPAGE = '65001', "
                        "FIELDQUOTE = '\"', KEEPNULLS, TABLOCK);");
                if (terminatorRequired && c.terminatorDiffers) {
                    EXPECT_EQ(errors, c.terminatorRequiredErrors);
                    EXPECT_THAT(Rows("dbo.t"), IsEmpty());
                    continue;
                }
                EXPECT_EQ(errors, c.errors);
                EXPECT_EQ(Rows("dbo.t"), quotedEmptyNull && !c.quotedEmptyNull.empty() ? c.quotedEmptyNull : c.rows);
            }
        }
    }
}

// Rows before FIRSTROW are read by their field terminators alone, as the BULK INSERT page says: a
// line break in the quoted last field of a header ends the skipped row early, and what follows it is
// a row that does not read; read as CSV (the alternative) the header is skipped whole.
TEST_F(TableStatements, RowsBeforeFirstRowUnderEachReading) {
    for (const bool asCsv : {false, true}) {
        SCOPED_TRACE(asCsv ? "skipped rows as CSV" : "skipped rows by their terminators");
        Server(kLater, BulkChoices{false, false, asCsv});
        EXPECT_THAT(Run("CREATE TABLE [t] ([a] nvarchar(max) NULL, [b] nvarchar(max) NULL);"), IsEmpty());
        const std::string path = File("header.csv", "x,\"y\r\nz\"\r\n1,2\r\n");
        const std::vector<int> errors = Run("BULK INSERT [t] FROM N'" + path + "' WITH (FORMAT = 'CSV', FIRSTROW = 2);");
        EXPECT_EQ(errors, asCsv ? std::vector<int>{} : std::vector<int>{4879});
        EXPECT_THAT(Rows("dbo.t"), ElementsAre("1|2"));
    }
}

TEST_F(TableStatements, BulkInsertFindsItsFileThroughThePathMappingAndCountsItsErrors) {
    EXPECT_THAT(Run("CREATE TABLE [n] ([v] int NULL, [w] int NOT NULL);"), IsEmpty());
    EXPECT_THAT(Run("BULK INSERT [n] FROM N'" + folder_ + "/missing.csv' WITH (FORMAT = 'CSV');"), ElementsAre(4860));
    EXPECT_EQ(messages_[0].text, "Cannot bulk load. The file \"" + folder_ + "/missing.csv\" does not exist.");
    // Rows that do not convert are skipped and counted; more than MAXERRORS stops the load, keeping nothing.
    const std::string some = File("some.csv", "1,1\r\nx,2\r\n3,3\r\n");
    EXPECT_THAT(Run("BULK INSERT [n] FROM N'" + some + "' WITH (FORMAT = 'CSV');"), ElementsAre(4864));
    EXPECT_EQ(messages_[0].text,
              "Bulk load data conversion error (type mismatch or invalid character for the specified codepage) for "
              "row 2, column 1 (v).");
    EXPECT_THAT(Rows("dbo.n"), ElementsAre("1|1", "3|3"));
    EXPECT_THAT(Run("BULK INSERT [n] FROM N'" + some + "' WITH (FORMAT = 'CSV', MAXERRORS = 0);"), ElementsAre(4864, 4865));
    EXPECT_THAT(Rows("dbo.n"), ElementsAre("1|1", "3|3"));
    EXPECT_THAT(Run("BULK INSERT [n] FROM N'" + File("null.csv", "1,\r\n") + "' WITH (FORMAT = 'CSV', KEEPNULLS);"),
                ElementsAre(4869));
    // FIRSTROW and LASTROW count the file's rows.
    EXPECT_THAT(Run("BULK INSERT [n] FROM N'" + File("rows.csv", "v,w\r\n5,5\r\n6,6\r\n7,7\r\n") +
                    "' WITH (FORMAT = 'CSV', FIRSTROW = 2, LASTROW = 3);"),
                IsEmpty());
    EXPECT_THAT(Rows("dbo.n"), ElementsAre("1|1", "3|3", "5|5", "6|6"));

    // MAXERRORS does not apply to converting money and bigint: one such value stops the load.
    EXPECT_THAT(Run("CREATE TABLE [m] ([v] money NULL);"), IsEmpty());
    EXPECT_THAT(Run("BULK INSERT [m] FROM N'" + File("money.csv", "1\r\nx\r\n2\r\n") + "' WITH (FORMAT = 'CSV');"),
                ElementsAre(4864));
    EXPECT_THAT(Rows("dbo.m"), IsEmpty());

    // A Windows path through --drive, as the stand-in maps every other path.
    CatalogueOptions options;
    options.productVersion = kLater;
    options.drives = {{'Z', folder_}};
    Catalogue windows(options);
    Session session;
    for (const std::string batch : {"CREATE TABLE [w] ([v] int NULL, [w] int NULL)",
                                    "BULK INSERT [w] FROM N'Z:\\rows.csv' WITH (FORMAT = 'CSV', FIRSTROW = 2)"}) {
        const StatementOutcome outcome = windows.Execute(ParseBatch(batch, Generation::Later, 16).at(0), session);
        EXPECT_FALSE(outcome.failed) << batch;
        if (outcome.rowCount) {
            EXPECT_EQ(*outcome.rowCount, 3);
        }
    }
}

}  // namespace
}  // namespace quenlor::testserver
