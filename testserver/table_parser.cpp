// The grammar of the table statements as the CREATE TABLE, CREATE SCHEMA, DROP TABLE, BULK INSERT,
// INSERT, PRINT, EXECUTE and IF...ELSE pages give it, in the parts the stand-in plays.
#include "testserver/table_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "testserver/sql_parser.h"
#include "testserver/table_messages.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

enum class Kind { Word, Delimited, String, Number, Symbol, End };

struct Token {
    Kind kind = Kind::End;
    std::string value;
    std::string upper;
    std::size_t begin = 0;
    std::size_t end = 0;
    int line = 1;
};

[[noreturn]] void Fail(ServerMessage message, int line) {
    message.line = line;
    throw BatchCompileError(std::move(message));
}

bool WordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '@' || c == '#' || c == '$' || u >= 0x80;
}

// The batch's tokens from `offset` on (comments and blanks skipped), lines counted from `line`.
std::vector<Token> Tokens(std::string_view text, std::size_t offset, int line) {
    std::vector<Token> tokens;
    std::size_t pos = offset;
    const auto enclosed = [&](char close, Token& token) {
        for (;;) {
            if (pos >= text.size()) Fail(MakeMessage(msg::kUnclosedQuote, {text.substr(token.begin)}), token.line);
            const char c = text[pos++];
            if (c == close) {
                if (pos < text.size() && text[pos] == close) {
                    token.value.push_back(close);
                    ++pos;
                    continue;
                }
                return;
            }
            if (c == '\n') ++line;
            token.value.push_back(c);
        }
    };
    for (;;) {
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++pos;
            } else if (text.substr(pos, 2) == "--") {
                while (pos < text.size() && text[pos] != '\n') ++pos;
            } else if (text.substr(pos, 2) == "/*") {
                const std::size_t close = text.find("*/", pos + 2);
                const std::size_t stop = close == std::string_view::npos ? text.size() : close + 2;
                line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos),
                                                    text.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
                pos = stop;
            } else {
                break;
            }
        }
        Token token;
        token.begin = pos;
        token.line = line;
        if (pos >= text.size()) {
            token.end = pos;
            tokens.push_back(token);
            return tokens;
        }
        const char c = text[pos];
        if (c == '\'' || ((c == 'N' || c == 'n') && pos + 1 < text.size() && text[pos + 1] == '\'')) {
            pos += c == '\'' ? 1 : 2;
            token.kind = Kind::String;
            enclosed('\'', token);
        } else if (c == '[') {
            ++pos;
            token.kind = Kind::Delimited;
            enclosed(']', token);
            if (token.value.empty()) Fail(MakeMessage(msg::kEmptyName, {}), token.line);
        } else if (c >= '0' && c <= '9') {
            token.kind = Kind::Number;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') token.value.push_back(text[pos++]);
        } else if (WordByte(c)) {
            token.kind = Kind::Word;
            while (pos < text.size() && WordByte(text[pos])) token.value.push_back(text[pos++]);
        } else {
            token.kind = Kind::Symbol;
            token.value = std::string(1, c);
            ++pos;
        }
        token.upper = UpperAscii(token.value);
        token.end = pos;
        tokens.push_back(std::move(token));
        // A statement of this grammar never needs more than its own tokens; the rest are read anyway
        // (a batch is short), and the caller skips what the statement used.
    }
}

constexpr std::array<std::string_view, 20> kReserved{"ADD", "AS", "BULK", "CREATE", "DROP", "EXEC", "EXECUTE",
                                                     "FROM", "GO", "IF", "INSERT", "INTO", "NOT", "NULL",
                                                     "PRINT", "SELECT", "SET", "TABLE", "USE", "WITH"};

class Parser {
public:
    Parser(std::string_view text, std::vector<Token> tokens, Generation generation, int major)
        : text_(text), tokens_(std::move(tokens)), generation_(generation), major_(major) {}

    std::optional<TableStatementBody> Statement(bool firstInBatch) {
        const std::string first = Peek().kind == Kind::Word ? Peek().upper : std::string();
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
        return Peek(ahead).kind == Kind::Word && Peek(ahead).upper == word;
    }
    bool IsSymbol(std::string_view symbol, std::size_t ahead = 0) const {
        return Peek(ahead).kind == Kind::Symbol && Peek(ahead).value == symbol;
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
        const Token& token = Peek().kind == Kind::End && pos_ > 0 ? tokens_[pos_ - 1] : Peek();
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
        if (Peek().kind != Kind::String) SyntaxErrorHere();
        return tokens_[pos_++].value;
    }
    std::int64_t Number() {
        if (Peek().kind != Kind::Number || Peek().value.size() > 18) SyntaxErrorHere();
        return std::stoll(tokens_[pos_++].value);
    }
    std::string Identifier() {
        const Token& token = Peek();
        const bool reserved = token.kind == Kind::Word &&
                              std::find(kReserved.begin(), kReserved.end(), token.upper) != kReserved.end();
        if (token.kind == Kind::Delimited || (token.kind == Kind::Word && !reserved)) {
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
        if (token.kind != Kind::Word && token.kind != Kind::Delimited) SyntaxErrorHere();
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
            if (option.kind != Kind::Word) SyntaxErrorHere();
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
                if (Peek().kind == Kind::String) return StringLiteral();
                if (Peek().kind == Kind::Number) return tokens_[pos_++].value;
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

std::optional<ParsedTableStatement> ParseTableStatement(std::string_view batch, std::size_t offset, int line,
                                                        bool firstInBatch, Generation generation, int majorVersion) {
    // Only a statement that starts with one of these words can be one of them.
    std::size_t wordEnd = offset;
    while (wordEnd < batch.size() && WordByte(batch[wordEnd])) ++wordEnd;
    static constexpr std::array<std::string_view, 8> kFirstWords{"CREATE", "DROP",   "PRINT", "EXEC",
                                                                 "EXECUTE", "IF", "BULK",  "INSERT"};
    const std::string word = UpperAscii(batch.substr(offset, wordEnd - offset));
    if (std::find(kFirstWords.begin(), kFirstWords.end(), word) == kFirstWords.end()) return std::nullopt;
    Parser parser(batch, Tokens(batch, offset, line), generation, majorVersion);
    std::optional<TableStatementBody> body = parser.Statement(firstInBatch);
    if (!body) return std::nullopt;
    return ParsedTableStatement{TableStatement{std::move(*body)}, parser.End()};
}

}  // namespace quenlor::testserver
