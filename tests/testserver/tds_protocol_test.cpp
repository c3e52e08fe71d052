// The byte layouts of the stand-in server's TDS messages, where the real clients cannot reach them
// (ALL_HEADERS comes only from clients that were answered with TDS 7.2 or later).

#include "testserver/tds_protocol.h"

#include <gtest/gtest.h>

#include "testserver/text_encoding.h"

namespace quenlor::testserver::tds {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

void PutU16(std::string& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

// A LOGIN7 message with the given user, password (obfuscated as clients send it) and version.
std::string Login7(const std::string& user, const std::string& password, std::uint32_t version) {
    std::string payload(94, '\0');
    payload[4] = static_cast<char>(version & 0xFF);
    payload[7] = static_cast<char>(version >> 24);
    auto append = [&](std::size_t field, const std::string& text, bool obfuscate) {
        std::string units = Utf8ToUtf16Le(text);
        if (obfuscate) {
            for (char& c : units) {
                const auto b = static_cast<unsigned char>(c);
                c = static_cast<char>((((b & 0x0F) << 4) | (b >> 4)) ^ 0xA5);
            }
        }
        PutU16(payload, field, payload.size());
        PutU16(payload, field + 2, units.size() / 2);
        payload += units;
    };
    append(40, user, false);
    append(44, password, true);
    return payload;
}

TEST(TdsProtocol, PreloginAnswersVersion8_0_2039WithoutEncryption) {
    const std::string response = PreloginResponse();
    const std::size_t versionAt = (static_cast<unsigned char>(response[1]) << 8) | static_cast<unsigned char>(response[2]);
    const std::size_t encryptionAt =
        (static_cast<unsigned char>(response[6]) << 8) | static_cast<unsigned char>(response[7]);
    EXPECT_EQ(response.substr(versionAt, 6), Bytes({0x08, 0x00, 0x07, 0xF7, 0x00, 0x00}));
    EXPECT_EQ(response[encryptionAt], 0x02);
}

TEST(TdsProtocol, Login7GivesTheUserAndTheClearPassword) {
    const auto login = ParseLogin7(Login7("quenlor", "p;w 销", 0x74000004));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userName, "quenlor");
    EXPECT_EQ(login->password, "p;w 销");
    EXPECT_EQ(login->tdsVersion, 0x74000004u);

    std::string truncated = Login7("quenlor", "pw", 0x71000001);
    truncated.resize(truncated.size() - 1);
    EXPECT_FALSE(ParseLogin7(truncated));
    EXPECT_FALSE(ParseLogin7(std::string(40, '\0')));
}

TEST(TdsProtocol, SqlBatchTextSkipsAllHeadersWhenPresent) {
    const std::string text = Utf8ToUtf16Le("SELECT 1\r\n");
    // ALL_HEADERS: total 22; one transaction descriptor header of 18 bytes (type 2).
    const std::string headers = Bytes({22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(SqlBatchText(headers + text), "SELECT 1\r\n");
    EXPECT_EQ(SqlBatchText(text), "SELECT 1\r\n");
    EXPECT_EQ(SqlBatchText(Utf8ToUtf16Le("\x16")), "\x16");  // too short to hold headers
}

TEST(TdsProtocol, TokensFollowTheNegotiatedLevel) {
    TokenWriter tds71(kTds71);
    tds71.Done(kDoneMore | kDoneCount, 3);
    EXPECT_EQ(tds71.Bytes(), Bytes({0xFD, 0x11, 0x00, 0xC1, 0x00, 3, 0, 0, 0}));

    ServerMessage message = MakeMessage(msg::kDatabaseExists, {"x"});
    message.line = 2;
    tds71.Clear();
    tds71.Message(message, "Q");
    const std::string& bytes = tds71.Bytes();
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xAA);
    EXPECT_EQ(bytes.size(), 3 + 4 + 1 + 1 + 2 + 2 * message.text.size() + 1 + 2 + 1 + 2);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), Bytes({2, 0}));  // the line, two bytes in TDS 7.1

    const ResultSet results{{{"n", false, 8}}, {{std::string("a")}}};
    TokenWriter with(kTds71);
    TokenWriter without(kTds70);
    with.Results(results);
    without.Results(results);
    EXPECT_EQ(with.Bytes().size(), without.Bytes().size() + sizeof kCollation);  // collations came with 7.1
}

TEST(TdsProtocol, EachMessageNumbersItsPacketsFromOne) {
    struct Case {
        std::size_t payloadBytes;
        std::size_t packetSize;
        std::vector<int> ids;  // of the packets, in order
    };
    std::vector<int> wrapping;
    for (int i = 1; i <= 257; ++i) wrapping.push_back(i % 256);  // after 255 comes 0
    for (const Case& c : {Case{0, 512, {1}}, Case{504, 512, {1}}, Case{505, 512, {1, 2}},
                          Case{257 * 504, 512, wrapping}}) {
        const std::string payload(c.payloadBytes, 'x');
        const std::string packets = Packets(kTabularResult, payload, c.packetSize, 0x0033);
        std::vector<int> ids;
        std::size_t at = 0;
        std::string carried;
        while (at < packets.size()) {
            const std::size_t length = (static_cast<unsigned char>(packets[at + 2]) << 8) |
                                       static_cast<unsigned char>(packets[at + 3]);
            ASSERT_LE(length, c.packetSize);
            EXPECT_EQ(packets[at], kTabularResult);
            EXPECT_EQ(packets.substr(at + 4, 2), Bytes({0x00, 0x33}));  // SPID
            ids.push_back(static_cast<unsigned char>(packets[at + 6]));
            const bool last = at + length == packets.size();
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
    EXPECT_EQ(writer.Bytes(), Bytes({0x79, 1, 0, 0, 0, 0xFE, 0x03, 0x00, 0xC1, 0x00, 0, 0, 0, 0}));

    ServerMessage message = MakeMessage(msg::kDbOptionUnknownDatabase, {"x"});
    TokenWriter named(kTds71);
    TokenWriter unnamed(kTds71);
    named.Message(message, "Q", "sp_dboption");
    unnamed.Message(message, "Q");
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
        expected70 += Bytes({0xE3, static_cast<int>(3 + units.size()), 0, type, static_cast<int>(units.size() / 2)}) +
                      units + Bytes({0});
    }
    EXPECT_EQ(tds70.Bytes(), expected70);

    TokenWriter tds71(kTds71);
    tds71.ServerCollation();
    EXPECT_EQ(tds71.Bytes(), Bytes({0xE3, 8, 0, kEnvCollation, 5, 0x04, 0x08, 0xD0, 0x00, 0x00, 0}));
}

}  // namespace
}  // namespace quenlor::testserver::tds
