#pragma once

// The rows that Microsoft's instpubs.sql inserts, read out of its INSERT statements: each value
// as the script writes it (a string, a number, $money, 0x binary or NULL).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quenlor::test {

struct ScriptValue {
    enum class Kind { String, Number, Money, Binary, Null };
    Kind kind = Kind::Null;
    std::string text;  // a string without its quotes (doubled quotes undone), else as written
};

struct ScriptInsert {
    std::vector<std::string> columns;  // empty: every column in order
    std::vector<ScriptValue> values;
};

// The inserts by table name, in the script's order.
std::map<std::string, std::vector<ScriptInsert>> ReadScriptInserts(const std::filesystem::path& script);

}  // namespace quenlor::test
