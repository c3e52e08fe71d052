// The byte layouts of the stand-in server's TDS messages, where the real clients cannot reach them
// (ALL_HEADERS comes only from clients that were answered with TDS 7.2 or later).

#include "testserver/tds_protocol.h"

#include <gtest/gtest.h>

#include "testserver/text_encoding.h"

namespace quenlor::testserver::tds {
namespace {

// Pins the exact bytes that the pre-login answer, the token writer and the packet splitter
// produce, and what the login and batch parsers take from raw bytes, all in memory with no
// connection. The small helpers build expected strings from integers and compose a login message
// to parse. Token tests create a writer for one protocol level, call it, and compare its buffer
// byte by byte, or by size where only the width of a field matters. The tests share no state, so
// each can run alone.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// Writes the low byte first over two bytes that must already exist; it never grows the string. 94
// becomes 5E 00, and anything above 0xFFFF would lose its upper bits.
void PutU16(std::string& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

// A LOGIN7 message with the given user, password (obfuscated as clients send it) and version.
std::string Login7(const std::string& user, const std::string& password, std::uint32_t version) {
    // The fixed part is 94 bytes, so the first appended text starts at offset 94. Fields not
    // filled in stay zero.
    std::string payload(94, '\0');
    // Only the lowest and highest bytes of the version are set. That suits 0x74000004 and
    // 0x71000001, whose middle bytes are zero; 0x72090002 would come out as 0x72000002.
    payload[4] = static_cast<char>(version & 0xFF);
    payload[7] = static_cast<char>(version >> 24);
    auto append = [&](std::size_t field, const std::string& text, bool obfuscate) {
        std::string units = Utf8ToUtf16Le(text);
        if (obfuscate) {
            for (char& c : units) {
                const auto b = static_cast<unsigned char>(c);
                // Swaps the two halves of the byte, then XORs: 'p' is 0x70, swapped 0x07, sent as
                // 0xA2. Undoing it takes the reverse order, XOR first and then the swap.
                c = static_cast<char>((((b & 0x0F) << 4) | (b >> 4)) ^ 0xA5);
            }
        }
        // The offset must be taken before the text is appended. The length counts UTF-16 units,
        // not bytes: "quenlor" is 7 units but 14 bytes, so the password after it starts at 108.
        PutU16(payload, field, payload.size());
        PutU16(payload, field + 2, units.size() / 2);
        payload += units;
    };
    append(40, user, false);
    append(44, password, true);
    return payload;
}

// A 2000-generation stand-in says 8.0.2039 whatever its product version; a later one says its own.
TEST(TdsProtocol, PreloginAnswersTheServersVersionWithoutEncryption) {
    struct Case {
        std::string productVersion;
        std::string version;  // UL_VERSION and US_SUBBUILD
    };
    // The build number goes high byte first: 2039 is 07 F7 and 5000 is 13 88. The 8.00.760 row
    // shows that the answer is not simply the product version echoed.
    for (const Case& c : {Case{"8.00.2039", Bytes({0x08, 0x00, 0x07, 0xF7, 0x00, 0x00})},
                          Case{"8.00.760", Bytes({0x08, 0x00, 0x07, 0xF7, 0x00, 0x00})},
                          Case{"9.00.5000.00", Bytes({0x09, 0x00, 0x13, 0x88, 0x00, 0x00})},
                          Case{"10.50.1600.1", Bytes({0x0A, 0x32, 0x06, 0x40, 0x00, 0x00})},
                          Case{"15.00.2000.5", Bytes({0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00})}}) {
        const std::string response = PreloginResponse(IdentityOf(c.productVersion));
        ASSERT_EQ(response[0], 0x00) << "VERSION comes first";
        // Each option entry takes five bytes: a type, a two-byte offset and a two-byte length,
        // high byte first. The first offset is therefore at 1 and the second entry's at 6.
        const std::size_t versionAt =
            (static_cast<unsigned char>(response[1]) << 8) | static_cast<unsigned char>(response[2]);
        const std::size_t encryptionAt =
            (static_cast<unsigned char>(response[6]) << 8) | static_cast<unsigned char>(response[7]);
        EXPECT_EQ(response.substr(versionAt, 6), c.version) << c.productVersion;
        // 0x02 is the pre-login value for encryption not supported.
        EXPECT_EQ(response[encryptionAt], 0x02) << c.productVersion;
    }
}

// The level asked for, up to the highest the product speaks.
TEST(TdsProtocol, ALoginIsAnsweredAtTheLevelAskedForUpToTheProducts) {
    struct Case {
        std::string productVersion;
        std::uint32_t asked;
        std::uint32_t answered;
    };
    for (const Case& c : {
             // Besides the plain levels, two odd requests are covered: 0x00000071, with the level
             // in the lowest byte, counts as 7.1, and 7.4 with an extra high bit set (top byte
             // 0x7C) still gets 7.4.
             Case{"8.00.2039", kTds70, kTds70},         Case{"8.00.2039", kTds71, kTds71},
             Case{"8.00.2039", kTds72, kTds71},         Case{"8.00.2039", kTds74, kTds71},
             Case{"8.00.2039", 0x00000071, kTds71},     Case{"9.00.5000.00", kTds71, kTds71},
             Case{"9.00.5000.00", kTds72, kTds72},      Case{"9.00.5000.00", kTds74, kTds72},
             Case{"10.00.1600.22", kTds72, kTds72},     Case{"10.00.1600.22", kTds73B, kTds73A},
             Case{"10.00.1600.22", kTds74, kTds73A},    Case{"10.50.1600.1", kTds73A, kTds73A},
             Case{"10.50.1600.1", kTds73B, kTds73B},    Case{"10.50.1600.1", kTds74, kTds73B},
             Case{"11.00.2100.60", kTds74, kTds74},     Case{"15.00.2000.5", kTds70, kTds70},
             Case{"15.00.2000.5", kTds71, kTds71},      Case{"15.00.2000.5", kTds73B, kTds73B},
             Case{"15.00.2000.5", kTds74, kTds74},      Case{"16.00.1000.6", 0x08000000 | kTds74, kTds74},
         }) {
        EXPECT_EQ(NegotiatedTdsVersion(c.asked, IdentityOf(c.productVersion).highestTds), c.answered)
            << c.productVersion << " asked " << std::hex << c.asked;
    }
}

TEST(TdsProtocol, LoginAckNamesTheLevelAndTheProductVersion) {
    const std::string program = Utf8ToUtf16Le("Microsoft SQL Server");
    auto expected = [&](std::string tds, std::string version) {
        // The length covers what follows it: interface byte, four level bytes, name length, name
        // and four version bytes. The name is 20 characters, 40 bytes, so the length is 50; its
        // high byte can be a plain 0 only while the total stays below 256.
        return Bytes({0xAD, static_cast<int>(1 + 4 + 1 + program.size() + 4), 0, 0x01}) + tds +
               Bytes({static_cast<int>(program.size() / 2)}) + program + version;
    };
    struct Case {
        std::uint32_t level;
        std::string productVersion;
        std::string bytes;
    };
    for (const Case& c : {
             Case{kTds70, "8.00.2039", expected(Bytes({0x07, 0, 0, 0}), Bytes({0x08, 0x00, 0x07, 0xF7}))},
             Case{kTds71, "8.00.2039", expected(Bytes({0x71, 0, 0, 0x01}), Bytes({0x08, 0x00, 0x07, 0xF7}))},
             Case{kTds71, "15.00.2000.5", expected(Bytes({0x71, 0, 0, 0x01}), Bytes({0x0F, 0x00, 0x07, 0xD0}))},
             Case{kTds72, "9.00.5000.00", expected(Bytes({0x72, 0x09, 0, 0x02}), Bytes({0x09, 0x00, 0x13, 0x88}))},
             Case{kTds73A, "10.00.1600.22", expected(Bytes({0x73, 0x0A, 0, 0x03}), Bytes({0x0A, 0x00, 0x06, 0x40}))},
             Case{kTds73B, "10.50.1600.1", expected(Bytes({0x73, 0x0B, 0, 0x03}), Bytes({0x0A, 0x32, 0x06, 0x40}))},
             Case{kTds74, "15.00.2000.5", expected(Bytes({0x74, 0, 0, 0x04}), Bytes({0x0F, 0x00, 0x07, 0xD0}))},
         }) {
        TokenWriter writer(c.level);
        writer.LoginAck(IdentityOf(c.productVersion));
        EXPECT_EQ(writer.Bytes(), c.bytes) << c.productVersion << " at " << std::hex << c.level;
    }
}

TEST(TdsProtocol, Login7GivesTheUserAndTheClearPassword) {
    // The last character lies outside ASCII, so the password is 5 UTF-16 units and 10 bytes but 7
    // bytes in UTF-8; mixing up these counts would show here.
    const auto login = ParseLogin7(Login7("quenlor", "p;w 销", 0x74000004));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userName, "quenlor");
    EXPECT_EQ(login->password, "p;w 销");
    EXPECT_EQ(login->tdsVersion, 0x74000004u);

    std::string truncated = Login7("quenlor", "pw", 0x71000001);
    // The password field still promises two units, four bytes, but only three remain, so the
    // message must be refused.
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(ParseLogin7(truncated));
    // Forty bytes end just before the user's offset field, which starts at 40.
    EXPECT_FALSE(ParseLogin7(std::string(40, '\0')));
}

TEST(TdsProtocol, SqlBatchTextSkipsAllHeadersWhenPresent) {
    const std::string text = Utf8ToUtf16Le("SELECT 1\r\n");
    // ALL_HEADERS: total 22; one transaction descriptor header of 18 bytes (type 2).
    const std::string headers = Bytes({22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(SqlBatchText(headers + text), "SELECT 1\r\n");
    // Read as a total length, the first four bytes 53 00 45 00 would give 4522067, far more than
    // the 20 bytes present, so this text cannot be mistaken for headers.
    EXPECT_EQ(SqlBatchText(text), "SELECT 1\r\n");
    // The character is 0x16, or 22, the same first byte as the real headers above.
    EXPECT_EQ(SqlBatchText(Utf8ToUtf16Le("\x16")), "\x16");  // too short to hold headers
}

// From 7.2 on a row count takes eight bytes, a message's line number four and a column's user type four.
TEST(TdsProtocol, TokensFollowTheNegotiatedLevel) {
    struct Case {
        std::uint32_t level;
        std::string done;     // DONE with more, count 3
        std::string line;     // a message's line number 2
        std::size_t columns;  // COLMETADATA of one INT column named n
    };
    // Status 0x0011 is the more bit 0x01 with the count bit 0x10, low byte first; the count 3
    // follows the two command bytes.
    const std::string done71 = Bytes({0xFD, 0x11, 0x00, 0xC1, 0x00, 3, 0, 0, 0});
    const std::string done72 = done71 + Bytes({0, 0, 0, 0});
    // The column sum is token and column count (3), user type (2 or 4), flags (2), type (1), then
    // the name's length byte and one UTF-16 unit (3): 11 bytes before 7.2, 13 from then on. It
    // leaves no room for a DONE, which the caller writes separately.
    for (const Case& c : {Case{kTds70, done71, Bytes({2, 0}), 3 + 2 + 2 + 1 + 3},
                          Case{kTds71, done71, Bytes({2, 0}), 3 + 2 + 2 + 1 + 3},
                          Case{kTds72, done72, Bytes({2, 0, 0, 0}), 3 + 4 + 2 + 1 + 3},
                          Case{kTds73A, done72, Bytes({2, 0, 0, 0}), 3 + 4 + 2 + 1 + 3},
                          Case{kTds73B, done72, Bytes({2, 0, 0, 0}), 3 + 4 + 2 + 1 + 3},
                          Case{kTds74, done72, Bytes({2, 0, 0, 0}), 3 + 4 + 2 + 1 + 3}}) {
        TokenWriter writer(c.level);
        writer.Done(kDoneMore | kDoneCount, 3);
        EXPECT_EQ(writer.Bytes(), c.done) << std::hex << c.level;

        ServerMessage message = MakeMessage(msg::kDatabaseExists, {"x"});
        message.line = 2;
        writer.Clear();
        writer.Message(message, "Q");
        const std::string& bytes = writer.Bytes();
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xAA);
        // In order: token and length, number, state, class, text length, text, server name "Q"
        // with its length byte, an empty procedure name's length byte, and the line number.
        EXPECT_EQ(bytes.size(), 3 + 4 + 1 + 1 + 2 + 2 * message.text.size() + 1 + 2 + 1 + c.line.size());
        EXPECT_EQ(bytes.substr(1, 2), Bytes({static_cast<int>(bytes.size() - 3), 0})) << "the token's length";
        EXPECT_EQ(bytes.substr(bytes.size() - c.line.size()), c.line) << std::hex << c.level;

        writer.Clear();
        writer.Results(ResultSet{{{"n", true, 4}}, {}});
        EXPECT_EQ(writer.Bytes().size(), c.columns) << std::hex << c.level;
    }

    const ResultSet results{{{"n", false, 8}}, {{std::string("a")}}};
    TokenWriter with(kTds71);
    TokenWriter without(kTds70);
    with.Results(results);
    without.Results(results);
    // The same text column and row are written at both levels, so the collation is the whole
    // difference.
    EXPECT_EQ(with.Bytes().size(), without.Bytes().size() + sizeof kCollation);  // collations came with 7.1
    TokenWriter later(kTds74);
    later.Results(results);
    EXPECT_EQ(later.Bytes().size(), with.Bytes().size() + 2);  // only the user type grew
}

TEST(TdsProtocol, EachMessageNumbersItsPacketsFromOne) {
    struct Case {
        std::size_t payloadBytes;
        std::size_t packetSize;
        std::vector<int> ids;  // of the packets, in order
    };
    std::vector<int> wrapping;
    for (int i = 1; i <= 257; ++i) wrapping.push_back(i % 256);  // after 255 comes 0
    // A 512-byte packet carries 504 bytes after its 8-byte header. An empty payload still needs
    // one packet, 505 bytes spill into a second, and 257 full packets number 1 to 255, then 0 and
    // 1.
    for (const Case& c : {Case{0, 512, {1}}, Case{504, 512, {1}}, Case{505, 512, {1, 2}},
                          Case{257 * 504, 512, wrapping}}) {
        const std::string payload(c.payloadBytes, 'x');
        const std::string packets = Packets(kTabularResult, payload, c.packetSize, 0x0033);
        std::vector<int> ids;
        std::size_t at = 0;
        std::string carried;
        while (at < packets.size()) {
            // The length is high byte first and includes the header, so adding it to the position
            // lands on the next packet.
            const std::size_t length = (static_cast<unsigned char>(packets[at + 2]) << 8) |
                                       static_cast<unsigned char>(packets[at + 3]);
            ASSERT_LE(length, c.packetSize);
            EXPECT_EQ(packets[at], kTabularResult);
            EXPECT_EQ(packets.substr(at + 4, 2), Bytes({0x00, 0x33}));  // SPID
            ids.push_back(static_cast<unsigned char>(packets[at + 6]));
            const bool last = at + length == packets.size();
            // Exactly the final packet may carry the end mark; a reader would otherwise stop early
            // or keep waiting.
            EXPECT_EQ(packets[at + 1], last ? kEndOfMessage : 0) << "packet " << ids.size();
            carried += packets.substr(at + kHeaderSize, length - kHeaderSize);
            at += length;
        }
        EXPECT_EQ(ids, c.ids) << c.payloadBytes << " bytes";
        EXPECT_EQ(carried, payload);
    }
}

TEST(TdsProtocol, ProcedureTokens) {
    TokenWriter writer(kTds71);
    writer.ReturnStatus(1);
    writer.Done(kDoneMore | kDoneError, 0, kTokenDoneProc);
    // The return status is a four-byte integer, low byte first. The DONE count keeps its four
    // bytes even though the count bit is not set in status 0x03.
    EXPECT_EQ(writer.Bytes(), Bytes({0x79, 1, 0, 0, 0, 0xFE, 0x03, 0x00, 0xC1, 0x00, 0, 0, 0, 0}));

    ServerMessage message = MakeMessage(msg::kDbOptionUnknownDatabase, {"x"});
    TokenWriter named(kTds71);
    TokenWriter unnamed(kTds71);
    named.Message(message, "Q", "sp_dboption");
    unnamed.Message(message, "Q");
    // The procedure name's length byte is there even when the name is empty, so naming it adds
    // only 11 characters of two bytes, 22 in all.
    EXPECT_EQ(named.Bytes().size(), unnamed.Bytes().size() + 2 * std::string("sp_dboption").size());
    EXPECT_NE(named.Bytes().find(Utf8ToUtf16Le("sp_dboption")), std::string::npos);
}

TEST(TdsProtocol, The70ClientGetsCharsetAndSortOrderWhereLaterOnesGetTheCollation) {
    TokenWriter tds70(kTds70);
    tds70.ServerCollation();
    std::string expected70;
    for (const auto& [type, value] : {std::pair{kEnvCharacterSet, std::string("cp936")},
                                      std::pair{kEnvSortOrder, std::string("2052")}}) {
        const std::string units = Utf8ToUtf16Le(value);
        // The length counts the type byte, two length bytes and the new value; the closing 0 is
        // the empty old value. "cp936" gives 3 + 10 = 13 with a character count of 5.
        expected70 += Bytes({0xE3, static_cast<int>(3 + units.size()), 0, type, static_cast<int>(units.size() / 2)}) +
                      units + Bytes({0});
    }
    EXPECT_EQ(tds70.Bytes(), expected70);

    TokenWriter tds71(kTds71);
    tds71.ServerCollation();
    // Unlike the text values, the collation's length is in bytes: 5, making 8 with the type and
    // both length bytes. Its first bytes 04 08 are locale 0x0804, the 2052 that a 7.0 client gets
    // as text.
    EXPECT_EQ(tds71.Bytes(), Bytes({0xE3, 8, 0, kEnvCollation, 5, 0x04, 0x08, 0xD0, 0x00, 0x00, 0}));
}

}  // namespace
}  // namespace quenlor::testserver::tds
