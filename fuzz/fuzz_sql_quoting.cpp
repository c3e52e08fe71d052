// The quoting of names and texts that enter SQL: the result is one delimited identifier or one
// string literal that gives back exactly the text.

#include "fuzz/fuzz_check.h"
#include "repair/server/repair_statements.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quenlor;

namespace {

// The text inside open...close, each doubled close undone; empty when the enclosed text is not
// well formed (a lone close inside).
bool Undelimit(std::string_view quoted, char open, char close, std::string& text) {
    if (quoted.size() < 2 || quoted.front() != open || quoted.back() != close) return false;
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    text.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
        text.push_back(inner[i]);
        if (inner[i] != close) continue;
        if (i + 1 >= inner.size() || inner[i + 1] != close) return false;
        ++i;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string back;

    const std::string name = DelimitName(text);
    QUENLOR_FUZZ_CHECK(Undelimit(name, '[', ']', back) && back == text);

    const std::string literal = QuoteText(text, false);
    QUENLOR_FUZZ_CHECK(Undelimit(literal, '\'', '\'', back) && back == text);

    const std::string unicode = QuoteText(text, true);
    QUENLOR_FUZZ_CHECK(unicode.starts_with('N') && unicode.substr(1) == literal);
    return 0;
}
