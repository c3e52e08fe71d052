#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testserver/catalogue.h"
#include "testserver/server_messages.h"

namespace quenlor::testserver::tds {

// Packet types.
inline constexpr std::uint8_t kSqlBatch = 0x01;
inline constexpr std::uint8_t kRpc = 0x03;
inline constexpr std::uint8_t kTabularResult = 0x04;
inline constexpr std::uint8_t kAttention = 0x06;
inline constexpr std::uint8_t kTransactionManager = 0x0E;
inline constexpr std::uint8_t kLogin7 = 0x10;
inline constexpr std::uint8_t kPrelogin = 0x12;

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::uint8_t kEndOfMessage = 0x01;
inline constexpr std::uint8_t kIgnoreMessage = 0x02;  // from the client: drop the message it ends

// Tokens that end a statement: one of the batch, one inside a procedure, and the procedure itself.
inline constexpr std::uint8_t kTokenDone = 0xFD;
inline constexpr std::uint8_t kTokenDoneProc = 0xFE;
inline constexpr std::uint8_t kTokenDoneInProc = 0xFF;

// DONE status bits.
inline constexpr std::uint16_t kDoneMore = 0x0001;
inline constexpr std::uint16_t kDoneError = 0x0002;
inline constexpr std::uint16_t kDoneCount = 0x0010;
inline constexpr std::uint16_t kDoneAttention = 0x0020;
inline constexpr std::uint16_t kDoneServerError = 0x0100;  // an error of severity 20 or more ended the statement

// Protocol levels as LOGIN7 carries them (little-endian there) and as LOGINACK answers them (7.0 is
// answered as 0x07000000).
inline constexpr std::uint32_t kTds70 = 0x70000000;
inline constexpr std::uint32_t kTds71 = 0x71000001;
inline constexpr std::uint32_t kTds72 = 0x72090002;
inline constexpr std::uint32_t kTds73A = 0x730A0003;
inline constexpr std::uint32_t kTds73B = 0x730B0003;
inline constexpr std::uint32_t kTds74 = 0x74000004;

// What the server says of itself in PRELOGIN and LOGINACK, and the highest level it speaks.
struct ServerIdentity {
    std::uint8_t major = 8;
    std::uint8_t minor = 0;
    std::uint16_t build = 2039;
    std::uint32_t highestTds = kTds71;
};

// A 2000-generation stand-in is 8.0.2039 at TDS 7.1 at most, whatever its product version. A later one
// is its product version (major.minor.build), speaking 7.2 (9.x), 7.3.A (10.0), 7.3.B (10.50) or 7.4 (11
// and later).
ServerIdentity IdentityOf(std::string_view productVersion);

// The level a login is answered at: the highest the server knows that is not above what the client
// asked for, nor above the server's own highest. A value below 7.0 is answered with the server's highest.
std::uint32_t NegotiatedTdsVersion(std::uint32_t asked, std::uint32_t highest);

// The server's answer to a PRELOGIN: its version (sub-build 0) and its ENCRYPTION value (by default
// 2, encryption not supported).
std::string PreloginResponse(const ServerIdentity& server = {}, std::uint8_t encryption = 2);

// The ENCRYPTION value of a client's PRELOGIN; none when the message does not carry one.
std::optional<std::uint8_t> PreloginEncryption(std::string_view payload);

// One message as the packets that carry it: at most packetSize bytes each, header included, the last
// one marked end of message, numbered from 1 within the message (after 255 comes 0).
std::string Packets(std::uint8_t type, std::string_view payload, std::size_t packetSize, std::uint16_t spid);

struct Login {
    std::uint32_t tdsVersion = 0;
    std::uint32_t packetSize = 0;
    std::string hostName;
    std::string userName;
    std::string password;
    std::string appName;
    std::string database;
};

// Reads a LOGIN7 message; nullopt when it is malformed.
std::optional<Login> ParseLogin7(std::string_view payload);

// The text of a SQL batch message: the ALL_HEADERS of TDS 7.2 and later skipped when present.
std::string SqlBatchText(std::string_view payload);

// Writes the token stream of a response for the negotiated protocol level.
class TokenWriter {
public:
    explicit TokenWriter(std::uint32_t tdsVersion) : tdsVersion_(tdsVersion) {}

    void Message(const ServerMessage& message, std::string_view serverName, std::string_view procedure = {});
    void Done(std::uint16_t status, std::int64_t rowCount = 0, std::uint8_t token = kTokenDone);
    void ReturnStatus(std::int32_t value);
    void LoginAck(const ServerIdentity& server);
    void EnvChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue);
    // The server's collation as the negotiated level knows it: the SQL collation from TDS 7.1 on; the
    // character set and the Unicode sort order (its LCID) for a 7.0 client.
    void ServerCollation();
    void Results(const ResultSet& results);

    bool HasCollations() const { return tdsVersion_ >= kTds71; }
    const std::string& Bytes() const { return bytes_; }
    void Clear() { bytes_.clear(); }

private:
    void U8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void Collation();
    void BVarChar(std::string_view utf8);

    std::uint32_t tdsVersion_;
    std::string bytes_;
};

// The collation of the installations served: Chinese_PRC_CI_AS (LCID 0x0804, code page 936).
inline constexpr std::uint8_t kCollation[5] = {0x04, 0x08, 0xD0, 0x00, 0x00};
// The same for a TDS 7.0 client: the character set of code page 936 and the LCID 0x0804.
inline constexpr std::string_view kCharacterSet = "cp936";
inline constexpr std::string_view kSortOrderLcid = "2052";

// ENVCHANGE types.
inline constexpr std::uint8_t kEnvDatabase = 1;
inline constexpr std::uint8_t kEnvLanguage = 2;
inline constexpr std::uint8_t kEnvCharacterSet = 3;
inline constexpr std::uint8_t kEnvPacketSize = 4;
inline constexpr std::uint8_t kEnvSortOrder = 5;
inline constexpr std::uint8_t kEnvCollation = 7;

}  // namespace quenlor::testserver::tds
