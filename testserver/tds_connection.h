#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "testserver/catalogue.h"
#include "testserver/server_context.h"
#include "testserver/tds_protocol.h"

namespace quenlor::testserver {

// One client connection: PRELOGIN, LOGIN7, then SQL batches until the client leaves.
class TdsConnection {
public:
    TdsConnection(int fd, int number, ServerContext& context);
    void Serve();

private:
    enum class Wait { Elapsed, Cancelled, Lost };

    // ignored: the client ended the message with the ignore bit, cancelling it before it was complete.
    bool ReadMessage(std::uint8_t& type, std::string& payload, bool& ignored);
    bool ReadExactly(char* buffer, std::size_t size);
    bool Send(std::uint8_t type, const std::string& payload);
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
};

}  // namespace quenlor::testserver
