// Reading the first pages of a data file.

#include "repair/setup/data_file_header.h"

#include <algorithm>

#include "platform/text/utf16.h"
#include "repair/telling/data_file_texts.h"

#include <array>

namespace quenlor {

namespace {

// The page header (the first 96 bytes of every page): the fields read here.
constexpr std::size_t kTypeOffset = 1;
constexpr std::size_t kFlagBitsOffset = 4;
constexpr std::size_t kObjectIdOffset = 24;
constexpr std::size_t kPageNumberOffset = 32;
constexpr std::size_t kFileIdOffset = 36;
constexpr std::size_t kChecksumOffset = 60;

constexpr unsigned kFileHeaderPageType = 15;
constexpr unsigned kBootPageType = 13;
constexpr std::uint32_t kBootPageObjectId = 99;
constexpr std::uint16_t kChecksumFlag = 0x200;
constexpr std::uint16_t kTornBitsFlag = 0x100;

constexpr std::uint16_t kPrimaryDataFileId = 1;
constexpr std::uint16_t kLogFileId = 2;

// The boot page's fields.
constexpr std::size_t kVersionOffset = 0x64;
constexpr std::size_t kCreateVersionOffset = 0x66;
constexpr std::size_t kStatusOffset = 0x84;
constexpr std::size_t kNameOffset = 0x94;
constexpr std::size_t kNameUnits = 128;
constexpr std::uint32_t kCleanShutdownStatus = 0x40000000;

constexpr std::string_view kBackupMark = "TAPE";

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectors = kDataFilePageSize / kSectorSize;

// Little-endian integers of a page that holds at least offset + size bytes.
std::uint32_t Read(std::string_view page, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(page[offset + i]);
    return value;
}
std::uint16_t Read16(std::string_view page, std::size_t offset) {
    return static_cast<std::uint16_t>(Read(page, offset, 2));
}
std::uint32_t Read32(std::string_view page, std::size_t offset) { return Read(page, offset, 4); }

bool WholePage(std::string_view page) { return page.size() == kDataFilePageSize; }

PageCheck CheckPage(std::string_view page) {
    if (!WholePage(page)) return PageCheck::NotRead;
    const std::uint16_t flags = Read16(page, kFlagBitsOffset);
    if (flags & kChecksumFlag)
        return PageChecksum(page) == Read32(page, kChecksumOffset) ? PageCheck::ChecksumPassed : PageCheck::ChecksumFailed;
    if (flags & kTornBitsFlag) return PageCheck::TornPageBits;
    return PageCheck::Unprotected;
}

DataFileKind KindOfFile(std::string_view page0) {
    if (page0.starts_with(kBackupMark)) return DataFileKind::Backup;
    if (!WholePage(page0) || Read(page0, kTypeOffset, 1) != kFileHeaderPageType || Read32(page0, kPageNumberOffset) != 0)
        return DataFileKind::Unrecognised;
    const std::uint16_t fileId = Read16(page0, kFileIdOffset);
    if (fileId == kPrimaryDataFileId) return DataFileKind::PrimaryData;
    if (fileId == kLogFileId) return DataFileKind::Log;
    if (fileId > kLogFileId) return DataFileKind::SecondaryData;
    return DataFileKind::Unrecognised;
}

bool IsBootPage(std::string_view page9) {
    return WholePage(page9) && Read(page9, kTypeOffset, 1) == kBootPageType &&
           Read32(page9, kObjectIdOffset) == kBootPageObjectId && Read32(page9, kPageNumberOffset) == kBootPageNumber &&
           Read16(page9, kFileIdOffset) == kPrimaryDataFileId;
}

// The stored name, nchar(128) in UTF-16LE, padded with 0x20 bytes that read as U+2020.
std::string StoredName(std::string_view bootPage) {
    std::u16string name;
    for (std::size_t i = 0; i < kNameUnits; ++i) name.push_back(static_cast<char16_t>(Read16(bootPage, kNameOffset + 2 * i)));
    while (!name.empty() && (name.back() == u'\u2020' || name.back() == u' ')) name.pop_back();
    return Utf16ToUtf8(name);
}

struct ServerFiles {
    int major;
    int minorFrom;      // the first minor version of the release (2008 R2 is 10.50)
    int ownFirst;       // the versions the release itself writes
    int ownLast;
    int oldestOpened;   // the oldest version it opens (and upgrades)
};

// Later rows of one major version first, so that the first match is the release.
constexpr std::array<ServerFiles, 10> kServerFiles{{
    {8, 0, 539, 539, 515},
    {9, 0, 611, 612, 539},
    {10, 50, 660, 661, 539},
    {10, 0, 655, 655, 539},
    {11, 0, 706, 706, 611},
    {12, 0, 782, 782, 611},
    {13, 0, 852, 852, 611},
    {14, 0, 868, 869, 611},
    {15, 0, 904, 904, 611},
    {16, 0, 957, 957, 611},
}};

// A run of 1 to 9 decimal digits.
std::optional<int> Number(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string KindAndRelease(const DataFileHeader& header) {
    using namespace DataFileText;
    std::string text(kProduct);
    text += ' ';
    if (header.version) {
        if (const auto release = ReleaseOfDatabaseVersion(*header.version)) {
            text = std::string(*release) + ' ';
            text += kDataFile;
            return text;
        }
        text += kDataFile;
        text += kVersionOpen;
        text += std::to_string(*header.version);
        text += kVersionClose;
        return text;
    }
    return text + std::string(kDataFile);
}

}  // namespace

std::optional<std::uint32_t> PageChecksum(std::string_view page) {
    if (!WholePage(page)) return std::nullopt;
    std::uint32_t checksum = 0;
    for (std::size_t sector = 0; sector < kSectors; ++sector) {
        std::uint32_t words = 0;
        for (std::size_t offset = sector * kSectorSize; offset < (sector + 1) * kSectorSize; offset += 4)
            if (offset != kChecksumOffset) words ^= Read32(page, offset);
        const unsigned shift = static_cast<unsigned>(kSectors - 1 - sector);
        checksum ^= shift == 0 ? words : (words << shift) | (words >> (32 - shift));
    }
    return checksum;
}

DataFileHeader ReadDataFileHeader(std::string_view page0, std::string_view page9) {
    page0 = page0.substr(0, kDataFilePageSize);
    page9 = page9.substr(0, kDataFilePageSize);
    DataFileHeader header;
    header.kind = KindOfFile(page0);
    if (header.kind == DataFileKind::Unrecognised || header.kind == DataFileKind::Backup) return header;
    header.fileHeaderPage = CheckPage(page0);
    if (header.kind != DataFileKind::PrimaryData) return header;
    header.bootPage = CheckPage(page9);
    if (!IsBootPage(page9)) return header;
    header.version = Read16(page9, kVersionOffset);
    header.createVersion = Read16(page9, kCreateVersionOffset);
    header.cleanlyShutDown = (Read32(page9, kStatusOffset) & kCleanShutdownStatus) != 0;
    header.databaseName = StoredName(page9);
    return header;
}

std::optional<std::string_view> ReleaseOfDatabaseVersion(int version) {
    switch (version) {
    case 515: return "SQL Server 7.0";
    case 539: return "SQL Server 2000";
    case 611:
    case 612: return "SQL Server 2005";
    case 655: return "SQL Server 2008";
    case 660:
    case 661: return "SQL Server 2008 R2";
    case 706: return "SQL Server 2012";
    case 782: return "SQL Server 2014";
    case 852: return "SQL Server 2016";
    case 868:
    case 869: return "SQL Server 2017";
    case 904: return "SQL Server 2019";
    case 957: return "SQL Server 2022";
    default: return std::nullopt;
    }
}

std::optional<ServerProductVersion> ReadServerProductVersion(std::string_view text) {
    std::optional<int> numbers[2];
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t dot = text.find('.', start);
        const std::optional<int> number = Number(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (!number) return std::nullopt;
        if (count < 2) numbers[count] = number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return ServerProductVersion{*numbers[0], numbers[1].value_or(0)};
}

std::optional<FileVersionFit> FitOnServer(ServerProductVersion server, int fileVersion) {
    for (const ServerFiles& row : kServerFiles) {
        if (row.major != server.major || server.minor < row.minorFrom) continue;
        if (fileVersion > row.ownLast) return FileVersionFit::NewerThanServer;
        if (fileVersion < row.oldestOpened) return FileVersionFit::OlderThanServer;
        if (fileVersion >= row.ownFirst) return FileVersionFit::SameVersion;
        return FileVersionFit::ServerUpgrades;
    }
    return std::nullopt;
}

std::optional<std::string_view> ReleaseOfServer(ServerProductVersion server) {
    for (const ServerFiles& row : kServerFiles) {
        if (row.major == server.major && server.minor >= row.minorFrom) return ReleaseOfDatabaseVersion(row.ownFirst);
    }
    return std::nullopt;
}

std::vector<std::string_view> ServersOpening(int fileVersion) {
    std::vector<std::pair<int, std::string_view>> found;
    for (const ServerFiles& row : kServerFiles) {
        if (fileVersion >= row.oldestOpened && fileVersion <= row.ownLast)
            found.emplace_back(row.ownFirst, *ReleaseOfDatabaseVersion(row.ownFirst));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string_view> releases;
    for (const auto& [version, release] : found) releases.push_back(release);
    return releases;
}

std::string FileSizeText(std::uint64_t sizeBytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const std::uint64_t unit = sizeBytes >= kGiB ? kGiB : kMiB;
    std::uint64_t whole = sizeBytes / unit;
    std::uint64_t tenths = (sizeBytes % unit * 10 + unit / 2) / unit;
    if (tenths == 10) ++whole, tenths = 0;
    return std::to_string(whole) + '.' + std::to_string(tenths) +
           std::string(unit == kGiB ? DataFileText::kGigabytes : DataFileText::kMegabytes);
}

std::string DescribeDataFile(const DataFileHeader& header, std::uint64_t sizeBytes, std::string_view proposedName) {
    using namespace DataFileText;
    std::string text;
    const auto add = [&text](std::string_view part) {
        if (!text.empty()) text += kSeparator;
        text += part;
    };
    switch (header.kind) {
    case DataFileKind::Unrecognised: return std::string(kUnrecognised);
    case DataFileKind::Log: add(kLogFile); break;
    case DataFileKind::SecondaryData: add(kSecondaryDataFile); break;
    case DataFileKind::Backup: add(kBackupFile); break;
    case DataFileKind::PrimaryData:
        add(KindAndRelease(header));
        if (header.bootPage == PageCheck::ChecksumFailed) add(kBootPageDamaged);
        if (!header.databaseName) {
            add(kBootPageUnreadable);
            break;
        }
        if (!proposedName.empty() || !header.databaseName->empty())
            add(std::string(kDatabase) + std::string(proposedName.empty() ? *header.databaseName : proposedName));
        if (header.cleanlyShutDown) add(*header.cleanlyShutDown ? kCleanlyShutDown : kNotCleanlyShutDown);
        break;
    }
    add(FileSizeText(sizeBytes));
    if (header.databaseName && !header.databaseName->empty() && !proposedName.empty() &&
        *header.databaseName != proposedName)
        add(std::string(kStoredName) + *header.databaseName);
    return text;
}

}  // namespace quenlor
