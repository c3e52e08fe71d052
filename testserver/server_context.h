#pragma once

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "testserver/catalogue.h"
#include "testserver/faults.h"
#include "testserver/login_behaviour.h"
#include "testserver/tls_context.h"

namespace quenlor::testserver {

// The one login the server accepts.
struct Credentials {
    std::string login;
    std::string password;
    LoginBehaviour behaviour = {};  // how its login is answered, and its rights
};

// The --log file: every batch as received, with its connection number; never a password.
class BatchLog {
public:
    explicit BatchLog(const std::string& path);
    void Batch(int connection, int batch, const std::string& text);
    void Event(int connection, const std::string& text);

private:
    std::mutex mutex_;
    std::ofstream out_;
    bool enabled_;
};

// The --state file, rewritten whole (through a temporary file and a rename) after every batch.
class StateFile {
public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}
    void Write(const Catalogue& catalogue);

private:
    std::mutex mutex_;
    std::string path_;
};

// What every connection shares.
struct ServerContext {
    Catalogue& catalogue;
    Faults& faults;
    const Credentials& credentials;
    BatchLog& log;
    StateFile& state;
    std::atomic<bool>& stopping;
    std::string serverName = "QUENLOR";
    std::shared_ptr<const TlsContext> tls = {};  // none: the server cannot encrypt
};

}  // namespace quenlor::testserver
