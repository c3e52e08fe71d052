#include "platform/odbc/driver_messages.h"
#include "platform/odbc/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlor {
namespace {

TEST(Utf16, RoundTripAndMalformedInput) {
    for (const std::string text : {"", "USE MASTER\r\n", "销售_Data.MDF", "a{fn x}?:b", "😀 emoji", "€"})
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << text;
    EXPECT_EQ(Utf8ToUtf16("😀"), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(Utf8ToUtf16("销"), std::u16string(u"\x9500"));

    struct Case { std::string bytes; std::u16string text; };
    for (const auto& c : {
             Case{"\xFF", u"\xFFFD"},                 // no lead byte
             Case{"a\xE9" "b", u"a\xFFFD" "b"},       // a lead byte without its continuation
             Case{"\xC0\xAF", u"\xFFFD"},             // an overlong form
             Case{"\xED\xA0\x80", u"\xFFFD"},         // an encoded surrogate
         }) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    }
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // a lone surrogate
}

TEST(DriverMessages, StripsComponentPrefixesOnly) {
    struct Case { std::string raw; std::string text; };
    for (const auto& c : {
             Case{"[FreeTDS][SQL Server]Login failed for user 'sa'.", "Login failed for user 'sa'."},
             Case{"[unixODBC][Driver Manager]Data source name not found", "Data source name not found"},
             Case{"[FreeTDS][SQL Server][x] is not a database", "[x] is not a database"},
             Case{"Plain text", "Plain text"},
             Case{"", ""},
         }) {
        EXPECT_EQ(StripDriverPrefixes(c.raw), c.text);
    }
}

}  // namespace
}  // namespace quenlor
