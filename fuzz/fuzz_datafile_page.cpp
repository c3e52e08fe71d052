// The page and record decoders of the data file reader: the input is one page (short inputs are
// padded with zeros). The checks never throw, every record and blob fragment they find lies
// inside the page's record area, and undoing torn-page marks changes only the sectors' last bytes.

#include "datafile/page.h"
#include "datafile/record.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace quenlor::datafile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PageBuffer page{};
    std::copy(data, data + std::min(size, kPageSize), page.begin());
    const PageBuffer original = page;
    const PageCheck check = CheckPage(page);
    for (std::size_t i = 0; i < kPageSize; ++i) {
        if (page[i] != original[i]) QUENLOR_FUZZ_CHECK(check == PageCheck::Good && i % 512 == 511 && i > 511);
    }
    const PageHeader header = ReadPageHeader(page);
    const std::size_t end = RecordAreaEnd(header);
    QUENLOR_FUZZ_CHECK(end >= kPageHeaderSize && end <= kPageSize);
    const Bytes bytes(page);
    for (std::uint16_t slot = 0; slot < header.slotCount; ++slot) {
        const auto offset = SlotOffset(page, header, slot);
        if (!offset) continue;
        QUENLOR_FUZZ_CHECK(*offset >= kPageHeaderSize && *offset < end);
        if (const auto record = DecodeRecord(bytes, *offset, end)) {
            QUENLOR_FUZZ_CHECK(record->whole.data() == bytes.data() + *offset);
            QUENLOR_FUZZ_CHECK(*offset + record->whole.size() <= end);
            QUENLOR_FUZZ_CHECK(record->fixed.size() <= record->whole.size() || record->kind == RecordKind::ForwardingStub);
            for (const VariableColumn& column : record->variables) {
                QUENLOR_FUZZ_CHECK(column.data.data() >= bytes.data() + *offset);
                QUENLOR_FUZZ_CHECK(column.data.data() + column.data.size() <= bytes.data() + end);
            }
            for (int bit = 0; bit < 40; ++bit) static_cast<void>(record->isNull(bit));
        }
        if (const auto fragment = DecodeBlobFragment(bytes, *offset, end)) {
            QUENLOR_FUZZ_CHECK(fragment->body.data() + fragment->body.size() <= bytes.data() + end);
        }
    }
    return 0;
}
