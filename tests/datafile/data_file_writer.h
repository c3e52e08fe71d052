#pragma once

// A writer of small (and, for the benchmark, large) primary data files for the reader's tests,
// from the format's published facts: file header, PFS, GAM, boot page, the catalogue's tables
// (sysallocunits, sysrowsets, sysschobjs, syscolpars, sysrscols, sysclsobjs), heaps of user rows,
// IAM pages, LOB trees and row-overflow values; every page with its checksum. It never becomes
// part of the reader: each is to catch the other's mistakes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quenlor::test {

struct WriterColumn {
    std::string name;
    std::uint8_t type = 56;       // the system type's number
    std::int16_t length = 4;      // bytes as stored; -1 for (max)
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    std::uint32_t collation = 0;  // as the catalogue stores it
    bool nullable = true;
    bool variable() const;        // stored in the variable part of the row
};

struct StoredValue {
    std::optional<std::string> bytes;  // the value as stored; nullopt for NULL
    bool offRow = false;               // for the variable-length types: kept on a row-overflow page
};

struct WriterRow {
    std::vector<StoredValue> values;
    bool ghost = false;      // a deleted row not yet cleaned away
    bool forwarded = false;  // moved to another place of the heap, a forwarding stub left in its own
};

struct WriterTable {
    std::string schema = "dbo";
    std::string name;
    std::vector<WriterColumn> columns;
    int partitions = 1;  // the rows dealt to the partitions in turn
    // Fills the next row and answers true, or answers false at the end.
    std::function<bool(WriterRow&)> nextRow;
};

struct WrittenPages {
    std::vector<std::uint32_t> data;  // the table's in-row data pages
    std::vector<std::uint32_t> lob;   // its LOB and row-overflow pages
    std::uint32_t iam = 0;            // its in-row unit's IAM page
};

class DataFileWriter {
public:
    explicit DataFileWriter(int version = 655, std::string databaseName = "written");
    void add(WriterTable table);
    // Writes the file; the pages of each table added, in the order added.
    std::vector<WrittenPages> write(const std::filesystem::path& path);

private:
    int version_;
    std::string name_;
    std::vector<WriterTable> tables_;
};

// Values in their stored form.
std::string StoredInt(std::int64_t value, std::size_t bytes);
std::string StoredUtf16(const std::u16string& text);

}  // namespace quenlor::test
