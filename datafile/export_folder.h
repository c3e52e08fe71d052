#pragma once

// Where an export goes by default: a new folder beside the data file. Apart from the reader, so that
// a program that leaves the export to another (the Windows window) names the same folder without
// carrying the reader.

#include <string>

namespace quenlor::datafile {

// "<name>_export" beside the data file, its last extension taken off (a leading dot is none), then
// "<name>_export_2" and on: the first path at which nothing exists.
std::string ExportFolderBeside(const std::string& dataFile);

}  // namespace quenlor::datafile
