#include "testserver/tds_protocol.h"

#include <algorithm>
#include <array>

#include "testserver/text_encoding.h"

namespace quenlor::testserver::tds {

namespace {

// The caller makes sure that two bytes exist at this position. The casts keep bytes from 0x80 up
// from turning negative where char is signed; 10 27 reads as 0x2710, or 10000.
std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(ReadU16(bytes, at)) | (static_cast<std::uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

constexpr std::uint8_t kTokenLoginAck = 0xAD;
constexpr std::uint8_t kTokenError = 0xAA;
constexpr std::uint8_t kTokenInfo = 0xAB;
constexpr std::uint8_t kTokenEnvChange = 0xE3;
constexpr std::uint8_t kTokenReturnStatus = 0x79;
constexpr std::uint8_t kTokenColMetadata = 0x81;
constexpr std::uint8_t kTokenRow = 0xD1;
constexpr std::uint8_t kTypeInt4 = 0x38;
constexpr std::uint8_t kTypeIntN = 0x26;
constexpr std::uint8_t kTypeNVarChar = 0xE7;

// The numbers of a dotted version text ("15.00.2000.5"), missing ones as 0.
std::array<unsigned long, 3> VersionParts(std::string_view text) {
    std::array<unsigned long, 3> parts{};
    std::size_t part = 0;
    for (const char c : text) {
        if (c == '.') {
            // Stops at the third dot, so "15.00.2000.5" gives 15, 0 and 2000.
            if (++part == parts.size()) break;
        } else if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing and lets the build number fit 16
            // bits.
            parts[part] = std::min(parts[part] * 10 + static_cast<unsigned long>(c - '0'), 0xFFFFUL);
        } else {
            break;
        }
    }
    return parts;
}

}  // namespace

// Derives what the server claims to be from its version text; the 2000 generation takes the
// defaults of ServerIdentity.
ServerIdentity IdentityOf(std::string_view productVersion) {
    if (GenerationOf(productVersion) == Generation::Sql2000) return {};
    const auto [major, minor, build] = VersionParts(productVersion);
    // Major 9 speaks up to 7.2, 10.0 up to 7.3A, 10.50 up to 7.3B, and the other versions that get
    // here up to 7.4.
    std::uint32_t highest = kTds74;
    if (major == 9) highest = kTds72;
    if (major == 10) highest = minor >= 50 ? kTds73B : kTds73A;
    return {static_cast<std::uint8_t>(std::min(major, 0xFFUL)), static_cast<std::uint8_t>(std::min(minor, 0xFFUL)),
            static_cast<std::uint16_t>(build), highest};
}

// Picks the newest level that neither side exceeds: a client asking for 7.4 from a server limited
// to 7.2 gets 7.2, and one asking for 7.1 keeps 7.1.
std::uint32_t NegotiatedTdsVersion(std::uint32_t asked, std::uint32_t highest) {
    if (asked < kTds70) return highest;
    std::uint32_t answer = kTds70;
    // The levels have to stay in ascending order, because the last match wins.
    for (const std::uint32_t level : {kTds71, kTds72, kTds73A, kTds73B, kTds74}) {
        if (level <= asked && level <= highest) answer = level;
    }
    return answer;
}

std::optional<std::uint8_t> PreloginEncryption(std::string_view payload) {
    for (std::size_t at = 0; at + 5 <= payload.size() && static_cast<unsigned char>(payload[at]) != 0xFF; at += 5) {
        if (payload[at] != 0x01) continue;
        const std::size_t offset = (static_cast<std::size_t>(static_cast<unsigned char>(payload[at + 1])) << 8) |
                                   static_cast<unsigned char>(payload[at + 2]);
        const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(payload[at + 3])) << 8) |
                                   static_cast<unsigned char>(payload[at + 4]);
        if (length < 1 || offset >= payload.size()) return std::nullopt;
        return static_cast<std::uint8_t>(payload[offset]);
    }
    return std::nullopt;
}

std::string PreloginResponse(const ServerIdentity& server, std::uint8_t encryption) {
    // Options: VERSION (6 bytes), ENCRYPTION (1 byte), INSTOPT (1 byte), THREADID (0 bytes), terminator.
    const std::uint8_t optionCount = 4;
    const std::uint16_t dataStart = optionCount * 5 + 1;
    std::string out;
    auto option = [&](std::uint8_t token, std::uint16_t offset, std::uint16_t length) {
        out.push_back(static_cast<char>(token));
        out.push_back(static_cast<char>(offset >> 8));
        out.push_back(static_cast<char>(offset & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length & 0xFF));
    };
    option(0x00, dataStart, 6);
    option(0x01, dataStart + 6, 1);
    option(0x02, dataStart + 7, 1);
    option(0x03, dataStart + 8, 0);
    out.push_back(static_cast<char>(0xFF));
    const unsigned char data[] = {server.major,
                                  server.minor,
                                  static_cast<unsigned char>(server.build >> 8),  // big-endian here
                                  static_cast<unsigned char>(server.build & 0xFF),
                                  0x00,
                                  0x00,   // sub-build
                                  encryption,
                                  0x00};  // instance: accepted
    out.append(reinterpret_cast<const char*>(data), sizeof data);
    return out;
}

// Cuts the payload into packets that each fit packetSize with their header. At 4096 and 8 header
// bytes, 5000 bytes become packets of 4088 and 912, and only the second has the end-of-message
// bit.
std::string Packets(std::uint8_t type, std::string_view payload, std::size_t packetSize, std::uint16_t spid) {
    // packetSize has to be larger than the header, or the chunk would be zero or wrap around.
    const std::size_t chunk = packetSize - kHeaderSize;
    std::string out;
    std::uint8_t packetId = 1;
    std::size_t offset = 0;
    // The body runs at least once, so an empty payload still yields one packet that ends the
    // message.
    do {
        const std::size_t size = std::min(chunk, payload.size() - offset);
        const bool last = offset + size == payload.size();
        const std::size_t length = size + kHeaderSize;
        // The length counts the header and is big-endian, like the spid. The packet number is one
        // byte and wraps from 255 to 0 in long replies.
        const char header[kHeaderSize] = {static_cast<char>(type),
                                          static_cast<char>(last ? kEndOfMessage : 0),
                                          static_cast<char>(length >> 8),
                                          static_cast<char>(length & 0xFF),
                                          static_cast<char>(spid >> 8),
                                          static_cast<char>(spid & 0xFF),
                                          static_cast<char>(packetId++),
                                          0};
        out.append(header, kHeaderSize);
        out.append(payload.substr(offset, size));
        offset += size;
    } while (offset < payload.size());
    return out;
}

std::optional<Login> ParseLogin7(std::string_view payload) {
    constexpr std::size_t kFixedPart = 94;
    // Guarantees that the fixed-position reads below stay inside the payload; the variable texts
    // are checked one by one in field.
    if (payload.size() < kFixedPart) return std::nullopt;
    Login login;
    login.tdsVersion = ReadU32(payload, 4);
    login.packetSize = ReadU32(payload, 8);
    bool valid = true;
    // Reads an entry of offset and length, the length in characters, so 4 means 8 bytes. A text
    // reaching past the payload only clears valid, and the whole login is rejected once at the
    // end.
    auto field = [&](std::size_t at) {
        const std::size_t offset = ReadU16(payload, at);
        const std::size_t length = 2 * static_cast<std::size_t>(ReadU16(payload, at + 2));
        if (offset + length > payload.size()) {
            valid = false;
            return std::string();
        }
        return std::string(payload.substr(offset, length));
    };
    login.hostName = Utf16LeToUtf8(field(36));
    login.userName = Utf16LeToUtf8(field(40));
    std::string password = field(44);
    for (char& c : password) {  // each byte: nibbles swapped, then XOR 0xA5
        // Undoes the client's steps in reverse order: XOR first, then the swap. The letter a
        // (0x61) arrives as 0xB3, which gives 0x16 and then 0x61 again. This must precede the
        // UTF-16 conversion.
        const auto b = static_cast<unsigned char>(c) ^ 0xA5;
        c = static_cast<char>(((b & 0x0F) << 4) | (b >> 4));
    }
    login.password = Utf16LeToUtf8(password);
    login.appName = Utf16LeToUtf8(field(48));
    login.database = Utf16LeToUtf8(field(68));
    if (!valid) return std::nullopt;
    return login;
}

// Not every client sends these headers, so they are recognised by shape alone. Text starting with
// SELECT reads as a total of 4522067, which is more than a normal payload holds, so it is kept as
// text.
std::string SqlBatchText(std::string_view payload) {
    // ALL_HEADERS: total length, then headers of (length, type 1..3, data) that fill it exactly.
    if (payload.size() >= 4) {
        const std::uint32_t total = ReadU32(payload, 0);
        if (total >= 4 && total <= payload.size()) {
            std::size_t at = 4;
            bool wellFormed = true;
            while (at < total) {
                if (at + 6 > total) {
                    wellFormed = false;
                    break;
                }
                const std::uint32_t length = ReadU32(payload, at);
                const std::uint16_t type = ReadU16(payload, at + 4);
                // A length below 6 could not cover its own header, and a zero would keep the loop
                // from advancing.
                if (length < 6 || at + length > total || type < 1 || type > 3) {
                    wellFormed = false;
                    break;
                }
                at += length;
            }
            // A single 18-byte header gives a total of 22, and the text starts there. If any check
            // failed, the payload stays whole.
            if (wellFormed && total > 4) payload.remove_prefix(total);
        }
    }
    return Utf16LeToUtf8(payload);
}

void TokenWriter::U16(std::uint16_t value) {
    U8(static_cast<std::uint8_t>(value & 0xFF));
    U8(static_cast<std::uint8_t>(value >> 8));
}

void TokenWriter::U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value & 0xFFFF));
    U16(static_cast<std::uint16_t>(value >> 16));
}

// Writes nothing when the version has no collations, so Results can call it for text columns
// without asking first.
void TokenWriter::Collation() {
    if (HasCollations()) bytes_.append(reinterpret_cast<const char*>(kCollation), sizeof kCollation);
}

// The length is one byte counting characters, hence the cut at 255 characters, or 510 bytes.
void TokenWriter::BVarChar(std::string_view utf8) {
    std::string units = Utf8ToUtf16Le(utf8);
    if (units.size() > 510) units.resize(510);
    U8(static_cast<std::uint8_t>(units.size() / 2));
    bytes_ += units;
}

void TokenWriter::Message(const ServerMessage& message, std::string_view serverName, std::string_view procedure) {
    // The cuts here hold the token to at most 9034 bytes, well within its 16-bit length.
    const std::string text = Utf8ToUtf16Le(message.text).substr(0, 8000);
    const std::string server = Utf8ToUtf16Le(serverName).substr(0, 510);
    const std::string procedureName = Utf8ToUtf16Le(procedure).substr(0, 510);
    const std::size_t lineBytes = tdsVersion_ >= kTds72 ? 4 : 2;
    // Counts everything after the length field and must change along with the writes below. The
    // text "ab" with both names empty gives 16 on 7.1 and 18 on 7.2.
    const std::size_t length =
        4 + 1 + 1 + 2 + text.size() + 1 + server.size() + 1 + procedureName.size() + lineBytes;
    U8(message.IsError() ? kTokenError : kTokenInfo);
    U16(static_cast<std::uint16_t>(length));
    U32(static_cast<std::uint32_t>(message.number));
    U8(static_cast<std::uint8_t>(message.state));
    U8(static_cast<std::uint8_t>(message.severity));
    U16(static_cast<std::uint16_t>(text.size() / 2));
    bytes_ += text;
    U8(static_cast<std::uint8_t>(server.size() / 2));
    bytes_ += server;
    U8(static_cast<std::uint8_t>(procedureName.size() / 2));
    bytes_ += procedureName;
    if (lineBytes == 4) {
        U32(static_cast<std::uint32_t>(message.line));
    } else {
        U16(static_cast<std::uint16_t>(message.line));
    }
}

// DONE, DONEPROC and DONEINPROC share this layout and differ only in the token byte.
void TokenWriter::Done(std::uint16_t status, std::int64_t rowCount, std::uint8_t token) {
    U8(token);
    U16(status);
    U16(0xC1);  // current command: SELECT (informational)
    // From 7.2 the count takes 64 bits, low half first; older clients get only the low 32 bits.
    if (tdsVersion_ >= kTds72) {
        U32(static_cast<std::uint32_t>(rowCount));
        U32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rowCount) >> 32));
    } else {
        U32(static_cast<std::uint32_t>(rowCount));
    }
}

void TokenWriter::ReturnStatus(std::int32_t value) {
    U8(kTokenReturnStatus);
    U32(static_cast<std::uint32_t>(value));
}

void TokenWriter::LoginAck(const ServerIdentity& server) {
    const std::string program = Utf8ToUtf16Le("Microsoft SQL Server");
    U8(kTokenLoginAck);
    // The program name has 20 characters, or 40 bytes, so the length comes to 50.
    U16(static_cast<std::uint16_t>(1 + 4 + 1 + program.size() + 4));
    U8(1);  // SQL_TSQL
    // Version 7.0 is acknowledged in a form of its own; the others are sent back as negotiated.
    const std::uint32_t version = tdsVersion_ == kTds70 ? 0x07000000 : tdsVersion_;
    U8(static_cast<std::uint8_t>(version >> 24));  // big-endian here
    U8(static_cast<std::uint8_t>(version >> 16));
    U8(static_cast<std::uint8_t>(version >> 8));
    U8(static_cast<std::uint8_t>(version));
    U8(static_cast<std::uint8_t>(program.size() / 2));
    bytes_ += program;
    U8(server.major);
    U8(server.minor);
    U8(static_cast<std::uint8_t>(server.build >> 8));
    U8(static_cast<std::uint8_t>(server.build & 0xFF));
}

// The new value precedes the old one, and each is cut to fit its one-byte character count.
// Changing "" to "ab" gives a length of 7.
void TokenWriter::EnvChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue) {
    const std::string newUnits = Utf8ToUtf16Le(newValue).substr(0, 510);
    const std::string oldUnits = Utf8ToUtf16Le(oldValue).substr(0, 510);
    U8(kTokenEnvChange);
    U16(static_cast<std::uint16_t>(1 + 1 + newUnits.size() + 1 + oldUnits.size()));
    U8(type);
    U8(static_cast<std::uint8_t>(newUnits.size() / 2));
    bytes_ += newUnits;
    U8(static_cast<std::uint8_t>(oldUnits.size() / 2));
    bytes_ += oldUnits;
}

// Clients without collations learn the character set and sort order instead, as two separate
// changes.
void TokenWriter::ServerCollation() {
    if (!HasCollations()) {
        EnvChange(kEnvCharacterSet, kCharacterSet, "");
        EnvChange(kEnvSortOrder, kSortOrderLcid, "");
        return;
    }
    // Written by hand because the collation is raw bytes, which EnvChange would convert as text.
    // The closing 0 is an empty old value.
    U8(kTokenEnvChange);
    U16(1 + 1 + sizeof kCollation + 1);
    U8(kEnvCollation);
    U8(sizeof kCollation);
    Collation();
    U8(0);
}

void TokenWriter::Results(const ResultSet& results) {
    U8(kTokenColMetadata);
    U16(static_cast<std::uint16_t>(results.columns.size()));
    for (const ResultColumn& column : results.columns) {
        if (tdsVersion_ >= kTds72) {
            U32(0);
        } else {
            U16(0);  // user type
        }
        // flags: read-only; text and bigint columns may hold NULL
        U16(column.isInteger && !column.isBigInt ? 0x0000 : 0x0001);
        if (column.isBigInt) {
            U8(kTypeIntN);  // [MS-TDS] 2.2.5.4.2: INTN, whose length 8 is a bigint
            U8(8);
        } else if (column.isInteger) {
            U8(kTypeInt4);
        } else {
            U8(kTypeNVarChar);
            U16(static_cast<std::uint16_t>(column.maxBytes));
            Collation();
        }
        BVarChar(column.name);
    }
    for (const auto& row : results.rows) {
        U8(kTokenRow);
        for (std::size_t i = 0; i < results.columns.size(); ++i) {
            const Literal& value = row[i];
            if (results.columns[i].isBigInt) {
                const auto* number = std::get_if<std::int64_t>(&value);
                if (number == nullptr) {
                    U8(0);  // NULL
                } else {
                    U8(8);
                    U32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*number) & 0xFFFFFFFFu));
                    U32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*number) >> 32));
                }
            } else if (results.columns[i].isInteger) {
                const auto* number = std::get_if<std::int64_t>(&value);
                U32(static_cast<std::uint32_t>(number ? *number : 0));
            } else if (std::holds_alternative<std::monostate>(value)) {
                U16(0xFFFF);  // NULL
            } else {
                const auto* text = std::get_if<std::string>(&value);
                std::string units = Utf8ToUtf16Le(text ? *text : std::string());
                if (units.size() > static_cast<std::size_t>(results.columns[i].maxBytes)) {
                    units.resize(static_cast<std::size_t>(results.columns[i].maxBytes));
                }
                U16(static_cast<std::uint16_t>(units.size()));
                bytes_ += units;
            }
        }
    }
}

}  // namespace quenlor::testserver::tds
