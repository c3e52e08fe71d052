#pragma once

// A data file's page: its 96-byte header, its protection (checksum or torn-page bits) and its
// slot array, each read with bounds.

#include "datafile/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quenlor::datafile {

inline constexpr std::size_t kPageSize = 8192;
inline constexpr std::size_t kPageHeaderSize = 96;
using PageBuffer = std::array<std::uint8_t, kPageSize>;

// A page's address: file number and page number within it.
struct PageId {
    std::uint16_t file = 0;
    std::uint32_t page = 0;
    bool null() const { return file == 0 && page == 0; }
    friend bool operator==(const PageId&, const PageId&) = default;
    friend auto operator<=>(const PageId&, const PageId&) = default;
};
// "(1:123)", as the server's own messages write a page.
std::string PageName(PageId id);
// A page address stored in six bytes (page number, then file number); nullopt when short.
std::optional<PageId> ReadPageId(Bytes bytes, std::size_t offset);

enum class PageType : std::uint8_t {
    Data = 1, Index = 2, TextMix = 3, TextTree = 4, Sort = 7, Gam = 8, Sgam = 9, Iam = 10, Pfs = 11,
    Boot = 13, FileHeader = 15, DiffMap = 16, MinimalLogMap = 17,
};

struct PageHeader {
    std::uint8_t type = 0;
    std::uint8_t level = 0;
    std::uint16_t flags = 0;
    std::uint16_t indexId = 0;
    PageId previous;
    PageId next;
    std::uint16_t slotCount = 0;
    std::uint32_t objectId = 0;
    std::uint16_t freeData = 0;
    PageId self;
    std::uint16_t ghostRecords = 0;
    std::uint32_t tornBits = 0;

    // The allocation unit that owns the page, as its header records it.
    std::uint64_t allocationUnit() const {
        return (std::uint64_t{indexId} << 48) | (std::uint64_t{objectId} << 16);
    }
    bool hasChecksum() const { return (flags & 0x200) != 0; }
    bool hasTornBits() const { return (flags & 0x100) != 0; }
};

PageHeader ReadPageHeader(const PageBuffer& page);

// What the page's protection says of it.
enum class PageCheck {
    Good,            // the checksum matches, or every sector carries the torn-page marker
    Unprotected,     // neither protection was written on this page
    BadChecksum,
    TornPage,
};
// Checks the page and undoes its torn-page marks in place (before any record is read).
PageCheck CheckPage(PageBuffer& page);
// The checksum over the page as it lies, for a page that carries one.
std::uint32_t PageChecksum(const PageBuffer& page);

// The record's offset in the slot; nullopt for an empty slot or one that points outside the
// page's record area.
std::optional<std::uint16_t> SlotOffset(const PageBuffer& page, const PageHeader& header, std::uint16_t slot);
// The end of the record area: where the slot array begins.
std::size_t RecordAreaEnd(const PageHeader& header);

}  // namespace quenlor::datafile
