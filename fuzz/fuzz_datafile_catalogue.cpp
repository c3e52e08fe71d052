// The catalogue walk and the tables' rows on a real data file changed by the input: the input is
// a list of (offset, byte) changes applied to pubs-655.mdf (five bytes each: a little-endian page
// offset of four bytes, whose top bits pick the page, and the new byte). The walk and the read of
// every table never crash, never read without bound, and only throw quenlor::Exception.

#include "datafile/catalogue.h"
#include "datafile/data_file.h"
#include "datafile/table_rows.h"
#include "fuzz/fuzz_check.h"
#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace quenlor;
using namespace quenlor::datafile;

namespace {

std::vector<std::uint8_t> gRealFile;

class MemoryFile final : public RandomAccessFile {
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        if (offset > bytes_.size() || bytes_.size() - offset < count) return false;
        reads_ += count;
        // No read without bound: a walk reads each page a bounded number of times.
        QUENLOR_FUZZ_CHECK(reads_ <= 64 * bytes_.size());
        std::memcpy(into, bytes_.data() + offset, count);
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t reads_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FILE* input = popen("xz -dc '" QUENLOR_FUZZ_REAL_FILE "'", "r");
    if (!input) std::abort();
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, input)) > 0;) gRealFile.insert(gRealFile.end(), buffer, buffer + n);
    if (pclose(input) != 0 || gRealFile.size() < 10 * kPageSize) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes = gRealFile;
    for (std::size_t at = 0; at + 5 <= size; at += 5) {
        std::uint32_t offset;
        std::memcpy(&offset, data + at, 4);
        bytes[offset % bytes.size()] = data[at + 4];
    }
    // A short file too, now and then: the input's length picks where it ends.
    if (size % 7 == 3) bytes.resize((size * 4099) % bytes.size());
    try {
        DataFile file(std::make_unique<MemoryFile>(std::move(bytes)), 64);
        const Catalogue catalogue = ReadCatalogue(file);
        for (const Table& table : catalogue.tables) {
            if (!table.unreadable.empty()) continue;
            const TableReadResult result = ReadTableRows(file, table, [&](const std::vector<Cell>& row) {
                QUENLOR_FUZZ_CHECK(row.size() == table.columns.size());
                for (const Cell& cell : row) QUENLOR_FUZZ_CHECK(cell.state != Cell::State::Unreadable);
            });
            QUENLOR_FUZZ_CHECK(result.rows >= 0 && result.rowsSkipped >= 0);
        }
    } catch (const Exception&) {
        // A file refused as a whole, with its reason.
    }
    return 0;
}
