// A data file's page: header, checksum and torn-page checks, slots.
#include "datafile/page.h"

#include <cstring>

namespace quenlor::datafile {

namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectors = kPageSize / kSectorSize;
constexpr std::size_t kChecksumOffset = 60;

std::uint32_t RotateLeft(std::uint32_t value, unsigned count) {
    count %= 32;
    return count == 0 ? value : (value << count) | (value >> (32 - count));
}

}  // namespace

std::string PageName(PageId id) {
    // Appended one by one: GCC 12 warns falsely (-Wrestrict) of a literal joined to a number's text.
    std::string name(1, '(');
    name += std::to_string(id.file);
    name += ':';
    name += std::to_string(id.page);
    name += ')';
    return name;
}

std::optional<PageId> ReadPageId(Bytes bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 6) return std::nullopt;
    return PageId{Le16(bytes, offset + 4), Le32(bytes, offset)};
}

PageHeader ReadPageHeader(const PageBuffer& page) {
    const Bytes bytes(page);
    PageHeader header;
    header.type = page[1];
    header.level = page[3];
    header.flags = Le16(bytes, 4);
    header.indexId = Le16(bytes, 6);
    header.previous = *ReadPageId(bytes, 8);
    header.next = *ReadPageId(bytes, 16);
    header.slotCount = Le16(bytes, 22);
    header.objectId = Le32(bytes, 24);
    header.freeData = Le16(bytes, 30);
    header.self = *ReadPageId(bytes, 32);
    header.ghostRecords = Le16(bytes, 58);
    header.tornBits = Le32(bytes, kChecksumOffset);
    return header;
}

std::uint32_t PageChecksum(const PageBuffer& page) {
    const Bytes bytes(page);
    std::uint32_t checksum = 0;
    for (std::size_t sector = 0; sector < kSectors; ++sector) {
        // The XOR of the sector's 32-bit words, taken eight bytes at a time.
        std::uint64_t wide = 0;
        for (std::size_t offset = sector * kSectorSize; offset < (sector + 1) * kSectorSize; offset += 8) {
            std::uint64_t word;
            std::memcpy(&word, page.data() + offset, 8);
            wide ^= word;
        }
        std::uint32_t combined = static_cast<std::uint32_t>(wide) ^ static_cast<std::uint32_t>(wide >> 32);
        if (sector == 0) combined ^= Le32(bytes, kChecksumOffset);  // the checksum's own place is left out
        checksum ^= RotateLeft(combined, static_cast<unsigned>(15 - sector));
    }
    return checksum;
}

PageCheck CheckPage(PageBuffer& page) {
    const PageHeader header = ReadPageHeader(page);
    if (header.hasChecksum()) {
        return PageChecksum(page) == header.tornBits ? PageCheck::Good : PageCheck::BadChecksum;
    }
    if (header.hasTornBits()) {
        // Sectors 1 to 15 carry the marker in the low two bits of their last byte; the bits it
        // replaced are kept two per sector in the header's torn bits, the marker in the lowest two.
        const std::uint32_t marker = header.tornBits & 3u;
        for (std::size_t sector = 1; sector < kSectors; ++sector) {
            if ((page[(sector + 1) * kSectorSize - 1] & 3u) != marker) return PageCheck::TornPage;
        }
        for (std::size_t sector = 1; sector < kSectors; ++sector) {
            std::uint8_t& last = page[(sector + 1) * kSectorSize - 1];
            last = static_cast<std::uint8_t>((last & ~3u) | ((header.tornBits >> (2 * sector)) & 3u));
        }
        return PageCheck::Good;
    }
    return PageCheck::Unprotected;
}

std::size_t RecordAreaEnd(const PageHeader& header) {
    const std::size_t slots = std::size_t{header.slotCount} * 2;
    return slots > kPageSize - kPageHeaderSize ? kPageHeaderSize : kPageSize - slots;
}

std::optional<std::uint16_t> SlotOffset(const PageBuffer& page, const PageHeader& header, std::uint16_t slot) {
    if (slot >= header.slotCount || RecordAreaEnd(header) == kPageHeaderSize) return std::nullopt;
    const std::uint16_t offset = Le16(Bytes(page), kPageSize - 2 - 2 * std::size_t{slot});
    if (offset < kPageHeaderSize || offset >= RecordAreaEnd(header)) return std::nullopt;
    return offset;
}

}  // namespace quenlor::datafile
