// A stored table's keys and its dump.
#include "testserver/stored_table.h"

#include "testserver/sql_conversion.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

std::optional<std::size_t> StoredTable::ColumnIndex(const std::string& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (EqualIgnoringCase(columns[i].name, name)) return i;
    }
    return std::nullopt;
}

std::string StoredTable::KeyOf(const StoredRow& row) const {
    std::string key;
    for (const std::size_t index : keyColumns) {
        std::string value = row[index].value_or("");
        if (IsStringType(columns[index].type.kind)) {
            while (!value.empty() && value.back() == ' ') value.pop_back();
            value = UpperAscii(value);
        }
        key += value;
        key.push_back('\x1f');
    }
    return key;
}

std::string StoredTable::KeyText(const StoredRow& row) const {
    std::string text;
    for (const std::size_t index : keyColumns) {
        if (!text.empty()) text += ", ";
        text += CanonicalText(SqlValue{columns[index].type, row[index]});
    }
    return text;
}

std::string DumpText(const StoredTable& table) {
    const auto escaped = [](const std::string& value) {
        std::string text;
        for (const char c : value) {
            switch (c) {
            case '\\': text += "\\\\"; break;
            case '\t': text += "\\t"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            default: text.push_back(c);
            }
        }
        return text;
    };
    std::string dump;
    for (std::size_t i = 0; i < table.columns.size(); ++i) dump += (i ? "\t" : "") + escaped(table.columns[i].name);
    dump += "\n";
    for (std::size_t i = 0; i < table.columns.size(); ++i) dump += (i ? "\t" : "") + table.columns[i].type.Definition();
    dump += "\n";
    for (const StoredRow& row : table.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) dump += "\t";
            dump += row[i] ? escaped(CanonicalText(SqlValue{table.columns[i].type, row[i]})) : std::string("\\N");
        }
        dump += "\n";
    }
    return dump;
}

std::string DumpFileName(const std::string& schema, const std::string& name) {
    std::string file;
    for (const char c : schema + "." + name) {
        const auto u = static_cast<unsigned char>(c);
        file.push_back(u < 0x20 || c == '/' || c == '\\' ? '_' : c);
    }
    return file + ".tsv";
}

}  // namespace quenlor::testserver
