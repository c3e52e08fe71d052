#pragma once

// Talks to the stand-in server through the real FreeTDS clients, for tests that must not rely on the
// project's own client: tsql (freetds-bin) and unixODBC's isql through the FreeTDS ODBC driver.

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_server.h"

namespace quenlor::testing {

struct ClientLogin {
    std::string login;
    std::string password;
};

// Sends each batch through tsql (each one followed by a line "go"); lines inside a batch reach the
// server joined by line feeds. The login defaults to the server's own.
ProcessResult RunTsql(const TestServer& server, const std::vector<std::string>& batches);
ProcessResult RunTsql(const TestServer& server, const std::vector<std::string>& batches, const ClientLogin& login,
                      std::chrono::milliseconds deadline = std::chrono::seconds(60));

// Sends each line as one SQL batch through `isql -k CONNECTION -b -e -v` (direct execution; the
// diagnostics of errors are printed).
ProcessResult RunIsql(const std::string& connectionString, const std::vector<std::string>& lines,
                      std::chrono::milliseconds deadline = std::chrono::seconds(60));

}  // namespace quenlor::testing
