// A database's user tables: taken up from its primary file, read through the catalogue of either
// generation, counted, and checked and repaired when a table fault damages them.

#include <algorithm>
#include <cstdio>

#include "testserver/catalogue.h"
#include "testserver/database_files.h"
#include "testserver/faults.h"
#include "testserver/primary_file_list.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

// The system tables the catalogue lists beside the user tables: sysobjects, sysindexes and syscolumns
// in 2000's sysobjects (ids 1, 2, 3); system base tables in sys.partitions (4, 5, 7).
struct SystemTable {
    const char* name;
    std::int64_t objectId;
    std::int64_t partitionObjectId;
    std::int64_t rows;
};
constexpr SystemTable kSystemTables[] = {
    {"sysobjects", 1, 4, 47},
    {"sysindexes", 2, 5, 52},
    {"syscolumns", 3, 7, 353},
};

// Partition and allocation unit ids of the nth table, as the later generation numbers them.
constexpr std::int64_t kFirstPartitionId = 72057594038321152;
constexpr std::int64_t kFirstAllocUnitId = 72057594042318848;
std::int64_t PartitionIdOf(int index) { return kFirstPartitionId + 65536 * static_cast<std::int64_t>(index); }
std::int64_t AllocUnitIdOf(int index) { return kFirstAllocUnitId + 65536 * static_cast<std::int64_t>(index); }

// The first data page of the nth table, and the pages of its other faults: the page a check cannot
// read in an unreadable table, the bad page, the page no repair fixes, the page a masked error is on.
int DataPageOf(int index) { return 200 + 16 * index; }
int UnreadablePageOf(int index) { return DataPageOf(index) + 1; }
int BadPageOf(int index) { return DataPageOf(index) + 2; }
int UnrepairedPageOf(int index) { return DataPageOf(index) + 3; }
int MaskedPageOf(int index) { return DataPageOf(index) + 5; }

// Every user table is a heap (index 0) with one nonclustered index, which only a repair's rebuild of
// it names.
constexpr std::int64_t kNonclusteredIndexId = 2;
std::string IndexNameOf(const UserTable& table) { return "IX_" + table.name; }

// The owner's (2000: sysobjects.uid) or schema's (sys.tables.schema_id) id: dbo is 1, the others 5, 6...
// in the order the tables first name them.
std::int64_t SchemaIdOf(const std::vector<UserTable>& tables, const std::string& schema) {
    if (EqualIgnoringCase(schema, "dbo")) return 1;
    std::vector<std::string> others;
    for (const UserTable& table : tables) {
        if (EqualIgnoringCase(table.schema, "dbo")) continue;
        const bool known = std::any_of(others.begin(), others.end(),
                                       [&](const std::string& other) { return EqualIgnoringCase(other, table.schema); });
        if (!known) others.push_back(table.schema);
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (EqualIgnoringCase(others[i], schema)) return 5 + static_cast<std::int64_t>(i);
    }
    return 1;
}

// The name a check reports a table under: its own, with the schema when it is not dbo.
std::string CheckedName(const UserTable& table) {
    return EqualIgnoringCase(table.schema, "dbo") ? table.name : table.schema + "." + table.name;
}

std::string Hex16(std::int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

void Catalogue::TakeUpTables(Database& database) {
    database.tables.clear();
    if (database.attached != AttachedContent::File) return;
    const std::optional<FileListBlock> block = ReadFileListBlock(ResolveIgnoringCase(OnDisk(database.dataPath)));
    if (!block) return;
    for (const ListedTable& table : block->tables) {
        database.tables.push_back({table.schema, table.name, table.rows, table.objectId});
    }
}

std::vector<std::vector<Literal>> Catalogue::TableCatalogueRows(const SelectCatalogue& statement,
                                                                const Database& database) const {
    std::vector<std::vector<Literal>> rows;
    const CatalogueTable kind = statement.from.table;
    const auto row = [&](std::int64_t objectId, const std::string& name, const std::string& schema, std::int64_t index,
                         std::int64_t count, std::int64_t partitionId, bool user) {
        std::vector<Literal> values;
        const std::int64_t schemaId = user ? SchemaIdOf(database.tables, schema) : (kind == CatalogueTable::TablesView ? 4 : 1);
        for (const std::string& column : statement.columns) {
            if (column == "ID" || column == "OBJECT_ID") values.emplace_back(objectId);
            if (column == "NAME") values.emplace_back(name);
            if (column == "UID" || column == "SCHEMA_ID") values.emplace_back(schemaId);
            if (column == "XTYPE") values.emplace_back(std::string(user ? "U" : "S"));
            if (column == "USER_NAME(UID)" || column == "SCHEMA_NAME(SCHEMA_ID)") values.emplace_back(schema);
            if (column == "INDID" || column == "INDEX_ID") values.emplace_back(index);
            if (column == "ROWCNT" || column == "ROWS") values.emplace_back(count);
            if (column == "PARTITION_ID") values.emplace_back(partitionId);
        }
        rows.push_back(std::move(values));
    };
    // A heap (index id 0) per user table, after the system tables (a clustered index, 1).
    if (kind != CatalogueTable::TablesView) {
        int index = 0;
        for (const SystemTable& system : kSystemTables) {
            const std::int64_t objectId = kind == CatalogueTable::PartitionsView ? system.partitionObjectId : system.objectId;
            row(objectId, system.name, "dbo", 1, system.rows, PartitionIdOf(100 + index++), false);
        }
    }
    for (std::size_t i = 0; i < database.tables.size(); ++i) {
        const UserTable& table = database.tables[i];
        row(table.objectId, table.name, table.schema, 0, table.rows, PartitionIdOf(static_cast<int>(i)), true);
    }
    return rows;
}

StatementOutcome Catalogue::Run(const CountRows& statement, Session& session) {
    const std::string name = statement.database.empty() ? session.database : statement.database;
    Database* database = Find(name);
    if (database == nullptr) return Failure(msg::kUnknownDatabase, {name});
    if (std::optional<ServerMessage> error = OpenError(*database)) return Failure(std::move(*error));
    const std::string schema = statement.schema.empty() ? std::string("dbo") : statement.schema;
    const auto table = std::find_if(database->tables.begin(), database->tables.end(), [&](const UserTable& known) {
        return EqualIgnoringCase(known.schema, schema) && EqualIgnoringCase(known.name, statement.table);
    });
    if (table == database->tables.end()) {
        // The name is resolved when the statement is compiled, on reaching it: the batch ends there.
        StatementOutcome outcome = Failure(msg::kInvalidObject, {statement.writtenName});
        outcome.endsBatch = true;
        return outcome;
    }
    const int index = static_cast<int>(table - database->tables.begin());
    if (unreadableTables_.count(TableFaultKey(database->name, table->schema, table->name)) != 0) {
        const int page = UnreadablePageOf(index);
        return Failure(msg::kLogicalIoError,
                       {"incorrect checksum (expected: 0x8a6b2c4d; actual: 0x8a6b0c4d)", std::to_string(page),
                        std::to_string(database->id), Hex16(std::int64_t{page} * 8192), database->dataPath});
    }
    ResultSet results;
    results.columns.push_back({"", true, 8, true});
    results.rows.push_back({table->rows});
    StatementOutcome outcome;
    outcome.rowCount = 1;
    outcome.results = std::move(results);
    return outcome;
}

Catalogue::CheckLine Catalogue::DamagedPage(std::int64_t objectId, int tableIndex, int page) const {
    CheckLine line;
    line.objectId = objectId;
    line.page = page;
    line.file = 1;
    line.repairLevel = "repair_allow_data_loss";
    if (Later()) {
        line.partitionId = PartitionIdOf(tableIndex);
        line.allocUnitId = AllocUnitIdOf(tableIndex);
        line.message = Message(msg::kPageNotProcessed, {std::to_string(objectId), "0", std::to_string(line.partitionId),
                                                        std::to_string(line.allocUnitId), std::to_string(page)});
    } else {
        line.message = Message(msg::kPageNotProcessed, {std::to_string(objectId), std::to_string(page)});
    }
    return line;
}

// The second error of a bad page: a test of the page that failed.
Catalogue::CheckLine Catalogue::FailedTest(const CheckLine& page) const {
    CheckLine line = page;
    const std::string object = std::to_string(page.objectId);
    line.message = Later() ? Message(msg::kTestFailed, {object, "0", std::to_string(page.partitionId),
                                                        std::to_string(page.allocUnitId), std::to_string(page.page)})
                           : Message(msg::kTestFailed, {object, "0", std::to_string(page.page)});
    return line;
}

// A page whose previous page no longer points to it: what a repair's deallocation of that page leaves.
Catalogue::CheckLine Catalogue::BrokenChain(std::int64_t objectId, int tableIndex, int page) const {
    CheckLine line = DamagedPage(objectId, tableIndex, page);
    const std::string object = std::to_string(objectId);
    const std::string previous = std::to_string(page - 1);
    line.message = Later() ? Message(msg::kMissingPreviousReference, {object, "0", std::to_string(line.partitionId),
                                                                     std::to_string(line.allocUnitId),
                                                                     std::to_string(page), previous})
                           : Message(msg::kMissingPreviousReference, {object, "0", std::to_string(page), previous});
    return line;
}

// Each user table's report: its results line; with a repair that may lose data, the repair's own lines
// (a record deleted, a page deallocated, an index rebuilt); each error the check counts, each followed
// by what the repair did about it (repaired, could not, bypassed at a lower level); then its rows as
// the check leaves them and its summaries, when it had errors. The rows deleted are written back to
// the primary file, as the repair writes the pages it changes. Damage masked by other damage comes
// to light once a repair with data loss has run.
void Catalogue::CheckTables(Database& database, const std::string& repairOption, std::vector<CheckLine>& lines,
                            CheckCounts& counts) {
    const bool repair = repairOption.starts_with("REPAIR");
    const bool fixes = repairOption == "REPAIR_ALLOW_DATA_LOSS";
    bool changed = false;
    for (std::size_t i = 0; i < database.tables.size(); ++i) {
        UserTable& table = database.tables[i];
        const int index = static_cast<int>(i);
        const std::string key = TableFaultKey(database.name, table.schema, table.name);
        const std::string object = std::to_string(table.objectId);
        lines.push_back({Message(msg::kDbccResultsFor, {CheckedName(table)}), table.objectId});
        std::vector<CheckLine> repairs;
        std::vector<CheckLine> findings;
        int found = 0;
        int fixed = 0;
        // An error, and what the repair did about it; counted unless it only announces an index rebuilt.
        const auto finding = [&](const CheckLine& error, bool repairable, bool counted = true) {
            findings.push_back(error);
            if (counted) ++found;
            if (!repair) return;
            CheckLine after = error;
            after.repairLevel.clear();
            after.message = Message(!fixes ? msg::kRepairBypassed : repairable ? msg::kErrorRepaired : msg::kCouldNotRepair);
            if (fixes && repairable && counted) ++fixed;
            findings.push_back(std::move(after));
        };
        const auto repairLine = [&](const CheckLine& about, ServerMessage message) {
            CheckLine line = about;
            line.repairLevel.clear();
            line.message = std::move(message);
            repairs.push_back(std::move(line));
        };
        const auto deleteRows = [&](std::int64_t rows) {
            table.rows -= std::min(rows, table.rows);
            changed = true;
        };
        if (const auto damaged = damagedTables_.find(key); damaged != damagedTables_.end()) {
            const CheckLine error = DamagedPage(table.objectId, index, DataPageOf(index));
            finding(error, true);
            if (fixes) {
                const std::string page = std::to_string(error.page);
                repairLine(error, Later() ? Message(msg::kRecordDeleted, {object, "0", std::to_string(error.partitionId),
                                                                         std::to_string(error.allocUnitId), page, "0"})
                                          : Message(msg::kRecordDeleted, {object, "0", page, "0"}));
                deleteRows(damaged->second);
                damagedTables_.erase(damaged);
            }
        }
        if (const auto bad = badPages_.find(key); bad != badPages_.end()) {
            // One page, two errors; its deallocation makes the table's nonclustered index be rebuilt.
            const CheckLine error = DamagedPage(table.objectId, index, BadPageOf(index));
            finding(error, true);
            finding(FailedTest(error), true);
            if (fixes) {
                const std::string page = std::to_string(error.page);
                repairLine(error, Later() ? Message(msg::kPageDeallocated, {page, object, "0", std::to_string(error.partitionId),
                                                                           std::to_string(error.allocUnitId)})
                                          : Message(msg::kPageDeallocated, {page, object, "0"}));
                repairLine(error, Message(msg::kIndexRebuilt, {"Nonclustered", table.schema + "." + table.name + ", " +
                                                                                    IndexNameOf(table), database.name}));
                CheckLine rebuilt = error;
                rebuilt.indexId = kNonclusteredIndexId;
                rebuilt.page = 0;
                rebuilt.file = 0;
                rebuilt.message = Message(msg::kIndexWillBeRebuilt, {object, std::to_string(kNonclusteredIndexId)});
                finding(rebuilt, true, false);
                deleteRows(bad->second);
                badPages_.erase(bad);
            }
        }
        if (const auto unreadable = unreadableTables_.find(key); unreadable != unreadableTables_.end()) {
            finding(DamagedPage(table.objectId, index, UnreadablePageOf(index)), true);
            if (fixes) unreadableTables_.erase(unreadable);
        }
        if (options_.unrepairedTables.count(key) != 0) finding(DamagedPage(table.objectId, index, UnrepairedPageOf(index)), false);
        if (const auto masked = maskedTables_.find(key); masked != maskedTables_.end() && masked->second) {
            finding(BrokenChain(table.objectId, index, MaskedPageOf(index)), true);
            if (fixes) maskedTables_.erase(masked);
        }
        for (CheckLine& line : repairs) lines.push_back(std::move(line));
        for (CheckLine& line : findings) lines.push_back(std::move(line));
        const std::int64_t pages = (table.rows + 49) / 50;
        lines.push_back({Message(msg::kDbccObjectRows, {std::to_string(table.rows), std::to_string(pages), CheckedName(table)}),
                         table.objectId});
        if (found > 0) {
            lines.push_back({Message(msg::kTableFound, {"0", std::to_string(found), CheckedName(table), object}), table.objectId});
            if (fixes) {
                lines.push_back(
                    {Message(msg::kTableFixed, {"0", std::to_string(fixed), CheckedName(table), object}), table.objectId});
            }
        }
        counts.found += found;
        counts.fixed += fixed;
    }
    // What the repair's changes to the pages leave for the next check to find.
    if (fixes) {
        for (auto& [key, found] : maskedTables_) {
            if (key.starts_with(UpperAscii(database.name) + "\t")) found = true;
        }
    }
    if (!changed) return;
    const std::string onDisk = ResolveIgnoringCase(OnDisk(database.dataPath));
    std::optional<FileListBlock> block = ReadFileListBlock(onDisk);
    if (!block) return;
    for (ListedTable& listed : block->tables) {
        for (const UserTable& table : database.tables) {
            if (table.objectId == listed.objectId) listed.rows = table.rows;
        }
    }
    if (WriteFileListBlock(onDisk, *block) && options_.digests) database.digest = Sha256OfFile(onDisk);
}

// The check's report as messages, or, WITH TABLERESULTS on a later-generation server, as one result
// set of a row per line: the lines of a clean check and the end of DBCC's execution stay messages.
StatementOutcome Catalogue::CheckOutcome(const DbccCheckDb& statement, const Database& database,
                                         std::vector<CheckLine> lines, bool errorsFound, StatementOutcome outcome) const {
    if (statement.noInfoMessages) {
        std::erase_if(lines, [errorsFound](const CheckLine& line) {
            const int number = line.message.number;
            return number == msg::kDbccResultsFor || number == msg::kDbccObjectRows || number == msg::kDbccCompleted ||
                   (number == msg::kCheckFound && !errorsFound);
        });
    }
    if (!statement.tableResults || !Later()) {
        for (CheckLine& line : lines) outcome.messages.push_back(std::move(line.message));
        outcome.failed = outcome.failed || errorsFound;
        return outcome;
    }
    ResultSet results;
    const auto integer = [](const char* name) { return ResultColumn{name, true, 4}; };
    const auto bigint = [](const char* name) { return ResultColumn{name, true, 8, true}; };
    results.columns = {integer("Error"),       integer("Level"),       integer("State"),   {"MessageText", false, 4096},
                       {"RepairLevel", false, 120}, integer("Status"), integer("DbId"),    integer("ObjectId"),
                       integer("IndexId"),     bigint("PartitionId"),  bigint("AllocUnitId"), integer("File"),
                       integer("Page"),        integer("Slot"),        integer("RefFile"), integer("RefPage"),
                       integer("RefSlot"),     integer("Allocation")};
    for (CheckLine& line : lines) {
        if (line.message.number == msg::kDbccCompleted) {
            outcome.messages.push_back(std::move(line.message));
            continue;
        }
        const Literal repairLevel = line.repairLevel.empty() ? Literal{std::monostate{}} : Literal{line.repairLevel};
        results.rows.push_back({std::int64_t{line.message.number}, std::int64_t{line.message.severity},
                                std::int64_t{line.message.state}, line.message.text, repairLevel, std::int64_t{0},
                                std::int64_t{database.id}, line.objectId, line.indexId, line.partitionId,
                                line.allocUnitId, std::int64_t{line.file}, std::int64_t{line.page},
                                std::int64_t{line.slot}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                                std::int64_t{line.page != 0 ? 1 : 0}});
    }
    outcome.rowCount = static_cast<std::int64_t>(results.rows.size());
    outcome.results = std::move(results);
    return outcome;
}

}  // namespace quenlor::testserver
