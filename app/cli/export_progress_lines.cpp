// The plain progress lines of `quenlor export --progress-lines`: written and read.
#include "app/cli/export_progress_lines.h"

#include <charconv>
#include <vector>

namespace quenlor::cli {

namespace {

std::string Escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped.push_back(c);
        }
    }
    return escaped;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') return std::nullopt;
        if (text[i] != '\\') {
            plain.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': plain.push_back('\\'); break;
        case 't': plain.push_back('\t'); break;
        case 'n': plain.push_back('\n'); break;
        case 'r': plain.push_back('\r'); break;
        default: return std::nullopt;
        }
    }
    return plain;
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

constexpr std::string_view kOutcomes[] = {"all-read", "some-skipped", "nothing-read"};

}  // namespace

std::string TableProgressLine(std::size_t number, std::size_t count, std::int64_t rows, std::string_view name) {
    return "table\t" + std::to_string(number) + "\t" + std::to_string(count) + "\t" + std::to_string(rows) + "\t" +
           Escaped(name) + "\n";
}

std::string DoneProgressLine(ExportOutcome outcome, std::size_t tables, std::int64_t rows, std::string_view folder) {
    return "done\t" + std::string(kOutcomes[static_cast<int>(outcome)]) + "\t" + std::to_string(tables) + "\t" +
           std::to_string(rows) + "\t" + Escaped(folder) + "\n";
}

std::optional<ExportProgressLine> ReadExportProgressLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    // The last field, the name or folder, takes no tab of its own: four separators exactly.
    for (int i = 0; i < 4; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    const std::optional<std::string> name = Unescaped(line);
    if (!name) return std::nullopt;
    ExportProgressLine read;
    read.name = *name;
    const auto rows = NumberOf<std::int64_t>(fields[3]);
    if (!rows) return std::nullopt;
    read.rows = *rows;
    if (fields[0] == "table") {
        const auto number = NumberOf<std::size_t>(fields[1]);
        const auto count = NumberOf<std::size_t>(fields[2]);
        if (!number || !count || *number == 0 || *number > *count) return std::nullopt;
        read.kind = ExportProgressLine::Kind::Table;
        read.tableNumber = *number;
        read.tableCount = *count;
        return read;
    }
    if (fields[0] != "done") return std::nullopt;
    const auto tables = NumberOf<std::size_t>(fields[2]);
    if (!tables) return std::nullopt;
    read.kind = ExportProgressLine::Kind::Done;
    read.tables = *tables;
    for (int i = 0; i < 3; ++i) {
        if (fields[1] == kOutcomes[i]) {
            read.outcome = static_cast<ExportOutcome>(i);
            return read;
        }
    }
    return std::nullopt;
}

}  // namespace quenlor::cli
