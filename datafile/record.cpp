// A row's record in the FixedVar format, and a LOB page's blob fragments.
#include "datafile/record.h"

namespace quenlor::datafile {

bool Record::isNull(int nullBit) const {
    if (nullBit <= 0) return false;
    const std::size_t index = static_cast<std::size_t>(nullBit - 1);
    if (index >= columnCount) return true;
    if (nullBitmap.empty()) return false;
    if (index / 8 >= nullBitmap.size()) return true;
    return (nullBitmap[index / 8] >> (index % 8)) & 1u;
}

std::optional<Record> DecodeRecord(Bytes page, std::size_t offset, std::size_t end) {
    if (end > page.size() || offset + 4 > end) return std::nullopt;
    const std::uint8_t status = page[offset];
    Record record;
    record.kind = static_cast<RecordKind>((status >> 1) & 7u);
    if (record.kind == RecordKind::ForwardingStub) {
        if (offset + 9 > end) return std::nullopt;
        record.whole = page.subspan(offset, 9);
        return record;
    }
    const std::size_t fixedEnd = Le16(page, offset + 2);
    if (fixedEnd < 4 || offset + fixedEnd + 2 > end) return std::nullopt;
    record.fixed = page.subspan(offset, fixedEnd);
    record.columnCount = Le16(page, offset + fixedEnd);
    std::size_t position = offset + fixedEnd + 2;
    if (status & 0x10) {
        const std::size_t bitmap = (std::size_t{record.columnCount} + 7) / 8;
        if (position + bitmap > end) return std::nullopt;
        record.nullBitmap = page.subspan(position, bitmap);
        position += bitmap;
    }
    if (status & 0x20) {
        if (position + 2 > end) return std::nullopt;
        const std::size_t count = Le16(page, position);
        position += 2;
        if (position + 2 * count > end) return std::nullopt;
        std::size_t start = position + 2 * count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t stored = Le16(page, position + 2 * i);
            const std::size_t columnEnd = offset + (stored & 0x7fffu);
            if (columnEnd < start || columnEnd > end) return std::nullopt;
            record.variables.push_back({page.subspan(start, columnEnd - start), (stored & 0x8000u) != 0});
            start = columnEnd;
        }
        position = start;
    }
    record.whole = page.subspan(offset, position - offset);
    return record;
}

std::optional<RowId> ReadRowId(Bytes bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 8) return std::nullopt;
    return RowId{PageId{Le16(bytes, offset + 4), Le32(bytes, offset)}, Le16(bytes, offset + 6)};
}

std::optional<BlobFragment> DecodeBlobFragment(Bytes page, std::size_t offset, std::size_t end) {
    if (end > page.size() || offset + 14 > end) return std::nullopt;
    if (((page[offset] >> 1) & 7u) != static_cast<unsigned>(RecordKind::BlobFragment)) return std::nullopt;
    const std::size_t length = Le16(page, offset + 2);
    if (length < 14 || offset + length > end) return std::nullopt;
    return BlobFragment{Le16(page, offset + 12), page.subspan(offset + 14, length - 14)};
}

}  // namespace quenlor::datafile
