#pragma once

// Which builder of repair/server/repair_statements.h made a statement, whatever database name and paths
// it was given: each builder's output with placeholder arguments is a shape whose placeholders
// match any text. The fake server of the repair's tests recognises statements by these shapes,
// so a change of a statement's wording changes the shape with it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor::testing {

// The placeholders to build shapes with.
inline const std::string kAnyName = "\x01";
inline const std::string kAnyDataPath = "\x02";
inline const std::string kAnyLogPath = "\x03";

class StatementShapes {
public:
    // Each label with the statement lines its builder gives; the lines of a batch are matched whole.
    explicit StatementShapes(std::vector<std::pair<std::string, std::vector<std::string>>> shapes) {
        for (auto& [label, lines] : shapes) {
            std::string text;
            for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
            shapes_.emplace_back(std::move(label), Pieces(text));
        }
    }

    // The label of the first shape the lines match; empty when none does.
    std::string LabelOf(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        for (const auto& [label, pieces] : shapes_) {
            if (Matches(pieces, text)) return label;
        }
        return {};
    }

private:
    static bool IsPlaceholder(char c) { return c == '\x01' || c == '\x02' || c == '\x03'; }

    // The literal texts between the placeholders.
    static std::vector<std::string> Pieces(const std::string& text) {
        std::vector<std::string> pieces(1);
        for (const char c : text) {
            if (IsPlaceholder(c)) {
                pieces.emplace_back();
            } else {
                pieces.back().push_back(c);
            }
        }
        return pieces;
    }

    static bool Matches(const std::vector<std::string>& pieces, std::string_view text) {
        if (pieces.size() == 1) return text == pieces.front();
        if (!text.starts_with(pieces.front()) || !text.ends_with(pieces.back())) return false;
        std::size_t at = pieces.front().size();
        const std::size_t end = text.size() - pieces.back().size();
        if (end < at) return false;
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::size_t found = text.substr(0, end).find(pieces[i], at);
            if (found == std::string_view::npos) return false;
            at = found + pieces[i].size();
        }
        return true;
    }

    std::vector<std::pair<std::string, std::vector<std::string>>> shapes_;
};

}  // namespace quenlor::testing
