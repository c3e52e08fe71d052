#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testserver/behaviour_choices.h"
#include "testserver/database_files.h"
#include "testserver/rebuild_obstacles.h"
#include "testserver/server_generation.h"
#include "testserver/server_messages.h"
#include "testserver/sql_statement.h"
#include "testserver/stored_table.h"
#include "testserver/bulk_data_file.h"

namespace quenlor::testserver {

// Bits of sysdatabases.status that the statements touch.
namespace status {
inline constexpr std::int64_t kSelectIntoBulkCopy = 4;
inline constexpr std::int64_t kTruncLogOnCheckpoint = 8;
inline constexpr std::int64_t kOffline = 512;
inline constexpr std::int64_t kReadOnly = 1024;
inline constexpr std::int64_t kDboUseOnly = 2048;
inline constexpr std::int64_t kSingleUser = 4096;
inline constexpr std::int64_t kEmergency = 32768;
inline constexpr std::int64_t kNewDatabase = 16;
inline constexpr std::int64_t kNotRecovered = 256;
}  // namespace status

inline constexpr std::int64_t kAllowUpdatesConfig = 102;

// What the server holds in memory about a database, apart from the stored status column: the state
// DATABASEPROPERTYEX(name, 'Status') reports and every opening of the database goes by. It is set
// when the database is created, taken offline, started (ALTER DATABASE ... SET ONLINE reads the stored
// status then) or has its log rebuilt; a raw write of the stored column leaves it alone. A later-
// generation server also has RECOVERY_PENDING (a start that could not open a file) and sets
// EMERGENCY itself.
enum class LiveState { Online, Offline, Emergency, Suspect, RecoveryPending };

// "ONLINE", "OFFLINE", "EMERGENCY" (opened without recovery: bypass mode), "SUSPECT", "RECOVERY_PENDING".
std::string_view LiveStateName(LiveState state);

// DATABASEPROPERTYEX(name, 'Recovery') by the status bits, as the 2000 generation's options mean it:
// "SIMPLE" ('trunc. log on chkpt.', 8), else "BULK_LOGGED" ('select into/bulkcopy', 4), else "FULL".
std::string_view RecoveryModelName(std::int64_t status);

// Who may use a database, by its status bits: "SINGLE_USER" (4096), "RESTRICTED_USER" (2048, dbo use
// only) or "MULTI_USER".
std::string_view UserAccessName(std::int64_t status);

struct ResultColumn {
    std::string name;
    bool isInteger = false;  // INT (or BIGINT), otherwise NVARCHAR
    int maxBytes = 512;      // NVARCHAR only
    bool isBigInt = false;   // with isInteger: BIGINT, sent as INTN of length 8, NULL allowed
};

struct ResultSet {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<Literal>> rows;
};

// What one statement sends back.
struct StatementOutcome {
    std::vector<ServerMessage> messages;
    std::optional<ResultSet> results;
    std::optional<std::int64_t> rowCount;
    std::optional<std::string> newDatabase;  // after USE: the ENVCHANGE to send
    bool failed = false;
    bool endsBatch = false;  // the rest of the batch does not run
};

// One connection's view: its current database.
struct Session {
    std::string database = "master";
    // The connection's temporary tables (#name), by upper-case name, and its SET options.
    std::map<std::string, StoredTable> temporaryTables{};
    bool xactAbort = false;
    bool noCount = false;
};

// One file of a database as the catalogue registers it (sysaltfiles, sys.master_files).
struct CatalogueFile {
    int id = 0;        // 1 the primary data file, 2 the first log, 3 and on the others
    std::string name;  // the logical name
    std::string path;  // as the client wrote it
    bool log = false;
};

// One user table of a database, as the server took it up from the primary file (or from the state
// kept of it): the catalogue's row count and the table's rows are both `rows`.
struct UserTable {
    std::string schema = "dbo";
    std::string name;
    std::int64_t rows = 0;
    std::int64_t objectId = 0;
};

struct Database {
    std::string name;
    std::int64_t status = 0;
    std::string dataPath;
    std::string logPath;
    AttachedContent attached = AttachedContent::None;  // what the data file held when last opened
    std::string digest;
    LiveState live = LiveState::Online;
    int id = 0;                // sys.databases.database_id, given in order of creation
    bool othersEnded = false;  // ROLLBACK IMMEDIATE ended the other connections (--in-use-elsewhere)
    // The database version the boot page held when the server last opened the data file (before the
    // upgrade it may have made then); 0 when not known: a stub, a headerless file, never opened.
    int fileVersion = 0;
    // The stored status as the server read it when it last started (or created, attached or rebuilt
    // the log of) the database: what a start goes by when a raw write needs a restart.
    std::int64_t startStatus = 0;
    // Every file of the database in file-id order, the primary (dataPath) and the first log (logPath)
    // among them; empty for the system databases, whose files are not modelled.
    std::vector<CatalogueFile> files{};
    // The user tables, in the order the primary file records them; none for a file without them.
    std::vector<UserTable> tables{};
};

// The files of a database of one data file and one log: the primary as the database's name, the log
// as name_log.
std::vector<CatalogueFile> OneFileLayout(const std::string& name, const std::string& dataPath,
                                         const std::string& logPath);

// Database names in these options are upper case.
struct CatalogueOptions {
    bool digests = true;
    std::set<std::string> unrepairable;  // whose repair check always fails
    // Prefixed to every path before the server touches the file: a server whose file system is
    // not the client's, though it is given the same paths.
    std::string fileRoot;
    std::string productVersion = "8.00.2039";  // SERVERPROPERTY('ProductVersion')
    std::set<std::string> inUse;                // another connection uses the database all along
    std::map<std::string, int> damaged;         // consistency errors in the data file, until a repair
    std::set<std::string> cleanlyShutDown;      // the data file was shut down cleanly: no log needed
    // Windows drive letters (upper case) and the host folders they stand for, as Wine maps Z:\ to /:
    // a path "Z:\a\b" given by a client under Wine is the file FOLDER/a/b here.
    std::map<char, std::string> drives{};
    // Where a later-generation server puts a log file that no statement names (empty: beside the
    // data file), as the server sees it: a Windows path is mapped through the drives.
    std::string defaultLogFolder{};
    BehaviourChoices choices{};
    RebuildObstacles obstacles{};  // what keeps the server from rebuilding a database's log
    // Damage in a user table's data, by TableFaultKey: the rows a repair with data loss deletes; and the
    // tables a page of which cannot be read until a repair.
    std::map<std::string, std::int64_t> damagedTables{};
    std::set<std::string> unreadableTables{};
    // By TableFaultKey: damage no repair fixes; damage a check finds only once a repair has run; a page
    // that fails two checks, whose repair deletes that many rows and rebuilds the table's index.
    std::set<std::string> unrepairedTables{};
    std::set<std::string> maskedTables{};
    std::map<std::string, std::int64_t> badPages{};
    bool emergencyRepairFails = false;  // the emergency-mode repair fails after rebuilding the log (7909)
    // Tables created by CREATE TABLE: where each is written after every statement that changes it
    // (empty: nowhere), and how BULK INSERT reads what the documentation leaves open.
    std::string dumpFolder{};
    BulkChoices bulk{};
};

// The server's databases and settings, shared by every connection; each statement runs under its lock.
class Catalogue {
public:
    explicit Catalogue(CatalogueOptions options);

    StatementOutcome Execute(const Statement& statement, Session& session);

    // What the server checks of a whole batch when it compiles it, beyond its syntax: throws
    // BatchCompileError when nothing of the batch may run.
    void CheckBatch(const std::vector<Statement>& statements) const;

    // A server start with a catalogue kept from before (a state file's JSON, as StateJson writes it):
    // the databases with their stored status, paths and what was found in their files, and the
    // configured value of 'allow updates', which the start installs; each database then starts from
    // its stored status. Throws quenlor::Exception, changing nothing, when the text is not such a
    // catalogue.
    void StartFromState(std::string_view json);

    Generation ServerGeneration() const { return generation_; }
    const std::string& ProductVersion() const { return options_.productVersion; }

    void CountConnection();
    void CountLogin(bool accepted);

    // The JSON snapshot of the databases, settings and counts.
    std::string StateJson() const;

private:
    static StatementOutcome Failure(ServerMessage message);
    StatementOutcome Failure(int number, std::initializer_list<std::string_view> arguments = {}) const;
    // The message as this server's generation words it.
    ServerMessage Message(int number, std::initializer_list<std::string_view> arguments = {}) const;
    bool Later() const { return generation_ == Generation::Later; }

    Database* Find(std::string_view name);
    std::string OnDisk(const std::string& path) const;
    // Records what the data file holds as the database opens it, and upgrades an older file it accepts
    // to this server's version.
    void Attach(Database& database);
    // The error that keeps the server from opening the file at that path as the primary file of the
    // database: 5171, or 948 / 950 (severity 20: the connection ends); none for a headerless file.
    std::optional<ServerMessage> PrimaryFileRefusal(const std::string& name, const std::string& path) const;
    // The refusal, then what the statement adds after it unless the refusal ends the connection.
    static StatementOutcome Refused(ServerMessage refusal, std::vector<ServerMessage> then);
    bool InUse(const Database& database) const;
    // The error that keeps a statement from opening the database, if any.
    std::optional<ServerMessage> OpenError(const Database& database) const;
    std::optional<std::pair<ResultColumn, Literal>> Evaluate(const ValueExpression& value, ServerMessage& error);
    StatementOutcome StartDatabase(Database& database);
    // The state a server start leaves the database in, read from its stored status and its files.
    void StartAtServerStart(Database& database);
    std::vector<std::vector<Literal>> CatalogueRows(const SelectCatalogue& statement, const Database* files);
    // The rows of one table of a statement (0: FROM, 1: JOIN) that meet the statement's conditions on it.
    std::vector<std::vector<Literal>> PartRows(const SelectCatalogue& part, const Database* database, int table);
    std::vector<std::vector<Literal>> JoinedRows(const SelectCatalogue& statement,
                                                 const std::vector<const Database*>& databases);

    StatementOutcome Run(const UseStatement& statement, Session& session);
    StatementOutcome Run(const SetStatement& statement, Session& session);
    StatementOutcome Run(const SelectValues& statement, Session& session);
    StatementOutcome Run(const SelectCatalogue& statement, Session& session);
    StatementOutcome Run(const CountRows& statement, Session& session);
    StatementOutcome Run(const CreateDatabase& statement, Session& session);
    StatementOutcome Run(const AlterDatabaseState& statement, Session& session);
    StatementOutcome Run(const AlterDatabaseMode& statement, Session& session);
    StatementOutcome Run(const ProcedureCall& statement, Session& session);
    StatementOutcome Run(const Reconfigure& statement, Session& session);
    StatementOutcome Run(const UpdateStatus& statement, Session& session);
    StatementOutcome Run(const DbccRebuildLog& statement, Session& session);
    StatementOutcome Run(const DbccCheckDb& statement, Session& session);
    StatementOutcome Run(const DbccCheckPrimaryFile& statement, Session& session);
    // The statements that create, fill and drop tables with rows (table_runner.cpp).
    StatementOutcome Run(const TableStatement& statement, Session& session);
    friend class TableRunner;

    // A database's several files (catalogue_files.cpp): whether two paths name one file, as the
    // server's file system compares them; a CREATE DATABASE of several files; the refusal of the
    // other data files when the server opens the database (a file missing: 5120; a layout that is not
    // the primary file's own, or a file of another database: 5173); the data files an attach finds;
    // a log rebuilt, which leaves the database one log.
    bool SamePath(const std::string& a, const std::string& b) const;
    StatementOutcome CreateWithFiles(const CreateDatabase& statement);
    std::optional<ServerMessage> DataFilesRefusal(const Database& database) const;
    // Where an attach finds each data file of the primary file's list; the error (5120 for a missing
    // file, 5173 for a file that does not match) when it cannot.
    std::optional<ServerMessage> AttachedDataFiles(const CreateDatabase& statement, std::vector<CatalogueFile>& found,
                                                   std::string& oldLogPath) const;
    static void KeepOneLog(Database& database, const std::string& logPath);

    // The later generation's own ways (catalogue_later.cpp).
    void SetLive(Database& database, LiveState state);
    void Register(Database database);
    std::string DefaultLogPath(const std::string& database, const std::string& dataPath) const;
    std::vector<std::vector<Literal>> ViewRows(const SelectCatalogue& statement, const Database* files) const;
    StatementOutcome AttachRebuildLog(const CreateDatabase& statement);
    StatementOutcome StartLaterDatabase(Database& database);
    bool RebuildLogInEmergency(Database& database, Session& session, StatementOutcome& outcome);

    // User tables (catalogue_tables.cpp): taken up from the primary file when the database opens (none
    // when the file records none); the rows of sysobjects, sysindexes, sys.tables and sys.partitions;
    // what a check finds in them and what its repair does, the rows deleted written back to the file.
    void TakeUpTables(Database& database);
    std::vector<std::vector<Literal>> TableCatalogueRows(const SelectCatalogue& statement, const Database& database) const;
    // One line of a check's report: its message, and where a TABLERESULTS row places it.
    struct CheckLine {
        ServerMessage message;
        std::int64_t objectId = 0;
        std::int64_t indexId = 0;
        std::int64_t partitionId = 0;
        std::int64_t allocUnitId = 0;
        int file = 0;
        int page = 0;
        int slot = 0;
        std::string repairLevel{};  // empty: NULL
    };
    // The errors a check counts in the database's summaries, and those its repair fixed.
    struct CheckCounts {
        int found = 0;
        int fixed = 0;
    };
    // Each user table's section of the report: its repairs' own lines first, then each error with
    // what the repair did about it, its rows, and its summaries.
    void CheckTables(Database& database, const std::string& repairOption, std::vector<CheckLine>& lines,
                     CheckCounts& counts);
    StatementOutcome CheckOutcome(const DbccCheckDb& statement, const Database& database, std::vector<CheckLine> lines,
                                  bool errorsFound, StatementOutcome outcome) const;
    CheckLine DamagedPage(std::int64_t objectId, int tableIndex, int page) const;
    CheckLine FailedTest(const CheckLine& page) const;
    CheckLine BrokenChain(std::int64_t objectId, int tableIndex, int page) const;

    StatementOutcome Configure(const std::vector<Literal>& arguments);
    StatementOutcome DatabaseOption(const std::vector<Literal>& arguments);
    StatementOutcome DetachDatabase(const std::vector<Literal>& arguments);

    // What keeps the server from rebuilding a log (catalogue_obstacles.cpp), each as this server's
    // version has it: the error met opening the database's data file (5120 for an operating-system
    // error, 33111 for a certificate the server lacks); the refusal of a new log (5129 for a read-only
    // primary file, 41836 for a MEMORY_OPTIMIZED_DATA filegroup); the refusal of ALTER DATABASE ... SET
    // and sp_detach_db for a database in a mirroring session or an availability group (1468).
    int Major() const { return MajorVersion(options_.productVersion); }
    std::optional<ServerMessage> DataFileOpenRefusal(const std::string& name, const std::string& path) const;
    std::optional<ServerMessage> NewLogRefusal(const std::string& name) const;
    std::optional<ServerMessage> PartnershipRefusal(const std::string& name) const;
    bool ReadOnlyPrimary(const std::string& name) const;
    bool Encrypted(const std::string& name) const;
    bool InAvailabilityGroup(const std::string& name) const;
    bool Mirrored(const std::string& name) const;
    bool MemoryOptimized(const std::string& name) const;

    mutable std::mutex mutex_;
    CatalogueOptions options_;
    Generation generation_;
    int nextDatabaseId_ = 5;
    std::vector<Database> databases_;
    std::map<std::string, int> damaged_;  // upper-case name: consistency errors not yet repaired
    std::map<std::string, std::int64_t> damagedTables_;  // TableFaultKey: rows to delete, not yet repaired
    std::set<std::string> unreadableTables_;               // TableFaultKey: not yet repaired
    std::map<std::string, bool> maskedTables_;             // TableFaultKey: found yet (a repair ran), not yet repaired
    std::map<std::string, std::int64_t> badPages_;         // TableFaultKey: rows to delete, not yet repaired
    // Tables created with their rows, by database, schema and name (upper case, joined by tabs), and
    // the schemas created, by database and schema.
    std::map<std::string, StoredTable> storedTables_;
    std::set<std::string> createdSchemas_;
    std::int64_t allowUpdatesConfigured_ = 0;
    std::int64_t allowUpdatesRunning_ = 0;
    int logins_ = 0;
    int refusedLogins_ = 0;
    int connections_ = 0;
};

}  // namespace quenlor::testserver
