// A database's several files: the list a primary data file keeps of them (DBCC CHECKPRIMARYFILE), a
// CREATE DATABASE of several files, what the server checks of the other data files when it opens or
// attaches a database, and the one log that a rebuilt log leaves.

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "testserver/boot_page.h"
#include "testserver/catalogue.h"
#include "testserver/primary_file_list.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

// Windows' answer for a file that is not there, as the server words it in 5120.
constexpr std::string_view kFileNotFoundNumber = "2";
constexpr std::string_view kFileNotFound = "2(The system cannot find the file specified.)";
// sysfiles' status bits of a file: 0x2 a disk file, 0x40 a log.
constexpr std::int64_t kDataFileStatus = 0x2;
constexpr std::int64_t kLogFileStatus = 0x42;
// The server's collation, as the login's ENVCHANGE gives it.
constexpr std::string_view kCollation = "Chinese_PRC_CI_AS";

// The name at the end of a path, written with either separator.
std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The database the stand-in's own stub names ("database: NAME" after its marker), or empty.
std::string StubDatabaseName(const std::string& onDisk) {
    std::ifstream in(onDisk, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line + "\n" != kStubMarker) return {};
    if (!std::getline(in, line) || !line.starts_with("database: ")) return {};
    return line.substr(10);
}

// What a primary data file says of its database, as DBCC CHECKPRIMARYFILE reads it.
struct PrimaryListing {
    std::string database;
    int version = 0;
    std::vector<ListedFile> files;  // its own list, or the primary and one log beside it
};

PrimaryListing ReadListing(const std::string& path, const std::string& onDisk, const PrimaryFileFacts& facts,
                           int ownVersion) {
    PrimaryListing listing;
    if (facts.fileHeader) {
        listing.database = facts.name;
        listing.version = facts.version;
    } else {
        // A headerless file (the leniency for test files): the stand-in's stub names its database; any
        // other file is taken for the primary of the database it is named after, at the server's own
        // version.
        listing.database = StubDatabaseName(onDisk);
        if (listing.database.empty()) {
            listing.database = FileNameOf(path);
            if (const std::size_t dot = listing.database.rfind('.'); dot != std::string::npos && dot > 0) {
                listing.database.resize(dot);
            }
        }
        listing.version = ownVersion;
    }
    if (const std::optional<FileListBlock> block = ReadFileListBlock(onDisk); block && !block->files.empty()) {
        listing.files = block->files;
    } else {
        listing.files = {{1, listing.database, path, false},
                         {2, listing.database + "_log", FolderOf(path) + listing.database + "_log.ldf", true}};
    }
    return listing;
}

// The primary's own list when it has one, with the mark of its database.
std::optional<FileListBlock> OwnList(const std::string& onDisk) {
    std::optional<FileListBlock> block = ReadFileListBlock(onDisk);
    if (block && block->files.empty()) return std::nullopt;  // a secondary's mark, not a list
    return block;
}

}  // namespace

std::vector<CatalogueFile> OneFileLayout(const std::string& name, const std::string& dataPath,
                                         const std::string& logPath) {
    return {{1, name, dataPath, false}, {2, name + "_log", logPath, true}};
}

bool Catalogue::SamePath(const std::string& a, const std::string& b) const {
    if (EqualIgnoringCase(a, b)) return true;
    const std::string left = OnDisk(a);
    return !left.empty() && EqualIgnoringCase(left, OnDisk(b));
}

// DBCC CHECKPRIMARYFILE (N'path', 3): the primary file's list of its database's files; (N'path', 2):
// the database's name, version and collation. The file need not belong to any database of the server.
StatementOutcome Catalogue::Run(const DbccCheckPrimaryFile& statement, Session&) {
    if (statement.option != 2 && statement.option != 3) {
        return Failure(msg::kNotSupported, {"DBCC CHECKPRIMARYFILE with an option other than 2 or 3"});
    }
    const std::string onDisk = ResolveIgnoringCase(OnDisk(statement.path));
    if (onDisk.empty() || !RegularFileExists(onDisk)) {
        return Failure(msg::kCannotOpenFile, {statement.path, kFileNotFoundNumber, kFileNotFound});
    }
    const PrimaryFileFacts facts = ReadPrimaryFileFacts(onDisk);
    if (facts.fileHeader && (facts.fileId != 1 || !facts.bootPage)) {
        return Failure(msg::kNotPrimaryFile, {statement.path});
    }
    const PrimaryListing listing =
        ReadListing(statement.path, onDisk, facts, DatabaseVersionsOf(options_.productVersion).own);
    ResultSet results;
    if (statement.option == 3) {
        results.columns = {{"status", true, 4}, {"fileid", true, 4}, {"name", false, 256}, {"filename", false, 520}};
        for (const ListedFile& file : listing.files) {
            results.rows.push_back({file.log ? kLogFileStatus : kDataFileStatus, std::int64_t{file.fileId},
                                    file.logicalName, file.path});
        }
    } else {
        results.columns = {{"property", false, 256}, {"value", false, 256}};
        results.rows = {{std::string("Database name"), listing.database},
                        {std::string("Database version"), std::to_string(listing.version)},
                        {std::string("Collation"), std::string(kCollation)}};
    }
    StatementOutcome outcome;
    outcome.rowCount = static_cast<std::int64_t>(results.rows.size());
    outcome.results = std::move(results);
    return outcome;
}

// Every file of the statement is checked before any is created, then each is created as a stub of
// the server's own; one that cannot be created takes the ones created before it away again.
StatementOutcome Catalogue::CreateWithFiles(const CreateDatabase& statement) {
    const std::string& name = statement.database;
    const std::string dataPath = statement.dataFiles.front().path;
    const std::string logPath = statement.logFile ? statement.logFile->path
                                : Later()         ? DefaultLogPath(name, dataPath)
                                                  : FolderOf(dataPath) + name + "_log.ldf";
    // File ids: 1 the primary, 2 the first log, then the other data files and the other logs in order.
    std::vector<CatalogueFile> files = OneFileLayout(name, dataPath, logPath);
    int id = 3;
    for (std::size_t i = 1; i < statement.dataFiles.size(); ++i) {
        files.push_back({id++, statement.dataFiles[i].logicalName, statement.dataFiles[i].path, false});
    }
    for (const FileSpec& log : statement.moreLogFiles) files.push_back({id++, log.logicalName, log.path, true});
    // The order the statement names them in: the data files, then the logs.
    std::vector<const CatalogueFile*> named;
    for (const CatalogueFile& file : files) {
        if (!file.log) named.push_back(&file);
    }
    for (const CatalogueFile& file : files) {
        if (file.log) named.push_back(&file);
    }

    StatementOutcome outcome;
    const auto fail = [&](ServerMessage reason) {
        outcome.messages.push_back(std::move(reason));
        outcome.messages.push_back(Message(msg::kCreateDatabaseFailed));
        outcome.failed = true;
        return outcome;
    };
    for (const CatalogueFile* file : named) {
        if (EntryExists(OnDisk(file->path))) return fail(Message(msg::kFileExists, {file->path}));
    }
    std::vector<std::string> created;
    for (const CatalogueFile* file : named) {
        const std::string content = std::string(file->log ? kLogMarker : kStubMarker) + "database: " + name + "\n";
        if (const int error = CreateNewFile(OnDisk(file->path), content); error != 0) {
            for (const std::string& path : created) ::unlink(OnDisk(path).c_str());
            const auto [number, text] = WindowsFileError(error);
            return fail(Message(msg::kCreateFileError, {std::to_string(number), text, file->path}));
        }
        created.push_back(file->path);
    }
    Database database{name, status::kNewDatabase, dataPath, logPath, AttachedContent::None, "", LiveState::Online};
    database.files = std::move(files);
    Register(std::move(database));
    return outcome;
}

// The server opens every data file at the path the catalogue holds. A real primary file (one with a
// file header page) must list the same data files, by file id (and by path with
// --layout-checks-paths), as the catalogue (one without a list stands for the primary alone); each other data file with a file header must carry
// its own file id and no other database's mark. Headerless files (the server's stubs, plain test
// bytes) are taken as they are.
std::optional<ServerMessage> Catalogue::DataFilesRefusal(const Database& database) const {
    for (const CatalogueFile& file : database.files) {
        if (file.log || file.id == 1) continue;
        if (!RegularFileExists(OnDisk(file.path))) {
            return Message(msg::kCannotOpenFile, {file.path, kFileNotFoundNumber, kFileNotFound});
        }
    }
    const std::string primary = ResolveIgnoringCase(OnDisk(database.dataPath));
    const std::optional<FileListBlock> list = OwnList(primary);
    if (ReadPrimaryFileFacts(primary).fileHeader) {
        std::vector<ListedFile> listed;
        if (list) {
            std::copy_if(list->files.begin(), list->files.end(), std::back_inserter(listed),
                         [](const ListedFile& file) { return !file.log; });
        } else {
            listed.push_back({1, "", "", false});  // no recorded path to compare
        }
        const auto registered = std::count_if(database.files.begin(), database.files.end(),
                                              [](const CatalogueFile& file) { return !file.log; });
        if (static_cast<std::size_t>(registered) != listed.size()) return Message(msg::kFilesDoNotMatch);
        for (const ListedFile& file : listed) {
            const auto match = std::find_if(database.files.begin(), database.files.end(), [&](const CatalogueFile& f) {
                return !f.log && f.id == file.fileId;
            });
            if (match == database.files.end()) return Message(msg::kFilesDoNotMatch);
            if (options_.choices.layoutChecksPaths && !file.path.empty() && !SamePath(file.path, match->path))
                return Message(msg::kFilesDoNotMatch);
        }
    }
    for (const CatalogueFile& file : database.files) {
        if (file.log || file.id == 1) continue;
        const std::string onDisk = ResolveIgnoringCase(OnDisk(file.path));
        const PrimaryFileFacts facts = ReadPrimaryFileFacts(onDisk);
        if (!facts.fileHeader) continue;
        if (facts.fileId != file.id) return Message(msg::kFilesDoNotMatch);
        const std::optional<FileListBlock> mark = ReadFileListBlock(onDisk);
        if (mark && list && mark->database != list->database) return Message(msg::kFilesDoNotMatch);
    }
    return std::nullopt;
}

// The first FILENAME clause is the primary. Every other data file of the primary's list is looked for at
// the path of a later clause that names a file of the same name (the last part of the path,
// compared ignoring case), else at its recorded path. A clause that names no file of the list is a
// file of another database; a clause that names one of the list's logs is passed over, as the log is
// rebuilt.
std::optional<ServerMessage> Catalogue::AttachedDataFiles(const CreateDatabase& statement,
                                                          std::vector<CatalogueFile>& found,
                                                          std::string& oldLogPath) const {
    const std::string& name = statement.database;
    const std::string& primaryPath = statement.dataFiles.front().path;
    const std::string primary = ResolveIgnoringCase(OnDisk(primaryPath));
    const std::optional<FileListBlock> list = OwnList(primary);
    std::vector<ListedFile> listed{{1, name, primaryPath, false},
                                   {2, name + "_log", FolderOf(primaryPath) + name + "_log.ldf", true}};
    if (list) listed = list->files;
    oldLogPath = FolderOf(primaryPath) + name + "_log.ldf";
    if (const auto log = std::find_if(listed.begin(), listed.end(), [](const ListedFile& f) { return f.log; });
        list && log != listed.end()) {
        oldLogPath = log->path;
    }
    std::map<int, std::string> named;
    for (std::size_t i = 1; i < statement.dataFiles.size(); ++i) {
        const std::string& path = statement.dataFiles[i].path;
        const auto match = std::find_if(listed.begin(), listed.end(), [&](const ListedFile& file) {
            return file.fileId != 1 && EqualIgnoringCase(FileNameOf(file.path), FileNameOf(path));
        });
        if (match == listed.end()) return Message(msg::kFilesDoNotMatch);
        if (!match->log) named[match->fileId] = path;
    }
    found = {{1, name, primaryPath, false}};
    for (const ListedFile& file : listed) {
        if (file.log || file.fileId == 1) continue;
        const auto clause = named.find(file.fileId);
        const std::string path = clause != named.end() ? clause->second : file.path;
        if (!RegularFileExists(OnDisk(path))) {
            return Message(msg::kCannotOpenFile, {path, kFileNotFoundNumber, kFileNotFound});
        }
        const std::string onDisk = ResolveIgnoringCase(OnDisk(path));
        const PrimaryFileFacts facts = ReadPrimaryFileFacts(onDisk);
        if (facts.fileHeader && facts.fileId != file.fileId) return Message(msg::kFilesDoNotMatch);
        const std::optional<FileListBlock> mark = ReadFileListBlock(onDisk);
        if (mark && list && mark->database != list->database) return Message(msg::kFilesDoNotMatch);
        found.push_back({file.fileId, file.logicalName, path, false});
    }
    return std::nullopt;
}

void Catalogue::KeepOneLog(Database& database, const std::string& logPath) {
    database.logPath = logPath;
    std::erase_if(database.files, [](const CatalogueFile& file) { return file.log; });
    // The log is file 2, unless a data file has that id (a list of another server's making).
    int id = 2;
    if (std::any_of(database.files.begin(), database.files.end(), [](const CatalogueFile& f) { return f.id == 2; })) {
        for (const CatalogueFile& file : database.files) id = std::max(id, file.id + 1);
    }
    database.files.push_back({id, database.name + "_log", logPath, true});
    std::sort(database.files.begin(), database.files.end(),
              [](const CatalogueFile& a, const CatalogueFile& b) { return a.id < b.id; });
}

}  // namespace quenlor::testserver
