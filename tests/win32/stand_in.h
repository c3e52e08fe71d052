#pragma once

// A stand-in server for a test under Wine, started and stopped on the Linux side by
// quenlor-stand-in-launcher (tests/wine_host), whose port the test finds in its environment.

#include "tests/support/server_state.h"

#include <string>
#include <vector>

namespace quenlor::testing {

class StandIn {
public:
    // Asks the launcher for a server with these further options; throws std::runtime_error when
    // there is no launcher or the server cannot start. Every server maps Z:\ to / as Wine does.
    explicit StandIn(const std::vector<std::string>& extraArgs = {});
    ~StandIn();  // the server stops
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::string Address() const;  // "127.0.0.1,PORT"
    const std::string& Login() const { return login_; }
    const std::string& Password() const { return password_; }
    // The server's own temporary folder as this program sees it ("Z:\tmp\...\").
    std::string Folder() const;
    // The same folder as the Linux side names it.
    const std::string& HostFolder() const { return hostFolder_; }

    ServerState State() const;
    std::string BatchLog() const;

private:
    unsigned long long socket_;
    int port_ = 0;
    std::string login_;
    std::string password_;
    std::string hostFolder_;
};

// A Linux path as a program under Wine names it: Z: and backslashes.
std::string WindowsPathOf(const std::string& hostPath);

}  // namespace quenlor::testing
