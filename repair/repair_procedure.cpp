#include "repair/repair_procedure.h"

#include "platform/error_message.h"
#include "platform/errors.h"
#include "repair/data_file_check.h"
#include "repair/data_file_texts.h"
#include "repair/name_derivation.h"
#include "repair/repair_journal.h"
#include "repair/repair_plan.h"
#include "repair/repair_report.h"
#include "repair/repair_run.h"
#include "repair/repair_statements.h"
#include "repair/status_texts.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

namespace quenlor {

namespace repair_run {

using namespace RepairText;

std::optional<long> Number(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

// The major number of a product version such as "8.00.2039": digits, then dot-separated
// groups of digits.
std::optional<long> MajorVersion(std::string_view version) {
    const std::size_t dot = version.find('.');
    for (std::size_t start = 0; start <= version.size();) {
        const std::size_t end = std::min(version.find('.', start), version.size());
        if (!Number(version.substr(start, end - start))) return std::nullopt;
        start = end + 1;
    }
    return Number(version.substr(0, dot == std::string_view::npos ? version.size() : dot));
}

// The last major version of the 2000 generation and of the servers the later procedure knows.
constexpr long kLastServer2000MajorVersion = 8;
constexpr long kLastLaterServerMajorVersion = 16;

}  // namespace

// The folder part of a path, its last separator included.
std::string_view FolderOf(std::string_view path) {
    const int lastSeparator = FindLast(std::string_view(&kPathSeparator, 1), path);
    return path.substr(0, static_cast<std::size_t>(lastSeparator));
}

// The folder whose entries hold a path's name, as the file system's Flush takes it.
std::string FolderToFlush(std::string_view path) {
    const std::string_view folder = FolderOf(path);
    return folder.empty() ? std::string(".") : std::string(folder);
}

namespace {

std::optional<std::string> FirstText(const std::vector<ResultSet>& sets, std::size_t index) {
    if (index >= sets.size() || sets[index].rows.empty() || sets[index].rows.front().empty()) return std::nullopt;
    return sets[index].rows.front().front();
}

// The names of the steps in the report.
constexpr std::string_view kStepServerCheck = "检查服务器";
constexpr std::string_view kStepCopy = "复制数据文件";
constexpr std::string_view kStepStub = "创建占位数据库（批处理 1）";
constexpr std::string_view kStepSwap = "删除占位文件并放回数据文件";
constexpr std::string_view kStepFinalChecks = "检查修复结果";
constexpr std::string_view kStepStubWithoutSize = "按服务器的默认大小创建占位数据库";

// "The CREATE DATABASE statement failed. The primary file must be at least N MB to accommodate a
// copy of the model database."
constexpr int kModelLargerThanStub = 1803;

}  // namespace

std::string Join(std::string_view a, std::string_view b) {
    std::string result(a);
    result.append(b);
    return result;
}

void AddDistinct(std::vector<std::string>& texts, const std::string& text) {
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
}

std::string JoinAll(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined.append(separator);
        joined.append(text);
    }
    return joined;
}

std::function<std::string(std::chrono::seconds)> Fixed(std::string_view text) {
    return [text = std::string(text)](std::chrono::seconds) { return text; };
}

RepairRun::RepairRun(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir,
                     const RunClock& clock)
    : window_(window), query_(query), files_(files), sourceDir_(sourceDir), clock_(clock) {}

void RepairRun::Run() {
    // Nothing chosen yet, or the file is gone: say so and change nothing.
    dataFilePath_ = window_.OpenDialogFileName();
    if (!files_.Exists(dataFilePath_)) {
        window_.ShowInformation(std::string(kChooseFileFirst));
        return;
    }
    // A name with a separator would move the log paths out of the data file's folder.
    if (window_.DatabaseName().find_first_of(kNameForbiddenCharacters) != std::string::npos) {
        window_.ShowInformation(std::string(kNameHoldsSeparator));
        return;
    }

    window_.SetButton2Enabled(false);
    window_.SetButton2Caption(std::string(kRunningCaption));
    runStart_ = clock_.Now();
    report_.started = clock_.LocalNow();
    report_.databaseName = window_.DatabaseName();
    report_.dataFilePath = dataFilePath_;
    report_.serverName = window_.ServerName();
    report_.userName = window_.UserName();
    // A safety copy required for this run only: released however the run ends.
    struct ReleaseCopyRequirement {
        RepairRun& run;
        ~ReleaseCopyRequirement() {
            if (run.safetyCopyRequired_) run.window_.RequireSafetyCopy(false);
        }
    } releaseCopyRequirement{*this};
    // An error that escapes the procedure leaves the journal in place: the files may be anywhere,
    // and the next choice of a file in that folder offers to put them back.
    if (!CheckServer() || !ConfirmPlan()) {
        // Stopped before anything was touched.
    } else if (inPlace_) {
        // Nothing moves: the server keeps the database where it is.
        stop_.errorDisplay = true;
        outcome_ = RunOutcome::Unproven;
        RunInPlace();
    } else if (StartJournal()) {
        // From here on a stop may leave files moved: it shows the error display.
        stop_.errorDisplay = true;
        outcome_ = RunOutcome::Unproven;
        if (procedure_ == Procedure::LaterServer) {
            RunOnLaterServer();
        } else {
            RunOnServer2000();
        }
        EndJournal();
    }
    EndRun();
}

// What the run is about to do, for the user's yes; a no ends the run with nothing touched.
bool RepairRun::ConfirmPlan() {
    const std::string name = window_.DatabaseName();
    const RepairPlanFacts facts{procedure_ == Procedure::Server2000,
                                AttachFirst(dataFileHeader_),
                                inPlace_,
                                inPlaceState_,
                                name,
                                dataFilePath_,
                                LogPath(),
                                ParkedPathFor(dataFilePath_),
                                window_.SafetyCopyWanted() ? SafetyCopyPathFor(dataFilePath_, files_) : std::string(),
                                JournalPathFor(dataFilePath_),
                                Join(FolderOf(dataFilePath_), ReportFileStem(name, report_.started)) + ".txt"};
    return window_.ConfirmPlan(BuildRepairPlan(facts));
}

// Before the first move: what the run will move, beside the data file, so that a run cut short is
// found again (repair_journal.h). A journal that cannot be written, or one an earlier run left
// there, stops the run.
bool RepairRun::StartJournal() {
    journalPath_ = JournalPathFor(dataFilePath_);
    const RepairJournal journal{dataFilePath_,           ParkedPathFor(dataFilePath_), LogPath(),
                                LogPath() + "_bak",      window_.DatabaseName(),       window_.ServerName(),
                                FormatTime(report_.started)};
    if (WriteJournal(files_, journalPath_, journal, false)) return true;
    Tell(Join(kJournalNotWritten, journalPath_));
    return false;
}

// The run has ended, whatever its outcome, and said where the files are.
void RepairRun::EndJournal() {
    if (!files_.Delete(journalPath_)) Tell(Join(kJournalKept, journalPath_));
}

// A wrong password, an unreachable server or a server the repair does not fit is found
// before any file is touched.
bool RepairRun::CheckServer() {
    window_.ShowStatus(Fixed(kStatusServerCheck));
    StartStep(kStepServerCheck);
    try {
        query_.SetConnectionString(BuildConnectionString(window_.ServerName(), window_.UserName(), window_.Password()));
        query_.Open();
    } catch (const Exception& error) {
        TellServerError(error.what());
        return false;
    }
    if (!ServerAllowsTheRepair() || !DataFileFitsTheServer()) return false;
    if (inPlace_ && !window_.Ask(WindowServices::Question::ContinueInPlace,
                                 ContinueInPlaceQuestion(window_.DatabaseName(), inPlaceState_))) {
        return false;
    }
    EndStep();
    return true;
}

// The file is read again here, whatever the window said at the choice: a log file, a secondary
// file, a backup, or a file this server cannot open stops the run; a file the server would
// upgrade, or one without a readable header, is moved only on the user's yes.
bool RepairRun::DataFileFitsTheServer() {
    const std::optional<DataFileHeader> header = ReadHeaderOfFile(files_, dataFilePath_);
    if (!header) {
        Tell(Join(FileCheckText::kUnreadable, dataFilePath_));
        return false;
    }
    dataFileHeader_ = *header;
    report_.dataFileFacts = DataFileFacts(*header);
    const FileVerdict verdict = JudgeDataFile(*header, serverVersion_);
    switch (verdict.action) {
    case FileVerdict::Action::GoOn: return true;
    case FileVerdict::Action::Stop: Tell(verdict.text); return false;
    case FileVerdict::Action::AskUnrecognised: return window_.Ask(WindowServices::Question::UnrecognisedHeader, verdict.text);
    case FileVerdict::Action::AskUpgrade:
        if (!window_.Ask(WindowServices::Question::UpgradeFile, verdict.text)) return false;
        safetyCopyRequired_ = true;
        window_.RequireSafetyCopy(true);
        return true;
    }
    return false;
}

void RepairRun::StartStep(std::string_view name) {
    stepName_ = name;
    stepStart_ = clock_.Now();
}

// Records the step begun last with its outcome and time.
void RepairRun::EndStep(ReportStep::Outcome outcome, std::string problem) {
    report_.steps.push_back({stepName_, outcome, std::move(problem),
                             std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - stepStart_)});
}

bool RepairRun::ServerSaid(int number) const {
    const std::vector<ServerMessage>& messages = query_.Messages();
    return std::any_of(messages.begin(), messages.end(), [number](const ServerMessage& m) { return m.number == number; });
}

void RepairRun::KeepMessages() {
    report_.messages.push_back({stepName_, query_.Messages()});
}

void RepairRun::Load(const std::vector<std::string>& statements) {
    query_.ClearLines();
    for (const auto& statement : statements) query_.AddLine(statement);
}

void RepairRun::Execute(const std::vector<std::string>& statements) {
    Load(statements);
    query_.Execute();
}

// The repair checks run for many minutes on a real database: no command time-out.
void RepairRun::ExecuteWithoutTimeout(const std::vector<std::string>& statements) {
    Load(statements);
    query_.ExecuteWithTimeout(std::nullopt);
}

// A step whose errors are expected on the way (the database cannot go online while it has no
// log): its outcome goes to the report, and the final checks tell whether the repair succeeded.
void RepairRun::RunReported(std::string_view stepName, const std::vector<std::string>& statements) {
    StartStep(stepName);
    try {
        Execute(statements);
        KeepMessages();
        EndStep();
    } catch (const Exception& error) {
        KeepMessages();
        EndStep(ReportStep::Outcome::Failed, error.what());
    }
}

void RepairRun::StartFinalChecks() {
    window_.ShowStatus(Fixed(kStatusFinalChecks));
    StartStep(kStepFinalChecks);
}

void RepairRun::RunStoppableChecks(std::string_view question, const std::vector<StoppableCheck>& checks,
                                   const std::function<void(std::size_t, const std::string&)>& onFailure) {
    window_.SetButton2Caption(std::string(kStopCaption));
    window_.SetButton2Enabled(true);
    // A front without a window calls the stop from another thread while this one waits.
    window_.OfferStop(std::string(question), [this] {
        if (stopRequested_.exchange(true)) return;
        window_.ShowStatus(Fixed(kStatusStopping));
        query_.Cancel();
    });
    for (std::size_t index = 0; index < checks.size(); ++index) {
        const StoppableCheck& check = checks[index];
        StartStep(check.stepName);
        report_.checksStopped = stopRequested_;
        if (report_.checksStopped) {
            EndStep(ReportStep::Outcome::Skipped);
            continue;
        }
        window_.ShowStatus(check.status);
        report_.repairCheckRan = true;
        std::optional<std::string> problem;
        try {
            ExecuteWithoutTimeout(check.statements);
        } catch (const Exception& error) {
            problem = error.what();
        }
        KeepMessages();
        report_.checksStopped = stopRequested_;
        if (report_.checksStopped) {
            EndStep(ReportStep::Outcome::Stopped, problem.value_or(""));
        } else if (problem) {
            EndStep(ReportStep::Outcome::Failed, *problem);
            onFailure(index, *problem);
        } else {
            EndStep();
        }
    }
    window_.OfferStop({}, {});
    window_.SetButton2Enabled(false);
    window_.SetButton2Caption(std::string(kRunningCaption));
}

// The server is asked to act on a moved file only once the move is on the disk. When the
// folder cannot be flushed, says so; the caller stops the run.
bool RepairRun::FlushFolderOf(const std::string& path) {
    const std::string folder = FolderToFlush(path);
    if (files_.Flush(folder)) return true;
    Tell(Join(kMoveNotFlushed, folder));
    return false;
}

// An old log that cannot be moved stays, and the run goes on; a move that cannot be made durable
// is undone where it can be and stops the run. True when the run goes on.
bool RepairRun::MoveOldLogAside() {
    logPath_ = LogPath();
    logBackupPath_ = logPath_ + "_bak";  // as the journal says
    logMoved_ = files_.Rename(logPath_, logBackupPath_);
    logWasMoved_ = logMoved_;
    if (logMoved_) report_.oldLogPath = logBackupPath_;
    if (!logMoved_ || FlushFolderOf(logBackupPath_)) return true;
    PutOldLogBack();
    if (!logMoved_) report_.oldLogPath.clear();
    ReportFilesNotBack();
    return false;
}

// Moves the real data file to its parked path; when it cannot, puts the old log back and says so.
// A move that cannot be made durable is undone where it can be.
bool RepairRun::ParkDataFile() {
    parkedPath_ = ParkedPathFor(dataFilePath_);
    if (files_.Rename(dataFilePath_, parkedPath_)) {
        if (FlushFolderOf(parkedPath_)) return true;
        PutFilesBack();
        ReportFilesNotBack();
        return false;
    }
    PutOldLogBack();
    if (!logMoved_) report_.oldLogPath.clear();
    Tell(Join(kDataFileNotMoved, dataFilePath_));
    return false;
}

// Copies the data file beside its place, after checking the folder's free space. On a stop it
// says why; the caller puts the files back.
bool RepairRun::MakeSafetyCopy(const std::string& from, std::string_view failed) {
    StartStep(kStepCopy);
    report_.unfinishedCopiesRemoved = RemoveUnfinishedCopies(dataFilePath_, files_);
    const std::optional<std::uint64_t> size = files_.FileSize(from);
    const std::string copyPath = SafetyCopyPathFor(dataFilePath_, files_);
    if (!size || copyPath.empty()) {
        Tell(Join(failed, copyPath.empty() ? dataFilePath_ : copyPath));
        return false;
    }
    const std::optional<std::uint64_t> free = files_.FreeSpace(std::string(FolderOf(dataFilePath_)));
    if (free && *free < *size) {
        Tell(NotEnoughSpace(MegabytesNeeded(*size), MegabytesFree(*free)));
        return false;
    }
    const auto copyStart = clock_.Now();
    window_.ShowStatus(Fixed(CopyStatus(0, *size, std::nullopt)));
    window_.ShowProgress(0);
    const bool copied = CopyDurably(files_, from, copyPath, [&](std::uint64_t done, std::uint64_t total) {
        const std::chrono::duration<double> seconds = clock_.Now() - copyStart;
        const std::optional<double> rate =
            seconds.count() > 0 ? std::optional<double>(static_cast<double>(done) / seconds.count()) : std::nullopt;
        window_.ShowStatus(Fixed(CopyStatus(done, total, rate)));
        window_.ShowProgress(total == 0 ? 100 : static_cast<int>(done * 100 / total));
    });
    window_.ShowProgress(std::nullopt);
    if (!copied) {
        Tell(Join(failed, copyPath));
        return false;
    }
    report_.safetyCopyPath = copyPath;
    EndStep();
    return true;
}

// The server creates an empty stub of the database on the data file's path, on this machine.
bool RepairRun::CreateStub(const std::vector<std::string>& statements, const std::vector<std::string>& withoutSize) {
    window_.ShowStatus(Fixed(kStatusStub));
    StartStep(kStepStub);
    try {
        try {
            Execute(statements);
        } catch (const Exception& error) {
            if (withoutSize.empty() || !ServerSaid(kModelLargerThanStub)) throw;
            KeepMessages();
            EndStep(ReportStep::Outcome::Failed, error.what());
            StartStep(kStepStubWithoutSize);
            Execute(withoutSize);
        }
    } catch (const Exception& error) {
        PutFilesBack();
        TellServerError(error.what());
        ReportAfterFailedStub();
        ReportCopyKept();
        return false;
    }
    if (!files_.Exists(dataFilePath_)) {
        PutFilesBack();
        Tell(std::string(kStubNotHere));
        ReportFilesNotBack();
        ReportCopyKept();
        return false;
    }
    EndStep();
    return true;
}

std::string RepairRun::LogPath() const {
    if (!registeredLogPath_.empty()) return registeredLogPath_;
    return LogPathFor(sourceDir_, window_.DatabaseName());
}

std::vector<std::string> RepairRun::Batch(int number) const {
    return BuildBatch(number, window_.DatabaseName(), dataFilePath_, LogPath());
}

void RepairRun::PutOldLogBack() {
    if (logMoved_) logMoved_ = !files_.Rename(logBackupPath_, logPath_);
}

// Undoes this run's moves where the original places are free.
void RepairRun::PutFilesBack() {
    if (!parkedPath_.empty()) files_.Rename(parkedPath_, dataFilePath_);
    PutOldLogBack();
}

bool RepairRun::DataFileBack() const {
    return (parkedPath_.empty() || !files_.Exists(parkedPath_)) && files_.Exists(dataFilePath_);
}

// The version and the existing databases decide whether the repair may touch any file, and
// which procedure fits the server.
bool RepairRun::ServerAllowsTheRepair() {
    try {
        Execute(BuildServerCheck(window_.DatabaseName()));
    } catch (const Exception& error) {
        Tell(Join(kServerCheckFailed, error.what()));
        return false;
    }
    const std::vector<ResultSet>& sets = query_.ResultSets();
    const std::optional<std::string> version = FirstText(sets, 0);
    const std::optional<long> major = version ? MajorVersion(*version) : std::nullopt;
    if (!major) {
        std::string text(kVersionUnreadable);
        if (version) text += Join(kVersionAsRead, *version);
        Tell(text);
        return false;
    }
    if (*major > kLastLaterServerMajorVersion) {
        Tell(ServerVersionNotSupported(*version));
        return false;
    }
    procedure_ = *major > kLastServer2000MajorVersion ? Procedure::LaterServer : Procedure::Server2000;
    serverVersion_ = *version;
    if (sets.size() < 2) {
        Tell(Join(kServerCheckFailed, "master..sysdatabases 没有给出结果"));
        return false;
    }
    const bool nameTaken = !sets[1].rows.empty();
    const std::optional<std::vector<RegisteredFile>> registered = ReadRegisteredFiles();
    if (!registered) return false;
    if (nameTaken && !FitsRepairInPlace(*registered)) {
        Tell(DatabaseAlreadyExists(window_.DatabaseName()));
        return false;
    }
    return NoDatabaseUsesTheFiles(*registered);
}

// Every file the server has registered, or none when it cannot say (the run then stops).
std::optional<std::vector<RegisteredFile>> RepairRun::ReadRegisteredFiles() {
    const bool later = procedure_ == Procedure::LaterServer;
    try {
        Execute({later ? BuildRegisteredFilesReadLater() : BuildRegisteredFilesRead2000()});
    } catch (const Exception& error) {
        Tell(Join(kServerCheckFailed, error.what()));
        return std::nullopt;
    }
    const std::vector<ResultSet>& sets = query_.ResultSets();
    if (sets.empty() || sets.front().columns.size() < 3) {
        Tell(
            Join(kServerCheckFailed, later ? "sys.master_files 没有给出结果" : "master..sysaltfiles 没有给出结果"));
        return std::nullopt;
    }
    std::vector<RegisteredFile> files;
    for (const std::vector<std::string>& row : sets.front().rows) {
        // sysaltfiles.filename is nchar(260): the path is padded with blanks.
        std::string_view path = row[1];
        if (!later) path = path.substr(0, path.find_last_not_of(' ') + 1);
        // A 2000-generation server numbers the primary data file 1 and the log 2; from 2005 on a
        // data file is type 0 and a log type 1 (the file's own header says whether it is primary).
        const RegisteredFile::Kind kind = later ? (row[2] == "1" ? RegisteredFile::Kind::Log
                                                  : row[2] == "0" ? RegisteredFile::Kind::Data
                                                                  : RegisteredFile::Kind::Other)
                                                : (row[2] == "2" ? RegisteredFile::Kind::Log
                                                   : row[2] == "1" ? RegisteredFile::Kind::Data
                                                                   : RegisteredFile::Kind::Other);
        files.push_back({row[0], std::string(path), kind});
    }
    return files;
}

// A database registered under another name on the data file's or the log's path still has the
// file open: on Linux a rename would not stop the server writing to it. Paths are compared as the
// server's platform compares them, here in the tool, whatever the server's collation. The
// database repaired in place is the one that may use them.
bool RepairRun::NoDatabaseUsesTheFiles(const std::vector<RegisteredFile>& registered) {
    const std::vector<std::pair<std::string, std::string (*)(std::string_view)>> paths = {
        {dataFilePath_, &DataFileInUse}, {LogPath(), &LogFileInUse}};
    for (const auto& [path, inUse] : paths) {
        for (const RegisteredFile& file : registered) {
            if (inPlace_ && EqualIgnoringLetterCase(file.database, window_.DatabaseName())) continue;
            if (SameServerPath(file.path, path)) {
                Tell(inUse(file.database));
                return false;
            }
        }
    }
    return true;
}

// Runs one statement that reads one value.
ReadValue RepairRun::Read(const std::string& statement, std::string_view noValue) {
    ReadValue read;
    try {
        Execute({statement});
        KeepMessages();
        read.value = FirstText(query_.ResultSets(), 0);
        if (!read.value) read.problem = std::string(noValue);
    } catch (const Exception& error) {
        KeepMessages();
        read.problem = error.what();
    }
    return read;
}

std::vector<std::string> RepairRun::ReadColumn(const std::string& statement) {
    Execute({statement});
    KeepMessages();
    std::vector<std::string> values;
    if (!query_.ResultSets().empty()) {
        for (const auto& row : query_.ResultSets().front().rows) {
            if (!row.empty()) values.push_back(row.front());
        }
    }
    return values;
}

// A run that stops before the report still names the safety copy it made.
void RepairRun::ReportCopyKept() {
    if (!report_.safetyCopyPath.empty()) Tell(Join(kCopyKeptAt, report_.safetyCopyPath));
}

// Where the files are that could not be put back.
void RepairRun::ReportFilesNotBack() {
    if (!DataFileBack()) Tell(Join(kDataFileNowAt, parkedPath_));
    if (logMoved_) Tell(Join(kOldLogNowAt, logBackupPath_));
}

// The stub batch failed and the files were put back: says where they are and whether the
// server now holds a database of that name (the stub may have been created before the batch
// failed). "Nothing changed" only when both are known.
void RepairRun::ReportAfterFailedStub() {
    const std::string name = window_.DatabaseName();
    std::optional<bool> databaseThere;
    std::string problem;
    try {
        Execute({BuildDatabaseRowRead(name)});
        if (query_.ResultSets().empty()) {
            problem = "master..sysdatabases 没有给出结果";
        } else {
            databaseThere = !query_.ResultSets().front().rows.empty();
        }
    } catch (const Exception& error) {
        problem = error.what();
    }
    const bool serverUnchanged = databaseThere == false;
    if (DataFileBack() && !logMoved_) {
        if (serverUnchanged) {
            Tell(std::string(logWasMoved_ ? kFilesPutBack : kDataFilePutBack));
        } else {
            Tell(std::string(logWasMoved_ ? kFilesBack : kDataFileBack));
        }
    } else {
        if (DataFileBack()) Tell(std::string(kDataFileBack));
        ReportFilesNotBack();
    }
    if (databaseThere == true) Tell(DatabaseLeftOnServer(name));
    if (!databaseThere) Tell(ServerChangeUnknown(name) + problem);
}

// The stub's files go, and the real data file takes the stub's place once the stub's data file
// is gone. True when the run goes on.
bool RepairRun::SwapStubForDataFile() {
    StartStep(kStepSwap);
    if (!RemoveStubFiles()) {
        ReportCopyKept();
        return false;
    }
    EndStep();
    return true;
}

// Deletes the stub's two files. When either stays, the run stops; the real data file takes
// the stub's place only if the stub's data file is gone. True when the run goes on.
bool RepairRun::RemoveStubFiles() {
    const std::string stubLog = LogPath();
    files_.Delete(dataFilePath_);
    files_.Delete(stubLog);
    const bool stubDataLeft = files_.Exists(dataFilePath_);
    const bool stubLogLeft = files_.Exists(stubLog);
    const bool dataFileBack = !stubDataLeft && files_.Rename(parkedPath_, dataFilePath_);
    if (!stubDataLeft && !stubLogLeft) {
        if (!dataFileBack) Tell(Join(kDataFileNotPutBack, parkedPath_));
        return dataFileBack && FlushFolderOf(dataFilePath_);
    }
    if (stubDataLeft) Tell(Join(kStubFileNotDeleted, dataFilePath_));
    if (stubLogLeft) Tell(Join(kStubFileNotDeleted, stubLog));
    if (!dataFileBack) Tell(Join(kDataFileNowAt, parkedPath_));
    return false;
}

// Writes the report beside the data file; the run's end shows it.
void RepairRun::WriteReport() {
    report_.duration = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - runStart_);
    details_ = FormatReport(report_);
    const std::string reportPath =
        FreeNumberedPath(Join(FolderOf(dataFilePath_), ReportFileStem(window_.DatabaseName(), report_.started)),
                         ".txt", files_);
    const bool saved = !reportPath.empty() && files_.WriteNew(reportPath, details_);
    reportNote_ = Join(saved ? kReportSaved : kReportNotSaved, reportPath);
}

void RepairRun::Tell(std::string text) {
    stop_.texts.push_back(std::move(text));
}

void RepairRun::TellServerError(std::string message) {
    stop_.serverError = std::move(message);
    stop_.errorDisplay = true;
}

void RepairRun::ClearStatus() {
    window_.ShowStatus(Fixed(""));
    window_.ShowProgress(std::nullopt);
}

// The status line goes when the run ends. A run that went through says how it ended: every
// text of the end but the last in a dialog of its own, the last one with the report. A run that
// stopped says in one dialog why, and what became of the files and the copy.
void RepairRun::EndRun() {
    ClearStatus();
    const std::vector<std::string>& end = report_.outcome;
    if (!reportNote_.empty() && !end.empty()) {
        // What went wrong after the report was written (the journal could not be removed).
        if (!stop_.texts.empty()) window_.ShowInformation(JoinAll(stop_.texts, "\n"));
        for (std::size_t i = 0; i + 1 < end.size(); ++i) window_.ShowInformation(end[i]);
        window_.ShowResult(end.back(), reportNote_, details_);
    } else if (stop_.serverError && stop_.texts.empty()) {
        window_.ShowError(*stop_.serverError);
    } else if (stop_.serverError) {
        // The server's message as the error display would show it alone, then the tool's own texts.
        window_.ShowStop(Join(WithFullStop(*stop_.serverError), Join("\n", JoinAll(stop_.texts, "\n"))));
    } else if (!stop_.texts.empty()) {
        const std::string text = JoinAll(stop_.texts, "\n");
        if (stop_.errorDisplay) {
            window_.ShowStop(text);
        } else {
            window_.ShowInformation(text);
        }
    }
    window_.SetButton2Enabled(true);
    window_.SetButton2Caption(std::string(kIdleCaption));
}

}  // namespace repair_run

using repair_run::Join;

std::string ParkedPathFor(std::string_view dataFilePath) {
    const int lastSeparator = FindLast(std::string_view(&kPathSeparator, 1), dataFilePath);
    const auto folderLength = static_cast<std::size_t>(lastSeparator);
    const std::string_view folder = dataFilePath.substr(0, folderLength);
    const std::string_view fileName = dataFilePath.substr(folderLength);
    std::string parkedName = ReplaceAllIgnoringCase(fileName, ".mdf", ".mdf1");
    if (parkedName == fileName) parkedName += ".mdf1";
    return Join(folder, parkedName);
}

std::string LogPathFor(std::string_view sourceDir, std::string_view databaseName) {
    return Join(Join(sourceDir, databaseName), "_log.ldf");
}

namespace {

constexpr int kLastNumber = 999;

// base + suffix for the first number, base + "-N" + suffix for the others.
std::string NumberedPath(std::string_view base, int number, std::string_view suffix) {
    std::string path(base);
    if (number > 1) {
        path.push_back('-');
        path.append(std::to_string(number));
    }
    path.append(suffix);
    return path;
}

std::string SafetyCopyBase(std::string_view dataFilePath) {
    return Join(dataFilePath, ".before-repair");
}

}  // namespace

std::string FreeNumberedPath(std::string_view base, std::string_view suffix, const FileSystem& files) {
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string path = NumberedPath(base, number, suffix);
        if (!files.Exists(path)) return path;
    }
    return {};
}

std::string SafetyCopyPathFor(std::string_view dataFilePath, const FileSystem& files) {
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string path = NumberedPath(SafetyCopyBase(dataFilePath), number, "");
        if (!files.Exists(path) && !files.Exists(UnfinishedCopyPathFor(path))) return path;
    }
    return {};
}

std::string UnfinishedCopyPathFor(std::string_view copyPath) {
    return Join(copyPath, ".partial");
}

std::vector<std::string> RemoveUnfinishedCopies(std::string_view dataFilePath, FileSystem& files) {
    std::vector<std::string> removed;
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string path = UnfinishedCopyPathFor(NumberedPath(SafetyCopyBase(dataFilePath), number, ""));
        if (files.Exists(path) && files.Delete(path)) removed.push_back(std::move(path));
    }
    return removed;
}

bool CopyDurably(FileSystem& files, const std::string& from, const std::string& copyPath,
                 const std::function<void(std::uint64_t copied, std::uint64_t total)>& progress) {
    const std::string unfinished = UnfinishedCopyPathFor(copyPath);
    // CopyToNew leaves nothing when it fails; each later step's failure removes what this copy made.
    if (!files.CopyToNew(from, unfinished, progress)) return false;
    if (!files.Flush(unfinished) || !files.Rename(unfinished, copyPath)) {
        files.Delete(unfinished);
        return false;
    }
    if (!files.Flush(repair_run::FolderToFlush(copyPath))) {
        files.Delete(copyPath);
        return false;
    }
    return true;
}

RunOutcome RunRepair(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir) {
    return RunRepair(window, query, files, sourceDir, RunClock());
}

RunOutcome RunRepair(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir,
                     const RunClock& clock) {
    repair_run::RepairRun run(window, query, files, sourceDir, clock);
    run.Run();
    return run.Outcome();
}

}  // namespace quenlor
