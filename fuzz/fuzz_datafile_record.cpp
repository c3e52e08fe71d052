// The values of a row's columns: the input's first bytes choose a column (type, length,
// precision, scale, place in the row), the rest is the record. Reading a value never throws and
// never reads outside the record; off-row values point into a file of this one page, so their
// walk is fuzzed too. A value read is valid UTF-8.

#include "datafile/column_value.h"
#include "datafile/data_file.h"
#include "fuzz/fuzz_check.h"
#include "platform/errors.h"
#include "platform/text/utf16.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace quenlor;
using namespace quenlor::datafile;

namespace {

// A file of ten pages: page 0 a file header, page 9 a boot page of version 655, and the input's
// record on page 10, which off-row pointers may name.
class MemoryFile final : public RandomAccessFile {
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        if (offset > bytes_.size() || bytes_.size() - offset < count) return false;
        std::memcpy(into, bytes_.data() + offset, count);
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

void Header(std::uint8_t* page, std::uint8_t type, std::uint32_t number) {
    page[0] = 1;
    page[1] = type;
    page[22] = 1;  // one slot
    std::memcpy(page + 32, &number, 4);
    page[36] = 1;  // file 1
    page[kPageSize - 2] = 96;  // slot 0 at 96
}

bool ValidUtf8(const std::string& text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    Column column;
    column.type = data[0];
    column.length = static_cast<std::int16_t>(data[1] | (data[2] << 8));
    column.precision = data[3] % 39;
    column.scale = data[4] % 39;
    column.variable = (data[5] & 0x80) != 0;
    column.variableIndex = data[5] & 0x0f;
    column.fixedOffset = data[6];
    column.nullBit = data[7] % 16;
    column.bitPosition = data[7] >> 5;
    column.codePage = data[5] & 0x40 ? 1252 : (data[5] & 0x20 ? 936 : 0);

    std::vector<std::uint8_t> bytes(11 * kPageSize, 0);
    Header(&bytes[0], 15, 0);
    Header(&bytes[9 * kPageSize], 13, 9);
    bytes[9 * kPageSize + 96 + 4] = 0x8f;  // version 655
    bytes[9 * kPageSize + 96 + 5] = 0x02;
    bytes[9 * kPageSize + 96 + 2] = 0x10;  // a record long enough for the boot page's fields
    bytes[9 * kPageSize + 96 + 3] = 0x02;
    std::uint8_t* page = &bytes[10 * kPageSize];
    Header(page, 3, 10);  // a LOB page, so that text pointers into it are followed
    std::copy(data + 8, data + std::min(size, 8 + kPageSize - 96 - 2), page + 96);
    try {
        DataFile file(std::make_unique<MemoryFile>(bytes));
        PageFault fault = PageFault::None;
        const LoadedPage* loaded = file.page(10, fault);
        if (!loaded) return 0;
        const PageBuffer copy = loaded->bytes;
        const auto record = DecodeRecord(Bytes(copy), 96, RecordAreaEnd(loaded->header));
        if (!record) return 0;
        const Cell cell = ReadCell(file, column, *record);
        if (cell.state == Cell::State::Value) QUENLOR_FUZZ_CHECK(ValidUtf8(cell.text));
        std::string text;
        if (FormatValue(column, record->whole, text)) QUENLOR_FUZZ_CHECK(ValidUtf8(text));
    } catch (const Exception&) {
        // A refusal of the file as a whole is an answer too.
    }
    return 0;
}
