#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "testserver/catalogue.h"
#include "testserver/server_context.h"
#include "testserver/tds_protocol.h"
#include "testserver/tls_context.h"

namespace quenlor::testserver {

// One client connection: PRELOGIN (with the TLS handshake inside it when encryption is agreed),
// LOGIN7, then SQL batches until the client leaves. Under strict encryption TLS comes first.
class TdsConnection {
public:
    TdsConnection(int fd, int number, ServerContext& context);
    void Serve();

private:
    enum class Wait { Elapsed, Cancelled, Lost };

    // ignored: the client ended the message with the ignore bit, cancelling it before it was complete.
    bool ReadMessage(std::uint8_t& type, std::string& payload, bool& ignored);
    bool ReadExactly(char* buffer, std::size_t size);
    bool ReadRaw(char* buffer, std::size_t size);
    bool SendRaw(const std::string& bytes);
    bool Send(std::uint8_t type, const std::string& payload);
    // The PRELOGIN answered, and the handshake that follows it when both sides encrypt.
    bool HandlePrelogin(const std::string& payload);
    // TLS before any TDS: the handshake straight on the connection.
    bool StrictHandshake();
    // The reads of the login's own connection and rights, answered here; none for any other statement.
    std::optional<StatementOutcome> ConnectionAnswer(const Statement& statement) const;
    bool HandleLogin(const std::string& payload);
    bool HandleBatch(const std::string& payload);
    bool SendStatusOnly(std::uint16_t status);
    Wait WaitForAttention(std::chrono::milliseconds delay);
    void WriteOutcome(tds::TokenWriter& writer, const Statement& statement, const StatementOutcome& outcome,
                      bool last, const std::string& previousDatabase);

    int fd_;
    int number_;
    ServerContext& context_;
    std::size_t packetSize_ = 4096;
    tds::ServerIdentity identity_;
    std::uint32_t tdsVersion_ = tds::kTds71;
    bool loggedIn_ = false;
    int batches_ = 0;
    Session session_;
    std::string loginName_;
    std::unique_ptr<TlsSession> tls_;
    bool tlsReads_ = false;   // the client's bytes come as TLS records
    bool tlsWrites_ = false;  // the server's go as TLS records
    bool loginOnly_ = false;  // only the login packet is encrypted
    bool encrypted_ = false;  // the whole session is
    std::string plainIn_;     // decrypted bytes not yet read
};

}  // namespace quenlor::testserver
