#pragma once

// The rows of a data file that BULK INSERT reads: fields between terminators, and in the CSV format
// (RFC 4180) fields in quotes that may hold the terminators, doubled quotes and line breaks.

#include <cstddef>
#include <string>
#include <vector>

#include "testserver/table_statements.h"

namespace quenlor::testserver {

// Where the documentation leaves BULK INSERT open, the reading the stand-in plays (each an option).
struct BulkChoices {
    bool quotedEmptyIsNull = false;         // "" loads as NULL rather than as the empty string
    bool finalTerminatorRequired = false;   // a last row without its row terminator is an unexpected end of file
    bool skippedRowsAsCsv = false;          // a row before FIRSTROW is read as CSV, quotes and all
};

struct DataFileField {
    std::string text;
    bool quoted = false;
};

class BulkDataFile {
public:
    BulkDataFile(std::string data, const BulkOptions& options, const BulkChoices& choices);

    enum class Read {
        Row,     // `fields` holds the row
        End,     // no more rows
        BadRow,  // the row does not read as CSV (4879): skipped, its column in `column`
        Cut,     // the file ends inside a row (4832): nothing more can be read
    };
    Read Next(std::vector<DataFileField>& fields, std::size_t& column);
    // A row before FIRSTROW, of a table of that many columns: by default read as the BULK INSERT
    // page describes it, by its field terminators alone (as many as the columns between them) and
    // then its row terminator, quotes and all taken as they come; as CSV with skippedRowsAsCsv.
    Read Skip(std::size_t columns);

private:
    bool At(const std::string& terminator) const;
    void SkipRow();

    std::string data_;
    std::string fieldTerminator_;
    std::string rowTerminator_;
    char quote_ = '"';
    bool csv_ = false;
    BulkChoices choices_;
    std::size_t pos_ = 0;
};

}  // namespace quenlor::testserver
