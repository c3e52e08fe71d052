#include "tests/support/json_value.h"

#include "testserver/text_encoding.h"

#include <stdexcept>

namespace quenlor::testing {

namespace {

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    JsonValue Document() {
        JsonValue value = Value();
        SkipBlanks();
        if (pos_ != text_.size()) Fail("trailing text");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("malformed JSON at " + std::to_string(pos_) + ": " + what);
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\t')) {
            ++pos_;
        }
    }

    bool Accept(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void Expect(char c) {
        if (!Accept(c)) Fail(std::string("expected '") + c + "'");
    }

    bool AcceptWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    JsonValue Value() {
        SkipBlanks();
        if (pos_ >= text_.size()) Fail("unexpected end");
        const char c = text_[pos_];
        if (c == '{') return Object();
        if (c == '[') return Array();
        if (c == '"') return JsonValue{String()};
        if (AcceptWord("true")) return JsonValue{true};
        if (AcceptWord("false")) return JsonValue{false};
        if (AcceptWord("null")) return JsonValue{nullptr};
        return Number();
    }

    JsonValue Object() {
        Expect('{');
        JsonValue::Object object;
        if (Accept('}')) return JsonValue{std::move(object)};
        do {
            SkipBlanks();
            std::string key = String();
            Expect(':');
            object[key] = Value();
        } while (Accept(','));
        Expect('}');
        return JsonValue{std::move(object)};
    }

    JsonValue Array() {
        Expect('[');
        JsonValue::Array array;
        if (Accept(']')) return JsonValue{std::move(array)};
        do {
            array.push_back(Value());
        } while (Accept(','));
        Expect(']');
        return JsonValue{std::move(array)};
    }

    JsonValue Number() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
        }
        if (start == pos_) Fail("unexpected character");
        return JsonValue{std::stod(std::string(text_.substr(start, pos_ - start)))};
    }

    unsigned Hex4() {
        if (pos_ + 4 > text_.size()) Fail("short \\u escape");
        const unsigned value = static_cast<unsigned>(std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16));
        pos_ += 4;
        return value;
    }

    std::string String() {
        if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected a string");
        ++pos_;
        std::string out;
        for (;;) {
            if (pos_ >= text_.size()) Fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) Fail("unterminated escape");
            const char e = text_[pos_++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'u': {
                // A run of \u escapes is UTF-16, surrogate pairs included.
                std::string units;
                for (;;) {
                    const unsigned unit = Hex4();
                    units.push_back(static_cast<char>(unit & 0xFF));
                    units.push_back(static_cast<char>(unit >> 8));
                    if (text_.substr(pos_, 2) != "\\u") break;
                    pos_ += 2;
                }
                out += testserver::Utf16LeToUtf8(units);
                break;
            }
            default: out.push_back(e); break;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
    const auto* object = std::get_if<Object>(&value);
    if (object == nullptr) throw std::runtime_error("JSON value is not an object");
    const auto it = object->find(key);
    if (it == object->end()) throw std::runtime_error("JSON object has no key '" + key + "'");
    return it->second;
}

const JsonValue::Array& JsonValue::AsArray() const {
    const auto* array = std::get_if<Array>(&value);
    if (array == nullptr) throw std::runtime_error("JSON value is not an array");
    return *array;
}

const std::string& JsonValue::AsString() const {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) throw std::runtime_error("JSON value is not a string");
    return *text;
}

std::int64_t JsonValue::AsInteger() const {
    const auto* number = std::get_if<double>(&value);
    if (number == nullptr) throw std::runtime_error("JSON value is not a number");
    return static_cast<std::int64_t>(*number);
}

JsonValue ParseJson(std::string_view text) {
    return JsonParser(text).Document();
}

}  // namespace quenlor::testing
