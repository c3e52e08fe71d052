#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenlor::testserver {

// A constant in a statement or a value in a result: a number, a string (N'' or ''), or NULL.
using Literal = std::variant<std::int64_t, std::string, std::monostate>;

// The catalogue tables a SELECT or UPDATE can name: master's sysdatabases, sysconfigures (configured
// values) and syscurconfigs (running values), and any database's own sysfiles.
enum class CatalogueTable { Databases, Configurations, CurrentConfigurations, Files };

struct TableReference {
    CatalogueTable table = CatalogueTable::Databases;
    std::string database;     // the database part as written (master..sysdatabases), empty when none
    std::string writtenName;  // as the batch spells it, for messages
};

// CAST(... AS type): a text type of that many characters, or int.
struct CastType {
    bool integer = false;
    int length = 30;
};

// One value of a SELECT without FROM.
struct ValueExpression {
    enum class Kind { Constant, Variable, ServerProperty, DatabaseProperty };
    Kind kind = Kind::Constant;
    Literal constant;      // Constant
    std::string name;      // Variable: upper case, without @@; the property's name for the two functions
    std::string database;  // DatabaseProperty: the database named by its first argument
    std::optional<CastType> cast;
};

struct FileSpec {
    std::string logicalName;
    std::string path;
};

struct UseStatement {
    std::string database;
};
struct SetStatement {};
struct SelectValues {
    std::vector<ValueExpression> values;
};
inline constexpr char kCountColumn[] = "COUNT(*)";
struct SelectCatalogue {
    TableReference from;
    std::vector<std::string> columns;   // upper case: NAME, STATUS, FILENAME, VALUE, CONFIG, FILEID, COUNT(*)
    std::optional<Literal> whereValue;  // sysdatabases: name = '...'; the configuration tables: config = n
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

using StatementBody = std::variant<UseStatement, SetStatement, SelectValues, SelectCatalogue,
                                   CreateDatabase, AlterDatabaseState, ProcedureCall, Reconfigure, UpdateStatus,
                                   DbccRebuildLog, DbccCheckDb>;

struct Statement {
    StatementBody body;
    int line = 1;      // the batch line the statement starts on
    std::string text;  // the statement as written in the batch
};

}  // namespace quenlor::testserver
