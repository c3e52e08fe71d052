#pragma once

// The first pages of a data file (the file header page 0 and the boot page 9) and what they say:
// the kind of file, the database's name, its versions and whether it was shut down cleanly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// What the first pages of a chosen file say about it, read before the file is touched.
//
// How far each field can be trusted. The maker publishes no layout of these pages; everything
// here comes from public write-ups of the format:
// - Firm (the same in every write-up and in how the server itself behaves): the page size, the
//   page header's type, flag bits, page number and file id; page 0 as the file header page and
//   its file id telling a primary data file (1), a log file (2) and a secondary data file (3 and
//   up) apart; page 9 as the boot page; the boot page's version, create version and database
//   name; the page checksum's computation.
// - Inferred: `cleanlyShutDown`. The boot page's status bit 0x40000000 was set in every cleanly
//   detached sample and clear in live databases; no source says what the bit means.
// - The releases of the version numbers: from the maker's release notes up to 2019; 957 (2022)
//   from other sources only.
// The reader never throws: short, empty and garbage pages give an unrecognised file or empty
// fields, never an error.

inline constexpr std::size_t kDataFilePageSize = 8192;
inline constexpr std::uint32_t kBootPageNumber = 9;

enum class DataFileKind {
    Unrecognised,   // no file header page and no backup's mark: another file, or a damaged one
    PrimaryData,    // page 0's file id is 1: the file that holds the boot page
    Log,            // page 0's file id is 2
    SecondaryData,  // page 0's file id is 3 or more
    Backup,         // begins with "TAPE"
};

// The protection of one page as its header announces it, and the outcome of the page checksum.
enum class PageCheck {
    NotRead,         // the page is missing or shorter than a page, or the file has no such page
    Unprotected,     // neither a checksum nor torn-page bits
    TornPageBits,    // torn-page protection; its bits are not checked
    ChecksumPassed,  // a checksum, matching the page's bytes
    ChecksumFailed,  // a checksum that does not match: the page was changed after it was written
};

struct DataFileHeader {
    DataFileKind kind = DataFileKind::Unrecognised;
    PageCheck fileHeaderPage = PageCheck::NotRead;  // page 0
    PageCheck bootPage = PageCheck::NotRead;        // page 9 of a primary data file
    // From the boot page, each empty unless page 9 is a boot page (its type, its object id and
    // its page number say so), which a checksum failure does not change: the fields are read
    // as they stand and bootPage tells whether the page is intact.
    std::optional<std::string> databaseName;  // UTF-8; the padding at the end removed
    std::optional<int> version;
    std::optional<int> createVersion;
    std::optional<bool> cleanlyShutDown;  // inferred, see above
};

// Reads the file from its page 0 and its page 9 (kBootPageNumber), each as the bytes that the
// file holds from that page's start: either may be short or empty (page 9 of a file of fewer than
// ten pages), or hold anything at all; bytes past a page's end are not read.
DataFileHeader ReadDataFileHeader(std::string_view page0, std::string_view page9);

// The page checksum of a whole page: the XOR of each 512-byte sector's XOR of its 32-bit words,
// rotated left by 15 minus the sector's number, with the stored checksum counted as zero.
// A page of another size gives nullopt.
std::optional<std::uint32_t> PageChecksum(std::string_view page);

// The release that a database version stored in a boot page stands for ("SQL Server 2000",
// "SQL Server 2008 R2"); nullopt for a number that no release wrote.
std::optional<std::string_view> ReleaseOfDatabaseVersion(int version);

// A server's product version, as far as it decides which files the server opens: 10.0 is
// SQL Server 2008, 10.50 is 2008 R2.
struct ServerProductVersion {
    int major = 0;
    int minor = 0;
};

// Reads a product version as the server gives it ("10.50.1600.1", "8.00.2039") or its first
// numbers ("10.50", "11"); nullopt for anything else.
std::optional<ServerProductVersion> ReadServerProductVersion(std::string_view text);

// What a server does with a file of a given database version.
enum class FileVersionFit {
    NewerThanServer,  // written by a later release: the server refuses it
    OlderThanServer,  // too old for this server to open at all
    ServerUpgrades,   // the server opens it and upgrades it, which cannot be undone
    SameVersion,      // written by the server's own release
};

// The fit of a file version on a server from SQL Server 2000 (8) to 2022 (16); nullopt for a
// server outside that range.
std::optional<FileVersionFit> FitOnServer(ServerProductVersion server, int fileVersion);

// The release of a server of that product version ("SQL Server 2008 R2" for 10.50); nullopt
// outside SQL Server 2000 to 2022.
std::optional<std::string_view> ReleaseOfServer(ServerProductVersion server);

// The releases, oldest first, whose servers open a file of that database version.
std::vector<std::string_view> ServersOpening(int fileVersion);

// The window's one line about a chosen file of sizeBytes bytes, in the window's language. The
// database is named by proposedName when one is given (the name the repair will use), else by
// the name stored in the file; a stored name that differs from the proposed one is added at
// the end.
std::string DescribeDataFile(const DataFileHeader& header, std::uint64_t sizeBytes, std::string_view proposedName);

// A size as the window shows it: "8.0 GB" from 1 GiB up, "512.0 MB" below, one decimal.
std::string FileSizeText(std::uint64_t sizeBytes);

}  // namespace quenlor
