#pragma once

#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/run_front.h"
#include "repair/run_clock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// Where the repair keeps the data file while the server builds its stub: ".mdf" replaced
// by ".mdf1" (any case) in the file name only; ".mdf1" appended when the name holds no ".mdf".
std::string ParkedPathFor(std::string_view dataFilePath);

// The old log's path: the data file's folder, the database name and "_log.ldf".
std::string LogPathFor(std::string_view sourceDir, std::string_view databaseName);

// The first free path of base + suffix, base + "-2" + suffix, base + "-3" + suffix, ...
// (up to "-999"); empty when all are taken.
std::string FreeNumberedPath(std::string_view base, std::string_view suffix, const FileSystem& files);

// Where the safety copy of a data file goes: beside it as "<data file name>.before-repair",
// numbered when that name or its unfinished name is taken; empty when no name is free.
std::string SafetyCopyPathFor(std::string_view dataFilePath, const FileSystem& files);

// The name a copy has while it is written: the copy's path and ".partial".
std::string UnfinishedCopyPathFor(std::string_view copyPath);

// Deletes what a run stopped in the middle of its copy left: the unfinished name of each
// safety copy name of this data file (numbered or not). Returns the paths it deleted; one it
// cannot delete stays, and its number is not used.
std::vector<std::string> RemoveUnfinishedCopies(std::string_view dataFilePath, FileSystem& files);

// A copy that is whole under its name or not there at all, even after a crash or a power
// cut: the copy is written under its unfinished name, flushed to the disk, renamed to copyPath
// without replacing anything, and the folder flushed. A failure leaves nothing of this copy
// under either name.
bool CopyDurably(FileSystem& files, const std::string& from, const std::string& copyPath,
                 const std::function<void(std::uint64_t copied, std::uint64_t total)>& progress);

// Bits of a database's catalogue status that mean it is not in service.
inline constexpr long kStatusNotInService = 32 | 64 | 128 | 256 | 512 | 32768;

// One repair run: brings the requested database back into service from the requested data file.
// Returns when the run ends; the front hears of every step and, at the end, of the outcome
// (RunFront::RunEnded). The end of a run that reached the log rebuild carries the run's report,
// which is also written beside the data file.
RunOutcome RunRepair(const RunRequest& request, RunFront& front, Query& query, FileSystem& files,
                     const RunClock& clock = RunClock());

}  // namespace quenlor
