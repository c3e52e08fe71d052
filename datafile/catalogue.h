#pragma once

// The catalogue of a data file, walked from the boot page: allocation units, rowsets, the user
// tables with their columns (declared order, types, nullability, primary key) and the physical
// layout of each column in the table's rows.

#include "datafile/data_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quenlor::datafile {

struct AllocationUnit {
    std::uint64_t id = 0;
    std::uint8_t type = 0;  // 1 in-row data, 2 LOB data, 3 row-overflow data
    std::uint64_t owner = 0;  // the rowset
    PageId firstPage;
    PageId rootPage;
    PageId firstIam;
};

struct Column {
    int id = 0;           // the declared column id
    std::string name;
    std::uint8_t type = 0;  // the system type's number (56 int, 167 varchar, ...)
    int length = 0;       // bytes; -1 for the (max) types
    int precision = 0;
    int scale = 0;
    std::uint32_t collation = 0;
    unsigned codePage = 0;  // of char, varchar and text under the collation; 0 when not known
    bool nullable = true;
    // Where the column lies in a row: a fixed offset from the record's start, or the 1-based
    // index of its variable-length entry; its null bit (1-based); a bit's position in its byte.
    bool variable = false;
    int fixedOffset = 0;
    int variableIndex = 0;
    int nullBit = 0;
    int bitPosition = 0;
    bool placed = false;   // the layout was found
    bool sparse = false;
};

struct Table {
    std::int32_t objectId = 0;
    std::string schema;
    std::string name;
    std::vector<Column> columns;  // declared order
    std::vector<std::string> primaryKey;
    std::string primaryKeyName;
    bool primaryKeyClustered = false;
    std::vector<std::uint64_t> rowsets;  // one per partition of the heap or clustered index
    std::int64_t rowCount = 0;            // the catalogue's count
    bool clustered = false;               // a clustered index (its leaf pages chained), else a heap
    std::vector<AllocationUnit> units;   // of every partition
    bool compressed = false;             // row or page compression: not read
    // Why the table cannot be read, empty when it can.
    std::string unreadable;
    std::string qualifiedName() const { return schema + "." + name; }
};

struct CatalogueDamage {
    PageId page;
    PageFault fault = PageFault::None;
    std::string systemTable;
};

struct Catalogue {
    std::vector<Table> tables;  // by schema and name
    std::vector<CatalogueDamage> damage;
    std::map<std::uint64_t, AllocationUnit> units;
};

// Walks the catalogue; throws quenlor::Exception when not even the list of allocation units or
// of tables can be read.
Catalogue ReadCatalogue(DataFile& file);

}  // namespace quenlor::datafile
