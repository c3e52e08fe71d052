#pragma once

// A user table the stand-in holds with its rows (tables created by CREATE TABLE), and the file it
// writes of one for the tests to read (--dump-tables).

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testserver/table_statements.h"

namespace quenlor::testserver {

using StoredRow = std::vector<std::optional<std::string>>;  // each column's SqlValue::data

struct StoredTable {
    std::string schema;
    std::string name;
    std::vector<ColumnDefinition> columns;
    std::optional<PrimaryKeyDefinition> primaryKey;
    std::vector<std::size_t> keyColumns;  // the key's columns by index
    std::vector<StoredRow> rows;
    std::set<std::string> keys;  // every row's key as KeyOf gives it

    // The column's index, its name compared ignoring case; none when the table has no such column.
    std::optional<std::size_t> ColumnIndex(const std::string& name) const;
    // The row's key as the default collation (case-insensitive, trailing blanks ignored) compares it.
    std::string KeyOf(const StoredRow& row) const;
    // The key's values as 2627 shows them: "a, b".
    std::string KeyText(const StoredRow& row) const;
};

// The dump of a table: a line of the column names, a line of their types, then a line per row in
// the order inserted; fields separated by tabs, each value as CanonicalText gives it, NULL as \N,
// and a backslash, tab, line feed or carriage return inside a value as \\, \t, \n, \r.
std::string DumpText(const StoredTable& table);

// The dump's file name in its database's folder: SCHEMA.NAME.tsv, a byte no file name takes as '_'.
std::string DumpFileName(const std::string& schema, const std::string& name);

}  // namespace quenlor::testserver
