#include "tests/win32/stand_in.h"

#include "platform/win32/wide_text.h"

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quenlor::testing {

namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the line ends as written. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(Widen(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= keeps a last empty field: "a\t" gives "a" and "", and an empty line gives one empty
    // part. The constructor relies on the exact count.
    while (start <= line.size()) {
        const std::size_t tab = std::min(line.find('\t', start), line.size());
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    return parts;
}

}  // namespace

// Fits the "Z:=/" drive passed by the constructor: /tmp/x becomes Z:\tmp\x.
std::string WindowsPathOf(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

StandIn::StandIn(const std::vector<std::string>& extraArgs) : socket_(INVALID_SOCKET) {
    wchar_t port[16] = {};
    if (GetEnvironmentVariableW(L"QUENLOR_STAND_IN_LAUNCHER", port, 16) == 0)
        throw std::runtime_error("no stand-in launcher: run the test through quenlor-stand-in-launcher");
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::stoi(Narrow(port))));
    if (s == INVALID_SOCKET || ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot reach the stand-in launcher");
    socket_ = s;

    std::vector<std::string> args = {"--drive", "Z:=/"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::string request;
    for (const std::string& arg : args) request += (request.empty() ? "" : "\t") + arg;
    request += "\n";
    ::send(s, request.data(), static_cast<int>(request.size()), 0);

    // Read byte by byte up to the newline; a connection that closes early ends the loop too, and
    // the field count below then decides.
    std::string line;
    char c = 0;
    while (::recv(s, &c, 1, 0) == 1 && c != '\n') line.push_back(c);
    const std::vector<std::string> parts = SplitAtTabs(line);
    if (parts.size() != 4 || parts[0] == "error") throw std::runtime_error("the stand-in did not start: " + line);
    port_ = std::stoi(parts[0]);
    login_ = parts[1];
    password_ = parts[2];
    hostFolder_ = parts[3];
}

StandIn::~StandIn() {
    // Closing the connection stops the server; the launcher waits for it.
    closesocket(static_cast<SOCKET>(socket_));
}

std::string StandIn::Address() const {
    return "127.0.0.1," + std::to_string(port_);
}

std::string StandIn::Folder() const {
    return WindowsPathOf(hostFolder_) + "\\";
}

ServerState StandIn::State() const {
    return ParseServerState(ReadFile(Folder() + "state.json"));
}

std::string StandIn::BatchLog() const {
    return ReadFile(Folder() + "batches.log");
}

}  // namespace quenlor::testing
