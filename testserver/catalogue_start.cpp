// A server start with a catalogue kept from before: the state file read back, and each database
// started from its stored status as the server starts its databases.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/errors.h"
#include "testserver/catalogue.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

AttachedContent ContentNamed(const std::string& name) {
    for (const AttachedContent content : {AttachedContent::None, AttachedContent::Stub, AttachedContent::File}) {
        if (ContentName(content) == name) return content;
    }
    throw Exception("attachedContent '" + name + "' is none of none, stub, file");
}

// A database's files as the state keeps them; without the list (a state written before files were
// kept), its data file and log. The list must hold the primary at dataPath and, as its first log,
// logPath.
std::vector<CatalogueFile> FilesOf(const nlohmann::json& entry, const Database& database) {
    if (!entry.contains("files")) {
        if (database.dataPath.empty()) return {};
        return OneFileLayout(database.name, database.dataPath, database.logPath);
    }
    const nlohmann::json& list = entry.at("files");
    if (!list.is_array()) throw Exception("the files of '" + database.name + "' are not a list");
    std::vector<CatalogueFile> files;
    for (const nlohmann::json& item : list) {
        CatalogueFile file{item.at("fileId").get<int>(), item.at("name").get<std::string>(),
                           item.at("path").get<std::string>(), item.at("log").get<bool>()};
        for (const CatalogueFile& earlier : files) {
            if (earlier.id == file.id) throw Exception("file " + std::to_string(file.id) + " of '" + database.name + "' twice");
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const CatalogueFile& a, const CatalogueFile& b) { return a.id < b.id; });
    if (files.empty() && database.dataPath.empty()) return files;
    const auto log = std::find_if(files.begin(), files.end(), [](const CatalogueFile& file) { return file.log; });
    if (files.empty() || files.front().id != 1 || files.front().log || files.front().path != database.dataPath ||
        log == files.end() || log->path != database.logPath) {
        throw Exception("the files of '" + database.name + "' do not begin with dataPath (file 1) and logPath");
    }
    return files;
}

// A database's user tables as the state keeps them; none without the list (a state written before
// tables were kept).
std::vector<UserTable> TablesOf(const nlohmann::json& entry, const std::string& database) {
    std::vector<UserTable> tables;
    if (!entry.contains("tables")) return tables;
    const nlohmann::json& list = entry.at("tables");
    if (!list.is_array()) throw Exception("the tables of '" + database + "' are not a list");
    for (const nlohmann::json& item : list) {
        UserTable table{item.at("schema").get<std::string>(), item.at("name").get<std::string>(),
                        item.at("rows").get<std::int64_t>(), item.at("objectId").get<std::int64_t>()};
        if (table.schema.empty() || table.name.empty() || table.rows < 0 || table.objectId < 1) {
            throw Exception("a table of '" + database + "' without a schema, a name, rows or an object id");
        }
        for (const UserTable& earlier : tables) {
            if (earlier.objectId == table.objectId ||
                (EqualIgnoringCase(earlier.schema, table.schema) && EqualIgnoringCase(earlier.name, table.name))) {
                throw Exception("table '" + table.name + "' of '" + database + "' twice");
            }
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<Database> DatabasesOf(const nlohmann::json& list) {
    if (!list.is_array()) throw Exception("databases is not a list");
    std::vector<Database> databases;
    for (const nlohmann::json& entry : list) {
        Database database;
        database.name = entry.at("name").get<std::string>();
        database.status = entry.at("status").get<std::int64_t>();
        database.dataPath = entry.at("dataPath").get<std::string>();
        database.logPath = entry.at("logPath").get<std::string>();
        database.attached = ContentNamed(entry.at("attachedContent").get<std::string>());
        database.digest = entry.at("digest").get<std::string>();
        const nlohmann::json& fileVersion = entry.at("fileVersion");
        database.fileVersion = fileVersion.is_null() ? 0 : fileVersion.get<int>();
        // Databases are never dropped: without ids, their order is the order of their creation.
        database.id = entry.contains("id") ? entry.at("id").get<int>() : static_cast<int>(databases.size()) + 1;
        if (database.name.empty() || database.id < 1) throw Exception("a database without a name or id");
        database.files = FilesOf(entry, database);
        database.tables = TablesOf(entry, database.name);
        for (const Database& earlier : databases) {
            if (EqualIgnoringCase(earlier.name, database.name) || earlier.id == database.id) {
                throw Exception("database '" + database.name + "' twice");
            }
        }
        databases.push_back(std::move(database));
    }
    return databases;
}

}  // namespace

void Catalogue::StartFromState(std::string_view json) {
    std::vector<Database> databases;
    std::int64_t allowUpdates = 0;
    try {
        const nlohmann::json document = nlohmann::json::parse(json);
        databases = DatabasesOf(document.at("databases"));
        allowUpdates = document.at("allowUpdatesConfigured").get<std::int64_t>();
    } catch (const nlohmann::json::exception& error) {
        throw Exception(error.what());
    }
    if (allowUpdates != 0 && allowUpdates != 1) throw Exception("allowUpdatesConfigured is neither 0 nor 1");

    const std::lock_guard lock(mutex_);
    databases_ = std::move(databases);
    int lastId = 4;
    for (const Database& database : databases_) lastId = std::max(lastId, database.id);
    nextDatabaseId_ = lastId + 1;
    // A server start installs the configured value.
    allowUpdatesConfigured_ = allowUpdates;
    allowUpdatesRunning_ = allowUpdates;
    for (Database& database : databases_) StartAtServerStart(database);
}

// Offline stays offline. Otherwise the server opens the files at the registered paths: with the
// emergency bit the data file alone, in bypass mode and without recovery; a log that is missing is
// written anew for a data file shut down cleanly; a file it cannot open leaves the database not
// recovered. What was found in the data file when it was last opened stays on record.
void Catalogue::StartAtServerStart(Database& database) {
    database.startStatus = database.status;
    const std::int64_t stored = database.status;
    const LiveState notRecovered = Later() ? LiveState::RecoveryPending : LiveState::Suspect;
    const auto logOpens = [&] {
        if (RegularFileExists(OnDisk(database.logPath))) return true;
        if (options_.cleanlyShutDown.count(UpperAscii(database.name)) == 0) return false;
        const std::string content = std::string(kLogMarker) + "database: " + database.name + "\n";
        return CreateNewFile(OnDisk(database.logPath), content) == 0;
    };
    LiveState state = LiveState::Online;
    if ((stored & status::kOffline) != 0) {
        state = LiveState::Offline;
    } else if (!database.dataPath.empty()) {  // the system databases' files are not modelled
        const bool dataOpens = RegularFileExists(OnDisk(database.dataPath)) &&
                               !PrimaryFileRefusal(database.name, database.dataPath).has_value() &&
                               !DataFilesRefusal(database).has_value();
        // A primary file that opens gives its tables again; otherwise they stay as the state kept them.
        if (dataOpens && database.attached == AttachedContent::File) TakeUpTables(database);
        if (!dataOpens) {
            state = notRecovered;
        } else if ((stored & status::kEmergency) != 0) {
            state = LiveState::Emergency;
        } else if (!logOpens()) {
            state = notRecovered;
        } else if ((stored & status::kNotRecovered) != 0) {
            state = LiveState::Suspect;
        }
    }
    if (Later()) {
        SetLive(database, state);
    } else {
        database.live = state;
    }
}

}  // namespace quenlor::testserver
