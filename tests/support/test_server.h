#pragma once

// Starts and stops the stand-in server (quenlor-testserver) for tests, and reads what it ends with.

#include "tests/support/server_state.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quenlor::testing {

struct TestServerOptions {
    std::string login = "quenlor";
    std::string password;                // empty: a fresh random one is generated
    std::vector<std::string> extraArgs;  // e.g. fault options: "--fail-statement", "1:5105:ONLINE"
    bool digests = true;
    int port = 0;  // 0: a free port chosen by the system; a restarted server passes the port the first one got
};

// The default options with these further command-line arguments (fault or behaviour options).
inline TestServerOptions WithArguments(std::vector<std::string> arguments) {
    TestServerOptions options;
    options.extraArgs = std::move(arguments);
    return options;
}

// Starts quenlor-testserver on the options' port (0: any free one) in a temporary folder of its own (state and batch log files live
// there), waits for its "listening on 127.0.0.1:PORT" line, and stops it (SIGTERM, then SIGKILL after a
// deadline) in the destructor. The password reaches the server through its environment only.
// The server also ends when the thread that started it ends (so when a test process dies), so start
// it on a thread that outlives it.
class TestServer {
public:
    explicit TestServer(TestServerOptions options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Stops the server and waits for it; later calls do nothing.
    void Stop();

    // Stops the server (if it runs) and starts it again on the same port, with the same state file,
    // batch log and options, waiting for it as the constructor does: the new server takes up the
    // catalogue that the state file holds, as a real server keeps its catalogue across a restart.
    void Restart();
    // The same with other fault or behaviour options from now on: the server as it comes back after
    // its administrator changed something about the database (encrypted it, put it in a group).
    void Restart(std::vector<std::string> extraArgs);

    int Port() const;
    std::string Address() const;  // "127.0.0.1,PORT", the form a user types as the server name
    const std::string& Login() const;
    const std::string& Password() const;

    ServerState State() const;     // the state file as the server last wrote it
    std::string BatchLog() const;  // the --log file's contents

    // The server's temporary folder (removed by the destructor); tests may put files there too.
    const std::string& Folder() const;

    // The FreeTDS ODBC connection string for this server (password in braces).
    std::string OdbcConnectionString() const;

    // The exit status after Stop (the value of waitpid), -1 before.
    int ExitStatus() const;

private:
    // Starts the program and waits for its "listening on" line; throws when it does not come.
    void Start();

    TestServerOptions options_;
    std::string folder_;
    std::string statePath_;
    std::string logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
    int exitStatus_ = -1;
};

// The path of the quenlor-testserver program built with the tests.
std::string TestServerProgram();

}  // namespace quenlor::testing
