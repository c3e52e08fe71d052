#pragma once

// Every path of a repair run, worked out once: from the data file, the database name and the run's
// start by pure functions, and the free names from what the folder holds before anything is touched.

#include "platform/file_system.h"
#include "repair/run/run_clock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

struct RepairJournal;

// The folder part of a path, its last separator included.
std::string_view FolderOf(std::string_view path);
// The folder whose entries hold a path's name, as FileSystem::Flush takes it ("." for a bare name).
std::string FolderToFlush(std::string_view path);

// Where the repair keeps the data file while the server builds its stub: ".mdf" replaced
// by ".mdf1" (any case) in the file name only; ".mdf1" appended when the name holds no ".mdf".
std::string ParkedPathFor(std::string_view dataFilePath);

// The old log's path: the data file's folder, the database name and "_log.ldf".
std::string LogPathFor(std::string_view sourceDir, std::string_view databaseName);

// base + suffix for the first number, base + "-N" + suffix for the others, up to the last.
inline constexpr int kLastPathNumber = 999;
std::string NumberedPath(std::string_view base, int number, std::string_view suffix);

// The first free path of base + suffix, base + "-2" + suffix, base + "-3" + suffix, ...
// (up to "-999"); empty when all are taken.
std::string FreeNumberedPath(std::string_view base, std::string_view suffix, const FileSystem& files);

// A file of the database besides the primary and its log, and where the run moves it aside.
struct FilePlace {
    std::string path;
    std::string aside;
    bool operator==(const FilePlace&) const = default;
};

// Where the safety copy of one data file goes (empty: no name is free), and the unfinished copies
// earlier runs left of it, which the run deletes before it copies.
struct CopyPlace {
    std::string dataFile;
    std::string copy;
    std::vector<std::string> unfinished = {};
    bool operator==(const CopyPlace&) const = default;
};

struct RunPaths {
    std::string dataFile;
    std::string log;        // beside the data file, or where the server registered it (in place)
    std::string logBackup;  // where the old log goes aside
    std::string parked;     // where the data file waits while the server builds its stub
    std::string journal;
    std::string reportBase;  // the report's path before its ".txt" (numbered when taken)
    std::string report = {};  // the report's first free name; empty when every one is taken
    // The secondary data files, parked while the server builds its stub, and the old log files
    // other than the one beside the data file, moved aside.
    std::vector<FilePlace> secondaries = {};
    std::vector<FilePlace> otherLogs = {};
    // The safety copies the run makes: none, or the data file's, then each secondary's in order.
    std::vector<CopyPlace> copies = {};
};

// Where a secondary data file waits while the server builds its stub: ".ndf" replaced by ".ndf1"
// (any case) in the file name only; ".ndf1" appended when the name holds no ".ndf".
std::string ParkedSecondaryPathFor(std::string_view path);

// The places of the database's other files: each secondary data file where it is now with its
// parked path, and each old log file other than the run's log that is there, with its backup path.
void AddOtherFiles(RunPaths& paths, const std::vector<std::string>& secondaries, const std::vector<std::string>& logs,
                   const FileSystem& files);

// The paths of a run on this data file for this database, started at that time; registeredLog is
// the log's path as the server registered it, for a database repaired where the server keeps it.
RunPaths PathsOfRun(std::string_view dataFilePath, std::string_view databaseName, const LocalTime& started,
                    const std::optional<std::string>& registeredLog = std::nullopt);

// The paths of a run that finishes one cut short: its moves are where its journal says it put them.
RunPaths PathsOfCutShortRun(std::string_view dataFilePath, std::string_view databaseName, const RepairJournal& journal,
                            const LocalTime& started);

}  // namespace quenlor
