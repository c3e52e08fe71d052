#include "testserver/sql_parser.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "testserver/sql_tokens.h"
#include "testserver/table_parser.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::array<std::string_view, 42> kReservedWords{
    "ALTER",  "AND",     "AS",      "BEGIN",    "BY",      "CREATE",      "DATABASE", "DBCC",
    "DELETE", "DROP",    "ELSE",    "END",      "EXEC",    "EXECUTE",     "FROM",     "GO",
    "GRANT",  "IF",      "INNER",   "INSERT",   "INTO",    "IS",          "JOIN",     "LOG",
    "NOT",    "NULL",
    "ON",     "OR",      "ORDER",   "PRIMARY",  "PRINT",   "RECONFIGURE", "RETURN",   "SELECT",
    "SET",    "TABLE",   "UPDATE",  "USE",      "VALUES",  "WHERE",       "WITH",     "WHILE",
};


bool IsReserved(const Token& token) {
    return token.kind == TokenKind::Word &&
           std::find(kReservedWords.begin(), kReservedWords.end(), token.upper) != kReservedWords.end();
}

[[noreturn]] void Fail(ServerMessage message, int line) {
    message.line = line;
    throw BatchCompileError(std::move(message));
}

[[noreturn]] void Fail(int number, int line, std::initializer_list<std::string_view> arguments) {
    Fail(MakeMessage(number, arguments), line);
}

[[noreturn]] void SyntaxErrorNear(std::string_view near, int line, Generation generation) {
    if (generation == Generation::Later) Fail(MakeMessage(generation, msg::kIncorrectSyntax, {near}), line);
    Fail(msg::kSyntaxError, line, {std::to_string(line), near});
}

class Parser {
public:
    Parser(std::string_view text, std::vector<Token> tokens, Generation generation, int majorVersion)
        : text_(text), tokens_(std::move(tokens)), generation_(generation), major_(majorVersion) {}

    std::vector<Statement> Run() {
        std::vector<Statement> statements;
        for (;;) {
            while (IsSymbol(";")) ++pos_;
            if (Peek().kind == TokenKind::End) return statements;
            const Token& first = Peek();
            Statement statement;
            statement.line = first.line;
            statement.body = ParseStatement(statements.empty());
            const Token& last = tokens_[pos_ - 1];
            statement.text = std::string(text_.substr(first.begin, last.end - first.begin));
            statements.push_back(std::move(statement));
        }
    }

private:
    const Token& Peek(std::size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    const Token& Take() {
        const Token& token = tokens_[pos_];
        if (token.kind != TokenKind::End) ++pos_;
        return token;
    }
    bool IsSymbol(std::string_view symbol, std::size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Symbol && Peek(ahead).value == symbol;
    }
    bool IsKeyword(std::string_view keyword, std::size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Word && Peek(ahead).upper == keyword;
    }

    [[noreturn]] void SyntaxErrorHere() const {
        const Token& token = Peek();
        if (token.kind == TokenKind::End) {
            const Token& last = pos_ > 0 ? tokens_[pos_ - 1] : token;
            SyntaxErrorNear(last.value, last.line, generation_);
        }
        SyntaxErrorNear(token.value, token.line, generation_);
    }

    void ExpectSymbol(std::string_view symbol) {
        if (!IsSymbol(symbol)) SyntaxErrorHere();
        ++pos_;
    }
    void ExpectKeyword(std::string_view keyword) {
        if (!IsKeyword(keyword)) SyntaxErrorHere();
        ++pos_;
    }
    bool AcceptKeyword(std::string_view keyword) {
        if (!IsKeyword(keyword)) return false;
        ++pos_;
        return true;
    }
    bool AcceptSymbol(std::string_view symbol) {
        if (!IsSymbol(symbol)) return false;
        ++pos_;
        return true;
    }

    std::string Identifier() {
        const Token& token = Peek();
        if (token.kind == TokenKind::Delimited || (token.kind == TokenKind::Word && !IsReserved(token))) {
            ++pos_;
            return token.value;
        }
        SyntaxErrorHere();
    }

    // name, owner.name, db..name, db.owner.name: the parts as written (empty where skipped).
    std::vector<std::string> MultiPartName() {
        std::vector<std::string> parts{Identifier()};
        while (AcceptSymbol(".")) {
            if (IsSymbol(".")) {
                parts.emplace_back();
                continue;
            }
            parts.push_back(Identifier());
        }
        return parts;
    }

    std::int64_t Integer() {
        const bool negative = AcceptSymbol("-");
        const Token& token = Peek();
        if (token.kind != TokenKind::Number || token.value.size() > 18) SyntaxErrorHere();
        ++pos_;
        const std::int64_t value = std::stoll(token.value);
        return negative ? -value : value;
    }

    bool IsLiteralAhead() const {
        return Peek().kind == TokenKind::String || Peek().kind == TokenKind::Number ||
               (IsSymbol("-") && Peek(1).kind == TokenKind::Number);
    }

    Literal LiteralValue() {
        if (Peek().kind == TokenKind::String) return Take().value;
        return Integer();
    }

    std::string StringLiteral() {
        if (Peek().kind != TokenKind::String) SyntaxErrorHere();
        return Take().value;
    }

    // A database name written as a string literal or as an identifier (DBCC accepts both).
    std::string DatabaseArgument() {
        if (Peek().kind == TokenKind::String) return Take().value;
        return Identifier();
    }

    StatementBody ParseStatement(bool firstInBatch) {
        const Token& token = Peek();
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Delimited) SyntaxErrorHere();
        const std::string keyword = token.kind == TokenKind::Word ? token.upper : std::string();
        if (std::optional<ParsedTableStatement> own =
                ParseTableStatement(text_, tokens_, pos_, firstInBatch, generation_, major_)) {
            while (Peek().kind != TokenKind::End && Peek().begin < own->end) ++pos_;
            return std::move(own->statement);
        }
        if (keyword == "USE") return ParseUse();
        if (keyword == "SET") return ParseSet();
        if (keyword == "SELECT") return ParseSelect();
        if (keyword == "CREATE") return ParseCreateDatabase();
        if (keyword == "ALTER") return ParseAlterDatabase();
        if (keyword == "EXEC" || keyword == "EXECUTE") {
            ++pos_;
            return ParseProcedureCall();
        }
        if (keyword == "RECONFIGURE") return ParseReconfigure();
        if (keyword == "UPDATE") return ParseUpdate();
        if (keyword == "DBCC") return ParseDbcc();
        if (firstInBatch && !IsReserved(token)) return ParseProcedureCall();
        SyntaxErrorHere();
    }

    StatementBody ParseUse() {
        ++pos_;
        return UseStatement{Identifier()};
    }

    StatementBody ParseSet() {
        ++pos_;
        if (AcceptKeyword("TRANSACTION")) {
            ExpectKeyword("ISOLATION");
            ExpectKeyword("LEVEL");
            if (AcceptKeyword("READ")) {
                if (!AcceptKeyword("COMMITTED") && !AcceptKeyword("UNCOMMITTED")) SyntaxErrorHere();
            } else if (AcceptKeyword("REPEATABLE")) {
                ExpectKeyword("READ");
            } else {
                ExpectKeyword("SERIALIZABLE");
            }
            return SetStatement{};
        }
        SetStatement set;
        if (Peek().kind != TokenKind::Word || IsReserved(Peek())) SyntaxErrorHere();
        set.options.push_back(Take().upper);
        while (AcceptSymbol(",")) {
            if (Peek().kind != TokenKind::Word || IsReserved(Peek())) SyntaxErrorHere();
            set.options.push_back(Take().upper);
        }
        if (AcceptKeyword("ON")) {
            set.on = true;
        } else if (IsLiteralAhead()) {
            LiteralValue();
        } else if (Peek().kind == TokenKind::Word && !IsReserved(Peek())) {
            ++pos_;
        } else {
            SyntaxErrorHere();
        }
        return set;
    }

    // sysdatabases, sysconfigures and syscurconfigs live in master; sysfiles in every database.
    TableReference CatalogueTableName() {
        const int line = Peek().line;
        const std::size_t begin = Peek().begin;
        const std::vector<std::string> parts = MultiPartName();
        TableReference reference;
        reference.writtenName = std::string(text_.substr(begin, tokens_[pos_ - 1].end - begin));
        reference.tableName = parts.back();
        const std::string table = UpperAscii(parts.back());
        const std::string schema = parts.size() >= 2 ? UpperAscii(parts[parts.size() - 2]) : std::string();
        if (parts.size() > 3 || (!schema.empty() && schema != "DBO" && !(Later() && schema == "SYS"))) {
            Fail(msg::kInvalidObject, line, {reference.writtenName});
        }
        if (parts.size() == 3) reference.database = parts[0];
        if (schema == "SYS") return CatalogueViewName(reference, table, line);
        if (table == "SYSFILES") {
            reference.table = CatalogueTable::Files;
            return reference;
        }
        // Every database's own catalogue of its objects and their indexes.
        if (table == "SYSOBJECTS" || table == "SYSINDEXES") {
            reference.table = table == "SYSOBJECTS" ? CatalogueTable::Objects : CatalogueTable::Indexes;
            return reference;
        }
        if (!reference.database.empty() && !EqualIgnoringCase(reference.database, "master")) {
            Fail(msg::kInvalidObject, line, {reference.writtenName});
        }
        if (table == "SYSDATABASES") {
            reference.table = CatalogueTable::Databases;
        } else if (table == "SYSALTFILES") {
            reference.table = CatalogueTable::AltFiles;
        } else if (table == "SYSCONFIGURES") {
            reference.table = CatalogueTable::Configurations;
        } else if (table == "SYSCURCONFIGS") {
            reference.table = CatalogueTable::CurrentConfigurations;
        } else {
            Fail(msg::kInvalidObject, line, {reference.writtenName});
        }
        return reference;
    }

    // The later generation's catalogue views: sys.databases, sys.master_files and
    // sys.database_mirroring (read here from master), and any database's own sys.database_files.
    TableReference CatalogueViewName(TableReference reference, const std::string& table, int line) {
        if (table == "DATABASE_FILES" || table == "TABLES" || table == "PARTITIONS") {
            reference.table = table == "TABLES"       ? CatalogueTable::TablesView
                              : table == "PARTITIONS" ? CatalogueTable::PartitionsView
                                                      : CatalogueTable::DatabaseFilesView;
            return reference;
        }
        if (!reference.database.empty() && !EqualIgnoringCase(reference.database, "master")) {
            Fail(msg::kInvalidObject, line, {reference.writtenName});
        }
        if (table == "DATABASES") {
            reference.table = CatalogueTable::DatabasesView;
        } else if (table == "MASTER_FILES") {
            reference.table = CatalogueTable::MasterFilesView;
        } else if (table == "DATABASE_MIRRORING") {
            reference.table = CatalogueTable::DatabaseMirroringView;
        } else if (table == "DM_EXEC_CONNECTIONS") {
            reference.table = CatalogueTable::ConnectionsView;
        } else {
            Fail(msg::kInvalidObject, line, {reference.writtenName});
        }
        return reference;
    }

    // nvarchar(n), varchar(n), nchar(n), char(n), sysname or int, as CAST takes them.
    CastType CastTarget() {
        const Token& type = Peek();
        if (type.kind != TokenKind::Word && type.kind != TokenKind::Delimited) SyntaxErrorHere();
        ++pos_;
        CastType cast;
        if (type.upper == "INT") {
            cast.integer = true;
            return cast;
        }
        if (type.upper == "SYSNAME") {
            cast.length = 128;
            return cast;
        }
        const bool national = type.upper == "NVARCHAR" || type.upper == "NCHAR";
        if (!national && type.upper != "VARCHAR" && type.upper != "CHAR") Fail(msg::kUnknownType, type.line, {type.value});
        if (AcceptSymbol("(")) {
            const int line = Peek().line;
            const std::int64_t length = Integer();
            const int maximum = national ? 4000 : 8000;
            if (length < 1) SyntaxErrorNear(std::to_string(length), line, generation_);
            if (length > maximum) {
                Fail(msg::kTypeTooLong, line, {std::to_string(length), type.value, std::to_string(maximum)});
            }
            cast.length = static_cast<int>(length);
            ExpectSymbol(")");
        }
        return cast;
    }

    // A value of a SELECT without FROM: a constant, @@VARIABLE, SERVERPROPERTY('p'),
    // DATABASEPROPERTYEX('db', 'p') or CAST(value AS type) of one of them.
    ValueExpression Value() {
        if (IsLiteralAhead()) {
            ValueExpression value;
            value.constant = LiteralValue();
            return value;
        }
        const Token& token = Peek();
        if (token.kind != TokenKind::Word) SyntaxErrorHere();
        if (token.upper.starts_with("@@")) {
            static constexpr std::array<std::string_view, 7> kVariables{
                "VERSION", "MAX_PRECISION", "SERVERNAME", "LANGUAGE", "TRANCOUNT", "MICROSOFTVERSION", "SPID"};
            const std::string name = token.upper.substr(2);
            if (std::find(kVariables.begin(), kVariables.end(), name) == kVariables.end()) {
                Fail(msg::kUndeclaredVariable, token.line, {token.value});
            }
            ++pos_;
            ValueExpression value;
            value.kind = ValueExpression::Kind::Variable;
            value.name = name;
            return value;
        }
        if (!IsSymbol("(", 1)) SyntaxErrorHere();
        ++pos_;
        ++pos_;
        ValueExpression value;
        if (token.upper == "CAST") {
            value = Value();
            if (value.cast) SyntaxErrorHere();
            ExpectKeyword("AS");
            value.cast = CastTarget();
        } else if (token.upper == "SERVERPROPERTY") {
            value.kind = ValueExpression::Kind::ServerProperty;
            value.name = StringLiteral();
        } else if (token.upper == "DATABASEPROPERTYEX") {
            value.kind = ValueExpression::Kind::DatabaseProperty;
            value.database = StringLiteral();
            ExpectSymbol(",");
            value.name = StringLiteral();
        } else if (token.upper == "DB_ID" && Later()) {
            value.kind = ValueExpression::Kind::DatabaseId;
            value.database = StringLiteral();
        } else if (token.upper == "IS_SRVROLEMEMBER") {
            value.kind = ValueExpression::Kind::ServerRole;
            value.name = StringLiteral();
        } else if (token.upper == "HAS_PERMS_BY_NAME" && Later()) {
            // HAS_PERMS_BY_NAME(NULL, NULL, 'permission'): a permission of the server itself.
            ExpectKeyword("NULL");
            ExpectSymbol(",");
            ExpectKeyword("NULL");
            ExpectSymbol(",");
            value.kind = ValueExpression::Kind::ServerPermission;
            value.name = StringLiteral();
        } else if (token.upper == "COUNT") {
            // SELECT COUNT(*) without FROM counts the one row of constants.
            ExpectSymbol("*");
            value.constant = std::int64_t{1};
        } else {
            Fail(msg::kUnknownFunction, token.line, {token.value});
        }
        ExpectSymbol(")");
        return value;
    }

    // One item of a select list: a column name (with its line), COUNT(*) or a value.
    struct SelectItem {
        std::optional<std::pair<std::string, int>> column;
        std::optional<ValueExpression> value;
        std::string prefix;  // table.column or alias.column: the part before the dot
    };

    SelectItem ParseSelectItem() {
        const Token& token = Peek();
        const bool functionCall = token.kind == TokenKind::Word && IsSymbol("(", 1);
        if (functionCall && token.upper == "COUNT" && IsSymbol("*", 2) && IsSymbol(")", 3)) {
            pos_ += 4;
            ValueExpression count;
            count.constant = std::int64_t{1};
            return {std::pair<std::string, int>{kCountColumn, token.line}, count, {}};
        }
        if (functionCall && token.upper == "COUNT_BIG" && IsSymbol("*", 2) && IsSymbol(")", 3)) {
            pos_ += 4;
            return {std::pair<std::string, int>{kCountBigColumn, token.line}, std::nullopt, {}};
        }
        // USER_NAME(uid), SCHEMA_NAME(schema_id): the name of the owner or schema a row's id names, read
        // as a column of its own; the argument may be qualified.
        if (functionCall && (token.upper == "USER_NAME" || (token.upper == "SCHEMA_NAME" && Later()))) {
            pos_ += 2;
            std::string prefix;
            std::string argument = Identifier();
            if (AcceptSymbol(".")) {
                prefix = std::move(argument);
                argument = Identifier();
            }
            ExpectSymbol(")");
            return {std::pair<std::string, int>{token.upper + "(" + UpperAscii(argument) + ")", token.line}, std::nullopt,
                    std::move(prefix)};
        }
        // DB_NAME(column): the name of the database a row's id column names, read as a column.
        if (functionCall && token.upper == "DB_NAME" && Peek(2).kind == TokenKind::Word && IsSymbol(")", 3)) {
            const std::string column = "DB_NAME(" + Peek(2).upper + ")";
            pos_ += 4;
            return {std::pair<std::string, int>{column, token.line}, std::nullopt, {}};
        }
        if (IsLiteralAhead() || functionCall || (token.kind == TokenKind::Word && token.upper.starts_with("@@"))) {
            return {std::nullopt, Value(), {}};
        }
        const int line = token.line;
        std::string name = Identifier();
        if (!AcceptSymbol(".")) return {std::pair<std::string, int>{name, line}, std::nullopt, {}};
        // table.column or alias.column
        return {std::pair<std::string, int>{Identifier(), line}, std::nullopt, std::move(name)};
    }

    // The columns SELECT may name in a catalogue table, as the server's version has them.
    std::vector<std::string_view> KnownColumns(CatalogueTable table) const {
        switch (table) {
        case CatalogueTable::Databases:
            return {"NAME", "STATUS", "FILENAME", "DBID"};
        case CatalogueTable::AltFiles:
            return {"DBID", "FILEID", "NAME", "FILENAME"};
        case CatalogueTable::Configurations:
        case CatalogueTable::CurrentConfigurations:
            return {"VALUE", "CONFIG"};
        case CatalogueTable::Files:
            return {"FILEID", "NAME", "FILENAME"};
        case CatalogueTable::DatabasesView: {
            std::vector<std::string_view> columns{"NAME", "DATABASE_ID", "STATE_DESC", "USER_ACCESS_DESC"};
            // Transparent data encryption came with 2008 (10), availability groups with 2012 (11).
            if (major_ >= 10) columns.emplace_back("IS_ENCRYPTED");
            if (major_ >= 11) columns.emplace_back("REPLICA_ID");
            return columns;
        }
        case CatalogueTable::MasterFilesView:
            return {"DATABASE_ID", "TYPE", "TYPE_DESC", "NAME", "PHYSICAL_NAME", "DB_NAME(DATABASE_ID)", "FILE_ID"};
        case CatalogueTable::DatabaseFilesView:
            return {"FILE_ID", "TYPE", "TYPE_DESC", "NAME", "PHYSICAL_NAME"};
        case CatalogueTable::DatabaseMirroringView:
            return {"DATABASE_ID", "MIRRORING_GUID"};
        case CatalogueTable::ConnectionsView:
            return {"SESSION_ID", "ENCRYPT_OPTION"};
        case CatalogueTable::Objects:
            return {"ID", "NAME", "UID", "XTYPE", "USER_NAME(UID)"};
        case CatalogueTable::Indexes:
            return {"ID", "INDID", "NAME", "ROWCNT"};
        case CatalogueTable::TablesView:
            return {"OBJECT_ID", "NAME", "SCHEMA_ID", "SCHEMA_NAME(SCHEMA_ID)"};
        case CatalogueTable::PartitionsView:
            return {"PARTITION_ID", "OBJECT_ID", "INDEX_ID", "ROWS"};
        }
        return {};
    }

    bool Knows(CatalogueTable table, const std::string& upperColumn) const {
        const std::vector<std::string_view> known = KnownColumns(table);
        return std::find(known.begin(), known.end(), upperColumn) != known.end();
    }

    // [AS] alias after a table name; empty when none.
    std::string TableAlias() {
        if (AcceptKeyword("AS")) return Identifier();
        if ((Peek().kind == TokenKind::Word && !IsReserved(Peek())) || Peek().kind == TokenKind::Delimited) {
            return Identifier();
        }
        return {};
    }

    // The table (0: FROM, 1: JOIN) whose alias, or name when it has none, is the prefix.
    static std::optional<int> TableOfPrefix(const std::string& prefix, const std::vector<std::string>& exposed) {
        for (std::size_t i = 0; i < exposed.size(); ++i) {
            if (EqualIgnoringCase(exposed[i], prefix)) return static_cast<int>(i);
        }
        return std::nullopt;
    }

    // alias.column in an ON clause.
    std::pair<int, std::string> JoinColumn(const std::vector<std::string>& exposed,
                                           const std::vector<CatalogueTable>& tables) {
        const int line = Peek().line;
        const std::string prefix = Identifier();
        ExpectSymbol(".");
        const std::string column = Identifier();
        const std::optional<int> table = TableOfPrefix(prefix, exposed);
        if (!table) Fail(msg::kColumnPrefix, line, {prefix});
        const std::string upper = UpperAscii(column);
        if (!Knows(tables[static_cast<std::size_t>(*table)], upper)) Fail(msg::kInvalidColumn, line, {column});
        return {*table, upper};
    }

    StatementBody ParseSelect() {
        ++pos_;
        std::vector<SelectItem> items;
        do {
            if (AcceptSymbol("*")) {
                // Every column of the table, in its order, once the table is known.
                items.push_back({std::pair<std::string, int>{"*", 0}, std::nullopt, {}});
            } else {
                items.push_back(ParseSelectItem());
            }
        } while (AcceptSymbol(","));

        if (!AcceptKeyword("FROM")) {
            SelectValues select;
            for (const SelectItem& item : items) {
                if (!item.value) {
                    const auto& [column, line] = *item.column;
                    Fail(msg::kInvalidColumn, line, {column == "*" ? "NAME" : column});  // the table's first column
                }
                select.values.push_back(*item.value);
            }
            return select;
        }
        if (items.size() == 1 && items.front().column && items.front().column->first == kCountBigColumn) {
            return ParseCountRows();
        }
        SelectCatalogue select;
        const std::size_t fromToken = pos_ - 1;
        select.from = CatalogueTableName();
        for (const SelectItem& item : items) {
            if (!item.column) SyntaxErrorNear(tokens_[fromToken].value, tokens_[fromToken].line, generation_);
        }
        // The name each table goes by in the statement: its alias, else its own name.
        std::vector<std::string> exposed{TableAlias()};
        if (exposed.back().empty()) exposed.back() = select.from.tableName;
        std::vector<CatalogueTable> tables{select.from.table};
        if (AcceptKeyword("INNER") || IsKeyword("JOIN")) {
            ExpectKeyword("JOIN");
            CatalogueJoin join;
            join.table = CatalogueTableName();
            const int line = Peek().line;
            exposed.push_back(TableAlias());
            if (exposed.back().empty()) exposed.back() = join.table.tableName;
            tables.push_back(join.table.table);
            for (const CatalogueTable table : tables) {
                if (table == CatalogueTable::Files || table == CatalogueTable::DatabaseFilesView) {
                    Fail(msg::kNotSupported, line, {"A join of a database's own files"});
                }
            }
            ExpectKeyword("ON");
            join.left = JoinColumn(exposed, tables);
            ExpectSymbol("=");
            join.right = JoinColumn(exposed, tables);
            if (join.left.first == join.right.first) Fail(msg::kNotSupported, line, {"A join on one table's columns"});
            select.join = std::move(join);
        }
        // sysdatabases' star reads the three columns modelled; a view's star reads all it has.
        std::vector<std::string_view> starColumns = KnownColumns(select.from.table);
        if (select.from.table == CatalogueTable::Databases) starColumns = {"NAME", "STATUS", "FILENAME"};
        if (select.from.table == CatalogueTable::MasterFilesView) starColumns.resize(5);  // not DB_NAME(...), FILE_ID
        for (const SelectItem& item : items) {
            const auto& [column, line] = *item.column;
            if (column == "*") {
                if (select.join) Fail(msg::kNotSupported, line, {"A star in a join"});
                select.columns.insert(select.columns.end(), starColumns.begin(), starColumns.end());
                continue;
            }
            const std::string upper = UpperAscii(column);
            if (upper == kCountBigColumn) Fail(msg::kNotSupported, line, {"COUNT_BIG(*) of a catalogue table"});
            if (upper == kCountColumn) {
                if (select.join) Fail(msg::kNotSupported, line, {"A count in a join"});
                select.columns.push_back(upper);
                continue;
            }
            std::optional<int> table;
            if (!item.prefix.empty()) {
                table = TableOfPrefix(item.prefix, exposed);
                if (!table) Fail(msg::kColumnPrefix, line, {item.prefix});
                if (!Knows(tables[static_cast<std::size_t>(*table)], upper)) Fail(msg::kInvalidColumn, line, {column});
            } else {
                for (std::size_t i = 0; i < tables.size(); ++i) {
                    if (!Knows(tables[i], upper)) continue;
                    if (table) Fail(msg::kNotSupported, line, {"An unqualified column of both joined tables"});
                    table = static_cast<int>(i);
                }
                if (!table) Fail(msg::kInvalidColumn, line, {column});
            }
            select.columns.push_back(upper);
            if (select.join) select.columnTables.push_back(*table);
        }
        const bool counted =
            std::find(select.columns.begin(), select.columns.end(), kCountColumn) != select.columns.end();
        if (counted && select.columns.size() > 1) {
            Fail(msg::kNotSupported, Peek().line, {"A count beside other columns"});
        }
        const auto ofTables = [&select](std::initializer_list<CatalogueTable> kinds) {
            return std::find(kinds.begin(), kinds.end(), select.from.table) != kinds.end();
        };
        // A WHERE of conditions joined by AND reads the user tables' catalogue; the other joins take none.
        if (ofTables({CatalogueTable::Objects, CatalogueTable::Indexes, CatalogueTable::TablesView,
                      CatalogueTable::PartitionsView}) &&
            AcceptKeyword("WHERE")) {
            do {
                select.conditions.push_back(Condition(exposed, tables));
            } while (AcceptKeyword("AND"));
            return select;
        }
        if (select.join && IsKeyword("WHERE")) Fail(msg::kNotSupported, Peek().line, {"A WHERE clause on a join"});
        if (AcceptKeyword("WHERE")) {
            const int line = Peek().line;
            if (select.from.table == CatalogueTable::ConnectionsView) {
                // WHERE session_id = @@SPID: the only row the stand-in keeps is the connection's own.
                if (UpperAscii(Identifier()) != "SESSION_ID") Fail(msg::kInvalidColumn, line, {"session_id"});
                ExpectSymbol("=");
                if (Peek().upper != "@@SPID") Fail(msg::kNotSupported, line, {"A session other than @@SPID"});
                ++pos_;
                return select;
            }
            if (select.from.table == CatalogueTable::MasterFilesView ||
                select.from.table == CatalogueTable::DatabaseMirroringView) {
                select.whereDatabaseId = DatabaseIdWhere(select.from.table == CatalogueTable::MasterFilesView);
                return select;
            }
            if (select.from.table == CatalogueTable::AltFiles) {
                Fail(msg::kNotSupported, line, {"A WHERE clause on sysaltfiles"});
            }
            const std::string column = Identifier();
            const bool databases =
                select.from.table == CatalogueTable::Databases || select.from.table == CatalogueTable::DatabasesView;
            if (select.from.table == CatalogueTable::Files || select.from.table == CatalogueTable::DatabaseFilesView) {
                Fail(msg::kNotSupported, line, {"A WHERE clause on a database's own files"});
            }
            if (UpperAscii(column) != (databases ? "NAME" : "CONFIG")) Fail(msg::kInvalidColumn, line, {column});
            ExpectSymbol("=");
            select.whereValue = databases ? Literal{StringLiteral()} : Literal{Integer()};
        }
        return select;
    }

    // [alias.]column = constant | [alias.]column < constant, the column of one of the tables.
    ColumnCondition Condition(const std::vector<std::string>& exposed, const std::vector<CatalogueTable>& tables) {
        const int line = Peek().line;
        std::string prefix;
        std::string column = Identifier();
        if (AcceptSymbol(".")) {
            prefix = std::move(column);
            column = Identifier();
        }
        const std::string upper = UpperAscii(column);
        ColumnCondition condition;
        condition.column = upper;
        if (!prefix.empty()) {
            const std::optional<int> table = TableOfPrefix(prefix, exposed);
            if (!table) Fail(msg::kColumnPrefix, line, {prefix});
            if (!Knows(tables[static_cast<std::size_t>(*table)], upper)) Fail(msg::kInvalidColumn, line, {column});
            condition.table = *table;
        } else {
            std::optional<int> table;
            for (std::size_t i = 0; i < tables.size(); ++i) {
                if (!Knows(tables[i], upper)) continue;
                if (table) Fail(msg::kNotSupported, line, {"An unqualified column of both joined tables"});
                table = static_cast<int>(i);
            }
            if (!table) Fail(msg::kInvalidColumn, line, {column});
            condition.table = *table;
        }
        if (AcceptSymbol("<")) {
            condition.less = true;
        } else {
            ExpectSymbol("=");
        }
        if (!IsLiteralAhead()) SyntaxErrorHere();
        condition.value = LiteralValue();
        return condition;
    }

    // SELECT COUNT_BIG(*) FROM [db.][schema.]table, FROM already read: a user table's rows, looked up
    // when the statement runs.
    StatementBody ParseCountRows() {
        const int line = Peek().line;
        const std::vector<std::string> parts = MultiPartName();
        CountRows count;
        for (std::size_t i = 0; i < parts.size(); ++i) count.writtenName += (i == 0 ? "" : ".") + parts[i];
        if (parts.size() > 3 || parts.back().empty()) Fail(msg::kInvalidObject, line, {count.writtenName});
        count.table = parts.back();
        if (parts.size() >= 2) count.schema = parts[parts.size() - 2];
        if (parts.size() == 3) count.database = parts[0];
        if (IsKeyword("WHERE") || IsKeyword("AS")) Fail(msg::kNotSupported, Peek().line, {"COUNT_BIG(*) with more"});
        return count;
    }

    // The one filter on sys.master_files that is modelled, database_id = DB_ID(N'x') AND type = n; on
    // sys.database_mirroring database_id = DB_ID(N'x').
    DatabaseIdFilter DatabaseIdWhere(bool withType) {
        DatabaseIdFilter filter;
        int line = Peek().line;
        std::string column = Identifier();
        if (!EqualIgnoringCase(column, "DATABASE_ID")) Fail(msg::kInvalidColumn, line, {column});
        ExpectSymbol("=");
        if (!IsKeyword("DB_ID") || !IsSymbol("(", 1)) SyntaxErrorHere();
        pos_ += 2;
        filter.database = StringLiteral();
        ExpectSymbol(")");
        if (!withType) return filter;
        ExpectKeyword("AND");
        line = Peek().line;
        column = Identifier();
        if (!EqualIgnoringCase(column, "TYPE")) Fail(msg::kInvalidColumn, line, {column});
        ExpectSymbol("=");
        filter.type = Integer();
        return filter;
    }

    FileSpec ParseFileSpec() {
        ExpectSymbol("(");
        FileSpec file;
        bool named = false;
        bool located = false;
        do {
            const Token& option = Peek();
            if (option.kind != TokenKind::Word) SyntaxErrorHere();
            ++pos_;
            ExpectSymbol("=");
            if (option.upper == "NAME") {
                file.logicalName = Peek().kind == TokenKind::String ? Take().value : Identifier();
                named = true;
            } else if (option.upper == "FILENAME") {
                file.path = StringLiteral();
                located = true;
            } else if (option.upper == "SIZE" || option.upper == "MAXSIZE" || option.upper == "FILEGROWTH") {
                if (option.upper == "MAXSIZE" && AcceptKeyword("UNLIMITED")) continue;
                const std::int64_t amount = Integer();
                std::int64_t kilobytesPerUnit = 1024;  // a size without a unit is in MB
                if (!AcceptSymbol("%")) {
                    static constexpr std::array<std::pair<std::string_view, std::int64_t>, 4> kUnits{{
                        {"KB", 1}, {"MB", 1024}, {"GB", 1024 * 1024}, {"TB", 1024 * 1024 * 1024}}};
                    for (const auto& [unit, kilobytes] : kUnits) {
                        if (!AcceptKeyword(unit)) continue;
                        kilobytesPerUnit = kilobytes;
                        break;
                    }
                }
                if (option.upper == "SIZE") {
                    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
                    file.sizeKb = amount > kLargest / kilobytesPerUnit ? kLargest : amount * kilobytesPerUnit;
                }
            } else {
                SyntaxErrorNear(option.value, option.line, generation_);
            }
        } while (AcceptSymbol(","));
        if (!located) SyntaxErrorHere();
        // Only an attach may leave the logical name out; where it may not is known after the file list.
        if (!named) unnamedFileEnd_ = unnamedFileEnd_.value_or(pos_);
        ExpectSymbol(")");
        return file;
    }

    StatementBody ParseCreateDatabase() {
        ++pos_;
        ExpectKeyword("DATABASE");
        CreateDatabase create;
        create.database = Identifier();
        unnamedFileEnd_.reset();
        if (AcceptKeyword("ON")) {
            AcceptKeyword("PRIMARY");
            do {
                create.dataFiles.push_back(ParseFileSpec());
            } while (AcceptSymbol(","));
            if (AcceptKeyword("LOG")) {
                ExpectKeyword("ON");
                create.logFile = ParseFileSpec();
                while (AcceptSymbol(",")) create.moreLogFiles.push_back(ParseFileSpec());
            }
        }
        if (Later() && !create.dataFiles.empty() && AcceptKeyword("FOR")) {
            if (IsKeyword("ATTACH")) Fail(msg::kNotSupported, Peek().line, {"CREATE DATABASE ... FOR ATTACH"});
            ExpectKeyword("ATTACH_REBUILD_LOG");
            create.attachRebuildLog = true;
        }
        if (unnamedFileEnd_ && !create.attachRebuildLog) {
            pos_ = *unnamedFileEnd_;
            SyntaxErrorHere();
        }
        return create;
    }

    StatementBody ParseAlterDatabase() {
        ++pos_;
        ExpectKeyword("DATABASE");
        const std::string database = Identifier();
        ExpectKeyword("SET");
        StatementBody body;
        if (IsKeyword("ONLINE") || IsKeyword("OFFLINE")) {
            body = AlterDatabaseState{database, Take().upper == "ONLINE"};
        } else {
            static constexpr std::array<std::pair<std::string_view, AlterDatabaseMode::Mode>, 4> kModes{{
                {"EMERGENCY", AlterDatabaseMode::Mode::Emergency},
                {"SINGLE_USER", AlterDatabaseMode::Mode::SingleUser},
                {"RESTRICTED_USER", AlterDatabaseMode::Mode::RestrictedUser},
                {"MULTI_USER", AlterDatabaseMode::Mode::MultiUser},
            }};
            const auto mode = std::find_if(kModes.begin(), kModes.end(),
                                           [this](const auto& known) { return IsKeyword(known.first); });
            if (!Later() || mode == kModes.end()) SyntaxErrorHere();
            ++pos_;
            body = AlterDatabaseMode{database, mode->second};
        }
        if (AcceptKeyword("WITH")) {
            bool endsOthers = true;
            if (AcceptKeyword("ROLLBACK")) {
                if (!AcceptKeyword("IMMEDIATE")) {
                    ExpectKeyword("AFTER");
                    Integer();
                    AcceptKeyword("SECONDS");
                }
            } else {
                ExpectKeyword("NO_WAIT");
                endsOthers = false;
            }
            if (auto* mode = std::get_if<AlterDatabaseMode>(&body)) mode->endsOtherConnections = endsOthers;
        }
        return body;
    }

    StatementBody ParseProcedureCall() {
        ProcedureCall call;
        call.procedure = MultiPartName().back();
        const auto isArgument = [this] {
            return IsLiteralAhead() || Peek().kind == TokenKind::Delimited ||
                   (Peek().kind == TokenKind::Word && !IsReserved(Peek()));
        };
        if (!isArgument()) return call;
        do {
            if (IsLiteralAhead()) {
                call.arguments.push_back(LiteralValue());
            } else if (isArgument()) {
                call.arguments.push_back(Take().value);
            } else {
                SyntaxErrorHere();
            }
        } while (AcceptSymbol(","));
        return call;
    }

    StatementBody ParseReconfigure() {
        ++pos_;
        Reconfigure reconfigure;
        if (AcceptKeyword("WITH")) {
            ExpectKeyword("OVERRIDE");
            reconfigure.withOverride = true;
        }
        return reconfigure;
    }

    StatementBody ParseUpdate() {
        ++pos_;
        UpdateStatus update;
        update.table = CatalogueTableName();
        if (update.table.table != CatalogueTable::Databases) {
            Fail(msg::kInvalidObject, Peek().line, {update.table.writtenName});
        }
        ExpectKeyword("SET");
        int line = Peek().line;
        std::string column = Identifier();
        if (!EqualIgnoringCase(column, "STATUS")) Fail(msg::kInvalidColumn, line, {column});
        ExpectSymbol("=");
        update.status = Integer();
        ExpectKeyword("WHERE");
        line = Peek().line;
        column = Identifier();
        if (!EqualIgnoringCase(column, "NAME")) Fail(msg::kInvalidColumn, line, {column});
        ExpectSymbol("=");
        update.database = StringLiteral();
        return update;
    }

    StatementBody ParseDbcc() {
        ++pos_;
        const Token& command = Peek();
        if (command.kind != TokenKind::Word) SyntaxErrorHere();
        ++pos_;
        StatementBody body;
        if (command.upper == "REBUILD_LOG" && !Later()) {
            ExpectSymbol("(");
            DbccRebuildLog rebuild;
            rebuild.database = DatabaseArgument();
            ExpectSymbol(",");
            rebuild.logPath = StringLiteral();
            ExpectSymbol(")");
            body = rebuild;
        } else if (command.upper == "CHECKPRIMARYFILE") {
            ExpectSymbol("(");
            DbccCheckPrimaryFile check;
            check.path = StringLiteral();
            ExpectSymbol(",");
            check.option = Integer();
            ExpectSymbol(")");
            body = check;
        } else if (command.upper == "CHECKDB") {
            DbccCheckDb check;
            ExpectSymbol("(");
            check.database = DatabaseArgument();
            if (AcceptSymbol(",")) {
                const Token& option = Peek();
                static constexpr std::array<std::string_view, 4> kOptions{"NOINDEX", "REPAIR_ALLOW_DATA_LOSS",
                                                                          "REPAIR_FAST", "REPAIR_REBUILD"};
                if (option.kind != TokenKind::Word ||
                    std::find(kOptions.begin(), kOptions.end(), option.upper) == kOptions.end()) {
                    SyntaxErrorHere();
                }
                check.repairOption = Take().upper;
            }
            ExpectSymbol(")");
            body = check;
        } else {
            Fail(msg::kBadDbcc, command.line, {});
        }
        if (AcceptKeyword("WITH")) {
            do {
                if (Peek().kind != TokenKind::Word || IsReserved(Peek())) SyntaxErrorHere();
                if (auto* check = std::get_if<DbccCheckDb>(&body); check && Peek().upper == "NO_INFOMSGS") {
                    check->noInfoMessages = true;
                }
                if (auto* check = std::get_if<DbccCheckDb>(&body); check && Peek().upper == "TABLERESULTS") {
                    check->tableResults = true;
                }
                ++pos_;
            } while (AcceptSymbol(","));
        }
        return body;
    }

    bool Later() const { return generation_ == Generation::Later; }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    Generation generation_;
    int major_;  // the product's major version: which columns the views have
    std::optional<std::size_t> unnamedFileEnd_;  // the ")" of the first file given without a NAME
};

}  // namespace

std::vector<Statement> ParseBatch(std::string_view batch, Generation generation, int majorVersion) {
    return Parser(batch, TokenizeBatch(batch), generation, majorVersion).Run();
}

}  // namespace quenlor::testserver
