#pragma once

// The statements that create, fill and drop user tables: what a script written to recreate tables
// sends (CREATE SCHEMA, CREATE TABLE, BULK INSERT, INSERT ... SELECT, DROP TABLE, PRINT, EXEC of a
// string, IF SCHEMA_ID(...) IS NULL).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "testserver/sql_types.h"

namespace quenlor::testserver {

// [db.][schema.]name as written; a name starting with # is a temporary table of the connection.
struct NamedTable {
    std::string database;  // empty: the connection's
    std::string schema;    // empty: dbo
    std::string name;
    std::string written;   // the parts joined by dots, without brackets, for messages
    bool Temporary() const { return !name.empty() && name[0] == '#'; }
};

struct ColumnDefinition {
    std::string name;
    SqlType type;
    bool nullable = true;  // NULL unless NOT NULL is written (the ANSI_NULL_DFLT_ON default)
};

struct PrimaryKeyDefinition {
    std::string name;  // empty: the server names it
    std::vector<std::string> columns;
    bool clustered = true;
};

struct CreateSchemaStatement {
    std::string schema;
};
struct CreateTableStatement {
    NamedTable table;
    std::vector<ColumnDefinition> columns;
    std::optional<PrimaryKeyDefinition> primaryKey;
};
struct DropTableStatement {
    NamedTable table;
    bool ifExists = false;
};
struct PrintStatement {
    std::string text;
};
// EXEC (N'...'): the string compiled and run as a batch of its own when the statement is reached.
struct ExecuteTextStatement {
    std::string batch;
    int line = 1;
};
// IF SCHEMA_ID(N'x') IS [NOT] NULL followed by one statement.
struct IfSchemaStatement {
    std::string schema;
    bool whenMissing = true;
    std::string thenText;  // the statement to run, compiled with the IF
};

// The WITH options of BULK INSERT that the stand-in plays.
struct BulkOptions {
    bool csv = false;                 // FORMAT = 'CSV'
    std::string codePage;             // CODEPAGE, upper case ('65001', 'RAW', 'ACP', 'OEM')
    std::string dataFileType = "char";
    std::int64_t firstRow = 1;
    std::optional<std::int64_t> lastRow;
    std::int64_t maxErrors = 10;
    std::optional<std::string> fieldQuote;  // FIELDQUOTE, '"' when not given
    std::string fieldTerminator = "\t";
    std::string rowTerminator = "\r\n";
    bool fieldTerminatorGiven = false;
    bool keepNulls = false;
};
struct BulkInsertStatement {
    NamedTable table;
    std::string path;
    BulkOptions options;
};

// One value of INSERT ... SELECT: a column of the FROM table, converted or not.
struct SelectItem {
    std::string column;
    std::optional<SqlType> convertTo;  // CONVERT(type, column[, style]) or CAST(column AS type)
    int style = 0;
};
struct InsertSelectStatement {
    NamedTable target;
    std::vector<std::string> columns;  // empty: every column in order
    std::vector<SelectItem> items;
    NamedTable from;
};

using TableStatementBody = std::variant<CreateSchemaStatement, CreateTableStatement, DropTableStatement,
                                        PrintStatement, ExecuteTextStatement, IfSchemaStatement,
                                        BulkInsertStatement, InsertSelectStatement>;

struct TableStatement {
    TableStatementBody body;
};

}  // namespace quenlor::testserver
