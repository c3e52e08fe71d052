// quenlor-stand-in-launcher PROGRAM [ARGUMENTS...]
//
// The Linux side of the end-to-end tests under Wine, which cannot start a Linux program and
// stop it again: runs PROGRAM with QUENLOR_STAND_IN_LAUNCHER=PORT in its environment and, while
// it runs, starts one stand-in server (tests/support/test_server.h) for each connection to
// 127.0.0.1:PORT. A connection sends one line, the server's further options separated by tabs;
// the answer is one line "PORT<tab>LOGIN<tab>PASSWORD<tab>FOLDER". The server stops when the
// connection closes. Exits with the program's exit status.

#include "tests/support/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= line.size() && !line.empty()) {
        const std::size_t tab = std::min(line.find('\t', start), line.size());
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    return parts;
}

bool SendAll(int socket, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// One connection: a server for as long as it stays open. The socket is closed by main.
void Serve(int socket) {
    std::string line;
    char c = 0;
    while (::recv(socket, &c, 1, 0) == 1 && c != '\n') line.push_back(c);
    try {
        quenlor::testing::TestServerOptions options;
        options.extraArgs = SplitAtTabs(line);
        quenlor::testing::TestServer server(options);
        if (SendAll(socket, std::to_string(server.Port()) + "\t" + server.Login() + "\t" + server.Password() + "\t" +
                                server.Folder() + "\n")) {
            char ignored[256];
            while (::recv(socket, ignored, sizeof ignored, 0) > 0) {
            }
        }
    } catch (const std::exception& error) {
        SendAll(socket, std::string("error\t") + error.what() + "\n");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quenlor-stand-in-launcher PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("quenlor-stand-in-launcher: listen");
        return 1;
    }
    ::setenv("QUENLOR_STAND_IN_LAUNCHER", std::to_string(ntohs(address.sin_port)).c_str(), 1);

    pid_t program = -1;
    if (::posix_spawnp(&program, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror("quenlor-stand-in-launcher: cannot start the program");
        return 1;
    }

    std::vector<std::thread> connections;
    std::vector<int> sockets;
    int status = 0;
    while (::waitpid(program, &status, WNOHANG) == 0) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) == 1) {
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket >= 0) {
                sockets.push_back(socket);
                connections.emplace_back(Serve, socket);
            }
        }
    }
    // The program has ended: every server it left running stops now.
    for (const int socket : sockets) ::shutdown(socket, SHUT_RDWR);
    for (std::thread& connection : connections) connection.join();
    for (const int socket : sockets) ::close(socket);
    ::close(listener);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
