// What the export writes besides the rows' values: CSV fields as RFC 4180 wants them, and
// schema.sql and load.sql with every name from the file quoted, whatever it holds.
#include "datafile/table_export.h"

#include <gtest/gtest.h>

namespace quenlor::datafile {
namespace {

TEST(ExportScripts, CsvFields) {
    const struct {
        Cell cell;
        const char* field;
    } cases[] = {
        {{Cell::State::Null, ""}, ""},
        {{Cell::State::Value, ""}, "\"\""},
        {{Cell::State::Value, "plain"}, "plain"},
        {{Cell::State::Value, "a,b"}, "\"a,b\""},
        {{Cell::State::Value, "say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{Cell::State::Value, "two\r\nlines"}, "\"two\r\nlines\""},
        {{Cell::State::Value, "lf\nonly"}, "\"lf\nonly\""},
        {{Cell::State::Value, " padded  "}, " padded  "},
        {{Cell::State::Value, "中文"}, "中文"},
    };
    for (const auto& c : cases) {
        std::string line;
        AppendCsvField(line, c.cell);
        EXPECT_EQ(line, c.field) << c.cell.text;
    }
}

TEST(ExportScripts, NamesFromTheFileAreQuotedEverywhere) {
    Table table;
    table.schema = "s'q]";
    table.name = "a]b";
    Column id;
    id.id = 1;
    id.name = "x'y]";
    id.type = 56;
    id.length = 4;
    id.nullable = false;
    Column data;
    data.id = 2;
    data.name = "bin";
    data.type = 165;
    data.length = -1;
    Column when;
    when.id = 3;
    when.name = "when";
    when.type = 61;
    when.length = 8;
    table.columns = {id, data, when};
    table.primaryKey = {"x'y]"};
    table.primaryKeyName = "PK]";
    table.primaryKeyClustered = true;
    const std::vector<const Table*> tables{&table};

    const std::string schema = SchemaScript(tables);
    EXPECT_NE(schema.find("IF SCHEMA_ID(N's''q]') IS NULL EXEC(N'CREATE SCHEMA [s''q]]]');"), std::string::npos) << schema;
    EXPECT_NE(schema.find("CREATE TABLE [s'q]]].[a]]b] (\n    [x'y]]] int NOT NULL,\n    [bin] varbinary(max) NULL,\n"
                          "    [when] datetime NULL,\n    CONSTRAINT [PK]]] PRIMARY KEY CLUSTERED ([x'y]]])\n);"),
              std::string::npos)
        << schema;

    const std::string load = LoadScript(tables, {"s'q].a]b.csv"}, "/x\n DROP DATABASE y");
    EXPECT_NE(load.find("ExportFolder=\"/x? DROP DATABASE y\""), std::string::npos) << load;
    EXPECT_EQ(load.find("\n DROP"), std::string::npos);
    EXPECT_NE(load.find("BULK INSERT #staged FROM N'$(ExportFolder)/s''q].a]b.csv' WITH (FORMAT = 'CSV'"), std::string::npos) << load;
    EXPECT_NE(load.find("INSERT INTO [s'q]]].[a]]b] ([x'y]]], [bin], [when])\nSELECT\n    CONVERT(int, [x'y]]]),\n"
                        "    CONVERT(varbinary(max), [bin], 1),\n    CONVERT(datetime, [when], 121)\nFROM #staged;"),
              std::string::npos)
        << load;
}

}  // namespace
}  // namespace quenlor::datafile
