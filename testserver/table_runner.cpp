// What the table statements do: tables with their rows created, filled from data files and from
// other tables, and dropped, with the errors the server reports for each.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testserver/catalogue.h"
#include "testserver/sql_conversion.h"
#include "testserver/sql_parser.h"
#include "testserver/table_messages.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

StatementOutcome Failed(ServerMessage message, bool endsBatch = false) {
    StatementOutcome outcome;
    outcome.messages.push_back(std::move(message));
    outcome.failed = true;
    outcome.endsBatch = endsBatch;
    return outcome;
}

bool ValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                   : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || (length == 2 && lead < 0xC2) || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Code page 1252 bytes as UTF-8 (the five undefined bytes as the C1 controls of their value).
std::string FromCodePage1252(std::string_view bytes) {
    static constexpr char32_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                           0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t point = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
        if (point < 0x80) {
            text.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (point >> 6)));
            text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xE0 | (point >> 12)));
            text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return text;
}

std::string StoredKey(const std::string& database, const std::string& schema, const std::string& name) {
    return UpperAscii(database) + "\t" + UpperAscii(schema) + "\t" + UpperAscii(name);
}

}  // namespace

class TableRunner {
public:
    TableRunner(Catalogue& catalogue, Session& session) : catalogue_(catalogue), session_(session) {}

    StatementOutcome operator()(const CreateSchemaStatement& statement) {
        Database* database = nullptr;
        if (std::optional<StatementOutcome> refused = CurrentDatabase(database)) return *refused;
        if (SchemaExists(*database, statement.schema)) {
            return Failed(TableMessage(tmsg::kObjectExists, {statement.schema}));
        }
        catalogue_.createdSchemas_.insert(UpperAscii(database->name) + "\t" + UpperAscii(statement.schema));
        return {};
    }

    StatementOutcome operator()(const CreateTableStatement& statement) {
        StoredTable table;
        table.schema = statement.table.schema.empty() ? "dbo" : statement.table.schema;
        table.name = statement.table.name;
        table.columns = statement.columns;
        table.primaryKey = statement.primaryKey;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            for (std::size_t k = 0; k < i; ++k) {
                if (EqualIgnoringCase(table.columns[i].name, table.columns[k].name)) {
                    return Failed(ServerMessage{2705, 1, 16,
                                                "Column names in each table must be unique. Column name '" +
                                                    table.columns[i].name + "' in table '" + statement.table.written +
                                                    "' is specified more than once.",
                                                1});
                }
            }
        }
        if (table.primaryKey) {
            for (const std::string& column : table.primaryKey->columns) {
                const std::optional<std::size_t> index = table.ColumnIndex(column);
                if (!index) {
                    return Failed(ServerMessage{1911, 1, 16,
                                                "Column name '" + column +
                                                    "' does not exist in the target table or view.",
                                                1});
                }
                table.columns[*index].nullable = false;  // a key's columns take no NULL
                table.keyColumns.push_back(*index);
            }
        }
        if (statement.table.Temporary()) {
            const std::string key = UpperAscii(table.name);
            if (session_.temporaryTables.count(key)) return Failed(TableMessage(tmsg::kObjectExists, {table.name}));
            session_.temporaryTables.emplace(key, std::move(table));
            return {};
        }
        Database* database = nullptr;
        if (std::optional<StatementOutcome> refused = DatabaseOf(statement.table, database)) return *refused;
        if (!SchemaExists(*database, table.schema)) return Failed(TableMessage(tmsg::kUnknownSchema, {table.schema}));
        if (FindUserTable(*database, table.schema, table.name) != nullptr) {
            return Failed(TableMessage(tmsg::kObjectExists, {table.schema + "." + table.name}));
        }
        std::int64_t objectId = 2073058421;
        for (const UserTable& known : database->tables) objectId = std::max(objectId, known.objectId + 16000057);
        database->tables.push_back({table.schema, table.name, 0, objectId % 2147483647});
        const std::string key = StoredKey(database->name, table.schema, table.name);
        catalogue_.storedTables_[key] = std::move(table);
        Dump(*database, catalogue_.storedTables_[key]);
        return {};
    }

    StatementOutcome operator()(const DropTableStatement& statement) {
        if (statement.table.Temporary()) {
            if (session_.temporaryTables.erase(UpperAscii(statement.table.name)) == 0 && !statement.ifExists) {
                return Failed(TableMessage(tmsg::kCannotDrop, {statement.table.written}));
            }
            return {};
        }
        Database* database = nullptr;
        if (std::optional<StatementOutcome> refused = DatabaseOf(statement.table, database)) return *refused;
        const std::string schema = statement.table.schema.empty() ? "dbo" : statement.table.schema;
        const auto known = std::find_if(database->tables.begin(), database->tables.end(), [&](const UserTable& table) {
            return EqualIgnoringCase(table.schema, schema) && EqualIgnoringCase(table.name, statement.table.name);
        });
        if (known == database->tables.end()) {
            if (statement.ifExists) return {};
            return Failed(TableMessage(tmsg::kCannotDrop, {statement.table.written}));
        }
        const std::string key = StoredKey(database->name, known->schema, known->name);
        if (const auto stored = catalogue_.storedTables_.find(key); stored != catalogue_.storedTables_.end()) {
            if (!catalogue_.options_.dumpFolder.empty()) {
                std::error_code ignored;
                std::filesystem::remove(DumpPath(*database, stored->second), ignored);
            }
            catalogue_.storedTables_.erase(stored);
        }
        database->tables.erase(known);
        return {};
    }

    StatementOutcome operator()(const PrintStatement& statement) {
        StatementOutcome outcome;
        outcome.messages.push_back(TableMessage(tmsg::kPrint, {statement.text}));
        return outcome;
    }

    // The string is a batch of its own: compiled when the statement is reached, its errors its own.
    StatementOutcome operator()(const ExecuteTextStatement& statement) {
        std::vector<Statement> statements;
        try {
            statements = ParseBatch(statement.batch, catalogue_.generation_, catalogue_.Major());
        } catch (const BatchCompileError& error) {
            return Failed(error.Message());
        }
        StatementOutcome outcome;
        for (const Statement& inner : statements) {
            StatementOutcome part = std::visit([&](const auto& body) { return catalogue_.Run(body, session_); }, inner.body);
            for (ServerMessage& message : part.messages) {
                message.line = inner.line;
                outcome.messages.push_back(std::move(message));
            }
            outcome.failed = outcome.failed || part.failed;
            if (part.endsBatch) {
                outcome.endsBatch = true;
                break;
            }
        }
        return outcome;
    }

    StatementOutcome operator()(const IfSchemaStatement& statement) {
        Database* database = nullptr;
        if (std::optional<StatementOutcome> refused = CurrentDatabase(database)) return *refused;
        if (SchemaExists(*database, statement.schema) == statement.whenMissing) return {};
        const std::vector<Statement> then = ParseBatch(statement.thenText, catalogue_.generation_, catalogue_.Major());
        if (then.size() != 1) return Failed(MakeMessage(msg::kNotSupported, {"IF with more than one statement"}));
        return std::visit([&](const auto& body) { return catalogue_.Run(body, session_); }, then[0].body);
    }

    StatementOutcome operator()(const BulkInsertStatement& statement);
    StatementOutcome operator()(const InsertSelectStatement& statement);

private:
    std::optional<StatementOutcome> CurrentDatabase(Database*& database) {
        database = catalogue_.Find(session_.database);
        if (database == nullptr) return Failed(catalogue_.Message(msg::kUnknownDatabase, {session_.database}));
        if (std::optional<ServerMessage> error = catalogue_.OpenError(*database)) return Failed(std::move(*error));
        return std::nullopt;
    }

    std::optional<StatementOutcome> DatabaseOf(const NamedTable& name, Database*& database) {
        if (name.database.empty()) return CurrentDatabase(database);
        database = catalogue_.Find(name.database);
        if (database == nullptr) return Failed(catalogue_.Message(msg::kUnknownDatabase, {name.database}));
        if (std::optional<ServerMessage> error = catalogue_.OpenError(*database)) return Failed(std::move(*error));
        return std::nullopt;
    }

    bool SchemaExists(const Database& database, const std::string& schema) const {
        for (const char* builtIn : {"dbo", "guest", "sys", "INFORMATION_SCHEMA"}) {
            if (EqualIgnoringCase(schema, builtIn)) return true;
        }
        for (const UserTable& table : database.tables) {
            if (EqualIgnoringCase(table.schema, schema)) return true;
        }
        return catalogue_.createdSchemas_.count(UpperAscii(database.name) + "\t" + UpperAscii(schema)) != 0;
    }

    static const UserTable* FindUserTable(const Database& database, const std::string& schema, const std::string& name) {
        for (const UserTable& table : database.tables) {
            if (EqualIgnoringCase(table.schema, schema) && EqualIgnoringCase(table.name, name)) return &table;
        }
        return nullptr;
    }

    // The table a statement names, with its rows, and its database (none for a temporary table);
    // 208 when there is none (the batch ends: the name is resolved as the statement is compiled).
    std::optional<StatementOutcome> Resolve(const NamedTable& name, StoredTable*& table, Database*& database) {
        table = nullptr;
        database = nullptr;
        if (name.Temporary()) {
            const auto found = session_.temporaryTables.find(UpperAscii(name.name));
            if (found != session_.temporaryTables.end()) table = &found->second;
        } else {
            if (std::optional<StatementOutcome> refused = DatabaseOf(name, database)) return refused;
            const std::string schema = name.schema.empty() ? "dbo" : name.schema;
            const auto found = catalogue_.storedTables_.find(StoredKey(database->name, schema, name.name));
            if (found != catalogue_.storedTables_.end()) table = &found->second;
            if (table == nullptr && FindUserTable(*database, schema, name.name) != nullptr) {
                return Failed(MakeMessage(msg::kNotSupported, {"Rows of a table the data file holds"}));
            }
        }
        if (table == nullptr) return Failed(catalogue_.Message(msg::kInvalidObject, {name.written}), true);
        return std::nullopt;
    }

    std::string DumpPath(const Database& database, const StoredTable& table) const {
        return catalogue_.options_.dumpFolder + "/" + database.name + "/" + DumpFileName(table.schema, table.name);
    }

    void Dump(const Database& database, const StoredTable& table) const {
        if (catalogue_.options_.dumpFolder.empty()) return;
        const std::string path = DumpPath(database, table);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        {
            std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
            out << DumpText(table);
        }
        std::filesystem::rename(path + ".tmp", path, ignored);
    }

    // The rows added to the table: its count in the catalogue follows, and its dump.
    void Added(StoredTable& table, Database* database, std::vector<StoredRow> rows) {
        for (StoredRow& row : rows) {
            if (!table.keyColumns.empty()) table.keys.insert(table.KeyOf(row));
            table.rows.push_back(std::move(row));
        }
        if (database == nullptr) return;
        for (UserTable& known : database->tables) {
            if (EqualIgnoringCase(known.schema, table.schema) && EqualIgnoringCase(known.name, table.name)) {
                known.rows = static_cast<std::int64_t>(table.rows.size());
            }
        }
        Dump(*database, table);
    }

    std::string FullName(const StoredTable& table, const Database* database) const {
        return (database ? database->name : std::string("tempdb")) + "." + table.schema + "." + table.name;
    }

    // A statement-ending error: with XACT_ABORT the batch ends too; without it 3621 follows.
    StatementOutcome StatementError(ServerMessage message) const {
        StatementOutcome outcome = Failed(std::move(message), session_.xactAbort);
        if (!session_.xactAbort) outcome.messages.push_back(TableMessage(tmsg::kStatementTerminated));
        return outcome;
    }

    ServerMessage Truncation(const StoredTable& table, const Database* database, std::size_t column,
                             const SqlValue& value) const {
        if (catalogue_.Major() < 15) return TableMessage(tmsg::kTruncated);
        // From 2019 on the message names the column and the start of the value.
        std::string shown = CanonicalText(value);
        return TableMessage(tmsg::kTruncatedVerbose, {FullName(table, database), table.columns[column].name, shown});
    }

    // A row's checks against the table and the rows before it: NULL in a NOT NULL column (515), a
    // key that is there already (2627).
    std::optional<ServerMessage> RowRefusal(const StoredTable& table, const Database* database, const StoredRow& row,
                                            std::set<std::string>& newKeys, bool bulk, std::int64_t fileRow) const {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] || table.columns[i].nullable) continue;
            if (bulk) {
                return TableMessage(tmsg::kBulkNotNull, {std::to_string(fileRow), std::to_string(i + 1), table.columns[i].name});
            }
            return TableMessage(tmsg::kNotNull, {table.columns[i].name, FullName(table, database), "INSERT"});
        }
        if (!table.keyColumns.empty()) {
            const std::string key = table.KeyOf(row);
            if (table.keys.count(key) || !newKeys.insert(key).second) {
                ServerMessage message = TableMessage(
                    tmsg::kDuplicateKey,
                    {table.primaryKey->name, table.schema + "." + table.name, table.KeyText(row)});
                message.state = 1;
                return message;
            }
        }
        return std::nullopt;
    }

    Catalogue& catalogue_;
    Session& session_;
};

StatementOutcome TableRunner::operator()(const BulkInsertStatement& statement) {
    StoredTable* table = nullptr;
    Database* database = nullptr;
    if (std::optional<StatementOutcome> refused = Resolve(statement.table, table, database)) return *refused;
    const BulkOptions& options = statement.options;
    const std::string& code = options.codePage;
    if (!code.empty() && code != "65001" && code != "1252" && code != "ACP" && code != "RAW") {
        return Failed(TableMessage(tmsg::kBulkCodePage, {code}));
    }
    if (!EqualIgnoringCase(options.dataFileType, "char")) {
        return Failed(MakeMessage(msg::kNotSupported, {"A DATAFILETYPE other than 'char'"}));
    }
    const std::string onDisk = catalogue_.OnDisk(statement.path);
    std::error_code error;
    if (onDisk.empty() || !std::filesystem::is_regular_file(onDisk, error)) {
        return Failed(TableMessage(tmsg::kBulkNoFile, {statement.path}));
    }
    std::ifstream in(onDisk, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    BulkDataFile file(content.str(), options, catalogue_.options_.bulk);

    StatementOutcome outcome;
    std::vector<StoredRow> rows;
    std::set<std::string> newKeys;
    std::int64_t errors = 0;
    std::vector<DataFileField> fields;
    // A field of the file, as the server reads it: text of a row's size.
    const SqlType sourceType{code == "65001" ? TypeKind::NVarChar : TypeKind::VarChar, 4000};
    const auto rowError = [&](ServerMessage message) {
        outcome.messages.push_back(std::move(message));
        outcome.failed = true;
        return ++errors > options.maxErrors;
    };
    for (std::int64_t fileRow = 1;; ++fileRow) {
        std::size_t column = 0;
        // Rows before FIRSTROW are read for their terminators only.
        const bool skipped = fileRow < options.firstRow;
        const BulkDataFile::Read read = skipped ? file.Skip(table->columns.size()) : file.Next(fields, column);
        if (read == BulkDataFile::Read::End) break;
        if (read == BulkDataFile::Read::Cut) {
            // Nothing of the load stays (one batch: BATCHSIZE is not played).
            StatementOutcome cut = Failed(TableMessage(tmsg::kBulkEndOfFile));
            cut.endsBatch = session_.xactAbort;
            return cut;
        }
        if (options.lastRow && fileRow > *options.lastRow) break;
        if (skipped) continue;
        if (read == BulkDataFile::Read::BadRow || fields.size() != table->columns.size()) {
            const std::size_t at = read == BulkDataFile::Read::BadRow ? column : std::min(fields.size(), table->columns.size()) + 1;
            if (rowError(TableMessage(tmsg::kBulkCsvValue, {statement.path, std::to_string(fileRow), std::to_string(at)}))) break;
            continue;
        }
        StoredRow row(table->columns.size());
        bool bad = false;
        for (std::size_t i = 0; i < fields.size() && !bad; ++i) {
            const DataFileField& field = fields[i];
            const ColumnDefinition& target = table->columns[i];
            const bool empty = field.text.empty();
            if (empty && (!field.quoted || catalogue_.options_.bulk.quotedEmptyIsNull)) continue;  // NULL (no defaults)
            std::string text = field.text;
            if (code == "65001" && !ValidUtf8(text)) {
                bad = true;
                if (rowError(TableMessage(tmsg::kBulkConversion, {std::to_string(fileRow), std::to_string(i + 1), target.name}))) break;
                continue;
            }
            if (code != "65001") text = FromCodePage1252(text);
            try {
                const Conversion converted = Convert(SqlValue{sourceType, text}, target.type, 0);
                if (converted.truncated) {
                    bad = true;
                    if (rowError(TableMessage(tmsg::kBulkTruncation, {std::to_string(fileRow), std::to_string(i + 1), target.name}))) break;
                    continue;
                }
                row[i] = converted.value.data;
            } catch (const ConversionError&) {
                // MAXERRORS does not apply to converting money and bigint: such a value stops the load.
                if (target.type.kind == TypeKind::Money || target.type.kind == TypeKind::SmallMoney ||
                    target.type.kind == TypeKind::BigInt) {
                    return Failed(TableMessage(tmsg::kBulkConversion, {std::to_string(fileRow), std::to_string(i + 1), target.name}));
                }
                bad = true;
                if (rowError(TableMessage(tmsg::kBulkConversion, {std::to_string(fileRow), std::to_string(i + 1), target.name}))) break;
            }
        }
        if (errors > options.maxErrors) break;
        if (bad) continue;
        if (std::optional<ServerMessage> refusal = RowRefusal(*table, database, row, newKeys, true, fileRow)) {
            if (refusal->number == tmsg::kBulkNotNull) {
                StatementOutcome refused = Failed(std::move(*refusal));
                refused.endsBatch = session_.xactAbort;
                return refused;
            }
            return StatementError(std::move(*refusal));
        }
        rows.push_back(std::move(row));
    }
    if (errors > options.maxErrors) {
        outcome.messages.push_back(TableMessage(tmsg::kBulkTooManyErrors, {std::to_string(options.maxErrors)}));
        return outcome;
    }
    // Under XACT_ABORT a row's error is a run-time error like any other: the load is rolled back.
    if (outcome.failed && session_.xactAbort) return outcome;
    const std::int64_t count = static_cast<std::int64_t>(rows.size());
    Added(*table, database, std::move(rows));
    if (!session_.noCount) outcome.rowCount = count;
    return outcome;
}

StatementOutcome TableRunner::operator()(const InsertSelectStatement& statement) {
    StoredTable* target = nullptr;
    Database* database = nullptr;
    if (std::optional<StatementOutcome> refused = Resolve(statement.target, target, database)) return *refused;
    StoredTable* source = nullptr;
    Database* sourceDatabase = nullptr;
    if (std::optional<StatementOutcome> refused = Resolve(statement.from, source, sourceDatabase)) return *refused;
    // The columns written, in the order the values come.
    std::vector<std::size_t> targets;
    if (statement.columns.empty()) {
        for (std::size_t i = 0; i < target->columns.size(); ++i) targets.push_back(i);
    }
    for (const std::string& name : statement.columns) {
        const std::optional<std::size_t> index = target->ColumnIndex(name);
        if (!index) return Failed(catalogue_.Message(msg::kInvalidColumn, {name}), true);
        targets.push_back(*index);
    }
    if (statement.items.size() != targets.size()) {
        return Failed(TableMessage(statement.items.size() < targets.size() ? tmsg::kColumnCountMismatch
                                                                           : tmsg::kInsertCountMismatch),
                      true);
    }
    std::vector<std::size_t> sources;
    for (const SelectItem& item : statement.items) {
        const std::optional<std::size_t> index = source->ColumnIndex(item.column);
        if (!index) return Failed(catalogue_.Message(msg::kInvalidColumn, {item.column}), true);
        sources.push_back(*index);
    }

    std::vector<StoredRow> rows;
    std::set<std::string> newKeys;
    for (const StoredRow& from : source->rows) {
        StoredRow row(target->columns.size());
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::size_t column = targets[i];
            SqlValue value{source->columns[sources[i]].type, from[sources[i]]};
            try {
                // CONVERT's result first (a cut string stays cut), then the column's own type.
                if (statement.items[i].convertTo) value = Convert(value, *statement.items[i].convertTo, statement.items[i].style).value;
                const Conversion stored = Convert(value, target->columns[column].type, 0);
                if (stored.truncated) return StatementError(Truncation(*target, database, column, stored.value));
                row[column] = stored.value.data;
            } catch (const ConversionError& error) {
                // A conversion error ends the batch, with or without XACT_ABORT.
                return Failed(error.Message(), true);
            }
        }
        if (std::optional<ServerMessage> refusal = RowRefusal(*target, database, row, newKeys, false, 0)) {
            return StatementError(std::move(*refusal));
        }
        rows.push_back(std::move(row));
    }
    StatementOutcome outcome;
    if (!session_.noCount) outcome.rowCount = static_cast<std::int64_t>(rows.size());
    Added(*target, database, std::move(rows));
    return outcome;
}

StatementOutcome Catalogue::Run(const TableStatement& statement, Session& session) {
    TableRunner runner(*this, session);
    StatementOutcome outcome = std::visit(runner, statement.body);
    // SET XACT_ABORT ON: a run-time error ends the batch (and rolls back what the statement did).
    const bool error = std::any_of(outcome.messages.begin(), outcome.messages.end(),
                                   [](const ServerMessage& message) { return message.IsError(); });
    if (error && session.xactAbort) outcome.endsBatch = true;
    return outcome;
}

}  // namespace quenlor::testserver
