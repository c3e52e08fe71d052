#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quenlor::testserver {

// A minimal JSON writer for the state snapshot: strings are UTF-8, escaped as JSON requires.
class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);
    void String(std::string_view value);
    void Number(std::int64_t value);
    const std::string& Text() const { return text_; }

private:
    void Separate();
    void Open(char c);
    void Close(char c);
    void AppendQuoted(std::string_view value);

    std::string text_;
    bool needsComma_ = false;
};

}  // namespace quenlor::testserver
