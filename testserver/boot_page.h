#pragma once

// The few fields of a data file's first pages that the stand-in reads when it opens a database's
// primary file, read here on their own (not through the repair's reader, so that the tests do not
// merely agree with it), the upgrade of the stored version, and the demo's sample data file.
//
// From public write-ups of the format: pages of 8192 bytes with a 96-byte header (m_type at 1, the
// flag bits at 4, the page number at 32, the file id at 36, the checksum at 60; little-endian);
// page 0 is the file header page (type 15; file id 1 in a primary data file); page 9 of the primary
// file is the boot page (type 13, object id 99 at 24) with dbi_version at 0x64, dbi_createVersion at
// 0x66, dbi_status at 0x84 and dbi_dbname, nchar(128) in UTF-16LE, at 0x94.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlor::testserver {

inline constexpr std::size_t kPageSize = 8192;

// What the first pages of a file say about it.
struct PrimaryFileFacts {
    bool fileHeader = false;  // page 0 is a file header page (m_type 15); false: a headerless file
    int fileId = 0;           // page 0's file id
    bool bootPage = false;    // page 9 is there, whole, and is a boot page (m_type 13)
    int version = 0;          // the boot page's dbi_version
    std::string name;         // the boot page's dbi_dbname, UTF-8, without its padding
};

// Reads pages 0 and 9 of the file at that path (as it lies on disk); all false when it cannot be read.
PrimaryFileFacts ReadPrimaryFileFacts(const std::string& path);

// The page checksum: each 512-byte sector's 128 words XORed (the stored checksum read as zero),
// rotated left by 15 minus the sector's number, and the sixteen XORed together.
std::uint32_t PageChecksum(std::string_view page);

// Writes the version into the boot page at 0x64 and, when the page carries a checksum (flag bit
// 0x200), the checksum anew. False when the file cannot be written.
bool WriteBootPageVersion(const std::string& path, int version);

// A data file for the demo: SIZE bytes (at least ten pages), its file header page written as a server
// writes it (with the file id and a checksum) and, in the primary file (file id 1), its boot page (the
// version, the name, not shut down cleanly, with a checksum); the block (the stand-in's record of the
// database's files, see primary_file_list.h) from byte 96 of page 1 when it is not empty; every other
// byte random. False when it cannot be written.
bool WriteSampleDataFile(const std::string& path, const std::string& name, int version, std::size_t size,
                         std::uint16_t fileId = 1, std::string_view block = {});

}  // namespace quenlor::testserver
