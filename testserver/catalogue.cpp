#include "testserver/catalogue.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "testserver/json_writer.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::string_view kVersion =
    "Microsoft SQL Server  2000 - 8.00.2039 (Intel X86) \n\tQuenlor test server: a stand-in that speaks TDS, "
    "not a database\n";

StatementOutcome Failure(ServerMessage message) {
    StatementOutcome outcome;
    outcome.messages.push_back(std::move(message));
    outcome.failed = true;
    return outcome;
}

StatementOutcome Failure(int number, std::initializer_list<std::string_view> arguments = {}) {
    return Failure(MakeMessage(number, arguments));
}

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
    {"select into/bulkcopy", 4},
    {"single user", status::kSingleUser},
    {"torn page detection", 16},
    {"trunc. log on chkpt.", 8},
}};

}  // namespace

Catalogue::Catalogue(CatalogueOptions options) : options_(std::move(options)) {
    databases_ = {
        {"master", 24, "", "", AttachedContent::None, ""},
        {"tempdb", 8, "", "", AttachedContent::None, ""},
        {"model", 16, "", "", AttachedContent::None, ""},
        {"msdb", 24, "", "", AttachedContent::None, ""},
    };
}

Database* Catalogue::Find(std::string_view name) {
    for (Database& database : databases_) {
        if (EqualIgnoringCase(database.name, name)) return &database;
    }
    return nullptr;
}

std::string Catalogue::OnDisk(const std::string& path) const {
    return options_.fileRoot + path;
}

void Catalogue::Attach(Database& database) {
    database.attached = InspectDataFile(OnDisk(database.dataPath));
    database.digest = options_.digests && database.attached != AttachedContent::None
                          ? Sha256OfFile(OnDisk(database.dataPath))
                          : std::string();
}

StatementOutcome Catalogue::Execute(const Statement& statement, Session& session) {
    const std::lock_guard lock(mutex_);
    StatementOutcome outcome =
        std::visit([&](const auto& body) { return Run(body, session); }, statement.body);
    for (ServerMessage& message : outcome.messages) message.line = statement.line;
    return outcome;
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
    if ((database->status & status::kOffline) != 0) return Failure(msg::kDatabaseOffline, {database->name});
    session.database = database->name;
    StatementOutcome outcome;
    outcome.newDatabase = database->name;
    outcome.messages.push_back(MakeMessage(msg::kChangedDatabase, {database->name}));
    return outcome;
}

StatementOutcome Catalogue::Run(const SetStatement&, Session&) {
    return {};
}

StatementOutcome Catalogue::Run(const SelectVersion&, Session&) {
    StatementOutcome outcome;
    outcome.results = ResultSet{{{"", false, 512}}, {{std::string(kVersion)}}};
    outcome.rowCount = 1;
    return outcome;
}

StatementOutcome Catalogue::Run(const SelectConstants& statement, Session&) {
    ResultSet results;
    for (const Literal& value : statement.values) {
        const auto* text = std::get_if<std::string>(&value);
        const int bytes = text ? static_cast<int>(std::max<std::size_t>(2, 2 * Utf16Length(*text))) : 4;
        results.columns.push_back({"", text == nullptr, std::min(bytes, 8000)});
    }
    results.rows.push_back(statement.values);
    StatementOutcome outcome;
    outcome.results = std::move(results);
    outcome.rowCount = 1;
    return outcome;
}

StatementOutcome Catalogue::Run(const SelectCatalogue& statement, Session& session) {
    if (!statement.from.qualifiedWithMaster && !EqualIgnoringCase(session.database, "master")) {
        return Failure(msg::kInvalidObject, {statement.from.writtenName});
    }
    ResultSet results;
    for (const std::string& column : statement.columns) {
        const bool integer = column == "STATUS" || column == "VALUE" || column == "CONFIG";
        // The real catalogue's column names are lower case.
        std::string name = column;
        for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
        results.columns.push_back({name, integer, column == "FILENAME" ? 520 : 256});
    }
    if (statement.from.table == CatalogueTable::Databases) {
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
            }
            results.rows.push_back(std::move(row));
        }
    } else if (!statement.whereValue || std::get<std::int64_t>(*statement.whereValue) == kAllowUpdatesConfig) {
        std::vector<Literal> row;
        for (const std::string& column : statement.columns) {
            row.emplace_back(column == "VALUE" ? allowUpdatesConfigured_ : kAllowUpdatesConfig);
        }
        results.rows.push_back(std::move(row));
    }
    StatementOutcome outcome;
    outcome.rowCount = static_cast<std::int64_t>(results.rows.size());
    outcome.results = std::move(results);
    return outcome;
}

StatementOutcome Catalogue::Run(const CreateDatabase& statement, Session&) {
    if (Find(statement.database) != nullptr) return Failure(msg::kDatabaseExists, {statement.database});
    if (statement.dataFiles.size() != 1) {
        return Failure(msg::kNotSupported, {"CREATE DATABASE without exactly one data file"});
    }
    const std::string dataPath = statement.dataFiles.front().path;
    const std::string logPath =
        statement.logFile ? statement.logFile->path : FolderOf(dataPath) + statement.database + "_log.ldf";

    StatementOutcome outcome;
    for (const std::string& path : {dataPath, logPath}) {
        if (EntryExists(OnDisk(path))) {
            outcome.messages.push_back(MakeMessage(msg::kFileExists, {path}));
            outcome.messages.push_back(MakeMessage(msg::kCreateDatabaseFailed));
            outcome.failed = true;
            return outcome;
        }
    }
    const auto createFile = [&](const std::string& path, std::string_view marker) {
        const std::string content = std::string(marker) + "database: " + statement.database + "\n";
        const int error = CreateNewFile(OnDisk(path), content);
        if (error == 0) return true;
        const auto [number, text] = WindowsFileError(error);
        outcome.messages.push_back(MakeMessage(msg::kCreateFileError, {std::to_string(number), text, path}));
        outcome.messages.push_back(MakeMessage(msg::kCreateDatabaseFailed));
        outcome.failed = true;
        return false;
    };
    if (!createFile(dataPath, kStubMarker)) return outcome;
    if (!createFile(logPath, kLogMarker)) {
        ::unlink(OnDisk(dataPath).c_str());
        return outcome;
    }
    Database database{statement.database, status::kNewDatabase, dataPath, logPath, AttachedContent::None, ""};
    Attach(database);
    databases_.push_back(std::move(database));
    return outcome;
}

StatementOutcome Catalogue::Run(const AlterDatabaseState& statement, Session&) {
    Database* database = Find(statement.database);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {statement.database});
    if (!statement.online) {
        // The files are released; what was found in the data file stays on record.
        database->status |= status::kOffline;
        return {};
    }
    for (const std::string& path : {database->dataPath, database->logPath}) {
        if (!RegularFileExists(OnDisk(path))) {
            StatementOutcome outcome = Failure(msg::kDeviceActivation, {path});
            outcome.messages.push_back(MakeMessage(msg::kAlterDatabaseFailed));
            return outcome;
        }
    }
    database->status &= ~status::kOffline;
    Attach(*database);
    return {};
}

StatementOutcome Catalogue::Run(const ProcedureCall& statement, Session&) {
    if (EqualIgnoringCase(statement.procedure, "sp_configure")) return Configure(statement.arguments);
    if (EqualIgnoringCase(statement.procedure, "sp_dboption")) return DatabaseOption(statement.arguments);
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
    outcome.messages.push_back(MakeMessage(
        msg::kConfigChanged, {"allow updates", std::to_string(allowUpdatesConfigured_), std::to_string(*value)}));
    allowUpdatesConfigured_ = *value;
    return outcome;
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
    if (!statement.table.qualifiedWithMaster && !EqualIgnoringCase(session.database, "master")) {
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
    if ((database->status & status::kEmergency) == 0) return Failure(msg::kNotBypassRecovery, {database->name});
    if (!RegularFileExists(OnDisk(database->dataPath))) return Failure(msg::kDeviceActivation, {database->dataPath});
    if (EntryExists(OnDisk(statement.logPath))) return Failure(msg::kFileExists, {statement.logPath});
    const std::string content = std::string(kLogMarker) + "database: " + database->name + "\n";
    const int error = CreateNewFile(OnDisk(statement.logPath), content);
    if (error != 0) {
        const auto [number, text] = WindowsFileError(error);
        return Failure(msg::kCreateFileError, {std::to_string(number), text, statement.logPath});
    }
    database->logPath = statement.logPath;
    database->status = status::kDboUseOnly;
    Attach(*database);
    StatementOutcome outcome;
    outcome.messages.push_back(MakeMessage(msg::kLogRebuilt, {database->name}));
    outcome.messages.push_back(MakeMessage(msg::kDbccCompleted));
    return outcome;
}

StatementOutcome Catalogue::Run(const DbccCheckDb& statement, Session&) {
    Database* database = Find(statement.database);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {statement.database});
    if ((database->status & status::kOffline) != 0) return Failure(msg::kDatabaseOffline, {database->name});
    if (statement.repairOption.starts_with("REPAIR") && (database->status & status::kSingleUser) == 0) {
        return Failure(msg::kNotSingleUser);
    }
    StatementOutcome outcome;
    outcome.messages.push_back(MakeMessage(msg::kDbccResultsFor, {database->name}));
    if (options_.unrepairable.count(UpperAscii(database->name)) != 0) {
        outcome.messages.push_back(MakeMessage(msg::kRepairFailed));
        outcome.failed = true;
        return outcome;
    }
    outcome.messages.push_back(MakeMessage(msg::kDbccResults, {database->name}));
    outcome.messages.push_back(MakeMessage(msg::kDbccCompleted));
    return outcome;
}

std::string Catalogue::StateJson() const {
    const std::lock_guard lock(mutex_);
    JsonWriter json;
    json.BeginObject();
    json.Key("databases");
    json.BeginArray();
    for (const Database& database : databases_) {
        json.BeginObject();
        json.Key("name");
        json.String(database.name);
        json.Key("status");
        json.Number(database.status);
        json.Key("dataPath");
        json.String(database.dataPath);
        json.Key("logPath");
        json.String(database.logPath);
        json.Key("attachedContent");
        json.String(ContentName(database.attached));
        json.Key("digest");
        json.String(database.digest);
        json.EndObject();
    }
    json.EndArray();
    json.Key("allowUpdates");
    json.Number(allowUpdatesRunning_);
    json.Key("allowUpdatesConfigured");
    json.Number(allowUpdatesConfigured_);
    json.Key("logins");
    json.Number(logins_);
    json.Key("refusedLogins");
    json.Number(refusedLogins_);
    json.Key("connections");
    json.Number(connections_);
    json.EndObject();
    return json.Text();
}

}  // namespace quenlor::testserver
