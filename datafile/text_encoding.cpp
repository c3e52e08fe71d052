// Code pages of collations and their 8-bit text as UTF-8.
#include "datafile/text_encoding.h"

#include "platform/code_page.h"
#include "platform/text/utf16.h"

#include <array>
#include <string_view>

namespace quenlor::datafile {

namespace {

// Windows-1252's 0x80..0x9F; zero where the code page has no character.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

}  // namespace

std::optional<unsigned> CollationCodePage(std::uint32_t collation) {
    const unsigned sortOrder = collation >> 24;
    if (sortOrder != 0) {
        // The SQL collations' sort orders by the code page they were defined for (52,
        // SQL_Latin1_General_CP1_CI_AS, checked on a real file; the others by the published list).
        if (sortOrder >= 30 && sortOrder <= 34) return 437;
        if (sortOrder >= 40 && sortOrder <= 44) return 850;
        if (sortOrder >= 49 && sortOrder <= 50) return 850;
        if (sortOrder >= 51 && sortOrder <= 61) return 1252;
        if (sortOrder >= 80 && sortOrder <= 88) return 1250;
        if (sortOrder >= 104 && sortOrder <= 108) return 1251;
        if (sortOrder >= 112 && sortOrder <= 124) return 1253;
        if (sortOrder >= 128 && sortOrder <= 130) return 1254;
        if (sortOrder >= 136 && sortOrder <= 138) return 1255;
        if (sortOrder >= 144 && sortOrder <= 146) return 1256;
        if (sortOrder >= 152 && sortOrder <= 160) return 1257;
        if (sortOrder >= 183 && sortOrder <= 186) return 1252;
        return std::nullopt;
    }
    // Windows collations: the collation's number in the low twelve bits. Only Latin1_General's
    // (8) is checked on a real file; the others wait for real files (until then the export takes
    // the code page from its --code-page option).
    switch (collation & 0xfffu) {
    case 0x008: return 1252;
    default: return std::nullopt;
    }
}

bool CodePageToUtf8(unsigned codePage, Bytes text, std::string& out) {
    std::uint8_t high = 0;
    for (const std::uint8_t byte : text) high |= byte;
    if (high < 0x80) {
        out.assign(reinterpret_cast<const char*>(text.data()), text.size());
        return true;
    }
    if (codePage == 1252) {
        out.clear();
        for (const std::uint8_t byte : text) {
            if (byte < 0x80 || byte >= 0xA0) {
                AppendUtf8(byte, out);
            } else if (const char16_t c = kWindows1252High[byte - 0x80]) {
                AppendUtf8(c, out);
            } else {
                AppendUtf8(byte, out);  // the unassigned five pass as the control characters they map to
            }
        }
        return true;
    }
    if (codePage == 0) return false;
    auto converted = SystemCodePageToUtf8(codePage, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (!converted) return false;
    out = std::move(*converted);
    return true;
}

std::optional<std::string> CodePageToUtf8(unsigned codePage, Bytes text) {
    std::string out;
    if (!CodePageToUtf8(codePage, text, out)) return std::nullopt;
    return out;
}

std::string Utf16LeToUtf8(Bytes text) {
    std::u16string units;
    units.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) units.push_back(static_cast<char16_t>(Le16(text, i)));
    return Utf16ToUtf8(units);
}

}  // namespace quenlor::datafile
