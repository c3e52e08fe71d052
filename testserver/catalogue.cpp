#include "testserver/catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

#include "testserver/boot_page.h"
#include "testserver/sql_parser.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::int64_t kMaxPrecision = 38;
constexpr int kPropertyLength = 128;  // SERVERPROPERTY and DATABASEPROPERTYEX give sql_variant; sent as nvarchar(128)
constexpr std::string_view kServerName = "QUENLOR";

// @@VERSION for a product version such as 8.00.2039.
std::string VersionText(const std::string& productVersion) {
    std::string release;
    if (productVersion.starts_with("8.")) release = " 2000";
    if (productVersion.starts_with("9.")) release = " 2005";
    return "Microsoft SQL Server " + release + " - " + productVersion +
           " (Intel X86) \n\tQuenlor test server: a stand-in that speaks TDS, not a database\n";
}

// @@MICROSOFTVERSION: major, minor and build packed as the server packs them.
std::int64_t PackedVersion(const std::string& productVersion) {
    std::int64_t parts[3] = {0, 0, 0};
    std::size_t part = 0;
    for (char c : productVersion) {
        if (c == '.') {
            if (++part == 3) break;
        } else if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + (c - '0');
        }
    }
    return (parts[0] << 24) | (parts[1] << 16) | (parts[2] & 0xFFFF);
}

// The text cut to at most that many UTF-16 code units, never inside a character.
std::string CutToUnits(const std::string& text, int units) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        used += bytes == 4 ? 2 : 1;
        if (used > static_cast<std::size_t>(units)) return text.substr(0, i);
        i += bytes;
    }
    return text;
}

// A path in a fixed-width nchar(260) column: blanks fill it up to 260 characters.
std::string PaddedToFixedWidth(const std::string& text) {
    constexpr std::size_t kWidth = 260;
    const std::size_t units = Utf16Length(text);
    return units >= kWidth ? text : text + std::string(kWidth - units, ' ');
}

int TextBytes(const std::string& text) {
    return static_cast<int>(std::min<std::size_t>(8000, std::max<std::size_t>(2, 2 * Utf16Length(text))));
}

// DATABASEPROPERTYEX(name, 'Status'). A database opened in bypass (emergency) mode has not been
// recovered; the 2000 generation has no EMERGENCY value, and the stand-in answers SUSPECT for it. The
// later generation answers EMERGENCY, and has no RECOVERY_PENDING value: a database whose start
// could not open its files has not been recovered either, and gets SUSPECT.
std::string_view StatusPropertyName(LiveState state, Generation generation) {
    if (state == LiveState::Emergency && generation == Generation::Sql2000) return "SUSPECT";
    if (state == LiveState::RecoveryPending) return "SUSPECT";
    return LiveStateName(state);
}

// The system tables a check reports on before its summary, with their rows and pages.
struct CheckedObject {
    const char* name;
    int rows;
    int pages;
};
constexpr std::array<CheckedObject, 3> kCheckedObjects{{
    {"sysobjects", 47, 1},
    {"sysindexes", 52, 3},
    {"syscolumns", 353, 6},
}};
constexpr int kDamagedObjectId = 2009058193;

std::string LiteralText(const Literal& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<std::int64_t>(value));
}

struct DatabaseOptionBit {
    std::string_view name;
    std::int64_t bit;
};

constexpr std::array<DatabaseOptionBit, 6> kDatabaseOptions{{
    {"dbo use only", status::kDboUseOnly},
    {"read only", status::kReadOnly},
    {"select into/bulkcopy", status::kSelectIntoBulkCopy},
    {"single user", status::kSingleUser},
    {"torn page detection", 16},
    {"trunc. log on chkpt.", status::kTruncLogOnCheckpoint},
}};

// Every file of a database: {"fileId", "name", "path", "log"}.
nlohmann::json FilesJson(const std::vector<CatalogueFile>& files) {
    nlohmann::json list = nlohmann::json::array();
    for (const CatalogueFile& file : files) {
        list.push_back({{"fileId", file.id}, {"name", file.name}, {"path", file.path}, {"log", file.log}});
    }
    return list;
}

// Every user table of a database: {"schema", "name", "rows", "objectId"}.
nlohmann::json TablesJson(const std::vector<UserTable>& tables) {
    nlohmann::json list = nlohmann::json::array();
    for (const UserTable& table : tables) {
        list.push_back({{"schema", table.schema}, {"name", table.name}, {"rows", table.rows}, {"objectId", table.objectId}});
    }
    return list;
}

}  // namespace

std::string_view LiveStateName(LiveState state) {
    switch (state) {
    case LiveState::Online:
        return "ONLINE";
    case LiveState::Offline:
        return "OFFLINE";
    case LiveState::Emergency:
        return "EMERGENCY";
    case LiveState::RecoveryPending:
        return "RECOVERY_PENDING";
    case LiveState::Suspect:
        break;
    }
    return "SUSPECT";
}

std::string_view RecoveryModelName(std::int64_t status) {
    if ((status & status::kTruncLogOnCheckpoint) != 0) return "SIMPLE";
    if ((status & status::kSelectIntoBulkCopy) != 0) return "BULK_LOGGED";
    return "FULL";
}

std::string_view UserAccessName(std::int64_t status) {
    if ((status & status::kSingleUser) != 0) return "SINGLE_USER";
    if ((status & status::kDboUseOnly) != 0) return "RESTRICTED_USER";
    return "MULTI_USER";
}

StatementOutcome Catalogue::Failure(ServerMessage message) {
    StatementOutcome outcome;
    outcome.messages.push_back(std::move(message));
    outcome.failed = true;
    return outcome;
}

StatementOutcome Catalogue::Failure(int number, std::initializer_list<std::string_view> arguments) const {
    return Failure(Message(number, arguments));
}

ServerMessage Catalogue::Message(int number, std::initializer_list<std::string_view> arguments) const {
    return MakeMessage(options_.productVersion, number, arguments);
}

Catalogue::Catalogue(CatalogueOptions options)
    : options_(std::move(options)),
      generation_(GenerationOf(options_.productVersion)),
      damaged_(options_.damaged),
      damagedTables_(options_.damagedTables),
      unreadableTables_(options_.unreadableTables),
      badPages_(options_.badPages) {
    for (const std::string& key : options_.maskedTables) maskedTables_[key] = false;
    databases_ = {
        {"master", 24, "", "", AttachedContent::None, "", LiveState::Online, 1},
        {"tempdb", 8, "", "", AttachedContent::None, "", LiveState::Online, 2},
        {"model", 16, "", "", AttachedContent::None, "", LiveState::Online, 3},
        {"msdb", 24, "", "", AttachedContent::None, "", LiveState::Online, 4},
    };
    for (Database& database : databases_) database.startStatus = database.status;
}

Database* Catalogue::Find(std::string_view name) {
    for (Database& database : databases_) {
        if (EqualIgnoringCase(database.name, name)) return &database;
    }
    return nullptr;
}

std::string Catalogue::OnDisk(const std::string& path) const {
    if (!IsDrivePath(path)) return options_.fileRoot + path;
    const auto drive = options_.drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    // A drive that is not mapped holds nothing: the path names no file here.
    if (drive == options_.drives.end()) return {};
    std::string rest = path.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::string folder = drive->second;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return options_.fileRoot + folder + rest;
}

void Catalogue::Attach(Database& database) {
    database.attached = InspectDataFile(OnDisk(database.dataPath));
    database.fileVersion = 0;
    if (database.attached == AttachedContent::File) {
        // Opening an older file that this server accepts upgrades it, irreversibly, as the real server
        // does: the boot page takes the server's own version (and its checksum anew, if it has one).
        const std::string onDisk = ResolveIgnoringCase(OnDisk(database.dataPath));
        const PrimaryFileFacts facts = ReadPrimaryFileFacts(onDisk);
        if (facts.fileHeader && facts.bootPage) {
            database.fileVersion = facts.version;
            const int own = DatabaseVersionsOf(options_.productVersion).own;
            if (facts.version < own) WriteBootPageVersion(onDisk, own);
        }
    }
    database.digest = options_.digests && database.attached != AttachedContent::None
                          ? Sha256OfFile(OnDisk(database.dataPath))
                          : std::string();    TakeUpTables(database);
}

std::optional<ServerMessage> Catalogue::PrimaryFileRefusal(const std::string& name, const std::string& path) const {
    const PrimaryFileFacts facts = ReadPrimaryFileFacts(ResolveIgnoringCase(OnDisk(path)));
    // A file that does not begin with a file header page (the server's own stub, the older tests'
    // plain bytes) is taken as it is: the stand-in's leniency for headerless test files.
    if (!facts.fileHeader) return std::nullopt;
    if (facts.fileId != 1 || !facts.bootPage) return Message(msg::kNotPrimaryFile, {path});
    const DatabaseVersions versions = DatabaseVersionsOf(options_.productVersion);
    if (facts.version > versions.own) {
        return Message(msg::kDatabaseTooNew, {name, std::to_string(facts.version), std::to_string(versions.own)});
    }
    if (facts.version < versions.oldest) return Message(msg::kDatabaseTooOld, {name, std::to_string(facts.version)});
    return std::nullopt;
}

StatementOutcome Catalogue::Refused(ServerMessage refusal, std::vector<ServerMessage> then) {
    const bool endsConnection = refusal.EndsConnection();
    StatementOutcome outcome = Failure(std::move(refusal));
    if (!endsConnection) {
        for (ServerMessage& message : then) outcome.messages.push_back(std::move(message));
    }
    return outcome;
}

bool Catalogue::InUse(const Database& database) const {
    return options_.inUse.count(UpperAscii(database.name)) != 0 && !database.othersEnded;
}

std::optional<ServerMessage> Catalogue::OpenError(const Database& database) const {
    switch (database.live) {
    case LiveState::Offline:
        return Message(msg::kDatabaseOffline, {database.name});
    case LiveState::Suspect:
        return Message(msg::kDatabaseSuspect, {database.name});
    case LiveState::RecoveryPending:
        return Message(msg::kDatabaseFilesInaccessible, {database.name});
    case LiveState::Online:
    case LiveState::Emergency:  // bypass mode lets the system administrator in
        break;
    }
    return std::nullopt;
}

StatementOutcome Catalogue::Execute(const Statement& statement, Session& session) {
    const std::lock_guard lock(mutex_);
    StatementOutcome outcome =
        std::visit([&](const auto& body) { return Run(body, session); }, statement.body);
    for (ServerMessage& message : outcome.messages) message.line = statement.line;
    return outcome;
}

void Catalogue::CheckBatch(const std::vector<Statement>& statements) const {
    // A server without DBCC CHECKPRIMARYFILE compiles it as any DBCC command it does not know.
    for (const Statement& statement : statements) {
        if (!options_.choices.refuseCheckPrimaryFile || !std::holds_alternative<DbccCheckPrimaryFile>(statement.body)) {
            continue;
        }
        ServerMessage refusal = Message(msg::kBadDbcc);
        refusal.line = statement.line;
        throw BatchCompileError(std::move(refusal));
    }
    if (!options_.choices.catalogCheckAtCompile) return;
    const std::lock_guard lock(mutex_);
    // A later server never lets a statement write its catalogue.
    if (!Later() && allowUpdatesRunning_ != 0) return;
    for (const Statement& statement : statements) {
        if (!std::holds_alternative<UpdateStatus>(statement.body)) continue;
        ServerMessage refusal = Message(msg::kAdHocUpdates);
        refusal.line = statement.line;
        throw BatchCompileError(std::move(refusal));
    }
}

void Catalogue::CountConnection() {
    const std::lock_guard lock(mutex_);
    ++connections_;
}

void Catalogue::CountLogin(bool accepted) {
    const std::lock_guard lock(mutex_);
    ++(accepted ? logins_ : refusedLogins_);
}

StatementOutcome Catalogue::Run(const UseStatement& statement, Session& session) {
    Database* database = Find(statement.database);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {statement.database});
    if (std::optional<ServerMessage> error = OpenError(*database)) return Failure(std::move(*error));
    session.database = database->name;
    StatementOutcome outcome;
    outcome.newDatabase = database->name;
    outcome.messages.push_back(Message(msg::kChangedDatabase, {database->name}));
    return outcome;
}

StatementOutcome Catalogue::Run(const SetStatement& statement, Session& session) {
    for (const std::string& option : statement.options) {
        if (option == "XACT_ABORT") session.xactAbort = statement.on;
        if (option == "NOCOUNT") session.noCount = statement.on;
    }
    return {};
}

std::optional<std::pair<ResultColumn, Literal>> Catalogue::Evaluate(const ValueExpression& value,
                                                                    ServerMessage& error) {
    Literal result = std::monostate{};  // NULL for a property the server does not know
    switch (value.kind) {
    case ValueExpression::Kind::Constant:
        result = value.constant;
        break;
    case ValueExpression::Kind::Variable:
        if (value.name == "VERSION") result = VersionText(options_.productVersion);
        if (value.name == "MAX_PRECISION") result = kMaxPrecision;
        if (value.name == "SERVERNAME") result = std::string(kServerName);
        if (value.name == "LANGUAGE") result = std::string("us_english");
        if (value.name == "TRANCOUNT") result = std::int64_t{0};
        if (value.name == "MICROSOFTVERSION") result = PackedVersion(options_.productVersion);
        break;
    case ValueExpression::Kind::ServerProperty:
        if (EqualIgnoringCase(value.name, "ProductVersion")) result = options_.productVersion;
        if (EqualIgnoringCase(value.name, "ServerName")) result = std::string(kServerName);
        break;
    case ValueExpression::Kind::DatabaseProperty:
        if (const Database* database = Find(value.database)) {
            if (EqualIgnoringCase(value.name, "Status")) {
                result = std::string(StatusPropertyName(database->live, generation_));
            }
            if (EqualIgnoringCase(value.name, "UserAccess")) result = std::string(UserAccessName(database->status));
            if (EqualIgnoringCase(value.name, "Recovery")) result = std::string(RecoveryModelName(database->status));
        }
        break;
    case ValueExpression::Kind::DatabaseId:
        if (const Database* database = Find(value.database)) result = std::int64_t{database->id};
        break;
    case ValueExpression::Kind::ServerRole:
    case ValueExpression::Kind::ServerPermission:
        break;  // the login's own rights: the connection answers them
    }
    const bool property = value.kind == ValueExpression::Kind::ServerProperty ||
                          value.kind == ValueExpression::Kind::DatabaseProperty;
    ResultColumn column{"", std::holds_alternative<std::int64_t>(result) ||
                                value.kind == ValueExpression::Kind::DatabaseId,
                        2 * kPropertyLength};
    if (!property && !column.isInteger) column.maxBytes = TextBytes(std::get<std::string>(result));
    if (value.cast) {
        column.isInteger = value.cast->integer;
        column.maxBytes = 2 * value.cast->length;
        if (value.cast->integer) {
            if (const auto* text = std::get_if<std::string>(&result)) {
                std::size_t used = 0;
                std::int64_t number = 0;
                try {
                    number = std::stoll(*text, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used == 0 || used != text->size()) {
                    error = Message(msg::kConversionFailed, {*text});
                    return std::nullopt;
                }
                result = number;
            }
        } else if (const auto* number = std::get_if<std::int64_t>(&result)) {
            result = CutToUnits(std::to_string(*number), value.cast->length);
        } else if (const auto* text = std::get_if<std::string>(&result)) {
            result = CutToUnits(*text, value.cast->length);
        }
    }
    return std::pair{column, result};
}

StatementOutcome Catalogue::Run(const SelectValues& statement, Session&) {
    ResultSet results;
    results.rows.emplace_back();
    for (const ValueExpression& value : statement.values) {
        ServerMessage error;
        const auto evaluated = Evaluate(value, error);
        if (!evaluated) return Failure(std::move(error));
        results.columns.push_back(evaluated->first);
        results.rows.front().push_back(evaluated->second);
    }
    StatementOutcome outcome;
    outcome.results = std::move(results);
    outcome.rowCount = 1;
    return outcome;
}

std::vector<std::vector<Literal>> Catalogue::CatalogueRows(const SelectCatalogue& statement, const Database* files) {
    std::vector<std::vector<Literal>> rows;
    const auto configuration = [&](std::int64_t value) {
        if (statement.whereValue && std::get<std::int64_t>(*statement.whereValue) != kAllowUpdatesConfig) return;
        std::vector<Literal> row;
        for (const std::string& column : statement.columns) {
            row.emplace_back(column == "VALUE" ? value : kAllowUpdatesConfig);
        }
        rows.push_back(std::move(row));
    };
    switch (statement.from.table) {
    case CatalogueTable::Databases:
        for (const Database& database : databases_) {
            if (statement.whereValue &&
                !EqualIgnoringCase(database.name, std::get<std::string>(*statement.whereValue))) {
                continue;
            }
            std::vector<Literal> row;
            for (const std::string& column : statement.columns) {
                if (column == "NAME") row.emplace_back(database.name);
                if (column == "STATUS") row.emplace_back(database.status);
                if (column == "FILENAME") row.emplace_back(database.dataPath);
                if (column == "DBID") row.emplace_back(std::int64_t{database.id});
            }
            rows.push_back(std::move(row));
        }
        break;
    case CatalogueTable::AltFiles:
        // Every database's files, as sysfiles names them; filename is a fixed-width nchar(260),
        // padded with blanks. The system databases' files are not modelled.
        for (const Database& database : databases_) {
            for (const CatalogueFile& file : database.files) {
                std::vector<Literal> row;
                for (const std::string& column : statement.columns) {
                    if (column == "DBID") row.emplace_back(std::int64_t{database.id});
                    if (column == "FILEID") row.emplace_back(std::int64_t{file.id});
                    if (column == "NAME") row.emplace_back(file.name);
                    if (column == "FILENAME") row.emplace_back(PaddedToFixedWidth(file.path));
                }
                rows.push_back(std::move(row));
            }
        }
        break;
    case CatalogueTable::Configurations:
        configuration(allowUpdatesConfigured_);
        break;
    case CatalogueTable::CurrentConfigurations:
        configuration(allowUpdatesRunning_);
        break;
    case CatalogueTable::DatabasesView:
    case CatalogueTable::MasterFilesView:
    case CatalogueTable::DatabaseFilesView:
    case CatalogueTable::DatabaseMirroringView:
    case CatalogueTable::ConnectionsView:  // the connection answers for itself
    case CatalogueTable::Objects:
    case CatalogueTable::Indexes:
    case CatalogueTable::TablesView:
    case CatalogueTable::PartitionsView:
        break;  // ViewRows, TableCatalogueRows
    case CatalogueTable::Files:
        // The primary data file is file 1 under the database's own name, the first log file 2 under
        // name_log, the others as they were created; a system database, whose files are not
        // modelled, answers two files of no path.
        for (const CatalogueFile& file : files->files.empty() ? OneFileLayout(files->name, files->dataPath, files->logPath)
                                                              : files->files) {
            std::vector<Literal> row;
            for (const std::string& column : statement.columns) {
                if (column == "FILEID") row.emplace_back(std::int64_t{file.id});
                if (column == "NAME") row.emplace_back(file.name);
                if (column == "FILENAME") row.emplace_back(file.path);
            }
            rows.push_back(std::move(row));
        }
        break;
    }
    return rows;
}

namespace {

// The result column of a catalogue column: the real catalogue's names are lower case; paths are
// nvarchar(260), the views' *_desc columns nvarchar(60); DB_NAME(...) is an unnamed nvarchar(128). A
// bit (is_encrypted) is sent as an INT of 0 or 1, a uniqueidentifier as its 36 characters of text.
ResultColumn CatalogueColumn(const std::string& column) {
    if (column == kCountColumn) return {"", true, 4};
    if (column.starts_with("DB_NAME(") || column.starts_with("USER_NAME(") || column.starts_with("SCHEMA_NAME(")) {
        return {"", false, 256};
    }
    // sysindexes.rowcnt, sys.partitions.rows and partition_id are bigint.
    if (column == "ROWCNT" || column == "ROWS" || column == "PARTITION_ID") {
        return {column == "ROWCNT" ? "rowcnt" : column == "ROWS" ? "rows" : "partition_id", true, 8, true};
    }
    if (column == "ID" || column == "UID" || column == "INDID" || column == "OBJECT_ID" || column == "SCHEMA_ID" ||
        column == "INDEX_ID") {
        std::string name = column;
        for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return {name, true, 4};
    }
    if (column == "XTYPE") return {"xtype", false, 4};
    const bool integer = column == "STATUS" || column == "VALUE" || column == "CONFIG" || column == "FILEID" ||
                         column == "DATABASE_ID" || column == "TYPE" || column == "FILE_ID" || column == "DBID" ||
                         column == "IS_ENCRYPTED";
    std::string name = column;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool guid = column == "REPLICA_ID" || column == "MIRRORING_GUID";
    const int bytes = column == "FILENAME" || column == "PHYSICAL_NAME" ? 520
                      : column.ends_with("_DESC")                       ? 120
                      : guid                                            ? 72
                                                                        : 256;
    return {name, integer, bytes};
}

bool ServerWide(CatalogueTable table) {
    return table == CatalogueTable::DatabasesView || table == CatalogueTable::MasterFilesView ||
           table == CatalogueTable::DatabaseMirroringView;
}

bool IsView(CatalogueTable table) {
    return ServerWide(table) || table == CatalogueTable::DatabaseFilesView;
}

// A table of each database's own: reading it is a read of the database, which must be open.
bool OfOneDatabase(CatalogueTable table) {
    return table == CatalogueTable::Files || table == CatalogueTable::DatabaseFilesView ||
           table == CatalogueTable::Objects || table == CatalogueTable::Indexes ||
           table == CatalogueTable::TablesView || table == CatalogueTable::PartitionsView;
}

bool OfUserTables(CatalogueTable table) {
    return table == CatalogueTable::Objects || table == CatalogueTable::Indexes ||
           table == CatalogueTable::TablesView || table == CatalogueTable::PartitionsView;
}

// Whether a value meets a condition: = compares text ignoring case and numbers as numbers; < numbers.
bool Meets(const Literal& value, const ColumnCondition& condition) {
    const auto* number = std::get_if<std::int64_t>(&value);
    const auto* wanted = std::get_if<std::int64_t>(&condition.value);
    if (condition.less) return number != nullptr && wanted != nullptr && *number < *wanted;
    if (number != nullptr && wanted != nullptr) return *number == *wanted;
    const auto* text = std::get_if<std::string>(&value);
    const auto* wantedText = std::get_if<std::string>(&condition.value);
    return text != nullptr && wantedText != nullptr && EqualIgnoringCase(*text, *wantedText);
}

}  // namespace

StatementOutcome Catalogue::Run(const SelectCatalogue& statement, Session& session) {
    std::vector<const TableReference*> references{&statement.from};
    if (statement.join) references.push_back(&statement.join->table);
    std::vector<const Database*> databases;
    for (const TableReference* reference : references) {
        const Database* database = nullptr;
        if (OfOneDatabase(reference->table)) {
            // A read of the database itself: it must be open to the connection.
            const std::string name = reference->database.empty() ? session.database : reference->database;
            database = Find(name);
            if (database == nullptr) return Failure(msg::kUnknownDatabase, {name});
            if (std::optional<ServerMessage> error = OpenError(*database)) return Failure(std::move(*error));
        } else if (!ServerWide(reference->table) && reference->database.empty() &&
                   !EqualIgnoringCase(session.database, "master")) {
            return Failure(msg::kInvalidObject, {reference->writtenName});
        }
        databases.push_back(database);
    }
    ResultSet results;
    for (const std::string& column : statement.columns) results.columns.push_back(CatalogueColumn(column));
    if (statement.join) {
        results.rows = JoinedRows(statement, databases);
    } else {
        results.rows = PartRows(statement, databases.front(), 0);
    }
    if (statement.columns.size() == 1 && statement.columns.front() == kCountColumn) {
        results.rows = {{static_cast<std::int64_t>(results.rows.size())}};
    }
    StatementOutcome outcome;
    outcome.rowCount = static_cast<std::int64_t>(results.rows.size());
    outcome.results = std::move(results);
    return outcome;
}

// The rows of each table, with the columns the statement takes from it and the one it is joined
// on, paired where the two join columns are equal.
std::vector<std::vector<Literal>> Catalogue::PartRows(const SelectCatalogue& part, const Database* database,
                                                     int table) {
    // The columns the conditions on this table read follow the ones asked for, and go once applied.
    SelectCatalogue read = part;
    std::vector<std::pair<std::size_t, const ColumnCondition*>> conditions;
    for (const ColumnCondition& condition : part.conditions) {
        if (condition.table != table) continue;
        conditions.emplace_back(read.columns.size(), &condition);
        read.columns.push_back(condition.column);
    }
    std::vector<std::vector<Literal>> rows = OfUserTables(part.from.table) ? TableCatalogueRows(read, *database)
                                             : IsView(part.from.table)     ? ViewRows(read, database)
                                                                           : CatalogueRows(read, database);
    std::erase_if(rows, [&](const std::vector<Literal>& row) {
        return std::any_of(conditions.begin(), conditions.end(),
                           [&](const auto& condition) { return !Meets(row[condition.first], *condition.second); });
    });
    for (std::vector<Literal>& row : rows) row.resize(part.columns.size());
    return rows;
}

std::vector<std::vector<Literal>> Catalogue::JoinedRows(const SelectCatalogue& statement,
                                                       const std::vector<const Database*>& databases) {
    const CatalogueJoin& join = *statement.join;
    std::array<SelectCatalogue, 2> parts;
    parts[0].from = statement.from;
    parts[1].from = join.table;
    parts[0].conditions = parts[1].conditions = statement.conditions;
    std::array<std::size_t, 2> on{};
    for (const auto& [table, column] : {join.left, join.right}) {
        SelectCatalogue& part = parts[static_cast<std::size_t>(table)];
        on[static_cast<std::size_t>(table)] = part.columns.size();
        part.columns.push_back(column);
    }
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // table, position in its part
    for (std::size_t i = 0; i < statement.columns.size(); ++i) {
        SelectCatalogue& part = parts[static_cast<std::size_t>(statement.columnTables[i])];
        taken.emplace_back(static_cast<std::size_t>(statement.columnTables[i]), part.columns.size());
        part.columns.push_back(statement.columns[i]);
    }
    std::array<std::vector<std::vector<Literal>>, 2> rows;
    for (std::size_t t = 0; t < 2; ++t) rows[t] = PartRows(parts[t], databases[t], static_cast<int>(t));
    std::vector<std::vector<Literal>> joined;
    for (const std::vector<Literal>& first : rows[0]) {
        for (const std::vector<Literal>& second : rows[1]) {
            if (first[on[0]] != second[on[1]]) continue;
            std::vector<Literal> row;
            for (const auto& [table, position] : taken) row.push_back(table == 0 ? first[position] : second[position]);
            joined.push_back(std::move(row));
        }
    }
    return joined;
}

StatementOutcome Catalogue::Run(const CreateDatabase& statement, Session&) {
    if (Find(statement.database) != nullptr) return Failure(msg::kDatabaseExists, {statement.database});
    if (statement.dataFiles.empty()) return Failure(msg::kNotSupported, {"CREATE DATABASE without a data file"});
    if (statement.attachRebuildLog) return AttachRebuildLog(statement);
    // The new database begins as a copy of the model database; without SIZE it takes the model's size.
    const std::optional<std::int64_t> sizeKb = statement.dataFiles.front().sizeKb;
    if (const int modelSizeMb = options_.choices.modelSizeMb; sizeKb && *sizeKb < std::int64_t{modelSizeMb} * 1024) {
        return Failure(msg::kPrimaryFileTooSmall, {std::to_string(modelSizeMb)});
    }
    return CreateWithFiles(statement);
}

StatementOutcome Catalogue::Run(const AlterDatabaseState& statement, Session&) {
    Database* database = Find(statement.database);
    if (database == nullptr) {
        StatementOutcome outcome = Failure(msg::kUnknownDatabase, {statement.database});
        outcome.endsBatch = statement.online && options_.choices.onlineFailureEndsBatch;
        return outcome;
    }
    // A database mirroring session or an availability group keeps every state change to itself.
    if (std::optional<ServerMessage> refusal = PartnershipRefusal(database->name)) {
        StatementOutcome outcome = Refused(std::move(*refusal), {Message(msg::kAlterDatabaseFailed)});
        outcome.endsBatch = statement.online && options_.choices.onlineFailureEndsBatch;
        return outcome;
    }
    if (!statement.online) {
        // The files are released; what was found in the data file stays on record.
        database->status |= status::kOffline;
        SetLive(*database, LiveState::Offline);
        return {};
    }
    StatementOutcome outcome;
    if (Later()) {
        outcome = StartLaterDatabase(*database);
    } else if (database->live != LiveState::Online && database->live != LiveState::Emergency) {
        outcome = StartDatabase(*database);
    }
    outcome.endsBatch = outcome.failed && options_.choices.onlineFailureEndsBatch;
    return outcome;
}

// Opens the files at the catalogue's paths and takes up the status, as the server does when it starts
// a database: the emergency bit opens it in bypass mode, without recovery. The status is the stored
// column, or, when a raw write needs a restart, the one read at the last start; a start that fails
// then says that the database keeps its old status.
StatementOutcome Catalogue::StartDatabase(Database& database) {
    const bool readAtStart = options_.choices.statusNeedsRestart;
    const std::int64_t readStatus = readAtStart ? database.startStatus : database.status;
    const auto failed = [&](StatementOutcome outcome) {
        if (readAtStart && outcome.messages.back().number == msg::kDatabaseFilesInaccessible) {
            outcome.messages.push_back(Message(msg::kCouldNotRestart, {database.name}));
        }
        return outcome;
    };
    const auto cannotOpen = [&](const std::string& path) {
        StatementOutcome outcome = Failure(msg::kDeviceActivation, {path});
        outcome.messages.push_back(Message(msg::kDatabaseFilesInaccessible, {database.name}));
        return outcome;
    };
    if (!RegularFileExists(OnDisk(database.dataPath))) return failed(cannotOpen(database.dataPath));
    if (std::optional<ServerMessage> refusal = DataFileOpenRefusal(database.name, database.dataPath)) {
        return failed(Refused(std::move(*refusal), {Message(msg::kDatabaseFilesInaccessible, {database.name})}));
    }
    if (std::optional<ServerMessage> refusal = PrimaryFileRefusal(database.name, database.dataPath)) {
        return failed(Refused(std::move(*refusal), {Message(msg::kDatabaseFilesInaccessible, {database.name})}));
    }
    if (std::optional<ServerMessage> refusal = DataFilesRefusal(database)) {
        return failed(Refused(std::move(*refusal), {Message(msg::kDatabaseFilesInaccessible, {database.name})}));
    }
    const bool emergency = (readStatus & status::kEmergency) != 0;
    StatementOutcome outcome;
    if (!RegularFileExists(OnDisk(database.logPath))) {
        if (options_.cleanlyShutDown.count(UpperAscii(database.name)) != 0) {
            // Nothing to recover: the server builds a new log at the registered path itself, unless
            // it may not write one.
            if (std::optional<ServerMessage> refusal = NewLogRefusal(database.name)) {
                return failed(
                    Refused(std::move(*refusal), {Message(msg::kDatabaseFilesInaccessible, {database.name})}));
            }
            const std::string content = std::string(kLogMarker) + "database: " + database.name + "\n";
            if (const int error = CreateNewFile(OnDisk(database.logPath), content); error != 0) {
                const auto [number, text] = WindowsFileError(error);
                outcome = Failure(msg::kCreateFileError, {std::to_string(number), text, database.logPath});
                outcome.messages.push_back(Message(msg::kDatabaseFilesInaccessible, {database.name}));
                return failed(std::move(outcome));
            }
            ServerMessage missing = Message(msg::kDeviceActivation, {database.logPath});
            missing.severity = 10;  // reported as information on this path, since the start succeeds
            outcome.messages.push_back(std::move(missing));
            outcome.messages.push_back(Message(msg::kNewLogCreated, {database.logPath}));
        } else if (emergency) {
            // Bypass mode opens the data file without the log; the statement still reports the log.
            outcome = cannotOpen(database.logPath);
        } else {
            return failed(cannotOpen(database.logPath));
        }
    }
    database.status &= ~status::kOffline;
    database.live = emergency                                  ? LiveState::Emergency
                    : (readStatus & status::kNotRecovered) != 0 ? LiveState::Suspect
                                                                : LiveState::Online;
    Attach(database);
    return outcome;
}

StatementOutcome Catalogue::Run(const ProcedureCall& statement, Session&) {
    if (EqualIgnoringCase(statement.procedure, "sp_configure")) return Configure(statement.arguments);
    if (EqualIgnoringCase(statement.procedure, "sp_detach_db")) return DetachDatabase(statement.arguments);
    // sp_dboption was dropped after SQL Server 2008 R2 (major version 10).
    if (EqualIgnoringCase(statement.procedure, "sp_dboption") && MajorVersion(options_.productVersion) <= 10) {
        return DatabaseOption(statement.arguments);
    }
    return Failure(msg::kUnknownProcedure, {statement.procedure});
}

StatementOutcome Catalogue::Configure(const std::vector<Literal>& arguments) {
    if (arguments.size() != 2) return Failure(msg::kNotSupported, {"sp_configure without an option and a value"});
    const std::string option = LiteralText(arguments[0]);
    if (!EqualIgnoringCase(option, "allow updates")) return Failure(msg::kUnknownOption, {option});
    const auto* value = std::get_if<std::int64_t>(&arguments[1]);
    if (value == nullptr || (*value != 0 && *value != 1)) {
        return Failure(msg::kWrongArguments, {"sp_configure"});
    }
    StatementOutcome outcome;
    outcome.messages.push_back(Message(
        msg::kConfigChanged, {"allow updates", std::to_string(allowUpdatesConfigured_), std::to_string(*value)}));
    allowUpdatesConfigured_ = *value;
    return outcome;
}

// sp_detach_db NAME [, SKIPCHECKS]: the database leaves the catalogue and its files stay as they are.
// Refused while another connection uses it (3703) and while it is suspect or recovery pending (3707);
// an offline or emergency database may go.
StatementOutcome Catalogue::DetachDatabase(const std::vector<Literal>& arguments) {
    if (arguments.empty() || arguments.size() > 2) return Failure(msg::kWrongArguments, {"sp_detach_db"});
    const std::string name = LiteralText(arguments[0]);
    Database* database = Find(name);
    if (database == nullptr) return Failure(msg::kDbOptionUnknownDatabase, {name});
    if (std::optional<ServerMessage> refusal = PartnershipRefusal(database->name)) return Failure(std::move(*refusal));
    if (InUse(*database)) return Failure(msg::kDetachInUse, {database->name});
    if (database->live == LiveState::Suspect || database->live == LiveState::RecoveryPending)
        return Failure(msg::kDetachSuspect);
    databases_.erase(databases_.begin() + (database - databases_.data()));
    return {};
}

StatementOutcome Catalogue::DatabaseOption(const std::vector<Literal>& arguments) {
    if (arguments.size() != 3) return Failure(msg::kNotSupported, {"sp_dboption without three arguments"});
    const std::string name = LiteralText(arguments[0]);
    Database* database = Find(name);
    if (database == nullptr) return Failure(msg::kDbOptionUnknownDatabase, {name});
    const std::string option = UpperAscii(LiteralText(arguments[1]));
    const DatabaseOptionBit* match = nullptr;
    int matches = 0;
    for (const DatabaseOptionBit& candidate : kDatabaseOptions) {
        if (!option.empty() && UpperAscii(candidate.name).starts_with(option)) {
            match = &candidate;
            ++matches;
        }
    }
    if (matches != 1) return Failure(msg::kDbOptionUnknownOption, {LiteralText(arguments[1])});
    const std::string value = UpperAscii(LiteralText(arguments[2]));
    if (value == "TRUE" || value == "ON") {
        // sp_dboption runs an ALTER DATABASE for these two; its errors come back, then its own.
        std::optional<ServerMessage> refusal;
        if (match->bit == status::kSingleUser && InUse(*database)) {
            refusal = Message(msg::kDatabaseInUse, {database->name});
        } else if ((match->bit == status::kSingleUser && (database->status & status::kDboUseOnly) != 0) ||
                   (match->bit == status::kDboUseOnly && (database->status & status::kSingleUser) != 0)) {
            refusal = Message(msg::kSingleUserAndDboUseOnly);
        }
        if (refusal) {
            StatementOutcome outcome = Failure(std::move(*refusal));
            outcome.messages.push_back(Message(msg::kAlterDatabaseFailed));
            outcome.messages.push_back(Message(msg::kProcedureFailed, {"sp_dboption"}));
            return outcome;
        }
        database->status |= match->bit;
    } else if (value == "FALSE" || value == "OFF") {
        database->status &= ~match->bit;
    } else {
        return Failure(msg::kDbOptionUsage);
    }
    return {};
}

StatementOutcome Catalogue::Run(const Reconfigure& statement, Session&) {
    if (allowUpdatesConfigured_ != 0 && allowUpdatesRunning_ == 0 && !statement.withOverride) {
        return Failure(msg::kReconfigureOverride);
    }
    allowUpdatesRunning_ = allowUpdatesConfigured_;
    return {};
}

StatementOutcome Catalogue::Run(const UpdateStatus& statement, Session& session) {
    // The later catalogue is a set of views over hidden tables: no setting lets a statement write it.
    if (Later()) return Failure(msg::kAdHocUpdates);
    if (statement.table.database.empty() && !EqualIgnoringCase(session.database, "master")) {
        return Failure(msg::kInvalidObject, {statement.table.writtenName});
    }
    if (allowUpdatesRunning_ == 0) return Failure(msg::kAdHocUpdates);
    StatementOutcome outcome;
    outcome.rowCount = 0;
    if (Database* database = Find(statement.database)) {
        database->status = statement.status;
        outcome.rowCount = 1;
    }
    return outcome;
}

StatementOutcome Catalogue::Run(const DbccRebuildLog& statement, Session&) {
    Database* database = Find(statement.database);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {statement.database});
    // Bypass (emergency) mode; the stand-in takes a suspect database too, unless a raw write of the
    // status needs a restart: then only the emergency status read at the last start opens the way.
    const bool suspectWillDo = !options_.choices.statusNeedsRestart && database->live == LiveState::Suspect;
    if (database->live != LiveState::Emergency && !suspectWillDo) return Failure(msg::kRebuildLogNeedsEmergency);
    if (InUse(*database)) return Failure(msg::kNotExclusivelyLocked);
    if (!RegularFileExists(OnDisk(database->dataPath))) {
        StatementOutcome outcome = Failure(msg::kDeviceActivation, {database->dataPath});
        outcome.messages.push_back(Message(msg::kRebuildLogCannotActivate));
        return outcome;
    }
    if (std::optional<ServerMessage> refusal = DataFileOpenRefusal(database->name, database->dataPath)) {
        return Refused(std::move(*refusal), {Message(msg::kRebuildLogCannotActivate)});
    }
    if (std::optional<ServerMessage> refusal = PrimaryFileRefusal(database->name, database->dataPath)) {
        return Refused(std::move(*refusal), {Message(msg::kRebuildLogCannotActivate)});
    }
    if (std::optional<ServerMessage> refusal = DataFilesRefusal(*database)) {
        return Refused(std::move(*refusal), {Message(msg::kRebuildLogCannotActivate)});
    }
    if (std::optional<ServerMessage> refusal = NewLogRefusal(database->name)) return Failure(std::move(*refusal));
    if (EntryExists(OnDisk(statement.logPath))) return Failure(msg::kRebuildLogFileExists, {statement.logPath});
    const std::string content = std::string(kLogMarker) + "database: " + database->name + "\n";
    const int error = CreateNewFile(OnDisk(statement.logPath), content);
    if (error != 0) {
        const auto [number, text] = WindowsFileError(error);
        return Failure(msg::kCreateFileError, {std::to_string(number), text, statement.logPath});
    }
    // The new log is the database's only one.
    KeepOneLog(*database, statement.logPath);
    database->status = status::kDboUseOnly;
    database->startStatus = database->status;
    database->live = LiveState::Online;
    Attach(*database);
    StatementOutcome outcome;
    outcome.messages.push_back(Message(msg::kLogRebuilt, {database->name}));
    outcome.messages.push_back(Message(msg::kDbccCompleted));
    return outcome;
}

StatementOutcome Catalogue::Run(const DbccCheckDb& statement, Session& session) {
    Database* database = Find(statement.database);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {statement.database});
    if (std::optional<ServerMessage> error = OpenError(*database)) return Failure(std::move(*error));
    const bool repair = statement.repairOption.starts_with("REPAIR");
    const bool fixes = statement.repairOption == "REPAIR_ALLOW_DATA_LOSS";
    // EMERGENCY mode takes no repair level but the one that may rebuild the log.
    if (Later() && repair && database->live == LiveState::Emergency && !fixes) {
        return Failure(msg::kRepairLevelInEmergency);
    }
    // A repair needs the database to itself: single user, and no other connection in it.
    if (repair && ((database->status & status::kSingleUser) == 0 || InUse(*database))) {
        return Failure(msg::kNotSingleUser);
    }
    StatementOutcome outcome;
    if (Later() && database->live == LiveState::Emergency && fixes) {
        if (!RebuildLogInEmergency(*database, session, outcome)) return outcome;
        // The database cannot be started on its new log: it stays in EMERGENCY, and the server ends
        // the connection.
        if (options_.emergencyRepairFails) {
            outcome.messages.push_back(Message(msg::kEmergencyRepairFailed));
            outcome.failed = true;
            return outcome;
        }
        SetLive(*database, LiveState::Online);
        Attach(*database);
    }
    if (options_.unrepairable.count(UpperAscii(database->name)) != 0) {
        if (!statement.noInfoMessages) outcome.messages.push_back(Message(msg::kDbccResultsFor, {database->name}));
        outcome.messages.push_back(Message(msg::kRepairFailed));
        outcome.failed = true;
        return outcome;
    }
    std::vector<CheckLine> lines;
    lines.push_back({Message(msg::kDbccResultsFor, {database->name})});
    for (const CheckedObject& object : kCheckedObjects) {
        lines.push_back({Message(msg::kDbccResultsFor, {object.name})});
        lines.push_back({Message(msg::kDbccObjectRows,
                                 {std::to_string(object.rows), std::to_string(object.pages), object.name})});
    }
    // The --damaged errors: pages of an object the catalogue does not list, each followed by what the
    // repair did about it.
    const auto damaged = damaged_.find(UpperAscii(database->name));
    CheckCounts counts;
    counts.found = damaged == damaged_.end() ? 0 : damaged->second;
    for (int i = 0; i < counts.found; ++i) {
        CheckLine found = DamagedPage(kDamagedObjectId, 99, 100 + i);
        lines.push_back(found);
        if (repair) {
            found.message = Message(fixes ? msg::kErrorRepaired : msg::kRepairBypassed);
            found.repairLevel.clear();
            lines.push_back(std::move(found));
        }
    }
    if (fixes) counts.fixed = counts.found;
    if (fixes && damaged != damaged_.end()) damaged_.erase(damaged);
    CheckTables(*database, statement.repairOption, lines, counts);
    lines.push_back({Message(msg::kCheckFound, {"0", std::to_string(counts.found), database->name})});
    if (counts.found > 0 && fixes) {
        lines.push_back({Message(msg::kCheckFixed, {"0", std::to_string(counts.fixed), database->name})});
    } else if (counts.found > 0) {
        std::string option = statement.repairOption;
        for (char& c : option) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        lines.push_back({Message(msg::kMinimumRepairLevel, {database->name, option.empty() ? "" : ", " + option})});
    }
    lines.push_back({Message(msg::kDbccCompleted)});
    return CheckOutcome(statement, *database, std::move(lines), counts.found > 0, std::move(outcome));
}

std::string Catalogue::StateJson() const {
    const std::lock_guard lock(mutex_);
    nlohmann::json databases = nlohmann::json::array();
    for (const Database& database : databases_) {
        databases.push_back({{"name", database.name},
                             {"id", database.id},
                             {"status", database.status},
                             {"dataPath", database.dataPath},
                             {"logPath", database.logPath},
                             {"attachedContent", ContentName(database.attached)},
                             {"digest", database.digest},
                             {"liveState", LiveStateName(database.live)},
                             {"userAccess", UserAccessName(database.status)},
                             {"fileVersion", database.fileVersion == 0 ? nlohmann::json(nullptr)
                                                                       : nlohmann::json(database.fileVersion)},
                             {"files", FilesJson(database.files)},
                             {"tables", TablesJson(database.tables)}});
    }
    const nlohmann::json state = {{"databases", std::move(databases)},
                                  {"allowUpdates", allowUpdatesRunning_},
                                  {"allowUpdatesConfigured", allowUpdatesConfigured_},
                                  {"logins", logins_},
                                  {"refusedLogins", refusedLogins_},
                                  {"connections", connections_}};
    // Invalid UTF-8 in a name or path is written as U+FFFD rather than failing the snapshot.
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quenlor::testserver
