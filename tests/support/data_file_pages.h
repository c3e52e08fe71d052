#pragma once

#include "repair/setup/data_file_header.h"
#include "testserver/primary_file_list.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenlor::testing {

// A file's first pages as the server writes them, for fixtures: page 0 (the file header page)
// and, in a primary data file, page 9 (the boot page); every other byte is zero. Built from the
// published facts of the format alone.
struct DataFilePages {
    DataFileKind kind = DataFileKind::PrimaryData;  // Backup writes "TAPE"; Unrecognised only zeros
    std::optional<std::uint16_t> fileId{};          // page 0's; by default 1, 2 or 3 after the kind
    int version = 539;
    int createVersion = 539;
    std::string name = "sales";  // UTF-8; stored as UTF-16, cut at 128 units, padded with U+2020
    bool cleanlyShutDown = true;
    bool checksum = true;        // else torn-page bits when tornPageBits is set, else no protection
    bool tornPageBits = false;
    std::size_t pages = 16;
    // A primary's own list of its database's files (file id, logical name, recorded path, log or
    // not), kept where the stand-in keeps it (testserver/primary_file_list.h: from byte 96 of page 1);
    // empty: no list, and the stand-in counts the primary and one log beside it. Written only into a
    // primary data file of at least ten pages.
    std::vector<testserver::ListedFile> files{};
    // A primary's user tables (schema, UTF-8 name, rows, object id: 0 for the next the stand-in gives,
    // from testserver::kFirstTableObjectId on), kept in the same block; empty: the database has none.
    std::vector<testserver::ListedTable> tables{};
    // The mark of the database the file belongs to, beside the list: a primary with a list carries
    // it (its name when this is empty), a secondary data file only when it is not empty.
    std::string belongsTo{};
};

// The list of a database of `dataFiles` data files (at least 1) and `logFiles` logs in `folder`
// (which ends with a separator): the primary NAME.mdf (file id 1), the logs NAME_log.ldf,
// NAME_log2.ldf... (2, then after the data files), the other data files NAME_2.ndf, NAME_3.ndf...
// (3, 4...), each under the logical name of its file.
std::vector<testserver::ListedFile> FileLayout(const std::string& folder, const std::string& name, int dataFiles,
                                               int logFiles = 1);

// The page checksum, computed here on its own so that the reader's is checked against it.
std::uint32_t FixturePageChecksum(const std::string& page);

std::string FileHeaderPageBytes(const DataFilePages& file);
std::string BootPageBytes(const DataFilePages& file);
// The whole file: file.pages pages (at least the bytes of "TAPE" for a backup).
std::string DataFileBytes(const DataFilePages& file);
bool WriteDataFile(const std::string& path, const DataFilePages& file);

// The bytes of page `number` of a file's bytes, short or empty past the end.
std::string PageOf(const std::string& bytes, std::size_t number);

}  // namespace quenlor::testing
