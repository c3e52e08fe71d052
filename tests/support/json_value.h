#pragma once

// A small JSON reader for the test helpers (the state file of the stand-in server).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quenlor::testing {

struct JsonValue {
    using Object = std::map<std::string, JsonValue>;
    using Array = std::vector<JsonValue>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    const JsonValue& operator[](const std::string& key) const;  // throws when missing or not an object
    const Array& AsArray() const;
    const std::string& AsString() const;
    std::int64_t AsInteger() const;
};

// Throws std::runtime_error on malformed input.
JsonValue ParseJson(std::string_view text);

}  // namespace quenlor::testing
