#pragma once

// The plain progress form of `quenlor export --progress-lines`, for a program that starts the export
// and shows its progress itself (the Windows window): one line per step on standard output, fields
// separated by tabs, the same in every language. Written and read here, so both sides keep one form.
//
//   table<TAB>NUMBER<TAB>COUNT<TAB>ROWS<TAB>NAME      a table begun (ROWS 0) or read further
//   done<TAB>OUTCOME<TAB>TABLES<TAB>ROWS<TAB>FOLDER   the end: all-read, some-skipped or nothing-read;
//                                                    the tables written, the rows in all, the folder
//
// NAME and FOLDER come last with backslash, tab, line feed and carriage return written as \\, \t,
// \n and \r. The exit status stays the outcome's arbiter; an export that cannot begin writes no done
// line and says why on standard error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor::cli {

enum class ExportOutcome { AllRead, SomeSkipped, NothingRead };

struct ExportProgressLine {
    enum class Kind { Table, Done };
    Kind kind = Kind::Table;
    std::size_t tableNumber = 0;  // Table: 1-based
    std::size_t tableCount = 0;   // Table
    std::size_t tables = 0;       // Done: the tables written
    std::int64_t rows = 0;        // Table: this table's rows so far; Done: the rows in all
    std::string name;             // Table: schema.name; Done: the folder
    ExportOutcome outcome = ExportOutcome::NothingRead;  // Done
};

// One line each, with its line feed.
std::string TableProgressLine(std::size_t number, std::size_t count, std::int64_t rows, std::string_view name);
std::string DoneProgressLine(ExportOutcome outcome, std::size_t tables, std::int64_t rows, std::string_view folder);

// One line without its line feed (a carriage return before it is allowed); nothing for a line of
// any other form.
std::optional<ExportProgressLine> ReadExportProgressLine(std::string_view line);

}  // namespace quenlor::cli
