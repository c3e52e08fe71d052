// The derivation of a chosen path's folder and proposed database name, and the byte-position
// functions it stands on, each against a plain reference built from std::string_view.

#include "fuzz/fuzz_check.h"
#include "repair/setup/name_derivation.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quenlor;

namespace {

constexpr auto npos = std::string_view::npos;

int Position(std::size_t found) { return found == npos ? 0 : static_cast<int>(found) + 1; }

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool HoldsAsciiLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

void CheckPositions(std::string_view needle, std::string_view text, int start, int count) {
    QUENLOR_FUZZ_CHECK(FirstPosition(needle, text) == (needle.empty() ? 0 : Position(text.find(needle))));
    QUENLOR_FUZZ_CHECK(FindLast(needle, text) == (needle.empty() ? 0 : Position(text.rfind(needle))));
    const std::size_t from = static_cast<std::size_t>(std::max(start, 1) - 1);
    QUENLOR_FUZZ_CHECK(FindFrom(needle, text, start) == (needle.empty() ? 0 : Position(text.find(needle, from))));
    const std::string part = PartOf(text, start, count);
    QUENLOR_FUZZ_CHECK(part == (count <= 0 || from >= text.size() ? std::string_view()
                                                                    : text.substr(from, static_cast<std::size_t>(count))));
}

void CheckDerivation(std::string_view path, char separator) {
    const SourceNames names = DeriveSourceNames(path, separator);
    const std::size_t last = path.rfind(separator);
    const std::string_view dir = last == npos ? std::string_view() : path.substr(0, last + 1);
    const std::string_view fileName = path.substr(dir.size());
    const std::size_t underscore = fileName.find('_');
    const std::size_t dot = fileName.find('.');
    const std::string_view base = underscore != npos ? fileName.substr(0, underscore)
                                  : dot != npos      ? fileName.substr(0, dot)
                                                     : std::string_view();
    QUENLOR_FUZZ_CHECK(names.SourceDir == dir);
    QUENLOR_FUZZ_CHECK(names.SourceBaseName == base);
    QUENLOR_FUZZ_CHECK(names.SourceBaseName.find(separator) == npos);
}

void CheckReplacement(std::string_view text, std::string_view from, std::string_view to) {
    const std::string replaced = ReplaceAllIgnoringCase(text, from, to);
    if (from.empty() || Lower(text).find(Lower(from)) == npos) QUENLOR_FUZZ_CHECK(replaced == text);
    if (!HoldsAsciiLetter(from)) QUENLOR_FUZZ_CHECK(ReplaceAllIgnoringCase(text, from, from) == text);
    QUENLOR_FUZZ_CHECK(ReplaceAllIgnoringCase(text, from, "") .size() <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char separator = input.ConsumeBool() ? '\\' : '/';
    const int start = input.ConsumeIntegral<int>();
    const int count = input.ConsumeIntegral<int>();
    const std::string needle = input.ConsumeRandomLengthString(16);
    const std::string to = input.ConsumeRandomLengthString(16);
    const std::string text = input.ConsumeRemainingBytesAsString();
    CheckPositions(needle, text, start, count);
    CheckDerivation(text, separator);
    CheckReplacement(text, needle, to);
    return 0;
}
