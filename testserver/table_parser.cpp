// The grammar of the table statements as the CREATE TABLE, CREATE SCHEMA, DROP TABLE, BULK INSERT,
// INSERT, PRINT, EXECUTE and IF...ELSE pages give it, in the parts the stand-in plays.
#include "testserver/table_parser.h"

#include <algorithm>
#include <array>
#include <vector>

#include "testserver/sql_parser.h"
#include "testserver/sql_tokens.h"
#include "testserver/table_messages.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

[[noreturn]] void Fail(ServerMessage message, int line) {
    message.line = line;
    throw BatchCompileError(std::move(message));
}

constexpr std::array<std::string_view, 20> kReserved{"ADD", "AS", "BULK", "CREATE", "DROP", "EXEC", "EXECUTE",
                                                     "FROM", "GO", "IF", "INSERT", "INTO", "NOT", "NULL",
                                                     "PRINT", "SELECT", "SET", "TABLE", "USE", "WITH"};

class Parser {
public:
    Parser(std::string_view text, std::vector<Token> tokens, Generation generation, int major)
        : text_(text), tokens_(std::move(tokens)), generation_(generation), major_(major) {}

    std::optional<TableStatementBody> Statement(bool firstInBatch) {
        const std::string first = Peek().kind == TokenKind::Word ? Peek().upper : std::string();
        if (first == "CREATE" && IsKeyword("SCHEMA", 1)) {
            if (!firstInBatch) Fail(TableMessage(tmsg::kMustBeFirstInBatch, {"CREATE SCHEMA"}), Peek().line);
            pos_ += 2;
            CreateSchemaStatement create{Identifier()};
            if (AcceptKeyword("AUTHORIZATION")) Identifier();
            return create;
        }
        if (first == "CREATE" && IsKeyword("TABLE", 1)) {
            pos_ += 2;
            return CreateTable();
        }
        if (first == "DROP" && IsKeyword("TABLE", 1)) {
            pos_ += 2;
            DropTableStatement drop;
            if (IsKeyword("IF") && IsKeyword("EXISTS", 1)) {
                pos_ += 2;
                drop.ifExists = true;
            }
            drop.table = Name();
            return drop;
        }
        if (first == "PRINT") {
            ++pos_;
            return PrintStatement{StringLiteral()};
        }
        if ((first == "EXEC" || first == "EXECUTE") && IsSymbol("(", 1)) {
            pos_ += 2;
            const int line = Peek().line;
            ExecuteTextStatement execute{StringLiteral(), line};
            while (AcceptSymbol("+")) execute.batch += StringLiteral();
            ExpectSymbol(")");
            return execute;
        }
        if (first == "IF" && IsKeyword("SCHEMA_ID", 1)) {
            pos_ += 2;
            ExpectSymbol("(");
            IfSchemaStatement condition;
            condition.schema = StringLiteral();
            ExpectSymbol(")");
            ExpectKeyword("IS");
            condition.whenMissing = !AcceptKeyword("NOT");
            ExpectKeyword("NULL");
            const std::size_t begin = Peek().begin;
            if (!Statement(false)) SyntaxErrorHere();
            condition.thenText = std::string(text_.substr(begin, tokens_[pos_ - 1].end - begin));
            return condition;
        }
        if (first == "BULK" && IsKeyword("INSERT", 1)) {
            pos_ += 2;
            return BulkInsert();
        }
        if (first == "INSERT") {
            ++pos_;
            return InsertSelect();
        }
        return std::nullopt;
    }

    std::size_t End() const { return pos_ == 0 ? 0 : tokens_[pos_ - 1].end; }

private:
    const Token& Peek(std::size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    bool IsKeyword(std::string_view word, std::size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Word && Peek(ahead).upper == word;
    }
    bool IsSymbol(std::string_view symbol, std::size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Symbol && Peek(ahead).value == symbol;
    }
    bool AcceptKeyword(std::string_view word) {
        if (!IsKeyword(word)) return false;
        ++pos_;
        return true;
    }
    bool AcceptSymbol(std::string_view symbol) {
        if (!IsSymbol(symbol)) return false;
        ++pos_;
        return true;
    }
    [[noreturn]] void SyntaxErrorHere() const {
        const Token& token = Peek().kind == TokenKind::End && pos_ > 0 ? tokens_[pos_ - 1] : Peek();
        if (generation_ == Generation::Later) {
            Fail(MakeMessage(generation_, msg::kIncorrectSyntax, {token.value}), token.line);
        }
        Fail(MakeMessage(msg::kSyntaxError, {std::to_string(token.line), token.value}), token.line);
    }
    void ExpectKeyword(std::string_view word) {
        if (!AcceptKeyword(word)) SyntaxErrorHere();
    }
    void ExpectSymbol(std::string_view symbol) {
        if (!AcceptSymbol(symbol)) SyntaxErrorHere();
    }
    std::string StringLiteral() {
        if (Peek().kind != TokenKind::String) SyntaxErrorHere();
        return tokens_[pos_++].value;
    }
    std::int64_t Number() {
        if (Peek().kind != TokenKind::Number || Peek().value.size() > 18) SyntaxErrorHere();
        return std::stoll(tokens_[pos_++].value);
    }
    std::string Identifier() {
        const Token& token = Peek();
        const bool reserved = token.kind == TokenKind::Word &&
                              std::find(kReserved.begin(), kReserved.end(), token.upper) != kReserved.end();
        if (token.kind == TokenKind::Delimited || (token.kind == TokenKind::Word && !reserved)) {
            ++pos_;
            return token.value;
        }
        SyntaxErrorHere();
    }

    NamedTable Name() {
        std::vector<std::string> parts{Identifier()};
        while (AcceptSymbol(".")) parts.push_back(IsSymbol(".") ? std::string() : Identifier());
        if (parts.size() > 3) SyntaxErrorHere();
        NamedTable name;
        name.name = parts.back();
        if (parts.size() >= 2) name.schema = parts[parts.size() - 2];
        if (parts.size() == 3) name.database = parts[0];
        for (std::size_t i = 0; i < parts.size(); ++i) name.written += (i ? "." : "") + parts[i];
        return name;
    }

    // type [(n | max [, m])], as a column or CAST and CONVERT name it.
    SqlType Type(bool inConvert, int columnNumber) {
        const Token& token = Peek();
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Delimited) SyntaxErrorHere();
        ++pos_;
        std::optional<int> first, second;
        if (AcceptSymbol("(")) {
            if (AcceptKeyword("MAX")) {
                first = kMaxLength;
            } else {
                first = static_cast<int>(std::min<std::int64_t>(Number(), 1 << 30));
                if (AcceptSymbol(",")) second = static_cast<int>(std::min<std::int64_t>(Number(), 1 << 30));
            }
            ExpectSymbol(")");
        }
        int tooLong = 0;
        const std::optional<SqlType> type = TypeByName(UpperAscii(token.value), first, second, inConvert, tooLong);
        if (tooLong) Fail(MakeMessage(msg::kTypeTooLong, {std::to_string(*first), token.value, std::to_string(tooLong)}), token.line);
        if (!type) {
            if (inConvert) Fail(MakeMessage(msg::kUnknownType, {token.value}), token.line);
            Fail(TableMessage(tmsg::kTypeNotFound, {std::to_string(columnNumber), token.value}), token.line);
        }
        return *type;
    }

    PrimaryKeyDefinition PrimaryKeyRest(std::string name) {
        ExpectKeyword("PRIMARY");
        ExpectKeyword("KEY");
        PrimaryKeyDefinition key;
        key.name = std::move(name);
        if (AcceptKeyword("NONCLUSTERED")) {
            key.clustered = false;
        } else {
            AcceptKeyword("CLUSTERED");
        }
        return key;
    }

    TableStatementBody CreateTable() {
        CreateTableStatement create;
        create.table = Name();
        ExpectSymbol("(");
        do {
            std::string constraint;
            if (AcceptKeyword("CONSTRAINT")) constraint = Identifier();
            if (!constraint.empty() || IsKeyword("PRIMARY")) {
                const int line = Peek().line;
                PrimaryKeyDefinition key = PrimaryKeyRest(constraint);
                ExpectSymbol("(");
                do {
                    key.columns.push_back(Identifier());
                    if (!AcceptKeyword("ASC")) AcceptKeyword("DESC");
                } while (AcceptSymbol(","));
                ExpectSymbol(")");
                if (create.primaryKey) Fail(MakeMessage(msg::kNotSupported, {"Two primary keys"}), line);
                create.primaryKey = std::move(key);
                continue;
            }
            ColumnDefinition column;
            column.name = Identifier();
            column.type = Type(false, static_cast<int>(create.columns.size()) + 1);
            for (;;) {
                if (AcceptKeyword("COLLATE")) {
                    Identifier();
                } else if (AcceptKeyword("NULL")) {
                    column.nullable = true;
                } else if (IsKeyword("NOT") && IsKeyword("NULL", 1)) {
                    pos_ += 2;
                    column.nullable = false;
                } else if (IsKeyword("CONSTRAINT") || IsKeyword("PRIMARY")) {
                    std::string name;
                    if (AcceptKeyword("CONSTRAINT")) name = Identifier();
                    const int line = Peek().line;
                    PrimaryKeyDefinition key = PrimaryKeyRest(name);
                    key.columns.push_back(column.name);
                    if (create.primaryKey) Fail(MakeMessage(msg::kNotSupported, {"Two primary keys"}), line);
                    create.primaryKey = std::move(key);
                } else {
                    break;
                }
            }
            create.columns.push_back(std::move(column));
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
        return create;
    }

    TableStatementBody BulkInsert() {
        BulkInsertStatement bulk;
        bulk.table = Name();
        ExpectKeyword("FROM");
        bulk.path = StringLiteral();
        if (!AcceptKeyword("WITH")) return bulk;
        ExpectSymbol("(");
        BulkOptions& options = bulk.options;
        do {
            const Token& option = Peek();
            if (option.kind != TokenKind::Word) SyntaxErrorHere();
            ++pos_;
            const std::string& name = option.upper;
            // The options without a value.
            if (name == "KEEPNULLS") {
                options.keepNulls = true;
                continue;
            }
            if (name == "TABLOCK" || name == "KEEPIDENTITY" || name == "CHECK_CONSTRAINTS" || name == "FIRE_TRIGGERS") {
                continue;
            }
            ExpectSymbol("=");
            const auto text = [&] {
                if (Peek().kind == TokenKind::String) return StringLiteral();
                if (Peek().kind == TokenKind::Number) return tokens_[pos_++].value;
                SyntaxErrorHere();
            };
            if (name == "FORMAT") {
                // The CSV format came with the 2017 server (major version 14).
                if (generation_ != Generation::Later || major_ < 14) {
                    --pos_;
                    --pos_;
                    SyntaxErrorHere();
                }
                const std::string format = UpperAscii(StringLiteral());
                if (format != "CSV") Fail(MakeMessage(msg::kNotSupported, {"A FORMAT other than 'CSV'"}), option.line);
                options.csv = true;
            } else if (name == "CODEPAGE") {
                options.codePage = UpperAscii(text());
            } else if (name == "DATAFILETYPE") {
                options.dataFileType = StringLiteral();
            } else if (name == "FIRSTROW" || name == "LASTROW" || name == "MAXERRORS" || name == "BATCHSIZE" ||
                       name == "ROWS_PER_BATCH" || name == "KILOBYTES_PER_BATCH") {
                const std::int64_t value = Number();
                if (name == "FIRSTROW") options.firstRow = value;
                if (name == "LASTROW") options.lastRow = value;
                if (name == "MAXERRORS") options.maxErrors = value;
            } else if (name == "FIELDQUOTE") {
                options.fieldQuote = StringLiteral();
            } else if (name == "FIELDTERMINATOR") {
                options.fieldTerminator = Terminator(StringLiteral());
                options.fieldTerminatorGiven = true;
            } else if (name == "ROWTERMINATOR") {
                options.rowTerminator = Terminator(StringLiteral());
            } else {
                Fail(MakeMessage(msg::kNotSupported, {"The BULK INSERT option " + option.value}), option.line);
            }
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
        if (options.csv && !options.fieldTerminatorGiven) options.fieldTerminator = ",";
        return bulk;
    }

    // A terminator as written: \t, \n, \r, \0 and \\ stand for their characters; \n alone means
    // carriage return and line feed, as the page on terminators says.
    static std::string Terminator(const std::string& written) {
        if (written == "\\n") return "\r\n";
        if (written.size() > 2 && written.substr(0, 2) == "0x") {
            std::string bytes;
            for (std::size_t i = 2; i + 1 < written.size(); i += 2) {
                bytes.push_back(static_cast<char>(std::stoi(written.substr(i, 2), nullptr, 16)));
            }
            return bytes;
        }
        std::string value;
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i] != '\\' || i + 1 == written.size()) {
                value.push_back(written[i]);
                continue;
            }
            const char next = written[++i];
            value.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == '0' ? '\0' : next);
        }
        return value;
    }

    TableStatementBody InsertSelect() {
        InsertSelectStatement insert;
        AcceptKeyword("INTO");
        insert.target = Name();
        if (AcceptSymbol("(")) {
            do {
                insert.columns.push_back(Identifier());
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
        }
        if (!IsKeyword("SELECT")) Fail(MakeMessage(msg::kNotSupported, {"An INSERT other than INSERT ... SELECT"}), Peek().line);
        ++pos_;
        do {
            SelectItem item;
            if ((IsKeyword("CONVERT") || IsKeyword("TRY_CONVERT")) && IsSymbol("(", 1)) {
                if (IsKeyword("TRY_CONVERT")) Fail(MakeMessage(msg::kNotSupported, {"TRY_CONVERT"}), Peek().line);
                pos_ += 2;
                item.convertTo = Type(true, 0);
                ExpectSymbol(",");
                item.column = ColumnReference();
                if (AcceptSymbol(",")) item.style = static_cast<int>(Number());
                ExpectSymbol(")");
            } else if (IsKeyword("CAST") && IsSymbol("(", 1)) {
                pos_ += 2;
                item.column = ColumnReference();
                ExpectKeyword("AS");
                item.convertTo = Type(true, 0);
                ExpectSymbol(")");
            } else {
                item.column = ColumnReference();
            }
            if (AcceptKeyword("AS")) Identifier();
            insert.items.push_back(std::move(item));
        } while (AcceptSymbol(","));
        ExpectKeyword("FROM");
        insert.from = Name();
        if (IsKeyword("WHERE") || IsKeyword("ORDER") || IsKeyword("JOIN")) {
            Fail(MakeMessage(msg::kNotSupported, {"INSERT ... SELECT with more than FROM"}), Peek().line);
        }
        return insert;
    }

    // column or alias.column: the column's name.
    std::string ColumnReference() {
        std::string name = Identifier();
        while (AcceptSymbol(".")) name = Identifier();
        return name;
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    Generation generation_;
    int major_;
};

}  // namespace

std::optional<ParsedTableStatement> ParseTableStatement(std::string_view batch, const std::vector<Token>& tokens,
                                                        std::size_t first, bool firstInBatch, Generation generation,
                                                        int majorVersion) {
    // Only a statement that starts with one of these words can be one of them.
    static constexpr std::array<std::string_view, 8> kFirstWords{"CREATE", "DROP",   "PRINT", "EXEC",
                                                                 "EXECUTE", "IF", "BULK",  "INSERT"};
    const Token& start = tokens[first];
    if (start.kind != TokenKind::Word ||
        std::find(kFirstWords.begin(), kFirstWords.end(), start.upper) == kFirstWords.end())
        return std::nullopt;
    Parser parser(batch, std::vector<Token>(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end()), generation,
                  majorVersion);
    std::optional<TableStatementBody> body = parser.Statement(firstInBatch);
    if (!body) return std::nullopt;
    return ParsedTableStatement{TableStatement{std::move(*body)}, parser.End()};
}

}  // namespace quenlor::testserver
