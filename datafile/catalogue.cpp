// The catalogue walk: sysallocunits, sysrowsets, sysschobjs, syscolpars, the column layouts
// (sysrscols from 2008 on; syshobtcolumns in 2005), sysclsobjs, sysidxstats and sysiscols.
#include "datafile/catalogue.h"

#include "datafile/export_texts.h"
#include "datafile/record.h"
#include "datafile/text_encoding.h"
#include "platform/errors.h"
#include "platform/text/utf16.h"

#include <algorithm>
#include <functional>
#include <set>

namespace quenlor::datafile {

namespace {

constexpr std::uint64_t kAllocationUnitsUnit = 7u << 16;
constexpr std::uint64_t kRowsetsUnit = 5u << 16;
constexpr std::int32_t kRowsetColumnsObject = 3;      // sysrscols
constexpr std::int32_t kHobtColumnsObject = 13;       // syshobtcolumns (2005)
constexpr std::int32_t kObjectsObject = 34;           // sysschobjs
constexpr std::int32_t kColumnsObject = 41;           // syscolpars
constexpr std::int32_t kIndexesObject = 54;           // sysidxstats
constexpr std::int32_t kIndexColumnsObject = 55;      // sysiscols
constexpr std::int32_t kClassObjectsObject = 64;      // sysclsobjs

std::string SystemTableName(std::int32_t object) {
    switch (object) {
    case 3: return "sysrscols";
    case 5: return "sysrowsets";
    case 7: return "sysallocunits";
    case 13: return "syshobtcolumns";
    case 34: return "sysschobjs";
    case 41: return "syscolpars";
    case 54: return "sysidxstats";
    case 55: return "sysiscols";
    case 64: return "sysclsobjs";
    default: return std::to_string(object);  // a system table this walk does not read by name
    }
}

std::string UnicodeName(Bytes bytes) {
    std::u16string name;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) name.push_back(static_cast<char16_t>(Le16(bytes, i)));
    return Utf16ToUtf8(name);
}

// The name in the first variable-length column; empty when there is none.
std::string FirstName(const Record& record) {
    return record.variables.empty() ? std::string() : UnicodeName(record.variables[0].data);
}

std::int16_t Signed16(std::uint64_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

class CatalogueWalk {
public:
    explicit CatalogueWalk(DataFile& file) : file_(file) {}

    Catalogue run();

private:
    using RowHandler = std::function<void(const Record&)>;
    void rowsOnPage(const LoadedPage& page, const RowHandler& handler);
    void rowsOfPages(const std::vector<std::uint32_t>& pages, std::uint64_t unit, std::int32_t object,
                     const RowHandler& handler);
    void chainRows(PageId first, std::uint64_t unit, std::int32_t object, const RowHandler& handler);
    // The rows of a system table by its object id, through its rowset's in-row unit.
    bool systemRows(std::int32_t object, const RowHandler& handler);
    void damaged(PageId page, PageFault fault, std::int32_t object) {
        catalogue_.damage.push_back({page, fault, SystemTableName(object)});
    }

    DataFile& file_;
    Catalogue catalogue_;
    struct Rowset {
        std::uint64_t id = 0;
        std::int32_t object = 0;
        std::int32_t index = 0;
        std::int64_t rows = 0;
        int compression = 0;
    };
    std::vector<Rowset> rowsets_;
};

void CatalogueWalk::rowsOnPage(const LoadedPage& page, const RowHandler& handler) {
    const std::size_t end = RecordAreaEnd(page.header);
    for (std::uint16_t slot = 0; slot < page.header.slotCount; ++slot) {
        const auto offset = SlotOffset(page.bytes, page.header, slot);
        if (!offset) continue;
        const auto record = DecodeRecord(Bytes(page.bytes), *offset, end);
        if (!record || record->kind != RecordKind::Primary) continue;
        handler(*record);
    }
}

void CatalogueWalk::rowsOfPages(const std::vector<std::uint32_t>& pages, std::uint64_t unit, std::int32_t object,
                                const RowHandler& handler) {
    for (const std::uint32_t number : pages) {
        PageFault fault = PageFault::None;
        const LoadedPage* page = file_.page(number, fault);
        if (!page) {
            if (fault != PageFault::NeverWritten) damaged(PageId{1, number}, fault, object);
            continue;
        }
        if (page->header.type != static_cast<std::uint8_t>(PageType::Data) || !DataFile::OwnedBy(page->header, unit)) continue;
        rowsOnPage(*page, handler);
    }
}

void CatalogueWalk::chainRows(PageId first, std::uint64_t unit, std::int32_t object, const RowHandler& handler) {
    std::set<std::uint32_t> seen;
    PageId at = first;
    while (!at.null()) {
        PageFault fault = PageFault::None;
        const LoadedPage* page = file_.page(at, fault);
        if (page && (!DataFile::OwnedBy(page->header, unit) || page->header.type != static_cast<std::uint8_t>(PageType::Data))) {
            fault = PageFault::WrongAddress;
            page = nullptr;
        }
        if (!page || !seen.insert(at.page).second) {
            // The chain is broken: the unit's pages by a scan of the file instead.
            damaged(at, fault == PageFault::None ? PageFault::WrongAddress : fault, object);
            const UnitPages scanned = file_.scanForUnit(unit);
            std::vector<std::uint32_t> rest;
            for (const std::uint32_t number : scanned.list()) {
                if (!seen.count(number)) rest.push_back(number);
            }
            rowsOfPages(rest, unit, object, handler);
            return;
        }
        const PageId next = page->header.next;
        rowsOnPage(*page, handler);
        at = next;
    }
}

bool CatalogueWalk::systemRows(std::int32_t object, const RowHandler& handler) {
    for (const Rowset& rowset : rowsets_) {
        if (rowset.object != object || rowset.index > 1) continue;
        for (const auto& [id, unit] : catalogue_.units) {
            if (unit.owner != rowset.id || unit.type != 1) continue;
            const UnitPages pages = file_.unitPages(unit.id, unit.firstIam);
            for (const auto& [page, fault] : pages.faults) damaged(page, fault, object);
            rowsOfPages(pages.list(), unit.id, object, handler);
            return true;
        }
    }
    return false;
}

Catalogue CatalogueWalk::run() {
    // sysallocunits: from the boot page along its page chain.
    chainRows(file_.boot().firstAllocationUnitsPage, kAllocationUnitsUnit, 7, [&](const Record& record) {
        if (record.fixed.size() < 45) return;
        AllocationUnit unit;
        unit.id = Le64(record.fixed, 4);
        unit.type = record.fixed[12];
        unit.owner = Le64(record.fixed, 13);
        unit.firstPage = *ReadPageId(record.fixed, 27);
        unit.rootPage = *ReadPageId(record.fixed, 33);
        unit.firstIam = *ReadPageId(record.fixed, 39);
        catalogue_.units[unit.id] = unit;
    });
    const auto rowsetsUnit = catalogue_.units.find(kRowsetsUnit);
    if (rowsetsUnit == catalogue_.units.end()) throw Exception(ExportText::kCatalogueUnreadable.str());

    // sysrowsets: every rowset with its object, index and row count.
    const auto rowsetHandler = [&](const Record& record) {
        if (record.fixed.size() < 39) return;
        Rowset rowset;
        rowset.id = Le64(record.fixed, 4);
        rowset.object = static_cast<std::int32_t>(Le32(record.fixed, 13));
        rowset.index = static_cast<std::int32_t>(Le32(record.fixed, 17));
        rowset.rows = static_cast<std::int64_t>(Le64(record.fixed, 31));
        if (record.fixed.size() >= 40 && file_.boot().version >= 655) rowset.compression = record.fixed[39];
        rowsets_.push_back(rowset);
    };
    {
        const UnitPages pages = file_.unitPages(kRowsetsUnit, rowsetsUnit->second.firstIam);
        for (const auto& [page, fault] : pages.faults) damaged(page, fault, 5);
        rowsOfPages(pages.list(), kRowsetsUnit, 5, rowsetHandler);
    }

    // sysclsobjs: the schemas' names.
    std::map<std::int32_t, std::string> schemas{{1, "dbo"}};
    systemRows(kClassObjectsObject, [&](const Record& record) {
        if (record.fixed.size() < 9 || record.fixed[4] != 50) return;
        schemas[static_cast<std::int32_t>(Le32(record.fixed, 5))] = FirstName(record);
    });

    // sysschobjs: the user tables.
    std::map<std::int32_t, Table> tables;
    std::map<std::int32_t, std::string> keyNames;  // primary key constraints by their table
    if (!systemRows(kObjectsObject, [&](const Record& record) {
            if (record.fixed.size() < 28) return;
            const std::int32_t id = static_cast<std::int32_t>(Le32(record.fixed, 4));
            const char type0 = static_cast<char>(record.fixed[17]);
            const char type1 = static_cast<char>(record.fixed[18]);
            if (type0 == 'U' && type1 == ' ') {
                Table table;
                table.objectId = id;
                table.name = FirstName(record);
                const std::int32_t schema = static_cast<std::int32_t>(Le32(record.fixed, 8));
                const auto named = schemas.find(schema);
                table.schema = named != schemas.end() ? named->second : "schema" + std::to_string(schema);
                tables[id] = table;
            } else if (type0 == 'P' && type1 == 'K') {
                keyNames[static_cast<std::int32_t>(Le32(record.fixed, 19))] = FirstName(record);
            }
        })) {
        throw Exception(ExportText::kCatalogueUnreadable.str());
    }

    // syscolpars: the columns as declared.
    systemRows(kColumnsObject, [&](const Record& record) {
        if (record.fixed.size() < 31) return;
        const auto table = tables.find(static_cast<std::int32_t>(Le32(record.fixed, 4)));
        if (table == tables.end() || Le16(record.fixed, 8) != 0) return;
        Column column;
        column.id = static_cast<int>(Le32(record.fixed, 10));
        column.name = FirstName(record);
        column.type = record.fixed[14];
        column.length = Signed16(Le16(record.fixed, 19));
        column.precision = record.fixed[21];
        column.scale = record.fixed[22];
        column.collation = Le32(record.fixed, 23);
        column.codePage = CollationCodePage(column.collation).value_or(0);
        const std::uint32_t status = Le32(record.fixed, 27);
        column.nullable = (status & 1u) == 0;
        column.sparse = (status & 0x1000000u) != 0;
        table->second.columns.push_back(column);
    });

    // The rowsets of each table's heap or clustered index, their units and row counts.
    std::map<std::uint64_t, std::int32_t> rowsetTable;
    for (const Rowset& rowset : rowsets_) {
        const auto table = tables.find(rowset.object);
        if (table == tables.end() || rowset.index > 1) continue;
        table->second.rowsets.push_back(rowset.id);
        table->second.clustered = rowset.index == 1;
        table->second.rowCount += rowset.rows;
        if (rowset.compression != 0) table->second.compressed = true;
        rowsetTable[rowset.id] = rowset.object;
    }
    for (const auto& [id, unit] : catalogue_.units) {
        const auto owner = rowsetTable.find(unit.owner);
        if (owner != rowsetTable.end()) tables[owner->second].units.push_back(unit);
    }

    // The physical layout of each column: where it lies in the rows of its table's rowsets.
    struct Placement {
        int column = 0;
        int offset = 0;
        int nullBit = 0;
        int bitPosition = 0;
    };
    std::map<std::uint64_t, std::vector<Placement>> placements;
    const auto place = [&](std::uint64_t rowset, int column, std::uint64_t offset, int nullBit, int bitPosition) {
        if (!rowsetTable.count(rowset)) return;
        placements[rowset].push_back({column, Signed16(offset), nullBit, bitPosition});
    };
    if (file_.boot().version >= 655) {
        systemRows(kRowsetColumnsObject, [&](const Record& record) {
            if (record.fixed.size() < 54) return;
            place(Le64(record.fixed, 4), static_cast<int>(Le32(record.fixed, 12)), Le32(record.fixed, 44),
                  Le16(record.fixed, 48), Le16(record.fixed, 52));
        });
    } else {
        systemRows(kHobtColumnsObject, [&](const Record& record) {
            if (record.fixed.size() < 41) return;
            place(Le64(record.fixed, 4), static_cast<int>(Le32(record.fixed, 12)), Le32(record.fixed, 31),
                  Le16(record.fixed, 37), Le16(record.fixed, 35));
        });
    }

    // The primary keys: the index named by the table's key constraint, its key columns in order.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::pair<int, int>>> indexColumns;
    std::map<std::int32_t, std::pair<std::int32_t, bool>> keyIndex;  // table → index id, clustered
    systemRows(kIndexesObject, [&](const Record& record) {
        if (record.fixed.size() < 22) return;
        const std::int32_t table = static_cast<std::int32_t>(Le32(record.fixed, 4));
        const auto key = keyNames.find(table);
        if (key == keyNames.end() || FirstName(record) != key->second) return;
        keyIndex[table] = {static_cast<std::int32_t>(Le32(record.fixed, 8)), record.fixed[21] == 1};
    });
    systemRows(kIndexColumnsObject, [&](const Record& record) {
        if (record.fixed.size() < 24) return;
        const std::int32_t table = static_cast<std::int32_t>(Le32(record.fixed, 4));
        const std::int32_t index = static_cast<std::int32_t>(Le32(record.fixed, 8));
        indexColumns[{table, index}].emplace_back(static_cast<int>(Le32(record.fixed, 12)),
                                                  static_cast<int>(Le32(record.fixed, 20)));
    });

    for (auto& [id, table] : tables) {
        std::sort(table.columns.begin(), table.columns.end(),
                  [](const Column& a, const Column& b) { return a.id < b.id; });
        if (table.columns.empty()) {
            table.unreadable = ExportText::kNoColumns.str();
        } else if (table.rowsets.empty()) {
            table.unreadable = ExportText::kNoRowset.str();
        } else {
            // Every partition shares one layout; the first rowset's is the table's.
            const auto found = placements.find(table.rowsets.front());
            for (Column& column : table.columns) {
                if (found == placements.end()) break;
                for (const Placement& placement : found->second) {
                    if (placement.column != column.id) continue;
                    column.placed = true;
                    column.variable = placement.offset < 0;
                    column.variableIndex = placement.offset < 0 ? -placement.offset : 0;
                    column.fixedOffset = placement.offset > 0 ? placement.offset : 0;
                    column.nullBit = placement.nullBit;
                    column.bitPosition = placement.bitPosition;
                }
                if (!column.placed) {
                    table.unreadable = ExportText::ColumnWithoutLayout(column.name);
                    break;
                }
            }
            if (found == placements.end()) {
                table.unreadable = ExportText::kNoLayout.str();
            } else if (table.unreadable.empty()) {
                // A layout entry for a column the declared columns lack: those lie on a catalogue page
                // that could not be read, and the row cannot be read whole without them.
                for (const Placement& placement : found->second) {
                    if (placement.column == 0) continue;  // the uniquifier of a clustered index's rows
                    const bool declared = std::any_of(table.columns.begin(), table.columns.end(),
                                                      [&](const Column& column) { return column.id == placement.column; });
                    if (!declared) table.unreadable = ExportText::kColumnsMissing.str();
                }
            }
        }
        const auto key = keyIndex.find(id);
        if (key != keyIndex.end()) {
            auto keyColumns = indexColumns[{id, key->second.first}];
            std::sort(keyColumns.begin(), keyColumns.end());
            for (const auto& [ordinal, columnId] : keyColumns) {
                for (const Column& column : table.columns) {
                    if (column.id == columnId) table.primaryKey.push_back(column.name);
                }
            }
            table.primaryKeyName = keyNames[id];
            table.primaryKeyClustered = key->second.second;
        }
        catalogue_.tables.push_back(std::move(table));
    }
    std::sort(catalogue_.tables.begin(), catalogue_.tables.end(), [](const Table& a, const Table& b) {
        return std::tie(a.schema, a.name) < std::tie(b.schema, b.name);
    });
    return std::move(catalogue_);
}

}  // namespace

Catalogue ReadCatalogue(DataFile& file) { return CatalogueWalk(file).run(); }

}  // namespace quenlor::datafile
