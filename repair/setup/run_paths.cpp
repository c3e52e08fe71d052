// Every path of a repair run, worked out once.

#include "repair/setup/run_paths.h"

#include "repair/setup/name_derivation.h"
#include "repair/files/repair_journal.h"
#include "repair/telling/repair_report.h"
#include "repair/telling/text_parts.h"

namespace quenlor {

std::string_view FolderOf(std::string_view path) {
    const int lastSeparator = FindLast(std::string_view(&kPathSeparator, 1), path);
    return path.substr(0, static_cast<std::size_t>(lastSeparator));
}

std::string FolderToFlush(std::string_view path) {
    const std::string_view folder = FolderOf(path);
    return folder.empty() ? std::string(".") : std::string(folder);
}

namespace {

// The extension (any case) with a "1" after it in the file name only; appended when the name has none.
std::string ParkedWithExtension(std::string_view path, std::string_view extension) {
    const std::string_view folder = FolderOf(path);
    const std::string_view fileName = path.substr(folder.size());
    const std::string parked = std::string(extension) + "1";
    std::string parkedName = ReplaceAllIgnoringCase(fileName, extension, parked);
    if (parkedName == fileName) parkedName += parked;
    return Join(folder, parkedName);
}

}  // namespace

std::string ParkedPathFor(std::string_view dataFilePath) { return ParkedWithExtension(dataFilePath, ".mdf"); }

std::string ParkedSecondaryPathFor(std::string_view path) { return ParkedWithExtension(path, ".ndf"); }

void AddOtherFiles(RunPaths& paths, const std::vector<std::string>& secondaries, const std::vector<std::string>& logs,
                   const FileSystem& files) {
    for (const std::string& secondary : secondaries) paths.secondaries.push_back({secondary, ParkedSecondaryPathFor(secondary)});
    for (const std::string& log : logs) {
        if (!SameServerPath(log, paths.log) && files.Exists(log)) paths.otherLogs.push_back({log, log + "_bak"});
    }
}

std::string LogPathFor(std::string_view sourceDir, std::string_view databaseName) {
    return Join(Join(sourceDir, databaseName), "_log.ldf");
}

std::string NumberedPath(std::string_view base, int number, std::string_view suffix) {
    std::string path(base);
    if (number > 1) {
        path += '-';
        path += std::to_string(number);
    }
    path.append(suffix);
    return path;
}

std::string FreeNumberedPath(std::string_view base, std::string_view suffix, const FileSystem& files) {
    for (int number = 1; number <= kLastPathNumber; ++number) {
        std::string path = NumberedPath(base, number, suffix);
        if (!files.Exists(path)) return path;
    }
    return {};
}

RunPaths PathsOfRun(std::string_view dataFilePath, std::string_view databaseName, const LocalTime& started,
                    const std::optional<std::string>& registeredLog) {
    // The data file's folder, as the choice of the file derives it.
    const std::string SourceDir = DeriveSourceNames(dataFilePath).SourceDir;
    RunPaths paths;
    paths.dataFile = std::string(dataFilePath);
    paths.log = registeredLog ? *registeredLog : LogPathFor(SourceDir, databaseName);
    paths.logBackup = paths.log + "_bak";
    paths.parked = ParkedPathFor(dataFilePath);
    paths.journal = JournalPathFor(dataFilePath);
    paths.reportBase = Join(SourceDir, ReportFileStem(databaseName, started));
    return paths;
}

RunPaths PathsOfCutShortRun(std::string_view dataFilePath, std::string_view databaseName, const RepairJournal& journal,
                            const LocalTime& started) {
    RunPaths paths;
    paths.dataFile = std::string(dataFilePath);
    paths.log = journal.logPath;
    paths.logBackup = journal.logBackupPath;
    paths.parked = journal.parkedPath;
    paths.journal = JournalPathFor(dataFilePath);
    paths.reportBase = Join(DeriveSourceNames(dataFilePath).SourceDir, ReportFileStem(databaseName, started));
    paths.secondaries = journal.secondaries;
    paths.otherLogs = journal.otherLogs;
    return paths;
}

}  // namespace quenlor
