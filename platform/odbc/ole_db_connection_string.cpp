#include "platform/odbc/ole_db_connection_string.h"

#include "platform/errors.h"
#include "platform/platform_texts.h"
#include "platform/text/ascii_case.h"

#include <algorithm>

namespace quenlor {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Its errors name positions, counted from 1, never the text there: it may be part of a password.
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
            if (repeated) throw Exception(PlatformText::RepeatedKey(start + 1));
            pairs.push_back(std::move(pair));
        }
        return pairs;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipBlanks() {
        while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
    }

    std::string ReadKey() {
        const size_t start = pos_;
        std::string key;
        while (true) {
            if (AtEnd() || text_[pos_] == ';') throw Exception(PlatformText::MissingEquals(start + 1));
            const char c = text_[pos_++];
            if (c == '=') break;
            key.push_back(c);
        }
        key = std::string(TrimBlanks(key));
        if (key.empty()) throw Exception(PlatformText::ValueWithoutKey(start + 1));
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
            if (AtEnd()) throw Exception(PlatformText::MissingClosingQuote(start + 1));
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
        if (!AtEnd() && text_[pos_] != ';') throw Exception(PlatformText::TextAfterClosingQuote(start + 1));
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
    return EqualIgnoringCase(a, b);
}

}  // namespace quenlor
