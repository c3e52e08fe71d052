#pragma once

// `quenlor export FILE.mdf [--to FOLDER] [--table NAME]... [--list]`: a data file's tables read
// straight out of the file, without a server, into CSV files and scripts that load them.

#include <string>
#include <vector>

namespace quenlor::cli {

// Runs the command on the arguments after "export"; the exit status (export_options.h).
int RunExportCommand(const std::vector<std::string>& arguments);

}  // namespace quenlor::cli
