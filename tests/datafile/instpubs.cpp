// The rows of instpubs.sql, read out of its INSERT statements.
#include "tests/datafile/instpubs.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quenlor::test {

namespace {

class Scanner {
public:
    explicit Scanner(std::string text) : text_(std::move(text)) {}
    void blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool take(char c) {
        blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::string word() {
        blanks();
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
        return text_.substr(start, at_ - start);
    }
    ScriptValue value() {
        blanks();
        ScriptValue value;
        if (at_ < text_.size() && text_[at_] == '\'') {
            value.kind = ScriptValue::Kind::String;
            for (++at_; at_ < text_.size(); ++at_) {
                if (text_[at_] == '\'') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                        value.text.push_back('\'');
                        ++at_;
                        continue;
                    }
                    ++at_;
                    break;
                }
                value.text.push_back(text_[at_]);
            }
            return value;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != ')' && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        value.text = text_.substr(start, at_ - start);
        if (value.text == "NULL" || value.text == "null") {
            value.kind = ScriptValue::Kind::Null;
        } else if (value.text.starts_with("0x")) {
            value.kind = ScriptValue::Kind::Binary;
        } else if (value.text.starts_with("$")) {
            value.kind = ScriptValue::Kind::Money;
            value.text.erase(0, 1);
        } else {
            value.kind = ScriptValue::Kind::Number;
        }
        return value;
    }
    bool findInsert() {
        for (;;) {
            const std::size_t found = text_.find("insert ", at_);
            if (found == std::string::npos) return false;
            at_ = found + 7;
            if (found == 0 || text_[found - 1] == '\n' || text_[found - 1] == ' ' || text_[found - 1] == '\t') return true;
        }
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

}  // namespace

std::map<std::string, std::vector<ScriptInsert>> ReadScriptInserts(const std::filesystem::path& script) {
    std::ifstream file(script, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    Scanner scanner(content.str());
    std::map<std::string, std::vector<ScriptInsert>> inserts;
    while (scanner.findInsert()) {
        const std::string table = scanner.word();
        ScriptInsert insert;
        if (scanner.take('(')) {
            do insert.columns.push_back(scanner.word());
            while (scanner.take(','));
            if (!scanner.take(')')) throw std::runtime_error("bad column list for " + table);
        }
        if (scanner.word() != "values" || !scanner.take('(')) continue;  // not a row insert
        do insert.values.push_back(scanner.value());
        while (scanner.take(','));
        if (!scanner.take(')')) throw std::runtime_error("bad values for " + table);
        inserts[table].push_back(std::move(insert));
    }
    return inserts;
}

}  // namespace quenlor::test
