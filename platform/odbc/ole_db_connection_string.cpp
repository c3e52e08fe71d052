#include "platform/odbc/ole_db_connection_string.h"

#include "platform/errors.h"

#include <algorithm>

namespace quenlor {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<ConnectionStringPair> Parse() {
        std::vector<ConnectionStringPair> pairs;
        while (true) {
            SkipBlanks();
            if (AtEnd()) break;
            if (text_[pos_] == ';') {
                ++pos_;
                continue;
            }
            const size_t start = pos_;
            ConnectionStringPair pair;
            pair.key = ReadKey();
            pair.value = ReadValue();
            const bool repeated = std::any_of(pairs.begin(), pairs.end(), [&](const ConnectionStringPair& p) {
                return SameConnectionStringKey(p.key, pair.key);
            });
            if (repeated) throw Exception("The connection string repeats a key " + Where(start) + ".");
            pairs.push_back(std::move(pair));
        }
        return pairs;
    }

private:
    // Errors name positions, never the text there: it may be part of a password.
    static std::string Where(size_t start) { return "at position " + std::to_string(start + 1); }

    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
    }

    std::string ReadKey() {
        const size_t start = pos_;
        std::string key;
        while (true) {
            if (AtEnd() || text_[pos_] == ';')
                throw Exception("The connection string holds a part without \"=\" " + Where(start) + ".");
            const char c = text_[pos_++];
            if (c == '=') break;
            key.push_back(c);
        }
        key = std::string(TrimBlanks(key));
        if (key.empty())
            throw Exception("The connection string holds a value without a key " + Where(start) + ".");
        return key;
    }

    std::string ReadValue() {
        const size_t start = pos_;
        SkipBlanks();
        if (AtEnd() || text_[pos_] == ';') return {};
        const char first = text_[pos_];
        if (first != '"' && first != '\'') {
            const size_t end = std::min(text_.find(';', pos_), text_.size());
            std::string value(TrimBlanks(text_.substr(pos_, end - pos_)));
            pos_ = end;
            return value;
        }
        ++pos_;
        std::string value;
        while (true) {
            if (AtEnd()) throw Exception("The connection string lacks a closing quote " + Where(start) + ".");
            const char c = text_[pos_++];
            if (c != first) {
                value.push_back(c);
            } else if (!AtEnd() && text_[pos_] == first) {
                value.push_back(c);
                ++pos_;
            } else {
                break;
            }
        }
        SkipBlanks();
        if (!AtEnd() && text_[pos_] != ';')
            throw Exception("The connection string holds text after a closing quote " + Where(start) + ".");
        return value;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<ConnectionStringPair> ParseOleDbConnectionString(std::string_view text) {
    return Parser(text).Parse();
}

bool SameConnectionStringKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace quenlor
