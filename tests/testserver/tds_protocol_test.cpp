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

}  // namespace
}  // namespace quenlor::testserver::tds
