#include "testserver/json_writer.h"

namespace quenlor::testserver {

void JsonWriter::Separate() {
    if (needsComma_) text_.push_back(',');
    needsComma_ = false;
}

void JsonWriter::Open(char c) {
    Separate();
    text_.push_back(c);
}

void JsonWriter::Close(char c) {
    text_.push_back(c);
    needsComma_ = true;
}

void JsonWriter::Key(std::string_view key) {
    Separate();
    AppendQuoted(key);
    text_.push_back(':');
}

void JsonWriter::String(std::string_view value) {
    Separate();
    AppendQuoted(value);
    needsComma_ = true;
}

void JsonWriter::Number(std::int64_t value) {
    Separate();
    text_ += std::to_string(value);
    needsComma_ = true;
}

void JsonWriter::AppendQuoted(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    text_.push_back('"');
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_.push_back('\\');
            text_.push_back(c);
        } else if (u < 0x20) {
            text_ += "\\u00";
            text_.push_back(kHex[u >> 4]);
            text_.push_back(kHex[u & 0x0F]);
        } else {
            text_.push_back(c);
        }
    }
    text_.push_back('"');
}

}  // namespace quenlor::testserver
