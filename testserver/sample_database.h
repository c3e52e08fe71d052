#pragma once

// The demo's sample database: a primary data file that lists all the database's files, and its other
// data files beside it.

#include <cstddef>
#include <string>
#include <vector>

#include "testserver/primary_file_list.h"

namespace quenlor::testserver {

// The user tables a sample records without --sample-tables: names in Chinese and in Latin letters.
std::vector<ListedTable> DefaultSampleTables();

// Writes the primary data file at `primaryPath` (the database `name` at `version`, not shut down
// cleanly) with its list of `dataFiles` data files (1 to 8) and one log and its user `tables`, and the other data files
// beside it as NAME_2.ndf, NAME_3.ndf... (file ids 3, 4...), each `size` bytes and marked as the
// database's; the log is listed as NAME_log.ldf beside them (file id 2) and not written. The
// recorded paths are the files' own, made absolute. Returns an empty text, or what could not be
// written.
std::string WriteSampleDatabase(const std::string& primaryPath, const std::string& name, int version,
                                std::size_t size, int dataFiles, const std::vector<ListedTable>& tables = {});

}  // namespace quenlor::testserver
