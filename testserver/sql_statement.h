#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenlor::testserver {

// A constant in a statement: a number or a string literal (N'' or '').
using Literal = std::variant<std::int64_t, std::string>;

// The catalogue tables a SELECT or UPDATE can name.
enum class CatalogueTable { Databases, Configurations };

struct TableReference {
    CatalogueTable table = CatalogueTable::Databases;
    bool qualifiedWithMaster = false;  // master..sysdatabases, master.dbo.sysdatabases
    std::string writtenName;           // as the batch spells it, for messages
};

struct FileSpec {
    std::string logicalName;
    std::string path;
};

struct UseStatement {
    std::string database;
};
struct SetStatement {};
struct SelectVersion {};
struct SelectConstants {
    std::vector<Literal> values;
};
struct SelectCatalogue {
    TableReference from;
    std::vector<std::string> columns;  // upper-case: NAME, STATUS, FILENAME, VALUE
    std::optional<Literal> whereValue; // sysdatabases: name = '...'; sysconfigures: config = n
};
struct CreateDatabase {
    std::string database;
    std::vector<FileSpec> dataFiles;
    std::optional<FileSpec> logFile;
};
struct AlterDatabaseState {
    std::string database;
    bool online = false;
};
struct ProcedureCall {
    std::string procedure;  // the last part of the name, as written
    std::vector<Literal> arguments;
};
struct Reconfigure {
    bool withOverride = false;
};
struct UpdateStatus {
    TableReference table;
    std::int64_t status = 0;
    std::string database;
};
struct DbccRebuildLog {
    std::string database;
    std::string logPath;
};
struct DbccCheckDb {
    std::string database;
    std::string repairOption;  // upper-case, empty when none
};

using StatementBody = std::variant<UseStatement, SetStatement, SelectVersion, SelectConstants, SelectCatalogue,
                                   CreateDatabase, AlterDatabaseState, ProcedureCall, Reconfigure, UpdateStatus,
                                   DbccRebuildLog, DbccCheckDb>;

struct Statement {
    StatementBody body;
    int line = 1;      // the batch line the statement starts on
    std::string text;  // the statement as written in the batch
};

}  // namespace quenlor::testserver
