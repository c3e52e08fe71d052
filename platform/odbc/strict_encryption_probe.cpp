// The probe for TDS 8.0 strict encryption: a ClientHello of TLS 1.3 (and 1.2) naming ALPN "tds/8.0",
// sent on a connection of its own, and the first bytes of the answer.

#include "platform/odbc/strict_encryption_probe.h"

#ifndef _WIN32
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <vector>

namespace quenlor {

namespace {

// The probe is built on POSIX only; on Windows it answers that it cannot tell.
#ifndef _WIN32
void U8(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
}
void U16(std::vector<unsigned char>& out, unsigned value) {
    U8(out, value >> 8);
    U8(out, value);
}
void U24(std::vector<unsigned char>& out, unsigned value) {
    U8(out, value >> 16);
    U16(out, value);
}
void Extension(std::vector<unsigned char>& out, unsigned type, const std::vector<unsigned char>& data) {
    U16(out, type);
    U16(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// One TLS record holding a ClientHello: TLS 1.3 and 1.2 cipher suites, the server's name when it is
// one, groups X25519 and P-256 with an X25519 key share, the usual signature schemes, ALPN tds/8.0.
std::vector<unsigned char> ClientHello(const std::string& host) {
    std::random_device random;
    std::vector<unsigned char> body;
    U16(body, 0x0303);
    for (int i = 0; i < 32; ++i) U8(body, random());
    U8(body, 32);  // a legacy session id, as TLS 1.3 clients send one
    for (int i = 0; i < 32; ++i) U8(body, random());
    const unsigned suites[] = {0x1301, 0x1302, 0x1303, 0xC02B, 0xC02F, 0xC02C, 0xC030, 0x009E, 0x009F};
    U16(body, sizeof suites / sizeof suites[0] * 2);
    for (const unsigned suite : suites) U16(body, suite);
    U8(body, 1);
    U8(body, 0);  // no compression

    std::vector<unsigned char> extensions;
    const bool isName = std::any_of(host.begin(), host.end(), [](char c) { return (c < '0' || c > '9') && c != '.'; }) &&
                        host.find(':') == std::string::npos;
    if (isName) {
        std::vector<unsigned char> name;
        U16(name, static_cast<unsigned>(host.size() + 3));
        U8(name, 0);
        U16(name, static_cast<unsigned>(host.size()));
        name.insert(name.end(), host.begin(), host.end());
        Extension(extensions, 0x0000, name);
    }
    Extension(extensions, 0x000A, {0x00, 0x04, 0x00, 0x1D, 0x00, 0x17});  // supported groups
    Extension(extensions, 0x000B, {0x01, 0x00});                          // point formats: uncompressed
    Extension(extensions, 0x000D, {0x00, 0x0C, 0x04, 0x03, 0x08, 0x04, 0x04, 0x01, 0x05, 0x03, 0x08, 0x05, 0x05, 0x01});
    Extension(extensions, 0x0010, {0x00, 0x08, 0x07, 't', 'd', 's', '/', '8', '.', '0'});  // ALPN
    Extension(extensions, 0x002B, {0x04, 0x03, 0x04, 0x03, 0x03});                       // versions 1.3, 1.2
    std::vector<unsigned char> share;
    U16(share, 36);
    U16(share, 0x001D);
    U16(share, 32);
    for (int i = 0; i < 32; ++i) U8(share, random());
    Extension(extensions, 0x0033, share);
    U16(body, static_cast<unsigned>(extensions.size()));
    body.insert(body.end(), extensions.begin(), extensions.end());

    std::vector<unsigned char> handshake;
    U8(handshake, 0x01);
    U24(handshake, static_cast<unsigned>(body.size()));
    handshake.insert(handshake.end(), body.begin(), body.end());
    std::vector<unsigned char> record;
    U8(record, 0x16);
    U16(record, 0x0301);
    U16(record, static_cast<unsigned>(handshake.size()));
    record.insert(record.end(), handshake.begin(), handshake.end());
    return record;
}
#endif

}  // namespace

std::optional<std::pair<std::string, int>> ProbeAddressOf(std::string_view freeTdsServer) {
    if (freeTdsServer.find('\\') != std::string_view::npos) return std::nullopt;
    const std::size_t comma = freeTdsServer.find(',');
    if (comma == std::string_view::npos) return std::pair{std::string(freeTdsServer), 1433};
    int port = 0;
    for (const char c : freeTdsServer.substr(comma + 1)) {
        if (c < '0' || c > '9' || port > 65535) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    return std::pair{std::string(freeTdsServer.substr(0, comma)), port};
}

#ifdef _WIN32
std::optional<bool> RequiresStrictEncryption(const std::string&, int, std::chrono::milliseconds) {
    return std::nullopt;
}
#else
std::optional<bool> RequiresStrictEncryption(const std::string& host, int port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return std::nullopt;
    std::optional<bool> answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (addrinfo* address = found; address != nullptr && !answer; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        const auto wait = [&](short events) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd entry{fd, events, 0};
            return ::poll(&entry, 1, static_cast<int>(left.count())) == 1;
        };
        if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            continue;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (!wait(POLLOUT) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            continue;
        }
        const std::vector<unsigned char> hello = ClientHello(host);
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size()) && wait(POLLIN)) {
            unsigned char reply[2] = {};
            const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
            // A handshake record (the ServerHello) or an alert of TLS 1.x: the server speaks TLS first.
            answer = n == 2 && (reply[0] == 0x16 || reply[0] == 0x15) && reply[1] == 0x03;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return answer;
}
#endif

}  // namespace quenlor
