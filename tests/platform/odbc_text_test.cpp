/*
 * Checks conversion between UTF-8 and UTF-16, the removal of component names from driver messages,
 * and SHA-256, each against fixed inputs with known results and with no state shared between the
 * tests.
 */
#include "platform/odbc/driver_messages.h"
#include "platform/odbc/sha256.h"
#include "platform/text/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlor {
namespace {

TEST(Utf16, RoundTripAndMalformedInput) {
    for (const std::string text : {"", "USE MASTER\r\n", "销售_Data.MDF", "a{fn x}?:b", "😀 emoji", "€"})
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << text;
    // U+1F600 lies above U+FFFF and needs a surrogate pair: less 0x10000 it is 0xF600, whose top
    // ten bits, 0x3D, give D83D and whose low ten, 0x200, give DE00.
    EXPECT_EQ(Utf8ToUtf16("😀"), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(Utf8ToUtf16("销"), std::u16string(u"\x9500"));

    struct Case { std::string bytes; std::u16string text; };
    // Each malformed sequence gives a single U+FFFD, whether it has one byte or three. The
    // literals are split before b because b is a hex digit and would become part of the escape.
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
    // A bracketed part after the component names belongs to the message, so [x] stays.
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

TEST(Sha256, KnownDigests) {
    const auto hex = [](const Sha256::Digest& digest) {
        std::string text;
        for (const auto byte : digest) {
            constexpr char kDigits[] = "0123456789abcdef";
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
        return text;
    };
    struct Case { std::vector<std::string> parts; std::string digest; };
    for (const auto& c : {
             Case{{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             Case{{"abc"}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             Case{{"abcdbcdecdefdefgefghfghighij", "hijkijkljklmklmnlmnomnopnopq"},
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
             Case{{std::string(1000000, 'a')}, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
         }) {
        // In the third case two parts of 28 bytes form one message of 56, so the digest must not
        // depend on how the input is divided. Padding adds at least 9 bytes, which passes the
        // 64-byte block and forces a second one.
        Sha256 hash;
        for (const std::string& part : c.parts) hash.Add(part);
        EXPECT_EQ(hex(hash.Finish()), c.digest);
    }
}

}  // namespace
}  // namespace quenlor
