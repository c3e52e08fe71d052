#pragma once

// The export of a data file's user tables without a server: one CSV file per table (RFC 4180,
// UTF-8, a header row), schema.sql that creates the tables, load.sql that loads the CSV files
// with the server's own BULK INSERT, and a report of what was read and what was skipped. The
// data file is only ever opened for reading; everything is written into a new folder.

#include "datafile/catalogue.h"
#include "datafile/table_rows.h"
#include "platform/errors.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quenlor::datafile {

struct ExportOptions {
    std::vector<std::string> tables;  // names (name or schema.name); empty for every table
    // The code page of 8-bit text whose collation this reader does not know; 0: none given.
    unsigned codePage = 0;
    // The threads that read the pages at once; 0: as many as this machine keeps busy.
    unsigned readers = 0;
};

// Gives the code page to the 8-bit columns whose collation's code page is not known.
void AssumeCodePage(Catalogue& catalogue, unsigned codePage);

struct ExportProgress {
    std::string table;
    std::size_t tableNumber = 0;  // 1-based
    std::size_t tableCount = 0;
    std::int64_t rows = 0;        // rows of this table written so far
    std::size_t pagesDone = 0;
    std::size_t pagesTotal = 0;
};

struct TableExport {
    std::string name;       // schema.name
    std::string file;       // the CSV file's name in the folder; empty when not written
    std::int64_t catalogueRows = 0;
    std::int64_t rows = 0;
    std::int64_t rowsSkipped = 0;
    std::int64_t pagesSkipped = 0;
    bool foundByScan = false;
    std::string notRead;    // why the table was not read at all; empty when it was
    std::vector<TableProblem> problems;
};

struct ExportSummary {
    enum class Outcome { AllRead, SomeSkipped, NothingRead };
    Outcome outcome = Outcome::NothingRead;
    std::string folder;
    int version = 0;
    std::string database;
    std::vector<TableExport> tables;
    std::vector<std::string> catalogueProblems;
    std::int64_t rows = 0;
};

using ExportProgressCallback = std::function<void(const ExportProgress&)>;

// The tables read out of `source` into the new folder `folder` (created; refused when it
// exists). Throws quenlor::Exception when the file cannot be read as a data file, a named table
// is not in it, or the folder or its files cannot be written.
ExportSummary ExportTables(const std::string& source, const std::string& folder, const ExportOptions& options,
                           const ExportProgressCallback& progress);

// A named table that the data file does not hold.
class NoSuchTableError : public Exception {
public:
    using Exception::Exception;
};

// The tables a --table list names, matched without regard to case (name, or schema.name);
// throws NoSuchTableError naming the first that is not there.
std::vector<const Table*> ChooseTables(const Catalogue& catalogue, const std::vector<std::string>& names);

// One CSV field: NULL empty and unquoted, the empty string "", quoted where RFC 4180 asks.
void AppendCsvField(std::string& line, const Cell& cell);

// The load script and the table definitions, by the tables exported.
std::string SchemaScript(const std::vector<const Table*>& tables);
std::string LoadScript(const std::vector<const Table*>& tables, const std::vector<std::string>& files,
                       const std::string& folder);
// The report's text in the run's language.
std::string ExportReport(const std::string& source, const ExportSummary& summary);

}  // namespace quenlor::datafile
