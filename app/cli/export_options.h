#pragma once

// The command line of `quenlor export`: the data file, the folder, the tables, --list, the progress form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::cli {

// The exit statuses of `quenlor export`.
inline constexpr int kExportAllRead = 0;      // every table read whole
inline constexpr int kExportSomeSkipped = 1;  // some pages, rows or tables skipped, the rest read
inline constexpr int kExportNothingRead = 2;  // nothing could be read (or nothing written)
inline constexpr int kExportUsage = 3;        // bad options, or a table the file does not hold

struct ExportCommandOptions {
    std::string dataFile;
    std::optional<std::string> folder;  // --to; none: a new folder beside the data file
    std::vector<std::string> tables;    // --table, each
    bool list = false;
    bool progressLines = false;         // --progress-lines: the plain progress form (export_progress_lines.h)
    unsigned codePage = 0;              // --code-page: for collations whose code page is not known
    std::optional<std::string> language;
};

struct ExportCommandLine {
    bool help = false;
    std::optional<ExportCommandOptions> options;
    std::string refusal;  // in the run's language
};

// Reads the arguments after "export" (with --lang still among them or already taken out).
ExportCommandLine ReadExportOptions(const std::vector<std::string>& arguments);

// Whether an argument after "export" is an option whose value is the next argument.
bool ExportOptionTakesValue(std::string_view argument);

}  // namespace quenlor::cli
