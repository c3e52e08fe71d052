// Byte-position text functions, the names a chosen path proposes, and path comparison.

#include "repair/setup/name_derivation.h"

#include <optional>
#include <utility>

#include <cstddef>

namespace quenlor {

namespace {

int Length(std::string_view text) {
    return static_cast<int>(text.size());
}

char ByteAt(std::string_view text, int position) {
    return text[static_cast<std::size_t>(position - 1)];
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

int FirstPosition(std::string_view needle, std::string_view text) {
    if (needle.empty() || text.empty() || needle.size() > text.size()) return 0;
    const auto found = text.find(needle);
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string PartOf(std::string_view text, int start, int count) {
    if (start < 1) start = 1;
    if (count <= 0 || start > Length(text)) return {};
    const auto from = static_cast<std::size_t>(start - 1);
    return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

int FindFrom(std::string_view needle, std::string_view text, int start) {
    if (start <= 1) return FirstPosition(needle, text);

    const int m = Length(needle);
    const int n = Length(text);
    const int last = n - m + 1;
    if (m == 0 || start > last) return 0;

    for (int i = start; i <= last; ++i) {
        if (ByteAt(text, i) != ByteAt(needle, 1)) continue;
        int j = 2;
        while (j <= m && ByteAt(needle, j) == ByteAt(text, i + j - 1)) ++j;
        if (j > m) return i;
    }
    return 0;
}

int FindLast(std::string_view needle, std::string_view text) {
    int found = 0;
    for (int p = FindFrom(needle, text, found + 1); p > 0; p = FindFrom(needle, text, found + 1)) {
        found = p;
    }
    return found;
}

SourceNames DeriveSourceNames(std::string_view path, char separator) {
    const std::string_view separatorText(&separator, 1);
    SourceNames names;

    const int k = FindLast(separatorText, path);
    const std::string fileName = PartOf(path, k + 1, Length(path) - k);
    names.SourceBaseName = PartOf(fileName, 1, FirstPosition(".", fileName) - 1);
    names.SourceDir = PartOf(path, 1, k);
    if (const int u = FirstPosition("_", fileName); u > 0) {
        names.SourceBaseName = PartOf(fileName, 1, u - 1);
    }
    return names;
}

std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);

    auto matchesAt = [&](std::size_t at) {
        if (IsUtf8Continuation(text[at])) return false;
        for (std::size_t j = 0; j < from.size(); ++j) {
            if (AsciiUpper(text[at + j]) != AsciiUpper(from[j])) return false;
        }
        return true;
    };

    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + from.size() <= text.size() && matchesAt(i)) {
            result.append(to);
            i += from.size();
        } else {
            result.push_back(text[i]);
            ++i;
        }
    }
    return result;
}

namespace {

// The code point at text[at], and where the next one begins; nullopt for bytes that are not a
// well-formed UTF-8 sequence.
std::optional<std::pair<char32_t, std::size_t>> DecodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, at + 1};
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    return std::pair<char32_t, std::size_t>{value, at + length};
}

// The upper-case letter of a lower-case one in the ranges that fold; any other code point as it is.
char32_t UpperLetter(char32_t c) {
    const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    if (in(U'a', U'z')) return c - 0x20;
    if (in(0xE0, 0xFE) && c != 0xF7) return c - 0x20;  // Latin-1: à..þ, not ÷
    if (in(0x3B1, 0x3C9) && c != 0x3C2) return c - 0x20;  // Greek: α..ω, not final ς
    if (c == 0x3C2) return 0x3A3;                         // final ς: Σ
    if (in(0x430, 0x44F)) return c - 0x20;                // Cyrillic: а..я
    if (in(0x450, 0x45F)) return c - 0x50;                // Cyrillic: ѐ..џ
    if (in(0xFF41, 0xFF5A)) return c - 0x20;              // full-width ａ..ｚ
    return c;
}

}  // namespace

bool EqualIgnoringLetterCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto left = DecodeAt(a, i);
        const auto right = DecodeAt(b, j);
        if (!left || !right) {
            if (a[i] != b[j]) return false;
            ++i;
            ++j;
            continue;
        }
        if (UpperLetter(left->first) != UpperLetter(right->first)) return false;
        i = left->second;
        j = right->second;
    }
    return i == a.size() && j == b.size();
}

bool SameServerPath(std::string_view a, std::string_view b) {
#ifdef _WIN32
    return EqualIgnoringLetterCase(a, b);
#else
    return a == b;
#endif
}

}  // namespace quenlor
