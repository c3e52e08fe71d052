#pragma once

// After a connection that failed: whether the server requires TDS 8.0 strict encryption, told by a
// TLS ClientHello naming ALPN "tds/8.0", which such a server answers with TLS and any other leaves
// unanswered or refuses as a malformed TDS packet.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor {

// The host and port of a server name as FreeTDS takes it ("host" or "host,port", 1433 by default);
// none for a named instance, whose port only the server's browser knows.
std::optional<std::pair<std::string, int>> ProbeAddressOf(std::string_view freeTdsServer);

// True when the server answers the ClientHello with TLS, false when it answers with anything else or
// closes the connection, none when it cannot be reached or says nothing within the time-out.
// Always none on Windows, where the probe is not built.
std::optional<bool> RequiresStrictEncryption(const std::string& host, int port, std::chrono::milliseconds timeout);

}  // namespace quenlor
