#include "repair/repair_procedure.h"

#include "platform/errors.h"
#include "repair/name_derivation.h"
#include "repair/repair_statements.h"

#include <charconv>
#include <optional>

namespace quenlor {

namespace {

using namespace RepairText;

std::string Join(std::string_view a, std::string_view b) {
    std::string result(a);
    result.append(b);
    return result;
}

void LoadBatch(Query& query, const std::vector<std::string>& statements) {
    query.ClearLines();
    for (const auto& statement : statements) query.AddLine(statement);
}

void ExecuteBatch(Query& query, const std::vector<std::string>& statements) {
    LoadBatch(query, statements);
    query.Execute();
}

// The repair checks run for many minutes on a real database: no command time-out.
void ExecuteRepairCheck(Query& query, const std::vector<std::string>& statements) {
    LoadBatch(query, statements);
    query.ExecuteWithTimeout(std::nullopt);
}

std::optional<long> FirstValue(const std::vector<ResultSet>& sets, std::size_t index) {
    if (index >= sets.size() || sets[index].rows.empty() || sets[index].rows.front().empty()) return std::nullopt;
    const std::string& text = sets[index].rows.front().front();
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

class RepairRun {
public:
    RepairRun(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir)
        : window_(window), query_(query), files_(files), sourceDir_(sourceDir) {}

    void Run() {
        // Nothing chosen yet, or the file is gone: say so and change nothing.
        dataFilePath_ = window_.OpenDialogFileName();
        if (!files_.Exists(dataFilePath_)) {
            window_.ShowInformation(std::string(kChooseFileFirst));
            return;
        }
        // A name with a separator would move the log paths out of the data file's folder.
        if (window_.DatabaseName().find(kPathSeparator) != std::string::npos) {
            window_.ShowInformation(std::string(kNameHoldsSeparator));
            return;
        }

        window_.SetButton2Enabled(false);
        window_.SetButton2Caption(std::string(kRunningCaption));

        // A wrong password or an unreachable server is found before any file is touched.
        query_.SetConnectionString(
            BuildConnectionString(window_.ServerName(), window_.UserName(), window_.Password()));
        try {
            query_.Open();
        } catch (const Exception& error) {
            window_.ShowError(error.what());
            SetIdle();
            return;
        }

        // The old log and the real data file move aside.
        logPath_ = LogPath();
        logBackupPath_ = logPath_ + "_bak";
        logMoved_ = files_.Rename(logPath_, logBackupPath_);
        parkedPath_ = ParkedPathFor(dataFilePath_);
        if (!files_.Rename(dataFilePath_, parkedPath_)) {
            PutOldLogBack();
            window_.ShowInformation(Join(kDataFileNotMoved, dataFilePath_));
            SetIdle();
            return;
        }

        // Batch 1: the server creates an empty stub of the database on the data file's path.
        try {
            ExecuteBatch(query_, Batch(1));
        } catch (const Exception& error) {
            const bool dataFileBack = PutFilesBack();
            window_.ShowError(error.what());
            if (!dataFileBack) window_.ShowInformation(Join(kDataFileNowAt, parkedPath_));
            SetIdle();
            return;
        }
        if (!files_.Exists(dataFilePath_)) {
            const bool dataFileBack = PutFilesBack();
            window_.ShowInformation(std::string(kStubNotHere));
            if (!dataFileBack) window_.ShowInformation(Join(kDataFileNowAt, parkedPath_));
            SetIdle();
            return;
        }

        // The stub's files go, and the real data file takes the stub's place.
        files_.Delete(dataFilePath_);
        files_.Delete(LogPath());
        if (!files_.Rename(parkedPath_, dataFilePath_)) {
            window_.ShowInformation(Join(kDataFileNotPutBack, parkedPath_));
            SetIdle();
            return;
        }

        // Log rebuild, options, the two repair checks, status reset.
        ExecuteDroppingErrors(Batch(2));
        ExecuteDroppingErrors(Batch(3));
        ExecuteDroppingErrors(Batch(4));
        try {
            ExecuteRepairCheck(query_, Batch(5));
        } catch (const Exception&) {
        }
        try {
            ExecuteRepairCheck(query_, Batch(6));
        } catch (const Exception&) {
            window_.ShowInformation(std::string(kOtherErrors));
        }
        ExecuteDroppingErrors(Batch(7));
        ExecuteDroppingErrors(Batch(8));

        ReportOutcome();
        SetIdle();
    }

private:
    std::string LogPath() const {
        return LogPathFor(sourceDir_, window_.DatabaseName());
    }

    std::vector<std::string> Batch(int number) const {
        return BuildBatch(number, window_.DatabaseName(), dataFilePath_, LogPath());
    }

    // Errors of these batches are expected on the way (the database cannot go online while
    // it has no log); the status read at the end tells whether the repair succeeded.
    void ExecuteDroppingErrors(const std::vector<std::string>& statements) {
        try {
            ExecuteBatch(query_, statements);
        } catch (const Exception&) {
        }
    }

    void PutOldLogBack() {
        if (logMoved_) logMoved_ = !files_.Rename(logBackupPath_, logPath_);
    }

    // Undoes this run's moves where the original places are free; true when the data file
    // is back at its own path.
    bool PutFilesBack() {
        files_.Rename(parkedPath_, dataFilePath_);
        PutOldLogBack();
        return !files_.Exists(parkedPath_) && files_.Exists(dataFilePath_);
    }

    void ReportOutcome() {
        std::optional<std::string> unreadable;
        std::optional<long> status;
        std::optional<long> allowUpdates;
        try {
            ExecuteBatch(query_, BuildStatusCheck(window_.DatabaseName()));
            status = FirstValue(query_.ResultSets(), 0);
            allowUpdates = FirstValue(query_.ResultSets(), 1);
        } catch (const Exception& error) {
            unreadable = error.what();
        }
        if (!unreadable && !status) unreadable = "master..sysdatabases 中没有数据库 " + window_.DatabaseName();
        if (!unreadable && !allowUpdates) unreadable = "master..sysconfigures 中没有 'allow updates' 设置";
        if (unreadable) {
            window_.ShowInformation(Join(kStatusUnreadable, *unreadable));
            return;
        }
        if ((*status & kStatusNotInService) != 0) {
            window_.ShowInformation(Join(kRepairIncomplete, std::to_string(*status)));
        } else if (!files_.Exists(LogPath())) {
            // The status reset writes its value whether or not the log was rebuilt.
            window_.ShowInformation(Join(kLogNotRebuilt, LogPath()));
        } else {
            window_.ShowInformation(std::string(kRepairDone));
        }
        if (*allowUpdates != 0) window_.ShowInformation(std::string(kUpdatesStillAllowed));
    }

    void SetIdle() {
        window_.SetButton2Enabled(true);
        window_.SetButton2Caption(std::string(kIdleCaption));
    }

    WindowServices& window_;
    Query& query_;
    FileSystem& files_;
    std::string sourceDir_;

    std::string dataFilePath_;
    std::string logPath_;
    std::string logBackupPath_;
    std::string parkedPath_;
    bool logMoved_ = false;
};

}  // namespace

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

void RunRepair(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir) {
    RepairRun(window, query, files, sourceDir).Run();
}

}  // namespace quenlor
