#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "testserver/server_context.h"

namespace quenlor::testserver {

// Listens on 127.0.0.1 and serves each connection on a thread of its own.
class TdsServer {
public:
    // Binds and listens; throws std::runtime_error when the port cannot be had.
    TdsServer(ServerContext& context, int port);
    ~TdsServer();

    int Port() const { return port_; }

    // Accepts connections until Stop; then ends every connection and waits for its thread.
    void Run();

    // Safe to call from another thread.
    void Stop();

private:
    struct Client {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void ReapFinished();

    ServerContext& context_;
    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::list<std::unique_ptr<Client>> clients_;
    int connections_ = 0;
};

}  // namespace quenlor::testserver
