#pragma once

// One connection through unixODBC and the FreeTDS ODBC driver, held open across batches, for tests
// that need a real client to keep its connection or to time a statement out.

#include <string>
#include <vector>

namespace quenlor::testing {

struct OdbcOutcome {
    bool succeeded = false;           // every result of the batch came back without an error
    std::vector<std::string> states;  // SQLSTATEs of the diagnostics, in order
    std::vector<int> numbers;         // their native numbers: the server's message numbers, in order
    std::string messages;             // their texts, one per line
    std::vector<std::string> values;  // the first column of every row, as text (kNullValue for NULL)
    std::vector<std::vector<std::string>> rows;  // every column of every row of every result, in order
};

inline constexpr char kNullValue[] = "<NULL>";

class OdbcSession {
public:
    explicit OdbcSession(const std::string& connectionString);
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    bool Connected() const { return connected_; }
    const std::string& ConnectMessages() const { return connectMessages_; }

    // Runs the batch text once (SQLExecDirect), reads every result; 0 seconds: no time-out.
    OdbcOutcome Execute(const std::string& batch, int timeoutSeconds = 0);

private:
    void* environment_ = nullptr;
    void* connection_ = nullptr;
    bool connected_ = false;
    std::string connectMessages_;
};

}  // namespace quenlor::testing
