#include "repair/name_derivation.h"

#include <cstddef>

namespace quenlor {

namespace {

// Byte searches and slices share 1-based positions, so a result of 0 can mean "none" and feed
// straight into the next call's arithmetic. Deriving names chains them: the last separator splits
// the path, then the first underscore or dot cuts the file name. Case-insensitive replacement
// works on bytes and folds ASCII only, while path comparison decodes UTF-8 and folds several
// alphabets. The functions keep no state between calls.
int Length(std::string_view text) {
    return static_cast<int>(text.size());
}

// Does no range check: position must lie between 1 and the text's length.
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
    // A count running past the end is harmless, because substr clamps it to the bytes that remain.
    return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

int FindFrom(std::string_view needle, std::string_view text, int start) {
    if (start <= 1) return FirstPosition(needle, text);

    const int m = Length(needle);
    const int n = Length(text);
    const int last = n - m + 1;
    // An empty needle must leave here, since the loop reads its first byte. A needle longer than
    // the text makes last less than 1, so it leaves here too.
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
    // Resuming one byte after the last hit, not after the whole needle, finds overlaps: "aa" in
    // "aaa" gives 1, then 2, then 0.
    for (int p = FindFrom(needle, text, found + 1); p > 0; p = FindFrom(needle, text, found + 1)) {
        found = p;
    }
    return found;
}

SourceNames DeriveSourceNames(std::string_view path, char separator) {
    const std::string_view separatorText(&separator, 1);
    SourceNames names;

    // For "/data/sales_Data.mdf", k is 6: the folder is "/data/" and the file name
    // "sales_Data.mdf". Without a separator k is 0, so the folder is empty and the whole path is
    // the file name.
    const int k = FindLast(separatorText, path);
    const std::string fileName = PartOf(path, k + 1, Length(path) - k);
    // With no dot the count is -1 and the name stays empty unless an underscore sets it below.
    names.SourceBaseName = PartOf(fileName, 1, FirstPosition(".", fileName) - 1);
    names.SourceDir = PartOf(path, 1, k);
    // The underscore overrides the dot: "sales_Data" becomes "sales". A leading underscore gives
    // an empty name.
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
        // The length test must come first, as matchesAt reads from.size() bytes without checking.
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

}  // namespace quenlor
