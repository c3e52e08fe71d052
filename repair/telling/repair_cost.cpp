// What a repair check cost, from the tables' rows before and after it and the check's messages.

#include "repair/telling/repair_cost.h"

#include "platform/text/ascii_case.h"
#include "repair/telling/cost_texts.h"
#include "repair/telling/run_texts.h"
#include "repair/run/step_runner.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace quenlor {

namespace {

using namespace CostText;

// "The error has been repaired.", and the rebuild of an index the check announces.
constexpr int kErrorRepaired = 8911;
constexpr int kIndexRebuilt = 8945;

std::optional<std::int64_t> Integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The object id in a message's text ("Object ID 2073058421, index ID 0, ..."); ASCII only, as the
// server words it.
std::optional<std::int64_t> ObjectIdIn(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    const std::string_view marker = "object id ";
    const std::size_t at = lower.find(marker);
    if (at == std::string::npos) return std::nullopt;
    std::size_t end = at + marker.size();
    while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
    return Integer(std::string_view(lower).substr(at + marker.size(), end - at - marker.size()));
}

std::string Figure(const std::optional<std::int64_t>& value, bool approximate) {
    if (!value) return std::string(kUnknown);
    return (approximate ? std::string(kApproximate) : std::string()) + WithThousands(*value);
}

std::string Done(const RepairFindings& findings) {
    std::string done;
    if (findings.errors > 0) done = ErrorsFound(findings.errors, findings.repaired);
    if (findings.indexesRebuilt > 0) done += (done.empty() ? "" : std::string(kListSeparator)) + IndexesRebuilt(findings.indexesRebuilt);
    if (findings.stillFound > 0) done += (done.empty() ? "" : std::string(kListSeparator)) + StillFound(findings.stillFound);
    return done.empty() ? std::string(kNothingDone) : done;
}

std::string QualifiedName(const TableCost& cost) {
    return cost.schema.empty() || cost.schema == "dbo" ? cost.name : cost.schema + "." + cost.name;
}

// A CSV field, quoted where it must be.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::optional<std::int64_t> RowCountOf(std::string_view text) { return Integer(text); }

std::string WithThousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    if (value < 0) digits.insert(0, 1, '-');
    return digits;
}

std::optional<std::vector<TableRows>> TablesOfCatalogue(const ResultSet& set) {
    if (set.columns.size() < 4) return std::nullopt;
    std::vector<TableRows> tables;
    for (const std::vector<std::string>& row : set.rows) {
        if (row.size() < 4) return std::nullopt;
        const std::optional<std::int64_t> id = Integer(row[0]);
        const std::optional<std::int64_t> rows = Integer(row[3]);
        if (!id || row[2].empty()) return std::nullopt;
        const auto same = std::find_if(tables.begin(), tables.end(), [&](const TableRows& t) { return t.objectId == *id; });
        if (same == tables.end()) {
            tables.push_back({*id, row[1], row[2], rows, std::nullopt, {}});
        } else if (same->catalogue && rows) {
            *same->catalogue += *rows;  // another partition of the same table
        } else {
            same->catalogue.reset();
        }
    }
    return tables;
}

std::vector<std::pair<std::int64_t, RepairFindings>> FindingsOf(const std::vector<ServerMessage>& messages,
                                                                 const std::vector<ResultSet>& tableResults) {
    std::map<std::int64_t, RepairFindings> found;
    std::vector<std::int64_t> order;
    const auto of = [&](std::int64_t id) -> RepairFindings& {
        if (!found.count(id)) order.push_back(id);
        return found[id];
    };
    const auto take = [&](int number, int severity, std::optional<std::int64_t> id, std::optional<std::int64_t>& last) {
        if (number == kErrorRepaired) {
            // To the object named last, unless all its errors are repaired already: then to the first
            // with one left (the driver may give every error before the repairs' lines).
            std::optional<std::int64_t> target = last;
            if (!target || found[*target].repaired >= found[*target].errors) {
                const auto open = std::find_if(order.begin(), order.end(), [&](std::int64_t id) {
                    return found[id].repaired < found[id].errors;
                });
                if (open != order.end()) target = *open;
            }
            if (target) ++of(*target).repaired;
            return;
        }
        if (!id) return;
        // A repair's own line names its object too ("Repair: Deleted record for object ID N"): a
        // driver that reports the errors before the other messages keeps their pairs apart.
        last = id;
        if (number == kIndexRebuilt) ++of(*id).indexesRebuilt;
        if (severity > 10) ++of(*id).errors;
    };
    std::optional<std::int64_t> last;
    bool fromRows = false;
    for (const ResultSet& set : tableResults) {
        const std::optional<std::size_t> error = ColumnNamed(set, "Error");
        const std::optional<std::size_t> level = ColumnNamed(set, "Level");
        const std::optional<std::size_t> object = ColumnNamed(set, "ObjectId");
        if (!error || !level || !object) continue;
        fromRows = true;
        for (const std::vector<std::string>& row : set.rows) {
            if (row.size() < set.columns.size()) continue;
            const std::optional<std::int64_t> number = Integer(row[*error]);
            const std::optional<std::int64_t> severity = Integer(row[*level]);
            const std::optional<std::int64_t> id = Integer(row[*object]);
            if (number && severity)
                take(static_cast<int>(*number), static_cast<int>(*severity), id && *id != 0 ? id : std::nullopt, last);
        }
    }
    if (!fromRows) {
        for (const ServerMessage& message : messages) take(message.number, message.severity, ObjectIdIn(message.text), last);
    }
    std::vector<std::pair<std::int64_t, RepairFindings>> findings;
    for (const std::int64_t id : order) findings.emplace_back(id, found[id]);
    return findings;
}

std::vector<std::pair<std::int64_t, RepairFindings>> FindingsOfRepairs(const std::vector<std::vector<ServerMessage>>& checks) {
    std::vector<std::pair<std::int64_t, RepairFindings>> all;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        for (const auto& [id, findings] : FindingsOf(checks[i])) {
            auto same = std::find_if(all.begin(), all.end(), [id = id](const auto& f) { return f.first == id; });
            if (same == all.end()) {
                all.emplace_back(id, i == 0 ? findings : RepairFindings{findings.repaired, findings.repaired, findings.indexesRebuilt});
                continue;
            }
            if (i == 0) continue;
            same->second.errors += findings.repaired;
            same->second.repaired += findings.repaired;
            same->second.indexesRebuilt += findings.indexesRebuilt;
        }
    }
    return all;
}

std::vector<TableCost> CompareTables(const std::vector<TableRows>& before, const std::vector<TableRows>& after,
                                     const std::vector<std::pair<std::int64_t, RepairFindings>>& findings,
                                     const std::vector<std::pair<std::int64_t, RepairFindings>>& verified) {
    std::vector<TableCost> costs;
    for (const TableRows& table : before) {
        TableCost cost{table.schema, table.name, table.counted ? table.counted : table.catalogue, !table.counted,
                       table.counted ? std::string() : table.problem};
        const auto later = std::find_if(after.begin(), after.end(), [&](const TableRows& t) {
            return t.schema == table.schema && t.name == table.name;
        });
        if (later != after.end()) {
            cost.after = later->counted ? later->counted : later->catalogue;
            cost.afterApproximate = !later->counted;
            const auto found = std::find_if(findings.begin(), findings.end(),
                                            [&](const auto& f) { return f.first == later->objectId || f.first == table.objectId; });
            if (found != findings.end()) cost.findings = found->second;
            const auto still = std::find_if(verified.begin(), verified.end(),
                                            [&](const auto& f) { return f.first == later->objectId || f.first == table.objectId; });
            if (still != verified.end()) cost.findings.stillFound = still->second.errors;
        }
        if (cost.before && cost.after) cost.lost = *cost.before - *cost.after;
        costs.push_back(std::move(cost));
    }
    return costs;
}

std::string CostLine(const std::vector<TableCost>& costs) {
    if (costs.empty()) return std::string(kNoTables);
    std::size_t tables = 0;
    std::size_t approximateTables = 0;
    std::int64_t rows = 0;
    bool approximate = false;
    int indexes = 0;
    for (const TableCost& cost : costs) {
        indexes += cost.findings.indexesRebuilt;
        const bool estimated = cost.beforeApproximate || cost.afterApproximate;
        if (estimated) ++approximateTables;
        if (!cost.lost || *cost.lost <= 0) continue;
        ++tables;
        rows += *cost.lost;
        approximate = approximate || estimated;
    }
    std::string line;
    if (tables > 0) line = TablesLostRows(tables, WithThousands(rows), approximate);
    if (indexes > 0) line += (line.empty() ? "" : std::string(kListSeparator)) + IndexesRebuilt(indexes);
    if (line.empty() && approximateTables == 0) return std::string(kSameRows);
    if (line.empty()) line = std::string(kSameRowsAs);
    // What was not counted is said, so that "the same" is never taken for more than was measured.
    if (approximateTables > 0) line += std::string(kListSeparator) + ApproximateTables(approximateTables);
    return line + std::string(kEnd);
}

std::vector<std::string> CostLines(const std::vector<TableCost>& costs) {
    if (costs.empty()) return {};
    std::vector<std::string> lines = {std::string(kTableColumn) + " | " + std::string(kBeforeColumn) + " | " +
                                      std::string(kAfterColumn) + " | " + std::string(kLostColumn) + " | " +
                                      std::string(kDoneColumn)};
    for (const TableCost& cost : costs) {
        std::string before = Figure(cost.before, cost.beforeApproximate);
        if (cost.beforeApproximate)
            before += RunText::FigureNote(cost.beforeProblem.empty() ? std::string(kUnreadableBefore) : cost.beforeProblem);
        const bool approximate = cost.beforeApproximate || cost.afterApproximate;
        lines.push_back(QualifiedName(cost) + " | " + before + " | " + Figure(cost.after, cost.afterApproximate) + " | " +
                        Figure(cost.lost, approximate) + " | " + Done(cost.findings));
    }
    return lines;
}

std::string CostCsv(const std::vector<TableCost>& costs) {
    std::string csv = "\xEF\xBB\xBF";
    const auto line = [&csv](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) csv += ',';
            csv += Field(fields[i]);
        }
        csv += "\r\n";
    };
    line({std::string(kTableColumn), std::string(kBeforeColumn), std::string(kAfterColumn), std::string(kLostColumn),
          std::string(kDoneColumn)});
    const auto number = [](const std::optional<std::int64_t>& value, bool approximate) {
        if (!value) return std::string();
        return (approximate ? std::string(kApproximate) : std::string()) + std::to_string(*value);
    };
    for (const TableCost& cost : costs) {
        const bool approximate = cost.beforeApproximate || cost.afterApproximate;
        line({QualifiedName(cost), number(cost.before, cost.beforeApproximate), number(cost.after, cost.afterApproximate),
              number(cost.lost, approximate), Done(cost.findings)});
    }
    return csv;
}

}  // namespace quenlor
