// The checks before anything is touched, and the RunSetup they give.

#include "repair/setup/preflight.h"

#include "platform/errors.h"
#include "repair/telling/connection_texts.h"
#include "repair/setup/data_file_check.h"
#include "repair/telling/data_file_texts.h"
#include "repair/setup/database_files.h"
#include "repair/setup/name_derivation.h"
#include "repair/server/repair_statements.h"
#include "repair/telling/repair_texts.h"
#include "repair/telling/refusal_texts.h"
#include "repair/files/safety_copy.h"
#include "repair/telling/text_parts.h"

#include <algorithm>

namespace quenlor {

using namespace RepairText;

namespace {

// The last major version of the 2000 generation and of the servers the later procedure knows.
constexpr long kLastServer2000MajorVersion = 8;
constexpr long kLastLaterServerMajorVersion = 16;

// The major number of a product version such as "8.00.2039": digits, then dot-separated groups
// of digits.
std::optional<long> MajorVersion(std::string_view version) {
    const std::size_t dot = version.find('.');
    for (std::size_t start = 0; start <= version.size();) {
        const std::size_t end = std::min(version.find('.', start), version.size());
        if (!Number(version.substr(start, end - start))) return std::nullopt;
        start = end + 1;
    }
    return Number(version.substr(0, dot == std::string_view::npos ? version.size() : dot));
}

// The live states, from 2005 on, of a database whose start could not recover it.
bool OutOfServiceLater(std::string_view state) {
    return state == "RECOVERY_PENDING" || state == "SUSPECT" || state == "EMERGENCY";
}

// What an obstacle found on the file system means, with the data file and its folder named, and the
// remedy.
std::string ExplainObstacle(const FileObstacle& obstacle, std::string_view dataFile, std::string_view folder) {
    switch (obstacle.kind) {
    case FileObstacle::Kind::Unreadable: return RefusalText::FolderUnreadable(folder);
    case FileObstacle::Kind::FolderNotWritable: return RefusalText::FolderNotWritable(folder);
    case FileObstacle::Kind::OwnerCannotRead: return RefusalText::OwnerCannotRead(obstacle.account, folder);
    case FileObstacle::Kind::ReadOnly: return RefusalText::DataFileReadOnly(dataFile);
    case FileObstacle::Kind::ServerAccountCannot: return RefusalText::ServerAccountCannot(obstacle.account, dataFile, folder);
    case FileObstacle::Kind::Compressed: return RefusalText::DataFileCompressed(dataFile);
    case FileObstacle::Kind::NetworkPath: return RefusalText::DataFileOnNetworkPath(dataFile);
    }
    return RefusalText::FolderUnreadable(folder);
}

}  // namespace

std::optional<std::string> InPlaceStop(const InPlaceFacts& facts, std::string_view databaseName) {
    if (facts.inGroup) return RefusalText::DatabaseInGroup(databaseName);
    if (facts.mirrored) return RefusalText::DatabaseMirrored(databaseName);
    return std::nullopt;
}

std::vector<std::string> InPlaceCautions(const InPlaceFacts& facts, std::string_view databaseName) {
    std::vector<std::string> cautions;
    if (facts.encrypted) cautions.push_back(RefusalText::EncryptedCaution(databaseName));
    for (const std::string& path : facts.containers) cautions.push_back(RefusalText::ContainerCaution(databaseName, path));
    return cautions;
}

bool IsServersOwnMachine(std::string_view serverName, std::string_view machineName) {
    const std::string_view host = serverName.substr(0, std::min(serverName.find_first_of(",\\"), serverName.size()));
    if (host.empty() || host == "." || EqualIgnoringLetterCase(host, "(local)") || EqualIgnoringLetterCase(host, "localhost") ||
        host == "::1" || host.starts_with("127."))
        return true;
    return !machineName.empty() && EqualIgnoringLetterCase(host, machineName);
}

ConnectionSecurity SecurityOf(const RunRequest& request) {
    ConnectionSecurity security;
    security.requireEncryption = request.requireEncryption;
    security.certificateAuthorities = request.certificateAuthorities;
    security.trustAsked = request.trustServerCertificate == true;
    // A file of authorities asks for the check; a self-signed certificate on this machine is trusted.
    security.trustServerCertificate = request.trustServerCertificate.value_or(
        request.certificateAuthorities.empty() && IsServersOwnMachine(request.serverName, request.machineName));
    return security;
}

std::string RunConnectionString(const RunRequest& request) {
    return BuildConnectionString(request.serverName, request.login, request.password.Reveal(), SecurityOf(request));
}

ServerGeneration GenerationOf(std::string_view version) {
    const std::optional<long> major = MajorVersion(version);
    if (!major) return {};
    if (*major > kLastLaterServerMajorVersion) return {std::nullopt, true};
    return {*major > kLastServer2000MajorVersion ? Procedure::LaterServer : Procedure::Server2000, false};
}

std::optional<std::string> MissingRegisteredLog(const std::vector<RegisteredFile>& registered,
                                                std::string_view databaseName, std::string_view dataFilePath,
                                                const FileSystem& files) {
    bool dataFileIsItsOwn = false;
    std::string logPath;
    for (const RegisteredFile& file : registered) {
        if (!EqualIgnoringLetterCase(file.database, databaseName)) continue;
        if (file.kind == RegisteredFile::Kind::Data && SameServerPath(file.path, dataFilePath)) dataFileIsItsOwn = true;
        if (file.kind == RegisteredFile::Kind::Log) logPath = file.path;
    }
    if (!dataFileIsItsOwn || logPath.empty() || files.Exists(logPath)) return std::nullopt;
    return logPath;
}

std::vector<StubFile> StubSecondariesOf(const RunSetup& setup, std::string_view databaseName) {
    const std::string name(databaseName);
    std::vector<StubFile> stub;
    const std::vector<DatabaseFile> secondaries = setup.layout.Secondaries();
    for (std::size_t i = 0; i < setup.paths.secondaries.size() && i < secondaries.size(); ++i) {
        std::string logical = secondaries[i].logicalName;
        if (logical.empty() || EqualIgnoringLetterCase(logical, name) || EqualIgnoringLetterCase(logical, name + "_log"))
            logical = name + "_" + std::to_string(secondaries[i].fileId);
        stub.push_back({std::move(logical), setup.paths.secondaries[i].path});
    }
    return stub;
}

void LogIn(Query& query, const RunRequest& request) {
    query.SetConnectionString(RunConnectionString(request));
    query.Open();
}

// A wrong password, an unreachable server or a server the repair does not fit is found before
// any file is touched.
std::optional<RunSetup> Preflight::Run() {
    // What the file system already tells stops the run before the server is asked.
    if (const std::vector<FileObstacle> obstacles = files_.ObstaclesFor(request_.dataFilePath); !obstacles.empty()) {
        for (const FileObstacle& obstacle : obstacles)
            notice_.Tell(ExplainObstacle(obstacle, request_.dataFilePath, FolderOf(request_.dataFilePath)));
        return std::nullopt;
    }
    front_.ShowStatus(Fixed(kStatusServerCheck));
    StepRunner::Step step = steps_.Start(RunStep::ServerCheck);
    try {
        LogIn(steps_.query(), request_);
    } catch (const Exception& error) {
        TellConnectionFailure(error.what());
        return std::nullopt;
    }

    if (request_.requireEncryption && !SessionIsEncrypted()) return std::nullopt;
    RunSetup setup;
    bool nameTaken = false;
    if (!ReadServer(setup, nameTaken) || !LoginHasTheRights(setup) || !ReadRegisteredFiles(setup)) return std::nullopt;
    if (const std::optional<RepairJournal> journal = JournalToFinish()) {
        setup.cutShort = CutShort(*journal, setup, nameTaken);
        if (!setup.cutShort) return std::nullopt;
    } else if (nameTaken) {
        // A database of that name is a stop unless it is the one to repair where the server keeps it.
        setup.inPlace = InPlace(setup);
        if (!setup.inPlace) {
            notice_.Tell(DatabaseAlreadyExists(request_.databaseName));
            return std::nullopt;
        }
        if (const std::optional<std::string> stop = InPlaceStop(*setup.inPlace, request_.databaseName)) {
            notice_.Tell(*stop);
            return std::nullopt;
        }
    }
    // The run cut short chose its paths; the moves it made are found where it put them.
    setup.paths = setup.cutShort ? PathsOfCutShortRun(request_.dataFilePath, request_.databaseName,
                                                      setup.cutShort->journal, report_.started)
                                 : PathsOfRun(request_.dataFilePath, request_.databaseName, report_.started,
                                              setup.inPlace ? std::optional(setup.inPlace->registeredLogPath)
                                                            : std::nullopt);
    // An undo asked for in advance never turns into a repair.
    if (!setup.cutShort && AnsweredInAdvance(Question::UndoCutShortRun)) {
        notice_.Tell(std::string(kNothingToUndo));
        return std::nullopt;
    }
    setup.layout = LayoutOf(setup);
    if (!NoDatabaseUsesTheFiles(setup) || !EveryDataFileInReach(setup)) return std::nullopt;
    // The run's own moves and copies take the database's other files with them; in place nothing
    // moves, and only the data files are copied.
    if (!setup.cutShort) {
        std::vector<std::string> secondaries;
        std::vector<std::string> logs;
        for (const DatabaseFile& file : setup.layout.files) {
            if (file.path.empty() || file.primary || (file.log && setup.inPlace)) continue;
            (file.log ? logs : secondaries).push_back(file.path);
        }
        AddOtherFiles(setup.paths, secondaries, logs, files_);
    }
    if (setup.cutShort && !ChooseHowToFinish(*setup.cutShort, setup.paths.journal)) return std::nullopt;
    // An undo repairs nothing: the file's verdict does not matter to it.
    if ((!setup.cutShort || !setup.cutShort->undo) && !DataFileFitsTheServer(setup)) return std::nullopt;
    if (!setup.cutShort) SayLayout(setup.layout);
    if (setup.inPlace) {
        // The cautions come first, so that the question stays the last line, where the answer goes.
        std::vector<std::string> question = InPlaceCautions(*setup.inPlace, request_.databaseName);
        question.push_back(ContinueInPlaceQuestion(request_.databaseName, setup.inPlace->state));
        if (!Answer(Question::ContinueInPlace, JoinAll(question, "\n"))) return std::nullopt;
    }
    setup.safetyCopy = request_.safetyCopy || setup.copyRequired;
    FreeNames(setup);
    step.Done();
    return setup;
}

// The names the run takes that depend on what the folders hold, chosen once here, with nothing
// touched yet: the report's first free name and each safety copy's, so that the plan names them.
void Preflight::FreeNames(RunSetup& setup) const {
    RunPaths& paths = setup.paths;
    paths.report = FreeNumberedPath(paths.reportBase, ".txt", files_);
    if (!setup.safetyCopy) return;
    paths.copies.push_back(SafetyCopyPlaceFor(paths.dataFile, files_));
    for (const FilePlace& secondary : paths.secondaries) paths.copies.push_back(SafetyCopyPlaceFor(secondary.path, files_));
}

// --encrypt: the session's encryption is the first thing read, and a session that is not encrypted, or
// one that cannot say, is left before anything else is sent.
bool Preflight::SessionIsEncrypted() {
    const std::vector<ReadSet> sets = steps_.ReadAll({BuildSessionEncryptionRead()});
    const ReadValue encrypted = FirstValue(sets.front(), "");
    if (!encrypted.value || encrypted.value->empty()) {
        notice_.Tell(ConnectionText::kEncryptionUnconfirmed.str());
        return false;
    }
    if (!EqualIgnoringLetterCase(*encrypted.value, "TRUE")) {
        notice_.Tell(ConnectionText::kNotEncryptedRefused.str());
        return false;
    }
    return true;
}

// What the report says of the server's certificate: trusted without a check (on this machine, or as
// asked), or checked against the system's authorities or the given ones.
static std::string CertificateSaid(const RunRequest& request) {
    const ConnectionSecurity security = SecurityOf(request);
    if (!security.trustServerCertificate) {
        return security.certificateAuthorities.empty()
                   ? ConnectionText::kCertificateChecked.str()
                   : ConnectionText::CertificateCheckedAgainst(security.certificateAuthorities);
    }
    return request.trustServerCertificate == true ? ConnectionText::kCertificateTrustedAsked.str()
                                          : ConnectionText::kCertificateTrustedHere.str();
}

// The tool's explanation of a failed connection or login first, the driver's own words beneath: FreeTDS
// names another product in some ("Adaptive Server"), which must never stand alone.
void Preflight::TellConnectionFailure(const std::string& error) {
    const ConnectionSecurity security = SecurityOf(request_);
    const std::vector<std::string> explained = ExplainConnectionFailure(
        steps_.query().Messages(), {!security.trustServerCertificate, security.requireEncryption});
    if (explained.empty()) {
        notice_.TellServerError(error);
        return;
    }
    std::vector<std::string> said;
    for (const ServerMessage& message : steps_.query().Messages()) {
        if (!message.text.empty() && std::find(said.begin(), said.end(), message.text) == said.end())
            said.push_back(message.text);
    }
    if (said.empty()) said.push_back(error);
    std::vector<std::string> lines = explained;
    lines.push_back(Join(ConnectionText::kDriverSaid, JoinAll(said, "; ")));
    notice_.Tell(JoinAll(lines, "\n"));
    notice_.errorDisplay = true;
}

// The version and the existing databases decide whether the repair may touch any file, and which
// procedure fits the server.
bool Preflight::ReadServer(RunSetup& setup, bool& nameTaken) {
    try {
        steps_.Execute(BuildServerCheck(request_.databaseName));
    } catch (const Exception& error) {
        notice_.Tell(Join(kServerCheckFailed, error.what()));
        return false;
    }
    const std::vector<ResultSet>& sets = steps_.ResultSets();
    const std::optional<std::string> version = FirstText(sets, 0);
    const ServerGeneration generation = version ? GenerationOf(*version) : ServerGeneration{};
    if (generation.tooNew) {
        notice_.Tell(ServerVersionNotSupported(*version));
        return false;
    }
    if (!generation.procedure) {
        std::string text(kVersionUnreadable);
        if (version) text += Join(kVersionAsRead, *version);
        notice_.Tell(text);
        return false;
    }
    setup.procedure = *generation.procedure;
    setup.serverVersion = *version;
    if (sets.size() < 2) {
        notice_.Tell(Join(kServerCheckFailed, NoResultFrom("master..sysdatabases")));
        return false;
    }
    nameTaken = !sets[1].rows.empty();
    return true;
}

// The login's rights are read with the first reads, and the connection's encryption from 2005 on: a
// login without sysadmin stops the run before the first statement that would need it. A server that
// does not answer a read is not judged by it.
bool Preflight::LoginHasTheRights(const RunSetup& setup) {
    const bool later = setup.procedure == Procedure::LaterServer;
    std::vector<std::string> reads = {BuildLoginRightsRead(later)};
    if (later) reads.push_back(BuildSessionEncryptionRead());
    const std::vector<ReadSet> sets = steps_.ReadAll(reads);
    const auto answer = [&sets](std::size_t read, std::size_t column) -> std::optional<std::string> {
        if (read >= sets.size() || !sets[read].set || sets[read].set->rows.empty() ||
            sets[read].set->rows.front().size() <= column)
            return std::nullopt;
        return sets[read].set->rows.front()[column];
    };
    if (later) {
        const std::optional<std::string> encrypted = answer(1, 0);
        if (encrypted) {
            report_.connection = EqualIgnoringLetterCase(*encrypted, "TRUE") ? ConnectionText::kSessionEncrypted.str()
                                                                             : ConnectionText::kLoginOnlyEncrypted.str();
        }
    } else {
        report_.connection = ConnectionText::kEncryptionUnknown.str();
    }
    if (!report_.connection.empty()) report_.connection += CertificateSaid(request_);
    if (answer(0, 0) != "0") return true;
    notice_.Tell(later ? ConnectionText::NotSysadminLater(request_.login, answer(0, 1) != "0")
                       : ConnectionText::NotSysadmin2000(request_.login));
    return false;
}

// Every file the server has registered; the run stops when the server cannot say.
bool Preflight::ReadRegisteredFiles(RunSetup& setup) {
    const bool later = setup.procedure == Procedure::LaterServer;
    // The primary file's own list of files comes in the same round trip; a server that cannot read
    // it leaves the run with the primary and one log.
    const std::vector<ReadSet> reads = steps_.ReadAll(
        {later ? BuildRegisteredFilesReadLater() : BuildRegisteredFilesRead2000(),
         BuildPrimaryFileListRead(request_.dataFilePath)});
    if (!reads[0].set || reads[0].set->columns.size() < 3) {
        notice_.Tell(Join(kServerCheckFailed, !reads[0].problem.empty()
                                                   ? reads[0].problem
                                                   : NoResultFrom(later ? "sys.master_files" : "master..sysaltfiles")));
        return false;
    }
    if (reads[1].set) listed_ = FilesOfPrimaryList(*reads[1].set);
    for (const std::vector<std::string>& row : reads[0].set->rows) {
        // sysaltfiles.filename is nchar(260): the path is padded with blanks.
        std::string_view path = row[1];
        if (!later) path = path.substr(0, path.find_last_not_of(' ') + 1);
        // A 2000-generation server numbers the primary data file 1 and the log 2; from 2005 on a
        // data file is type 0, a log type 1 and a FILESTREAM or memory-optimized data container type 2
        // (the file's own header says whether a data file is primary).
        const RegisteredFile::Kind kind = later ? (row[2] == "1"   ? RegisteredFile::Kind::Log
                                                  : row[2] == "0" ? RegisteredFile::Kind::Data
                                                  : row[2] == "2" ? RegisteredFile::Kind::Container
                                                                  : RegisteredFile::Kind::Other)
                                                : (row[2] == "2" ? RegisteredFile::Kind::Log
                                                   : row[2] == "1" ? RegisteredFile::Kind::Data
                                                                   : RegisteredFile::Kind::Other);
        setup.registered.push_back({row[0], std::string(path), kind});
    }
    return true;
}

// The database of the chosen name is repaired where it is when its primary file is the chosen data
// file, its log is missing at the registered path, and it is out of service: from 2005 on by its
// state; on a 2000-generation server by its stored status (emergency or suspect) while the server
// does not call it ONLINE.
std::optional<InPlaceFacts> Preflight::InPlace(const RunSetup& setup) {
    const std::string& name = request_.databaseName;
    const std::optional<std::string> logPath =
        MissingRegisteredLog(setup.registered, name, request_.dataFilePath, files_);
    if (!logPath) return std::nullopt;

    if (setup.procedure == Procedure::LaterServer) {
        // What may keep the server from the rebuild is asked in the same round trip.
        std::vector<std::string> reads = {BuildStateRead(name)};
        const std::vector<std::string> obstacles =
            BuildRebuildObstaclesRead(name, MajorVersion(setup.serverVersion).value_or(0));
        reads.insert(reads.end(), obstacles.begin(), obstacles.end());
        const std::vector<ReadSet> sets = steps_.ReadAll(reads);
        const ReadValue live = FirstValue(sets[0], "");
        if (!live.value || !OutOfServiceLater(*live.value)) return std::nullopt;
        InPlaceFacts facts{.state = *live.value, .registeredLogPath = *logPath};
        // A view the server could not answer says nothing; the server's own refusal is explained later.
        const auto answer = [&sets](std::size_t read, std::size_t column) {
            const ReadSet& set = sets[read];
            if (!set.set || set.set->rows.empty() || set.set->rows.front().size() <= column) return std::string();
            return set.set->rows.front()[column];
        };
        if (sets.size() > 1) facts.mirrored = !answer(1, 0).empty();
        if (sets.size() > 2) {
            facts.encrypted = answer(2, 0) == "1";
            facts.inGroup = !answer(2, 1).empty();
        }
        for (const RegisteredFile& file : setup.registered) {
            if (file.kind == RegisteredFile::Kind::Container && EqualIgnoringLetterCase(file.database, name))
                facts.containers.push_back(file.path);
        }
        return facts;
    }
    const ReadValue status = steps_.Read(BuildStatusRead(name), "");
    const ReadValue live = steps_.Read(BuildLiveStateRead(name), "");
    const std::optional<long> bits = NumberIn(status);
    if (!bits || !live.value || *live.value == kOnline) return std::nullopt;
    if ((*bits & kEmergencyStatusBit) != 0 && *live.value != "OFFLINE")
        return InPlaceFacts{.state = "EMERGENCY", .registeredLogPath = *logPath};
    if ((*bits & (kEmergencyStatusBit | kSuspectStatusBit)) != 0 || *live.value == "SUSPECT")
        return InPlaceFacts{.state = *live.value, .registeredLogPath = *logPath};
    return std::nullopt;
}

// The journal of a run cut short once the server had created its stub, which putting the files back
// cannot undo: the stub's file holds the data file's path, or the data file is back under the
// stub's registration. A run cut short before that is for the put-back at the choice of the file.
std::optional<RepairJournal> Preflight::JournalToFinish() const {
    const std::optional<std::string> text = files_.ReadText(JournalPathFor(request_.dataFilePath));
    std::optional<RepairJournal> journal = text ? ParseJournal(*text) : std::nullopt;
    if (!journal || !SameServerPath(journal->dataFilePath, request_.dataFilePath) || !ServerActedOn(*journal, files_))
        return std::nullopt;
    return journal;
}

// The run cut short is finished only on the database it created: registered under its name on
// exactly the journal's data files and log, and nothing else. Anything else is left alone.
std::optional<CutShortRun> Preflight::CutShort(const RepairJournal& journal, const RunSetup& setup, bool nameTaken) {
    if (!EqualIgnoringLetterCase(journal.databaseName, request_.databaseName)) {
        notice_.Tell(CutShortRunOfAnotherName(journal.databaseName));
        return std::nullopt;
    }
    bool dataFile = false;
    bool log = false;
    bool other = false;
    std::vector<bool> secondaries(journal.secondaries.size(), false);
    for (const RegisteredFile& file : setup.registered) {
        if (!EqualIgnoringLetterCase(file.database, journal.databaseName)) continue;
        // A 2000-generation server's catalogue tells only the primary and the first log apart.
        const auto secondary = std::find_if(journal.secondaries.begin(), journal.secondaries.end(),
                                            [&file](const FilePlace& place) { return SameServerPath(file.path, place.path); });
        const std::size_t index = static_cast<std::size_t>(secondary - journal.secondaries.begin());
        if (file.kind == RegisteredFile::Kind::Data && SameServerPath(file.path, journal.dataFilePath) && !dataFile) {
            dataFile = true;
        } else if (file.kind == RegisteredFile::Kind::Log && SameServerPath(file.path, journal.logPath) && !log) {
            log = true;
        } else if (secondary != journal.secondaries.end() && file.kind != RegisteredFile::Kind::Log && !secondaries[index]) {
            secondaries[index] = true;
        } else {
            other = true;
        }
    }
    if (std::find(secondaries.begin(), secondaries.end(), false) != secondaries.end()) other = true;
    if (!nameTaken || !dataFile || !log || other) {
        notice_.Tell(CutShortDatabaseNotItsOwn(journal.databaseName, nameTaken));
        return std::nullopt;
    }
    const bool parked = files_.Exists(journal.parkedPath);
    if (!parked && !files_.Exists(journal.dataFilePath)) {
        notice_.Tell(Join(kCutShortDataFileMissing, journal.parkedPath));
        return std::nullopt;
    }
    return CutShortRun{journal, !parked};
}

// A database registered under another name on the data file's or the log's path still has the
// file open: on Linux a rename would not stop the server writing to it. Paths are compared as the
// server's platform compares them, here in the tool, whatever the server's collation. The
// database repaired in place is the one that may use them.
bool Preflight::NoDatabaseUsesTheFiles(const RunSetup& setup) {
    const std::pair<const std::string*, std::string (*)(const std::string_view&)> paths[] = {
        {&setup.paths.dataFile, &DataFileInUse<std::string_view>}, {&setup.paths.log, &LogFileInUse<std::string_view>}};
    for (const auto& [path, inUse] : paths) {
        for (const RegisteredFile& file : setup.registered) {
            if ((setup.inPlace || setup.cutShort) && EqualIgnoringLetterCase(file.database, request_.databaseName))
                continue;
            if (SameServerPath(file.path, *path)) {
                notice_.Tell(inUse(file.database));
                return false;
            }
        }
    }
    return true;
}

// A database repaired in place has the files the server registered for it; any other the files its
// primary lists, where the server could read that list. A run cut short keeps its own files.
DatabaseLayout Preflight::LayoutOf(const RunSetup& setup) const {
    if (setup.cutShort) return {};
    if (setup.inPlace) {
        std::vector<DatabaseFile> registered;
        for (const RegisteredFile& file : setup.registered) {
            if (!EqualIgnoringLetterCase(file.database, request_.databaseName)) continue;
            if (file.kind != RegisteredFile::Kind::Data && file.kind != RegisteredFile::Kind::Log) continue;
            const bool primary = file.kind == RegisteredFile::Kind::Data && SameServerPath(file.path, request_.dataFilePath);
            registered.push_back({0, primary, {}, file.path, {}, file.kind == RegisteredFile::Kind::Log});
        }
        return RegisteredLayout(registered, request_.dataFilePath, files_);
    }
    return listed_ ? LocateFiles(*listed_, request_.dataFilePath, files_) : DatabaseLayout{};
}

// Every secondary data file the database lists must be there, its own, and used by no other
// database; a missing log is what the repair is for. The files are counted for the user and the
// report.
bool Preflight::EveryDataFileInReach(const RunSetup& setup) {
    using namespace DatabaseFilesText;
    const std::string& name = request_.databaseName;
    const DatabaseLayout& layout = setup.layout;
    std::string_view folder = FolderOf(request_.dataFilePath);
    if (folder.size() > 1) folder.remove_suffix(1);
    for (const DatabaseFile& file : layout.Secondaries()) {
        if (file.path.empty()) {
            notice_.Tell(SecondaryMissing(name, RecordedFileName(file.recordedPath), file.recordedPath, folder));
            return false;
        }
        for (const RegisteredFile& registered : setup.registered) {
            if (setup.inPlace && EqualIgnoringLetterCase(registered.database, name)) continue;
            if (SameServerPath(registered.path, file.path)) {
                notice_.Tell(SecondaryInUse(name, file.path, registered.database));
                return false;
            }
        }
        const std::optional<DataFileHeader> header = ReadHeaderOfFile(files_, file.path);
        if (!header || header->kind != DataFileKind::SecondaryData) {
            notice_.Tell(NotItsSecondary(name, file.path));
            return false;
        }
    }
    return true;
}

// One line per file for the report: what it is, where it was recorded, where it is now.
std::vector<std::string> LayoutLines(const DatabaseLayout& layout) {
    using namespace DatabaseFilesText;
    if (!layout.known) return {std::string(kListUnknown)};
    std::vector<std::string> lines;
    for (const DatabaseFile& file : layout.files) {
        std::string line = Join(file.log ? kLogFile : kDataFile, file.logicalName.empty() ? RecordedFileName(file.recordedPath)
                                                                                           : std::string_view(file.logicalName));
        if (file.primary) line += kPrimary;
        line += Join(kRecordedAt, file.recordedPath);
        line += file.path.empty() ? std::string(kNotFound) : Join(kNowAt, file.path);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The files of a database that is not one data file and one log are counted for the user, and a list
// the server could not read is said; the report lists them.
void Preflight::SayLayout(const DatabaseLayout& layout) {
    using namespace DatabaseFilesText;
    report_.databaseFiles = LayoutLines(layout);
    if (!layout.known) {
        front_.ShowStatus(Fixed(kListUnknown));
    } else if (layout.DataFileCount() > 1 || layout.LogFileCount() > 1) {
        front_.ShowStatus(Fixed(FileCount(request_.databaseName, layout.DataFileCount(), layout.LogFileCount())));
    }
}

// The file is read again here, whatever the front said at the choice: a log file, a secondary
// file, a backup, or a file this server cannot open stops the run; a file the server would
// upgrade, or one without a readable header, is moved only on the user's yes.
bool Preflight::DataFileFitsTheServer(RunSetup& setup) {
    // The stub of a run cut short holds the data file's path while the data file is parked.
    const std::string& path =
        setup.cutShort && !setup.cutShort->dataFileBack ? setup.paths.parked : request_.dataFilePath;
    const std::optional<DataFileHeader> header = ReadHeaderOfFile(files_, path);
    if (!header) {
        notice_.Tell(Join(FileCheckText::kUnreadable, path));
        return false;
    }
    setup.header = *header;
    report_.dataFileFacts = DataFileFacts(*header);
    const FileVerdict verdict = JudgeDataFile(*header, setup.serverVersion);
    switch (verdict.action) {
    case FileVerdict::Action::GoOn: return true;
    case FileVerdict::Action::Stop: notice_.Tell(verdict.text); return false;
    case FileVerdict::Action::AskUnrecognised: return Answer(Question::UnrecognisedHeader, verdict.text);
    case FileVerdict::Action::AskUpgrade:
        if (!Answer(Question::UpgradeFile, verdict.text)) return false;
        setup.copyRequired = copyRequired_ = true;
        front_.RequireSafetyCopy(true);
        return true;
    }
    return false;
}

bool Preflight::ChooseHowToFinish(CutShortRun& cutShort, const std::string& journalPath) {
    if (!AnsweredInAdvance(Question::UndoCutShortRun) &&
        Answer(Question::FinishCutShortRun, FinishCutShortQuestion(journalPath, cutShort.journal, cutShort.dataFileBack)))
        return true;
    cutShort.undo =
        Answer(Question::UndoCutShortRun, UndoCutShortQuestion(journalPath, cutShort.journal, cutShort.dataFileBack));
    return cutShort.undo;
}

bool Preflight::AnsweredInAdvance(Question about) const {
    if (!review_) return false;
    const std::vector<Question>& given = request_.answeredYes;
    return std::find(given.begin(), given.end(), about) != given.end();
}

// A question the request answered in advance is not asked again: the front says which answer was taken.
bool Preflight::Answer(Question about, const std::string& text) {
    if (AnsweredInAdvance(about)) {
        review_->TakeAnswer(about, text);
        return true;
    }
    return front_.Ask(about, text);
}

}  // namespace quenlor
