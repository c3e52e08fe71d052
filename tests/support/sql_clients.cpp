#include "tests/support/sql_clients.h"

namespace quenlor::testing {

ProcessResult RunTsql(const TestServer& server, const std::vector<std::string>& batches) {
    return RunTsql(server, batches, ClientLogin{server.Login(), server.Password()});
}

ProcessResult RunTsql(const TestServer& server, const std::vector<std::string>& batches, const ClientLogin& login,
                      std::chrono::milliseconds deadline) {
    std::string input;
    for (const std::string& batch : batches) input += batch + "\ngo\n";
    input += "exit\n";
    return RunProcess({"tsql", "-H", "127.0.0.1", "-p", std::to_string(server.Port()), "-U", login.login, "-P",
                       login.password},
                      input, {}, deadline);
}

ProcessResult RunIsql(const std::string& connectionString, const std::vector<std::string>& lines,
                      std::chrono::milliseconds deadline) {
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    return RunProcess({"isql", "-k", connectionString, "-b", "-e", "-v"}, input, {}, deadline);
}

}  // namespace quenlor::testing
