#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "testserver/table_statements.h"

namespace quenlor::testserver {

// A constant in a statement or a value in a result: a number, a string (N'' or ''), or NULL.
using Literal = std::variant<std::int64_t, std::string, std::monostate>;

// The catalogue tables a SELECT or UPDATE can name: master's sysdatabases, sysaltfiles (every
// database's files), sysconfigures (configured values) and syscurconfigs (running values), and any
// database's own sysfiles; on a later-generation
// server also the views sys.databases, sys.master_files and sys.database_mirroring (server-wide) and
// any database's own sys.database_files; and any database's user tables: sysobjects and sysindexes,
// on a later-generation server also sys.tables and sys.partitions.
enum class CatalogueTable {
    Databases,
    Configurations,
    CurrentConfigurations,
    Files,
    AltFiles,
    DatabasesView,
    MasterFilesView,
    DatabaseFilesView,
    DatabaseMirroringView,
    Objects,
    Indexes,
    TablesView,
    PartitionsView,
    ConnectionsView,  // sys.dm_exec_connections (2005 on): the connection's own row
};

struct TableReference {
    CatalogueTable table = CatalogueTable::Databases;
    std::string database;     // the database part as written (master..sysdatabases), empty when none
    std::string writtenName;  // as the batch spells it, for messages
    std::string tableName;    // the last part of the name, as written: what a column prefix may name
};

// CAST(... AS type): a text type of that many characters, or int.
struct CastType {
    bool integer = false;
    int length = 30;
};

// One value of a SELECT without FROM.
struct ValueExpression {
    // ServerRole: IS_SRVROLEMEMBER('role'); ServerPermission: HAS_PERMS_BY_NAME(NULL, NULL, 'permission'),
    // the role or permission in `name`.
    enum class Kind { Constant, Variable, ServerProperty, DatabaseProperty, DatabaseId, ServerRole, ServerPermission };
    Kind kind = Kind::Constant;
    Literal constant;      // Constant
    std::string name;      // Variable: upper case, without @@; the property's name for the two functions
    std::string database;  // DatabaseProperty, DatabaseId: the database named by its (first) argument
    std::optional<CastType> cast;
};

struct FileSpec {
    std::string logicalName;
    std::string path;
    std::optional<std::int64_t> sizeKb;  // SIZE = n [KB | MB | GB | TB] (MB when no unit is given)
};

struct UseStatement {
    std::string database;
};
// SET option[, option...] ON | OFF | value: the options upper case, `on` for ON.
struct SetStatement {
    std::vector<std::string> options{};
    bool on = false;
};
struct SelectValues {
    std::vector<ValueExpression> values;
};
inline constexpr char kCountColumn[] = "COUNT(*)";
inline constexpr char kCountBigColumn[] = "COUNT_BIG(*)";
// sys.master_files WHERE database_id = DB_ID(N'database') AND type = n; sys.database_mirroring WHERE
// database_id = DB_ID(N'database'), without a type.
struct DatabaseIdFilter {
    std::string database;
    std::optional<std::int64_t> type;
};
// FROM a [AS] x [INNER] JOIN b [AS] y ON x.c = y.d: the second table and the two columns compared,
// each as the index of its table (0: FROM, 1: JOIN) and its upper-case name.
struct CatalogueJoin {
    TableReference table;
    std::pair<int, std::string> left;
    std::pair<int, std::string> right;
};
// One condition of a WHERE clause, the conditions joined by AND: a column of one of the statement's
// tables (0: FROM, 1: JOIN) compared with a constant, by = (text ignoring case) or < (numbers).
struct ColumnCondition {
    int table = 0;
    std::string column;  // upper case
    bool less = false;
    Literal value;
};
struct SelectCatalogue {
    TableReference from;
    std::vector<ColumnCondition> conditions;  // sysobjects, sysindexes, sys.tables, sys.partitions and joins
    std::optional<CatalogueJoin> join;
    std::vector<int> columnTables;      // with a join: the table (0 or 1) of each column
    std::vector<std::string> columns;   // upper case: NAME, STATUS, FILENAME, VALUE, CONFIG, FILEID, COUNT(*),
                                        // DATABASE_ID, STATE_DESC, USER_ACCESS_DESC, IS_ENCRYPTED, REPLICA_ID,
                                        // TYPE, TYPE_DESC, ..., DB_NAME(DATABASE_ID) (sys.master_files),
                                        // MIRRORING_GUID
    std::optional<Literal> whereValue;  // sysdatabases, sys.databases: name = '...'; the configuration
                                        // tables: config = n
    std::optional<DatabaseIdFilter> whereDatabaseId;  // sys.master_files, sys.database_mirroring
};
// SELECT COUNT_BIG(*) FROM [db.][schema.]table: the rows of a user table.
struct CountRows {
    std::string database;  // empty: the connection's
    std::string schema;    // empty: dbo
    std::string table;
    std::string writtenName;  // the name's parts joined by dots, as the server names it in 208
};
struct CreateDatabase {
    std::string database;
    std::vector<FileSpec> dataFiles;        // the first is the primary
    std::optional<FileSpec> logFile;        // the first of LOG ON
    std::vector<FileSpec> moreLogFiles;     // the others of LOG ON, in order
    bool attachRebuildLog = false;  // FOR ATTACH_REBUILD_LOG: attach the data file, build a new log
};
struct AlterDatabaseState {
    std::string database;
    bool online = false;
};
// ALTER DATABASE x SET EMERGENCY | SINGLE_USER | RESTRICTED_USER | MULTI_USER [WITH termination]
struct AlterDatabaseMode {
    enum class Mode { Emergency, SingleUser, RestrictedUser, MultiUser };
    std::string database;
    Mode mode = Mode::MultiUser;
    bool endsOtherConnections = false;  // WITH ROLLBACK IMMEDIATE | ROLLBACK AFTER n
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
// DBCC CHECKPRIMARYFILE (N'path', option): what a primary data file says of its database.
struct DbccCheckPrimaryFile {
    std::string path;
    std::int64_t option = 0;
};
struct DbccCheckDb {
    std::string database;
    std::string repairOption;  // upper-case, empty when none
    bool noInfoMessages = false;  // WITH NO_INFOMSGS
    bool tableResults = false;    // WITH TABLERESULTS
};

using StatementBody = std::variant<UseStatement, SetStatement, SelectValues, SelectCatalogue, CountRows,
                                   CreateDatabase, AlterDatabaseState, AlterDatabaseMode, ProcedureCall,
                                   Reconfigure, UpdateStatus, DbccRebuildLog, DbccCheckDb, DbccCheckPrimaryFile,
                                   TableStatement>;

struct Statement {
    StatementBody body;
    int line = 1;      // the batch line the statement starts on
    std::string text;  // the statement as written in the batch
};

}  // namespace quenlor::testserver
