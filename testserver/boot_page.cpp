#include "testserver/boot_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>

#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::size_t kBootPage = 9;
constexpr std::size_t kPageHeaderSize = 96;
constexpr std::uint8_t kFileHeaderType = 15;
constexpr std::uint8_t kBootPageType = 13;
constexpr std::size_t kTypeAt = 1;
constexpr std::size_t kFlagBitsAt = 4;
constexpr std::size_t kObjectIdAt = 24;
constexpr std::size_t kPageNumberAt = 32;
constexpr std::size_t kFileIdAt = 36;
constexpr std::size_t kChecksumAt = 60;
constexpr std::uint32_t kHasChecksum = 0x200;
constexpr std::size_t kVersionAt = 0x64;
constexpr std::size_t kCreateVersionAt = 0x66;
constexpr std::size_t kStatusAt = 0x84;
constexpr std::size_t kNameAt = 0x94;
constexpr std::size_t kNameUnits = 128;

std::uint32_t Get(std::string_view page, std::size_t offset, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(page[offset + i])) << (8 * i);
    }
    return value;
}

void Put(std::string& page, std::size_t offset, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) page[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Up to a page of the file from that page on (shorter at the end of the file).
std::string ReadPage(std::ifstream& in, std::size_t number) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(number * kPageSize));
    std::string page(kPageSize, '\0');
    in.read(page.data(), static_cast<std::streamsize>(page.size()));
    page.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return page;
}

bool WriteAt(int fd, const std::string& bytes, std::size_t offset) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written,
                                   static_cast<off_t>(offset + written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A page header as the server writes it: header version 1, the type, a checksum, the object.
std::string NewPage(std::uint8_t type, std::uint32_t number, std::uint32_t objectId, std::uint16_t fileId = 1) {
    std::string page(kPageSize, '\0');
    page[0] = 1;
    Put(page, kTypeAt, type, 1);
    Put(page, kFlagBitsAt, kHasChecksum, 2);
    Put(page, kObjectIdAt, objectId, 4);
    Put(page, kPageNumberAt, number, 4);
    Put(page, kFileIdAt, fileId, 2);
    return page;
}

}  // namespace

PrimaryFileFacts ReadPrimaryFileFacts(const std::string& path) {
    PrimaryFileFacts facts;
    std::ifstream in(path, std::ios::binary);
    if (!in) return facts;
    const std::string header = ReadPage(in, 0);
    if (header.size() <= kTypeAt || static_cast<unsigned char>(header[kTypeAt]) != kFileHeaderType) return facts;
    facts.fileHeader = true;
    if (header.size() >= kFileIdAt + 2) facts.fileId = static_cast<int>(Get(header, kFileIdAt, 2));
    const std::string boot = ReadPage(in, kBootPage);
    if (boot.size() == kPageSize && static_cast<unsigned char>(boot[kTypeAt]) == kBootPageType) {
        facts.bootPage = true;
        facts.version = static_cast<int>(Get(boot, kVersionAt, 2));
        // The fixed-width name ends in U+2020 (bytes 0x20), blanks or zeros.
        std::string units = boot.substr(kNameAt, 2 * kNameUnits);
        while (units.size() >= 2) {
            const std::uint32_t last = Get(units, units.size() - 2, 2);
            if (last != 0x2020 && last != 0x0020 && last != 0) break;
            units.resize(units.size() - 2);
        }
        facts.name = Utf16LeToUtf8(units);
    }
    return facts;
}

std::uint32_t PageChecksum(std::string_view page) {
    std::uint32_t sum = 0;
    for (std::size_t sector = 0; sector < 16; ++sector) {
        std::uint32_t words = 0;
        for (std::size_t word = 0; word < 128; ++word) {
            const std::size_t at = sector * 512 + word * 4;
            if (at != kChecksumAt) words ^= Get(page, at, 4);
        }
        const unsigned turn = static_cast<unsigned>(15 - sector);
        sum ^= turn == 0 ? words : (words << turn) | (words >> (32 - turn));
    }
    return sum;
}

bool WriteBootPageVersion(const std::string& path, int version) {
    std::string page;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        page = ReadPage(in, kBootPage);
    }
    if (page.size() != kPageSize) return false;
    Put(page, kVersionAt, static_cast<std::uint32_t>(version), 2);
    if ((Get(page, kFlagBitsAt, 2) & kHasChecksum) != 0) Put(page, kChecksumAt, PageChecksum(page), 4);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAt(fd, page, kBootPage * kPageSize);
    return ::close(fd) == 0 && written;
}

bool WriteSampleDataFile(const std::string& path, const std::string& name, int version, std::size_t size,
                         std::uint16_t fileId, std::string_view block) {
    size = std::max(size, (kBootPage + 1) * kPageSize);
    std::string bytes(size, '\0');
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t value = random();
        for (std::size_t j = 0; j < 8 && i + j < bytes.size(); ++j) bytes[i + j] = static_cast<char>(value >> (8 * j));
    }
    std::string header = NewPage(kFileHeaderType, 0, 0, fileId);
    Put(header, kChecksumAt, PageChecksum(header), 4);
    bytes.replace(0, kPageSize, header);
    if (!block.empty()) bytes.replace(kPageSize + kPageHeaderSize, block.size(), block);
    if (fileId == 1) {
        std::string boot = NewPage(kBootPageType, kBootPage, 99);
        Put(boot, kVersionAt, static_cast<std::uint32_t>(version), 2);
        Put(boot, kCreateVersionAt, static_cast<std::uint32_t>(version), 2);
        Put(boot, kStatusAt, 0x00010000, 4);  // without 0x40000000: not shut down cleanly
        const std::string units = Utf8ToUtf16Le(name);
        for (std::size_t unit = 0; unit < kNameUnits; ++unit) {
            // The name, then bytes 0x20 to the field's end (read as U+2020), as the fixed-width nchar is padded.
            const std::uint32_t value = 2 * unit + 1 < units.size() ? Get(units, 2 * unit, 2) : 0x2020;
            Put(boot, kNameAt + 2 * unit, value, 2);
        }
        Put(boot, kChecksumAt, PageChecksum(boot), 4);
        bytes.replace(kBootPage * kPageSize, kPageSize, boot);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace quenlor::testserver
