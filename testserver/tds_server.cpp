/*
 * Accepts loopback TCP connections and runs a TdsConnection for each on its own thread. Run adds a
 * Client to clients_ for each socket it serves, first reaping those that have finished. mutex_
 * guards the list between Run and Stop, which may come from another thread. Stopping shuts sockets
 * down so that blocked calls return, while a client's descriptor is closed only after its thread
 * is joined. Run must have returned before the object is destroyed.
 */
#include "testserver/tds_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "testserver/tds_connection.h"

namespace quenlor::testserver {

TdsServer::TdsServer(ServerContext& context, int port) : context_(context) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        // Copied before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
    // With port 0 the kernel picks a free port, so the bound one is read back for Port().
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

TdsServer::~TdsServer() {
    Stop();
    for (auto& client : clients_) {
        if (client->thread.joinable()) client->thread.join();
        ::close(client->fd);
    }
    ::close(listenFd_);
}

void TdsServer::ReapFinished() {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            ::close((*it)->fd);
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

void TdsServer::Run() {
    while (!context_.stopping) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Stop's shutdown of the listening socket makes accept4 fail on Linux, which leaves
            // the loop here.
            break;
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const std::lock_guard lock(mutex_);
        ReapFinished();
        // Stop sets the flag before it takes mutex_, so a client accepted meanwhile is either
        // refused here or already listed when Stop shuts the sockets down.
        if (context_.stopping) {
            ::close(fd);
            break;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        Client* raw = client.get();
        const int number = ++connections_;
        client->thread = std::thread([this, raw, number] {
            try {
                TdsConnection(raw->fd, number, context_).Serve();
            } catch (const std::exception& error) {
                // One connection's failure must not take the others down.
                std::cerr << "quenlor-testserver: connection " << number << " ended: " << error.what() << "\n";
                ::shutdown(raw->fd, SHUT_RDWR);
            }
            // Set last: once true, ReapFinished may join this thread and free the Client that raw
            // points to.
            raw->finished = true;
        });
        clients_.push_back(std::move(client));
    }
    Stop();
    const std::lock_guard lock(mutex_);
    for (auto& client : clients_) {
        if (client->thread.joinable()) client->thread.join();
    }
}

void TdsServer::Stop() {
    context_.stopping = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    const std::lock_guard lock(mutex_);
    for (auto& client : clients_) ::shutdown(client->fd, SHUT_RDWR);
}

}  // namespace quenlor::testserver
