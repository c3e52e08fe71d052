/*
 * Converts between UTF-8 strings and UTF-16 little-endian bytes, going through a std::u16string of
 * code units.
 */
#include "testserver/text_encoding.h"

#include "platform/text/utf16.h"

namespace quenlor::testserver {

std::string Utf16LeToUtf8(std::string_view bytes) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        // The unsigned casts keep bytes of 0x80 and above from sign-extending; 2D 4E gives 0x4E2D.
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                         (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    }
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Le(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A character above U+FFFF counts as 2.
std::size_t Utf16Length(std::string_view text) {
    return Utf8ToUtf16(text).size();
}

}  // namespace quenlor::testserver
