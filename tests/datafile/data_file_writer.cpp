// The tests' writer of data files, from the format's published facts.
#include "tests/datafile/data_file_writer.h"

#include "platform/text/utf16.h"

#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace quenlor::test {

namespace {

constexpr std::size_t kPage = 8192;
constexpr std::uint16_t kFile = 1;
using Page = std::array<std::uint8_t, kPage>;

void Put(std::uint8_t* at, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Append(std::string& to, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) to.push_back(static_cast<char>(value >> (8 * i)));
}
std::string PageAddress(std::uint32_t page) {
    std::string address;
    Append(address, page, 4);
    Append(address, kFile, 2);
    return address;
}
std::string RowAddress(std::uint32_t page, std::uint16_t slot) { return PageAddress(page) + std::string{static_cast<char>(slot & 0xff), static_cast<char>(slot >> 8)}; }

std::uint32_t Rotl(std::uint32_t value, unsigned count) { return count ? (value << count) | (value >> (32 - count)) : value; }

void Seal(Page& page) {
    page[4] |= 0x00;
    page[5] |= 0x02;  // checksum protection
    std::uint32_t checksum = 0;
    for (std::size_t sector = 0; sector < 16; ++sector) {
        std::uint32_t combined = 0;
        for (std::size_t word = 0; word < 128; ++word) {
            const std::size_t at = sector * 512 + word * 4;
            if (at == 60) continue;
            std::uint32_t value;
            std::memcpy(&value, page.data() + at, 4);
            combined ^= value;
        }
        checksum ^= Rotl(combined, static_cast<unsigned>(15 - sector));
    }
    Put(page.data() + 60, checksum, 4);
}

// One page being filled with records.
struct OpenPage {
    std::uint32_t number = 0;
    Page bytes{};
    std::size_t free = 96;
    std::uint16_t slots = 0;

    bool fits(std::size_t size) const { return free + size + 2 * (slots + 1u) <= kPage; }
    std::uint16_t add(const std::string& record) {
        std::memcpy(bytes.data() + free, record.data(), record.size());
        Put(bytes.data() + kPage - 2 - 2 * slots, free, 2);
        free += record.size();
        return slots++;
    }
};

class FileImage {
public:
    explicit FileImage(const std::filesystem::path& path) : out_(path, std::ios::binary | std::ios::trunc) {
        if (!out_) throw std::runtime_error("cannot write " + path.string());
    }
    std::uint32_t newExtent() {
        const std::uint32_t first = nextExtent_;
        nextExtent_ += 8;
        return first;
    }
    void put(std::uint32_t number, Page& page) {
        Seal(page);
        out_.seekp(static_cast<std::streamoff>(std::uint64_t{number} * kPage));
        out_.write(reinterpret_cast<const char*>(page.data()), kPage);
        if (number >= pages_) pages_ = number + 1;
        allocated_.resize(std::max<std::size_t>(allocated_.size(), number + 1), false);
        allocated_[number] = true;
    }
    std::uint32_t pages() const { return pages_; }
    bool allocated(std::uint32_t number) const { return number < allocated_.size() && allocated_[number]; }
    std::uint32_t extents() const { return nextExtent_; }
    void end() {
        // The file ends after its last extent.
        Page zero{};
        out_.seekp(static_cast<std::streamoff>(std::uint64_t{nextExtent_} * kPage - kPage));
        if (pages_ < nextExtent_) out_.write(reinterpret_cast<const char*>(zero.data()), kPage);
        out_.close();
        if (!out_) throw std::runtime_error("the data file was not written");
    }

private:
    std::ofstream out_;
    std::uint32_t nextExtent_ = 16;  // pages 0-15: the file's own pages
    std::uint32_t pages_ = 0;
    std::vector<bool> allocated_;
};

void Header(Page& page, std::uint8_t type, std::uint32_t number, std::uint64_t unit) {
    page[0] = 1;
    page[1] = type;
    Put(page.data() + 6, unit >> 48, 2);
    Put(page.data() + 24, (unit >> 16) & 0xffffffffu, 4);
    Put(page.data() + 32, number, 4);
    Put(page.data() + 36, kFile, 2);
}

// The pages of one allocation unit, written as they fill.
class Unit {
public:
    Unit(FileImage& file, std::uint64_t id, std::uint8_t pageType) : file_(file), id_(id), type_(pageType) {}

    // Adds the record, on the open page or a new one; its page and slot.
    std::pair<std::uint32_t, std::uint16_t> add(const std::string& record) {
        if (!open_ || !open_->fits(record.size())) startPage();
        const std::uint16_t slot = open_->add(record);
        return {open_->number, slot};
    }
    // Adds the record on a page of its own after the open one (a row moved away from its place).
    std::pair<std::uint32_t, std::uint16_t> addElsewhere(const std::string& record) {
        if (!held_) held_ = std::move(open_);
        startPage();
        const std::uint16_t slot = open_->add(record);
        const std::pair<std::uint32_t, std::uint16_t> at{open_->number, slot};
        flush();
        open_ = std::move(held_);
        return at;
    }
    // Overwrites bytes of a record on the open page.
    void patch(std::uint32_t page, std::uint16_t slot, std::size_t offset, const std::string& bytes) {
        if (!open_ || open_->number != page) throw std::logic_error("only the open page can be patched");
        std::uint16_t at = 0;
        std::memcpy(&at, open_->bytes.data() + kPage - 2 - 2 * slot, 2);
        std::memcpy(open_->bytes.data() + at + offset, bytes.data(), bytes.size());
    }
    void finish() {
        if (open_) flush();
    }
    std::uint64_t id() const { return id_; }
    const std::vector<std::uint32_t>& pages() const { return pages_; }
    const std::vector<std::uint32_t>& extents() const { return extents_; }
    std::uint32_t iam = 0;

private:
    void startPage() {
        if (extents_.empty() || next_ == extents_.back() + 8) {
            extents_.push_back(file_.newExtent());
            next_ = extents_.back();
        }
        const std::uint32_t number = next_++;
        if (open_) {
            Put(open_->bytes.data() + 16, number, 4);  // the page chain
            Put(open_->bytes.data() + 20, kFile, 2);
            flush();
        }
        open_ = std::make_unique<OpenPage>();
        open_->number = number;
        pages_.push_back(number);
    }
    void flush() {
        OpenPage& page = *open_;
        Header(page.bytes, type_, page.number, id_);
        Put(page.bytes.data() + 22, page.slots, 2);
        Put(page.bytes.data() + 30, page.free, 2);
        Put(page.bytes.data() + 28, kPage - page.free - 2 * page.slots, 2);
        file_.put(page.number, page.bytes);
        open_.reset();
    }

    FileImage& file_;
    std::uint64_t id_;
    std::uint8_t type_;
    std::unique_ptr<OpenPage> open_;
    std::unique_ptr<OpenPage> held_;
    std::vector<std::uint32_t> pages_;
    std::vector<std::uint32_t> extents_;
    std::uint32_t next_ = 0;
};

// A row in the FixedVar format: fixed columns at their offsets, the null bitmap, the variable
// columns' end offsets (the high bit for a pointer kept in the row instead of the value).
struct Placed {
    int offset = 0;  // > 0 fixed, < 0 the variable column's index
    int nullBit = 0;
    int bitPosition = 0;
};

std::vector<Placed> Layout(const std::vector<WriterColumn>& columns, std::size_t& fixedEnd) {
    std::vector<Placed> placed(columns.size());
    std::size_t offset = 4;
    int variable = 0;
    int bitByte = -1, bits = 8;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        placed[i].nullBit = static_cast<int>(i + 1);
        if (columns[i].variable()) {
            placed[i].offset = -(++variable);
        } else if (columns[i].type == 104) {
            if (bits == 8) {
                bitByte = static_cast<int>(offset++);
                bits = 0;
            }
            placed[i].offset = bitByte;
            placed[i].bitPosition = bits++;
        } else {
            placed[i].offset = static_cast<int>(offset);
            offset += static_cast<std::size_t>(columns[i].length);
        }
    }
    fixedEnd = offset;
    return placed;
}

std::string Record(const std::vector<WriterColumn>& columns, const std::vector<Placed>& placed, std::size_t fixedEnd,
                   const std::vector<StoredValue>& values, const std::vector<std::string>& pointers, bool ghost,
                   const std::string& backPointer = std::string()) {
    std::size_t variables = 0;
    for (const WriterColumn& column : columns) variables += column.variable() ? 1 : 0;
    // A forwarded record keeps the address of its stub as one more variable column.
    const bool forwarded = !backPointer.empty();
    if (forwarded) ++variables;
    std::string record(fixedEnd, '\0');
    record[0] = static_cast<char>((ghost ? 0x0c : forwarded ? 0x02 : 0x00) | 0x10 | (variables ? 0x20 : 0));
    Put(reinterpret_cast<std::uint8_t*>(record.data()) + 2, fixedEnd, 2);
    std::string bitmap((columns.size() + 7) / 8, '\0');
    std::vector<std::string> variableData(variables);
    std::vector<bool> complex(variables, false);
    if (forwarded) {
        variableData.back() = backPointer;
        complex.back() = true;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool null = !values[i].bytes;
        if (null) bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8)));
        if (placed[i].offset < 0) {
            const std::size_t index = static_cast<std::size_t>(-placed[i].offset - 1);
            if (!pointers[i].empty()) {
                variableData[index] = pointers[i];
                complex[index] = true;
            } else if (!null) {
                variableData[index] = *values[i].bytes;
            }
        } else if (!null) {
            if (columns[i].type == 104) {
                if ((*values[i].bytes)[0]) record[static_cast<std::size_t>(placed[i].offset)] |= static_cast<char>(1 << placed[i].bitPosition);
            } else {
                std::string bytes = *values[i].bytes;
                bytes.resize(static_cast<std::size_t>(columns[i].length), '\0');
                record.replace(static_cast<std::size_t>(placed[i].offset), bytes.size(), bytes);
            }
        }
    }
    Append(record, columns.size(), 2);
    record += bitmap;
    if (variables) {
        Append(record, variables, 2);
        std::size_t end = record.size() + 2 * variables;
        for (std::size_t v = 0; v < variables; ++v) {
            end += variableData[v].size();
            Append(record, end | (complex[v] ? 0x8000u : 0u), 2);
        }
        for (const std::string& data : variableData) record += data;
    }
    return record;
}

std::string Fragment(std::uint64_t blobId, std::uint16_t type, const std::string& body) {
    std::string record;
    record.push_back(0x08);
    record.push_back(0x00);
    Append(record, 14 + body.size(), 2);
    Append(record, blobId, 8);
    Append(record, type, 2);
    return record + body;
}

// A value on LOB pages: DATA fragments of up to 8000 bytes under a root (with an internal node
// when more than five); the 16-byte text pointer to the root.
std::string WriteLob(Unit& lob, std::uint64_t& blobIds, const std::string& value) {
    std::vector<std::pair<std::uint64_t, std::string>> links;  // end offset, row address
    for (std::size_t at = 0; at < value.size() || links.empty(); at += 8000) {
        const std::string chunk = value.substr(at, 8000);
        const auto [page, slot] = lob.add(Fragment(++blobIds, 3, chunk));
        links.emplace_back(at + chunk.size(), RowAddress(page, slot));
    }
    std::string root;
    if (links.size() <= 5) {
        Append(root, 5, 2);
        Append(root, links.size(), 2);
        Append(root, 0, 2);
        Append(root, 0, 4);
        for (const auto& [end, address] : links) {
            Append(root, end, 4);
            root += address;
        }
    } else {
        std::string internal;
        Append(internal, 501, 2);
        Append(internal, links.size(), 2);
        Append(internal, 0, 2);
        for (const auto& [end, address] : links) {
            Append(internal, end, 8);
            internal += address;
        }
        const auto [page, slot] = lob.add(Fragment(++blobIds, 2, internal));
        Append(root, 5, 2);
        Append(root, 1, 2);
        Append(root, 1, 2);
        Append(root, 0, 4);
        Append(root, value.size(), 4);
        root += RowAddress(page, slot);
    }
    const std::uint64_t rootId = ++blobIds;
    const auto [page, slot] = lob.add(Fragment(rootId, 5, root));
    std::string pointer;
    Append(pointer, rootId, 8);
    return pointer + RowAddress(page, slot);
}

// A variable-length value on a row-overflow page; the 24-byte pointer kept in the row.
std::string WriteOverflow(Unit& overflow, std::uint64_t& blobIds, const std::string& value) {
    const auto [page, slot] = overflow.add(Fragment(++blobIds, 3, value));
    std::string pointer;
    pointer.push_back(2);  // a root in the row
    pointer.push_back(0);  // its level
    Append(pointer, 0, 2);
    Append(pointer, 1, 4);
    Append(pointer, blobIds, 4);
    Append(pointer, value.size(), 4);
    return pointer + RowAddress(page, slot);
}

void WriteIam(FileImage& file, Unit& unit) {
    if (unit.pages().empty()) return;
    Page page{};
    unit.iam = file.newExtent();
    Header(page, 10, unit.iam, unit.id());
    std::string header(94, '\0');
    header[0] = 0;
    Put(reinterpret_cast<std::uint8_t*>(header.data()) + 2, 94, 2);
    header.replace(40, 6, PageAddress(0));
    std::string bitmap(4 + 7988, '\0');
    Put(reinterpret_cast<std::uint8_t*>(bitmap.data()) + 2, bitmap.size(), 2);
    for (const std::uint32_t extent : unit.extents()) {
        const std::size_t bit = extent / 8;
        bitmap[4 + bit / 8] = static_cast<char>(bitmap[4 + bit / 8] | (1 << (bit % 8)));
    }
    OpenPage open;
    open.add(header);
    open.add(bitmap);
    page = open.bytes;
    Header(page, 10, unit.iam, unit.id());
    Put(page.data() + 22, 2, 2);
    file.put(unit.iam, page);
}

std::string Utf16(const std::string& utf8) {
    std::string out;
    for (const char16_t unit : Utf8ToUtf16(utf8)) Append(out, unit, 2);
    return out;
}

// A catalogue row: fixed bytes, then the name as the one variable column.
std::string CatalogueRow(const std::string& fixed, std::size_t columns, const std::string& name) {
    std::string record = "\x30";
    record.push_back('\0');
    Append(record, 4 + fixed.size(), 2);
    record += fixed;
    Append(record, columns, 2);
    record += std::string((columns + 7) / 8, '\0');
    Append(record, 1, 2);
    const std::string stored = Utf16(name);
    Append(record, record.size() + 2 + stored.size(), 2);
    return record + stored;
}
std::string CatalogueRow(const std::string& fixed, std::size_t columns) {
    std::string record = "\x10";
    record.push_back('\0');
    Append(record, 4 + fixed.size(), 2);
    record += fixed;
    Append(record, columns, 2);
    return record + std::string((columns + 7) / 8, '\0');
}

}  // namespace

bool WriterColumn::variable() const {
    switch (type) {
    case 34: case 35: case 99: case 165: case 167: case 231: case 98: case 241:
        return true;
    default:
        return false;
    }
}

std::string StoredInt(std::int64_t value, std::size_t bytes) {
    std::string out;
    Append(out, static_cast<std::uint64_t>(value), bytes);
    return out;
}

std::string StoredUtf16(const std::u16string& text) {
    std::string out;
    for (const char16_t unit : text) Append(out, unit, 2);
    return out;
}

DataFileWriter::DataFileWriter(int version, std::string databaseName) : version_(version), name_(std::move(databaseName)) {}

void DataFileWriter::add(WriterTable table) { tables_.push_back(std::move(table)); }

std::vector<WrittenPages> DataFileWriter::write(const std::filesystem::path& path) {
    FileImage file(path);
    std::uint64_t blobIds = 0;
    struct Written {
        std::int32_t object;
        std::vector<std::uint64_t> rowsets;             // one per partition
        std::vector<std::unique_ptr<Unit>> rows;        // the in-row unit of each partition
        std::unique_ptr<Unit> lob, overflow;            // shared by the partitions here
        std::vector<std::int64_t> counts;
        std::vector<Placed> placed;
    };
    std::vector<Written> written;
    std::map<std::string, std::int32_t> schemas{{"dbo", 1}};
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        WriterTable& table = tables_[t];
        if (!schemas.count(table.schema)) schemas[table.schema] = static_cast<std::int32_t>(5 + schemas.size());
        Written w;
        w.object = static_cast<std::int32_t>(1000 + 16 * t);
        const std::uint64_t base = std::uint64_t(static_cast<std::uint32_t>(w.object)) << 16;
        for (int p = 0; p < std::max(1, table.partitions); ++p) {
            w.rowsets.push_back(0x0100000000000000ull + (std::uint64_t{t + 1} << 24) + (std::uint64_t(p) << 16));
            // Each further partition's unit a number of its own, as the server gives them.
            w.rows.push_back(std::make_unique<Unit>(file, (std::uint64_t(p) << 48) | base | (p ? 0x100000000000ull : 0), 1));
            w.counts.push_back(0);
        }
        w.lob = std::make_unique<Unit>(file, (255ull << 48) | base, 3);
        w.overflow = std::make_unique<Unit>(file, (256ull << 48) | base, 3);
        std::size_t fixedEnd = 0;
        w.placed = Layout(table.columns, fixedEnd);
        WriterRow row;
        std::size_t dealt = 0;
        while (table.nextRow && (row = WriterRow{}, table.nextRow(row))) {
            const std::size_t partition = dealt++ % w.rows.size();
            Unit& rows = *w.rows[partition];
            std::vector<std::string> pointers(table.columns.size());
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                const WriterColumn& column = table.columns[i];
                if (!row.values[i].bytes) continue;
                if (column.type == 34 || column.type == 35 || column.type == 99) {
                    pointers[i] = WriteLob(*w.lob, blobIds, *row.values[i].bytes);
                } else if (row.values[i].offRow) {
                    pointers[i] = WriteOverflow(*w.overflow, blobIds, *row.values[i].bytes);
                }
            }
            if (row.forwarded) {
                // The stub first, then the row where it moved, then the stub's pointer to it.
                std::string stub(9, '\0');
                stub[0] = 0x04;
                const auto [stubPage, stubSlot] = rows.add(stub);
                const auto [page, slot] = rows.addElsewhere(Record(table.columns, w.placed, fixedEnd, row.values, pointers, false,
                                                                   std::string{4, 0} + RowAddress(stubPage, stubSlot)));
                rows.patch(stubPage, stubSlot, 1, RowAddress(page, slot));
            } else {
                rows.add(Record(table.columns, w.placed, fixedEnd, row.values, pointers, row.ghost));
            }
            if (!row.ghost) ++w.counts[partition];
        }
        for (auto& rows : w.rows) rows->finish();
        w.lob->finish();
        w.overflow->finish();
        written.push_back(std::move(w));
    }

    // The catalogue.
    Unit allocationUnits(file, 7u << 16, 1), rowsets(file, 5u << 16, 1), columnsLayout(file, 3u << 16, 1);
    Unit objects(file, (1ull << 48) | (34u << 16), 1), columns(file, (1ull << 48) | (41u << 16), 1);
    Unit classes(file, (1ull << 48) | (64u << 16), 1);
    const auto rowsetRow = [&](std::uint64_t rowset, std::int32_t object, std::int32_t index, std::int64_t rows) {
        std::string fixed;
        Append(fixed, rowset, 8);
        fixed.push_back(1);
        Append(fixed, static_cast<std::uint32_t>(object), 4);
        Append(fixed, static_cast<std::uint32_t>(index), 4);
        Append(fixed, 1, 4);
        Append(fixed, 0, 4);
        Append(fixed, 0, 2);
        Append(fixed, static_cast<std::uint64_t>(rows), 8);
        fixed += std::string(14, '\0');  // compression level 0 and the rest
        rowsets.add(CatalogueRow(fixed, 18));
    };
    rowsetRow(3u << 16, 3, 0, 0);
    rowsetRow(5u << 16, 5, 0, 0);
    rowsetRow(7u << 16, 7, 0, 0);
    rowsetRow((1ull << 48) | (34u << 16), 34, 1, 0);
    rowsetRow((1ull << 48) | (41u << 16), 41, 1, 0);
    rowsetRow((1ull << 48) | (64u << 16), 64, 1, 0);
    for (const auto& [schema, id] : schemas) {
        std::string fixed;
        fixed.push_back(50);
        Append(fixed, static_cast<std::uint32_t>(id), 4);
        fixed += std::string(22, '\0');
        classes.add(CatalogueRow(fixed, 8, schema));
    }
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        const WriterTable& table = tables_[t];
        const Written& w = written[t];
        for (std::size_t p = 0; p < w.rowsets.size(); ++p) rowsetRow(w.rowsets[p], w.object, 0, w.counts[p]);
        std::string fixed;
        Append(fixed, static_cast<std::uint32_t>(w.object), 4);
        Append(fixed, static_cast<std::uint32_t>(schemas[table.schema]), 4);
        fixed.push_back(0);
        Append(fixed, 0, 4);
        fixed += "U ";
        Append(fixed, 0, 4);
        fixed.push_back(1);
        Append(fixed, 0, 4);
        fixed += std::string(16, '\0');
        objects.add(CatalogueRow(fixed, 11, table.name));
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const WriterColumn& column = table.columns[i];
            std::string colpar;
            Append(colpar, static_cast<std::uint32_t>(w.object), 4);
            Append(colpar, 0, 2);
            Append(colpar, i + 1, 4);
            colpar.push_back(static_cast<char>(column.type));
            Append(colpar, column.type, 4);
            Append(colpar, static_cast<std::uint16_t>(column.length), 2);
            colpar.push_back(static_cast<char>(column.precision));
            colpar.push_back(static_cast<char>(column.scale));
            Append(colpar, column.collation, 4);
            Append(colpar, column.nullable ? 0 : 1, 4);
            colpar += std::string(14, '\0');
            columns.add(CatalogueRow(colpar, 16, column.name));
            std::string layout;
            Append(layout, w.rowsets.front(), 8);
            Append(layout, i + 1, 4);
            Append(layout, i + 1, 4);
            Append(layout, 0, 8);
            Append(layout, column.type, 4);
            Append(layout, column.collation, 4);
            Append(layout, 0, 2);
            Append(layout, 0, 2);
            Append(layout, 0, 4);
            Append(layout, static_cast<std::uint32_t>(static_cast<std::uint16_t>(w.placed[i].offset)), 4);
            Append(layout, static_cast<std::uint32_t>(w.placed[i].nullBit), 4);
            Append(layout, static_cast<std::uint32_t>(w.placed[i].bitPosition), 2);
            Append(layout, 0, 4);
            for (std::size_t p = 0; p < w.rowsets.size(); ++p) {
                layout.replace(0, 8, StoredInt(static_cast<std::int64_t>(w.rowsets[p]), 8));
                columnsLayout.add(CatalogueRow(layout, 14));
            }
        }
    }
    std::vector<Unit*> units;
    for (Written& w : written) {
        for (auto& rows : w.rows) units.push_back(rows.get());
        units.push_back(w.lob.get());
        units.push_back(w.overflow.get());
    }
    Unit* system[] = {&rowsets, &columnsLayout, &objects, &columns, &classes};
    for (Unit* unit : system) {
        unit->finish();
        units.push_back(unit);
    }
    // sysallocunits last: its own row names its first page, so its pages are laid out first.
    const auto unitRow = [&](const Unit& unit, std::uint8_t type, std::uint64_t owner) {
        std::string fixed;
        Append(fixed, unit.id(), 8);
        fixed.push_back(static_cast<char>(type));
        Append(fixed, owner, 8);
        Append(fixed, 0, 4);
        Append(fixed, 1, 2);
        const std::uint32_t first = unit.pages().empty() ? 0 : unit.pages().front();
        fixed += unit.pages().empty() ? std::string(6, '\0') : PageAddress(first);
        fixed += unit.pages().empty() ? std::string(6, '\0') : PageAddress(first);
        fixed += unit.iam ? PageAddress(unit.iam) : std::string(6, '\0');
        fixed += std::string(28, '\0');
        return CatalogueRow(fixed, 12);
    };
    for (Unit* unit : units) WriteIam(file, *unit);
    std::vector<std::string> unitRows;
    for (std::size_t t = 0; t < written.size(); ++t) {
        for (std::size_t p = 0; p < written[t].rows.size(); ++p) unitRows.push_back(unitRow(*written[t].rows[p], 1, written[t].rowsets[p]));
        unitRows.push_back(unitRow(*written[t].lob, 2, written[t].rowsets.front()));
        unitRows.push_back(unitRow(*written[t].overflow, 3, written[t].rowsets.front()));
    }
    const std::uint64_t owners[] = {5u << 16, 3u << 16, (1ull << 48) | (34u << 16), (1ull << 48) | (41u << 16), (1ull << 48) | (64u << 16)};
    for (std::size_t s = 0; s < 5; ++s) unitRows.push_back(unitRow(*system[s], 1, owners[s]));
    // Its own row names its pages and IAM: placed after its pages are known, so the row for
    // sysallocunits is written with the pages of a first pass of the same size.
    for (const std::string& row : unitRows) allocationUnits.add(row);
    std::string selfRow = unitRow(allocationUnits, 1, 7u << 16);
    allocationUnits.add(selfRow);
    allocationUnits.finish();
    WriteIam(file, allocationUnits);

    // The file's own pages: header, PFS, GAM, boot page.
    Page header{};
    Header(header, 15, 0, 0);
    file.put(0, header);
    Page boot{};
    Header(boot, 13, 9, 0);
    std::string bootRecord(1444, '\0');
    bootRecord[0] = 0;
    Put(reinterpret_cast<std::uint8_t*>(bootRecord.data()) + 2, bootRecord.size(), 2);
    Put(reinterpret_cast<std::uint8_t*>(bootRecord.data()) + 4, static_cast<std::uint64_t>(version_), 2);
    Put(reinterpret_cast<std::uint8_t*>(bootRecord.data()) + 6, static_cast<std::uint64_t>(version_), 2);
    const std::string name = Utf16(name_);
    for (std::size_t i = 0; i < 256; ++i) bootRecord[52 + i] = i < name.size() ? name[i] : '\x20';
    bootRecord.replace(516, 6, PageAddress(allocationUnits.pages().front()));
    OpenPage bootPage;
    bootPage.add(bootRecord);
    boot = bootPage.bytes;
    Header(boot, 13, 9, 0);
    Put(boot.data() + 22, 1, 2);
    file.put(9, boot);

    const std::uint32_t extents = file.extents();
    Page pfs{};
    {
        OpenPage open;
        std::string record(4 + 8088, '\0');
        Put(reinterpret_cast<std::uint8_t*>(record.data()) + 2, record.size(), 2);
        for (std::uint32_t p = 0; p < std::min<std::uint32_t>(extents, 8088); ++p) record[4 + p] = file.allocated(p) || p < 16 ? 0x40 : 0;
        open.add(record);
        pfs = open.bytes;
        Header(pfs, 11, 1, 0);
        Put(pfs.data() + 22, 1, 2);
    }
    file.put(1, pfs);
    Page gam{};
    {
        OpenPage open;
        std::string headerRecord(94, '\0');
        Put(reinterpret_cast<std::uint8_t*>(headerRecord.data()) + 2, 94, 2);
        std::string bitmap(4 + 7988, '\xff');
        bitmap[0] = bitmap[1] = 0;
        Put(reinterpret_cast<std::uint8_t*>(bitmap.data()) + 2, bitmap.size(), 2);
        for (std::uint32_t extent = 0; extent < extents / 8 && extent < 7988 * 8; ++extent) {
            bitmap[4 + extent / 8] = static_cast<char>(bitmap[4 + extent / 8] & ~(1 << (extent % 8)));
        }
        open.add(headerRecord);
        open.add(bitmap);
        gam = open.bytes;
        Header(gam, 8, 2, 0);
        Put(gam.data() + 22, 2, 2);
    }
    file.put(2, gam);
    file.end();

    std::vector<WrittenPages> result;
    for (const Written& w : written) {
        WrittenPages pages;
        for (const auto& rows : w.rows) pages.data.insert(pages.data.end(), rows->pages().begin(), rows->pages().end());
        pages.lob = w.lob->pages();
        pages.lob.insert(pages.lob.end(), w.overflow->pages().begin(), w.overflow->pages().end());
        pages.iam = w.rows.front()->iam;
        result.push_back(pages);
    }
    return result;
}

}  // namespace quenlor::test
