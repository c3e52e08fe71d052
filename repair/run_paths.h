#pragma once

// Every path of a repair run, worked out once from the data file, the database name and the run's
// start, by pure functions.

#include "platform/file_system.h"
#include "repair/run_clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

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

struct RunPaths {
    std::string dataFile;
    std::string log;        // beside the data file, or where the server registered it (in place)
    std::string logBackup;  // where the old log goes aside
    std::string parked;     // where the data file waits while the server builds its stub
    std::string journal;
    std::string reportBase;  // the report's path before its ".txt" (numbered when taken)
};

// The paths of a run on this data file for this database, started at that time; registeredLog is
// the log's path as the server registered it, for a database repaired where the server keeps it.
RunPaths PathsOfRun(std::string_view dataFilePath, std::string_view databaseName, const LocalTime& started,
                    const std::optional<std::string>& registeredLog = std::nullopt);

}  // namespace quenlor
