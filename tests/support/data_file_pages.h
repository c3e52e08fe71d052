#pragma once

#include "repair/data_file_header.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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
};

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
