#pragma once

#include "platform/file_system.h"
#include "platform/query.h"
#include "platform/window_services.h"
#include "repair/repair_texts.h"

#include <string>
#include <string_view>

namespace quenlor {

// Where the repair keeps the data file while the server builds its stub: ".mdf" replaced
// by ".mdf1" (any case) in the file name only; ".mdf1" appended when the name holds no ".mdf".
std::string ParkedPathFor(std::string_view dataFilePath);

// The old log's path: the data file's folder, the database name and "_log.ldf".
std::string LogPathFor(std::string_view sourceDir, std::string_view databaseName);

// Bits of a database's catalogue status that mean it is not in service.
inline constexpr long kStatusNotInService = 32 | 64 | 128 | 256 | 512 | 32768;

// One repair run, started by a click on Button2: brings the database named in db_name back
// into service from the data file chosen in the open-file dialog. Returns when the run ends;
// every outcome is reported through the window.
void RunRepair(WindowServices& window, Query& query, FileSystem& files, std::string_view sourceDir);

}  // namespace quenlor
