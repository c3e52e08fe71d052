#pragma once

// A row's record in the FixedVar format: status bits, the fixed part, the null bitmap and the
// variable-length columns, every offset checked against the page's record area.

#include "datafile/bytes.h"
#include "datafile/page.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quenlor::datafile {

enum class RecordKind : std::uint8_t {
    Primary = 0, Forwarded = 1, ForwardingStub = 2, Index = 3, BlobFragment = 4,
    GhostIndex = 5, GhostData = 6, GhostVersion = 7,
};

struct VariableColumn {
    Bytes data;
    bool complex = false;  // a pointer (text pointer, row-overflow or LOB root), not the value
};

struct Record {
    RecordKind kind = RecordKind::Primary;
    Bytes fixed;               // the fixed part, from the record's start (offsets count from there)
    std::uint16_t columnCount = 0;
    Bytes nullBitmap;          // empty when the record has none
    std::vector<VariableColumn> variables;
    Bytes whole;               // the record's bytes as far as its layout reaches

    // Whether the column with this null bit (1-based) is NULL; a bit past the record's own
    // columns is NULL too (a column added after the row was written).
    bool isNull(int nullBit) const;
};

// The record at `offset` of a checked page, bounded by `end` (the start of the slot array);
// nullopt when its layout does not fit (a damaged or foreign record).
std::optional<Record> DecodeRecord(Bytes page, std::size_t offset, std::size_t end);

// The row a forwarding stub points to: page and slot.
struct RowId {
    PageId page;
    std::uint16_t slot = 0;
    friend bool operator==(const RowId&, const RowId&) = default;
};
std::optional<RowId> ReadRowId(Bytes bytes, std::size_t offset);  // page(4) file(2) slot(2)

// Blob fragments (LOB and row-overflow pages): the fragment's id, type and its bytes.
struct BlobFragment {
    std::uint16_t type = 0;
    Bytes body;  // the bytes after the type, to the end of the fragment
};
std::optional<BlobFragment> DecodeBlobFragment(Bytes page, std::size_t offset, std::size_t end);

}  // namespace quenlor::datafile
