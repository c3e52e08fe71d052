// What a later-generation server (2005 and on) does where the 2000 generation differs: its catalogue
// views, attaching a data file with a new log, starting a database whose files are missing, EMERGENCY
// mode and user access, and the log an emergency-mode repair rebuilds.

#include <unistd.h>

#include "testserver/catalogue.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

// Windows' answer for a file that is not there, as the server words it in 5120.
constexpr std::string_view kFileNotFoundNumber = "2";
constexpr std::string_view kFileNotFound = "2(The system cannot find the file specified.)";

}  // namespace

void Catalogue::SetLive(Database& database, LiveState state) {
    database.live = state;
    // The later generation keeps no stored status of its own: the compatibility view shows the state.
    if (Later()) {
        database.status &= ~(status::kOffline | status::kEmergency);
        if (state == LiveState::Offline) database.status |= status::kOffline;
        if (state == LiveState::Emergency) database.status |= status::kEmergency;
    }
}

void Catalogue::Register(Database database) {
    database.id = nextDatabaseId_++;
    database.startStatus = database.status;
    if (database.files.empty()) database.files = OneFileLayout(database.name, database.dataPath, database.logPath);
    Attach(database);
    databases_.push_back(std::move(database));
}

std::string Catalogue::DefaultLogPath(const std::string& database, const std::string& dataPath) const {
    std::string folder = options_.defaultLogFolder.empty() ? FolderOf(dataPath) : options_.defaultLogFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += IsDrivePath(folder) ? '\\' : '/';
    return folder + database + "_log.ldf";
}

std::vector<std::vector<Literal>> Catalogue::ViewRows(const SelectCatalogue& statement, const Database* files) const {
    std::vector<std::vector<Literal>> rows;
    // A database's files in file-id order: the data files (type 0, ROWS), the primary under the
    // database's own name, the logs (1, LOG), the first as name_log.
    const auto fileRows = [&](const Database& database) {
        // A system database, whose files are not modelled, answers two files of no path.
        const std::vector<CatalogueFile> files = database.files.empty()
                                                     ? OneFileLayout(database.name, database.dataPath, database.logPath)
                                                     : database.files;
        for (const CatalogueFile& file : files) {
            const std::int64_t type = file.log ? 1 : 0;
            if (statement.whereDatabaseId && statement.whereDatabaseId->type != type) continue;
            std::vector<Literal> row;
            for (const std::string& column : statement.columns) {
                if (column == "DATABASE_ID") row.emplace_back(std::int64_t{database.id});
                if (column == "FILE_ID") row.emplace_back(std::int64_t{file.id});
                if (column == "TYPE") row.emplace_back(type);
                if (column == "TYPE_DESC") row.emplace_back(std::string(file.log ? "LOG" : "ROWS"));
                if (column == "NAME") row.emplace_back(file.name);
                if (column == "PHYSICAL_NAME") row.emplace_back(file.path);
                if (column == "DB_NAME(DATABASE_ID)") row.emplace_back(database.name);
            }
            rows.push_back(std::move(row));
        }
        // A MEMORY_OPTIMIZED_DATA filegroup's container: a folder beside the data file, listed as the
        // FILESTREAM kind of file (type 2), as sys.master_files lists such containers.
        if (!MemoryOptimized(database.name)) return;
        if (statement.whereDatabaseId && statement.whereDatabaseId->type != 2) return;
        std::vector<Literal> row;
        for (const std::string& column : statement.columns) {
            if (column == "DATABASE_ID") row.emplace_back(std::int64_t{database.id});
            if (column == "FILE_ID") row.emplace_back(std::int64_t{65537});
            if (column == "TYPE") row.emplace_back(std::int64_t{2});
            if (column == "TYPE_DESC") row.emplace_back(std::string("FILESTREAM"));
            if (column == "NAME") row.emplace_back(database.name + "_mod");
            if (column == "PHYSICAL_NAME") row.emplace_back(FolderOf(database.dataPath) + database.name + "_mod");
            if (column == "DB_NAME(DATABASE_ID)") row.emplace_back(database.name);
        }
        rows.push_back(std::move(row));
    };
    for (const Database& database : databases_) {
        switch (statement.from.table) {
        case CatalogueTable::DatabasesView: {
            if (statement.whereValue &&
                !EqualIgnoringCase(database.name, std::get<std::string>(*statement.whereValue))) {
                continue;
            }
            std::vector<Literal> row;
            for (const std::string& column : statement.columns) {
                if (column == "NAME") row.emplace_back(database.name);
                if (column == "DATABASE_ID") row.emplace_back(std::int64_t{database.id});
                if (column == "STATE_DESC") row.emplace_back(std::string(LiveStateName(database.live)));
                if (column == "USER_ACCESS_DESC") row.emplace_back(std::string(UserAccessName(database.status)));
                if (column == "IS_ENCRYPTED") row.emplace_back(std::int64_t{Encrypted(database.name) ? 1 : 0});
                if (column == "REPLICA_ID") {
                    row.emplace_back(InAvailabilityGroup(database.name) ? Literal{std::string(kReplicaId)}
                                                                        : Literal{std::monostate{}});
                }
            }
            rows.push_back(std::move(row));
            break;
        }
        case CatalogueTable::MasterFilesView:
            // DB_ID of an unknown name is NULL, which matches no row; the system databases' files are
            // not modelled.
            if (database.dataPath.empty()) continue;
            if (statement.whereDatabaseId && !EqualIgnoringCase(database.name, statement.whereDatabaseId->database)) {
                continue;
            }
            fileRows(database);
            break;
        case CatalogueTable::DatabaseMirroringView: {
            // One row for every database, the system ones too; a session's id only for a mirrored one.
            if (statement.whereDatabaseId && !EqualIgnoringCase(database.name, statement.whereDatabaseId->database)) {
                continue;
            }
            std::vector<Literal> row;
            for (const std::string& column : statement.columns) {
                if (column == "DATABASE_ID") row.emplace_back(std::int64_t{database.id});
                if (column == "MIRRORING_GUID") {
                    row.emplace_back(Mirrored(database.name) ? Literal{std::string(kMirroringGuid)}
                                                             : Literal{std::monostate{}});
                }
            }
            rows.push_back(std::move(row));
            break;
        }
        case CatalogueTable::DatabaseFilesView:
            if (&database == files) fileRows(database);
            break;
        default:
            break;
        }
    }
    return rows;
}

// CREATE DATABASE x ON (FILENAME = N'data') FOR ATTACH_REBUILD_LOG: the data file is attached without
// its log, and a new log is built in the default log folder. Only a data file that was shut down
// cleanly can do without its log; otherwise the statement fails and nothing is registered or created.
StatementOutcome Catalogue::AttachRebuildLog(const CreateDatabase& statement) {
    const std::string& name = statement.database;
    const std::string& dataPath = statement.dataFiles.front().path;
    if (!RegularFileExists(OnDisk(dataPath))) {
        StatementOutcome outcome = Failure(msg::kCannotOpenFile, {dataPath, kFileNotFoundNumber, kFileNotFound});
        outcome.messages.push_back(Message(msg::kCreateDatabaseFailed));
        return outcome;
    }
    if (std::optional<ServerMessage> refusal = DataFileOpenRefusal(name, dataPath)) {
        return Refused(std::move(*refusal), {Message(msg::kCreateDatabaseFailed)});
    }
    if (std::optional<ServerMessage> refusal = PrimaryFileRefusal(name, dataPath)) {
        return Refused(std::move(*refusal), {Message(msg::kCreateDatabaseFailed)});
    }
    // The other data files of the primary file's list.
    std::vector<CatalogueFile> dataFiles;
    std::string oldLogPath;
    if (std::optional<ServerMessage> refusal = AttachedDataFiles(statement, dataFiles, oldLogPath)) {
        return Refused(std::move(*refusal), {Message(msg::kCreateDatabaseFailed)});
    }
    // What the primary file says may forbid a new log before the old one is looked for.
    if (std::optional<ServerMessage> refusal = NewLogRefusal(name)) {
        return Refused(std::move(*refusal), {Message(msg::kCreateDatabaseAborted, {name})});
    }
    // The old log is the first one the primary file's list names; without a list the stand-in takes
    // the usual place beside the data file. Either way it reports it as not found.
    const std::string logPath = DefaultLogPath(name, dataPath);
    StatementOutcome outcome;
    outcome.messages.push_back(Message(msg::kFileActivationFailure, {oldLogPath}));
    const auto abort = [&](ServerMessage reason) {
        outcome.messages.push_back(std::move(reason));
        outcome.messages.push_back(Message(msg::kCreateDatabaseAborted, {name}));
        outcome.failed = true;
        return outcome;
    };
    if (options_.cleanlyShutDown.count(UpperAscii(name)) == 0) return abort(Message(msg::kLogCannotBeRebuilt));
    if (EntryExists(OnDisk(logPath))) return abort(Message(msg::kFileExists, {logPath}));
    const std::string content = std::string(kLogMarker) + "database: " + name + "\n";
    if (const int error = CreateNewFile(OnDisk(logPath), content); error != 0) {
        const auto [number, text] = WindowsFileError(error);
        return abort(Message(msg::kCreateFileError, {std::to_string(number), text, logPath}));
    }
    outcome.messages.push_back(Message(msg::kNewLogCreated, {logPath}));
    Database database{name, status::kNewDatabase, dataPath, logPath, AttachedContent::None, "", LiveState::Online};
    database.files = std::move(dataFiles);
    KeepOneLog(database, logPath);
    Register(std::move(database));
    return outcome;
}

// ALTER DATABASE x SET ONLINE: the server opens the files at the catalogue's paths and recovers the
// database. A file it cannot open leaves the database RECOVERY_PENDING, its files released (a missing
// data file is reported as a restart that reverts, a missing log as inaccessible files); a data file
// shut down cleanly gets a new log at the registered path instead.
StatementOutcome Catalogue::StartLaterDatabase(Database& database) {
    if (database.live == LiveState::Online) return {};
    const auto cannotStart = [&](ServerMessage reason, int consequence = msg::kDatabaseFilesInaccessible) {
        StatementOutcome outcome = Failure(std::move(reason));
        outcome.messages.push_back(Message(consequence, {database.name}));
        outcome.messages.push_back(Message(msg::kAlterDatabaseFailed));
        SetLive(database, LiveState::RecoveryPending);
        return outcome;
    };
    const auto missing = [&](const std::string& path) {
        return Message(msg::kCannotOpenFile, {path, kFileNotFoundNumber, kFileNotFound});
    };
    if (!RegularFileExists(OnDisk(database.dataPath))) {
        return cannotStart(missing(database.dataPath), msg::kCouldNotRestart);
    }
    if (std::optional<ServerMessage> refusal = DataFileOpenRefusal(database.name, database.dataPath)) {
        return cannotStart(std::move(*refusal), msg::kCouldNotRestart);
    }
    if (std::optional<ServerMessage> refusal = PrimaryFileRefusal(database.name, database.dataPath)) {
        // A version the server cannot open ends the connection and leaves the database as it was.
        if (refusal->EndsConnection()) return Failure(std::move(*refusal));
        return cannotStart(std::move(*refusal));
    }
    // Another data file missing is reported as the primary is; one that does not match, as a file refused.
    if (std::optional<ServerMessage> refusal = DataFilesRefusal(database)) {
        const bool missing = refusal->number == msg::kCannotOpenFile;
        return cannotStart(std::move(*refusal), missing ? msg::kCouldNotRestart : msg::kDatabaseFilesInaccessible);
    }
    StatementOutcome outcome;
    if (!RegularFileExists(OnDisk(database.logPath))) {
        if (options_.cleanlyShutDown.count(UpperAscii(database.name)) == 0) return cannotStart(missing(database.logPath));
        if (std::optional<ServerMessage> refusal = NewLogRefusal(database.name)) {
            return cannotStart(std::move(*refusal));
        }
        const std::string content = std::string(kLogMarker) + "database: " + database.name + "\n";
        if (const int error = CreateNewFile(OnDisk(database.logPath), content); error != 0) {
            const auto [number, text] = WindowsFileError(error);
            return cannotStart(Message(msg::kCreateFileError, {std::to_string(number), text, database.logPath}));
        }
        outcome.messages.push_back(Message(msg::kFileActivationFailure, {database.logPath}));
        outcome.messages.push_back(Message(msg::kNewLogCreated, {database.logPath}));
    }
    SetLive(database, LiveState::Online);
    Attach(database);
    return outcome;
}

StatementOutcome Catalogue::Run(const AlterDatabaseMode& statement, Session&) {
    Database* database = Find(statement.database);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {statement.database});
    if (std::optional<ServerMessage> refusal = PartnershipRefusal(database->name)) {
        return Refused(std::move(*refusal), {Message(msg::kAlterDatabaseFailed)});
    }
    using Mode = AlterDatabaseMode::Mode;
    if (statement.mode == Mode::Emergency) {
        // Opens the data file without its log and without recovery, whatever state it was in.
        if (database->live == LiveState::Emergency) return {};
        if (!RegularFileExists(OnDisk(database->dataPath))) {
            StatementOutcome outcome =
                Failure(msg::kCannotOpenFile, {database->dataPath, kFileNotFoundNumber, kFileNotFound});
            outcome.messages.push_back(Message(msg::kAlterDatabaseFailed));
            return outcome;
        }
        if (std::optional<ServerMessage> refusal = DataFileOpenRefusal(database->name, database->dataPath)) {
            return Refused(std::move(*refusal), {Message(msg::kAlterDatabaseFailed)});
        }
        if (std::optional<ServerMessage> refusal = PrimaryFileRefusal(database->name, database->dataPath)) {
            return Refused(std::move(*refusal), {Message(msg::kAlterDatabaseFailed)});
        }
        if (std::optional<ServerMessage> refusal = DataFilesRefusal(*database)) {
            return Refused(std::move(*refusal), {Message(msg::kAlterDatabaseFailed)});
        }
        SetLive(*database, LiveState::Emergency);
        Attach(*database);
        return {};
    }
    StatementOutcome outcome;
    if (statement.mode != Mode::MultiUser && InUse(*database)) {
        // Without a termination clause the real server waits for the others to leave; the stand-in's
        // others never leave, so it answers as with NO_WAIT.
        if (!statement.endsOtherConnections) {
            outcome = Failure(msg::kDatabaseInUse, {database->name});
            outcome.messages.push_back(Message(msg::kAlterDatabaseFailed));
            return outcome;
        }
        database->othersEnded = true;
        outcome.messages.push_back(Message(msg::kRollingBack, {"100"}));
    }
    database->status &= ~(status::kSingleUser | status::kDboUseOnly);
    if (statement.mode == Mode::SingleUser) database->status |= status::kSingleUser;
    if (statement.mode == Mode::RestrictedUser) database->status |= status::kDboUseOnly;
    // Once the database is open to all again, the other connections come back.
    if (statement.mode == Mode::MultiUser) database->othersEnded = false;
    return outcome;
}

// REPAIR_ALLOW_DATA_LOSS in EMERGENCY mode: the repair first recovers the database; without its log
// it builds a new one at the path the catalogue registers, with the warning that transactional
// consistency is lost (and 5068 to a session in the database, which goes back to master). The caller
// then starts the database. False, with the errors in the outcome, when the log cannot be created.
bool Catalogue::RebuildLogInEmergency(Database& database, Session& session, StatementOutcome& outcome) {
    const auto refused = [&outcome](ServerMessage refusal) {
        outcome.messages.push_back(std::move(refusal));
        outcome.failed = true;
        return false;
    };
    // The repair opens the data file again: a file put in its place meanwhile is read anew.
    if (std::optional<ServerMessage> refusal = DataFileOpenRefusal(database.name, database.dataPath)) {
        return refused(std::move(*refusal));
    }
    if (std::optional<ServerMessage> refusal = PrimaryFileRefusal(database.name, database.dataPath)) {
        return refused(std::move(*refusal));
    }
    if (std::optional<ServerMessage> refusal = DataFilesRefusal(database)) return refused(std::move(*refusal));
    // A repair writes the files, the log among them.
    if (ReadOnlyPrimary(database.name)) return refused(Message(msg::kRepairOfReadOnlyFiles));
    if (!RegularFileExists(OnDisk(database.logPath))) {
        if (std::optional<ServerMessage> refusal = NewLogRefusal(database.name)) return refused(std::move(*refusal));
        outcome.messages.push_back(Message(msg::kFileActivationFailure, {database.logPath}));
        if (options_.cleanlyShutDown.count(UpperAscii(database.name)) == 0) {
            outcome.messages.push_back(Message(msg::kLogCannotBeRebuilt));
        }
        const std::string content = std::string(kLogMarker) + "database: " + database.name + "\n";
        if (const int error = CreateNewFile(OnDisk(database.logPath), content); error != 0) {
            const auto [number, text] = WindowsFileError(error);
            outcome.messages.push_back(Message(msg::kCreateFileError, {std::to_string(number), text, database.logPath}));
            outcome.failed = true;
            return false;
        }
        outcome.messages.push_back(Message(msg::kLogRebuilt, {database.name}));
        // The new log is the database's only one.
        KeepOneLog(database, database.logPath);
        // The database restarts on its new log: a session in it goes back to master.
        if (EqualIgnoringCase(session.database, database.name)) {
            outcome.messages.push_back(Message(msg::kSwitchedToMaster));
            session.database = "master";
            outcome.newDatabase = "master";
        }
    }
    return true;
}

}  // namespace quenlor::testserver
