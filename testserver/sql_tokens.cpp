// A batch's tokens, read once for both parsers.
#include "testserver/sql_tokens.h"

#include <algorithm>

#include "testserver/server_messages.h"
#include "testserver/sql_parser.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::size_t kMaxIdentifierLength = 128;

[[noreturn]] void Fail(int number, int line, std::initializer_list<std::string_view> arguments) {
    ServerMessage message = MakeMessage(number, arguments);
    message.line = line;
    throw BatchCompileError(std::move(message));
}

bool IsWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c == '#' || c == '$' || u >= 0x80;
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        while (SkipBlanksAndComments()) tokens.push_back(Next());
        Token end;
        end.begin = end.end = text_.size();
        end.line = line_;
        tokens.push_back(end);
        return tokens;
    }

private:
    bool SkipBlanksAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "--") {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.substr(pos_, 2) == "/*") {
                const std::size_t close = text_.find("*/", pos_ + 2);
                const std::size_t stop = close == std::string_view::npos ? text_.size() : close + 2;
                line_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                     text_.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
                pos_ = stop;
            } else {
                return true;
            }
        }
        return false;
    }

    // Reads up to the closing character, a doubled one standing for itself.
    std::string ReadEnclosed(char close, int startLine) {
        std::string value;
        const std::size_t start = pos_;
        for (;;) {
            if (pos_ >= text_.size()) Fail(msg::kUnclosedQuote, startLine, {text_.substr(start)});
            const char c = text_[pos_++];
            if (c == close) {
                if (pos_ < text_.size() && text_[pos_] == close) {
                    value.push_back(close);
                    ++pos_;
                    continue;
                }
                return value;
            }
            if (c == '\n') ++line_;
            value.push_back(c);
        }
    }

    // A name may hold 128 characters (UTF-16 code units); the message shows the first 128.
    static void CheckIdentifierLength(const Token& token) {
        if (Utf16Length(token.value) <= kMaxIdentifierLength) return;
        std::string start;
        std::size_t units = 0;
        for (std::size_t i = 0; i < token.value.size();) {
            const auto lead = static_cast<unsigned char>(token.value[i]);
            const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const std::string_view character = std::string_view(token.value).substr(i, bytes);
            units += Utf16Length(character);
            if (units > kMaxIdentifierLength) break;
            start += character;
            i += bytes;
        }
        Fail(msg::kIdentifierTooLong, token.line, {start});
    }

    Token Next() {
        Token token;
        token.begin = pos_;
        token.line = line_;
        const char c = text_[pos_];
        const bool national = (c == 'N' || c == 'n') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'';
        if (c == '\'' || national) {
            pos_ += national ? 2 : 1;
            token.kind = TokenKind::String;
            token.value = ReadEnclosed('\'', token.line);
        } else if (c == '[') {
            ++pos_;
            token.kind = TokenKind::Delimited;
            token.value = ReadEnclosed(']', token.line);
            if (token.value.empty()) Fail(msg::kEmptyName, token.line, {});
            CheckIdentifierLength(token);
        } else if (c >= '0' && c <= '9') {
            token.kind = TokenKind::Number;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') token.value.push_back(text_[pos_++]);
        } else if (IsWordByte(c)) {
            token.kind = TokenKind::Word;
            while (pos_ < text_.size() && IsWordByte(text_[pos_])) token.value.push_back(text_[pos_++]);
            CheckIdentifierLength(token);
        } else {
            token.kind = TokenKind::Symbol;
            token.value = std::string(1, c);
            ++pos_;
        }
        token.upper = UpperAscii(token.value);
        token.end = pos_;
        return token;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> TokenizeBatch(std::string_view batch) { return Tokenizer(batch).Run(); }

}  // namespace quenlor::testserver
