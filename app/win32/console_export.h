#pragma once

// The export of a data file's tables by the console program quenlor-cli.exe beside the window, run
// as a child process without a window: the window carries no reader of data files of its own.

#include "app/cli/export_progress_lines.h"
#include "platform/errors.h"

#include <functional>
#include <optional>
#include <string>

namespace quenlor {

// The console program's file name, as the window's texts name it too.
inline constexpr const char* kConsoleProgramName = "quenlor-cli.exe";

// quenlor-cli.exe in the folder of the running program (GetModuleFileNameW): never searched for on
// PATH or in the working folder, where a program of that name could have been planted.
std::string ConsoleProgramBesideThisProgram();
// Whether a file (not a folder) is at the path.
bool ConsoleProgramExists(const std::string& program);

// The command an administrator runs by hand for the same export, quoted as the console reads it.
std::string ConsoleExportCommand(const std::string& copy, const std::string& folder);

// The console program could not be started because it is not there.
class ConsoleProgramMissing : public Exception {
public:
    using Exception::Exception;
};

struct ConsoleExportEnd {
    int exitStatus = -1;                          // the arbiter of the outcome (0, 1, 2, 3)
    std::optional<cli::ExportProgressLine> done;  // the end's line, when the export wrote one
    std::string messages;                         // every other line it wrote: its reasons, in the run's language
};

// Runs `PROGRAM export --to FOLDER --progress-lines --lang LANGUAGE -- COPY` (the run's language) with
// no window and its output through a pipe, and waits for its end; progress gets each table line, on
// the calling thread. The child runs in a job that ends it when this process ends, so that it never
// goes on unseen. Throws ConsoleProgramMissing when the program is not there, Exception when it
// cannot be started.
ConsoleExportEnd RunConsoleExport(const std::string& program, const std::string& copy, const std::string& folder,
                                  const std::function<void(const cli::ExportProgressLine&)>& progress);

}  // namespace quenlor
