#pragma once

// The database client: one connection, one statement list, the server's messages and rows.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// A message the server sent during the last execution (an error or an informational one).
struct ServerMessage {
    int number = 0;
    int state = 0;
    int severity = 0;  // the message's class; above 10 is an error
    int line = 0;
    std::string text;
};

// The number of the driver's own finding after a connection that failed: the server answered a TLS
// ClientHello naming "tds/8.0", so it requires TDS 8.0 strict encryption. No server message has it.
inline constexpr int kStrictEncryptionFinding = -8000;

// One result set of the last execution; a NULL value reads as the empty text.
struct ResultSet {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// The query component: one connection string, one connection, one statement list.
class Query {
public:
    virtual ~Query() = default;

    // An equal string keeps the open connection; a different one drops it.
    virtual void SetConnectionString(const std::string& connectionString) = 0;

    // Opens the connection now if none is open (or the open one is known to be dead).
    virtual void Open() = 0;

    virtual void ClearLines() = 0;
    virtual void AddLine(const std::string& line) = 0;
    // The statement list's text: each line followed by CR LF.
    virtual std::string Text() const = 0;

    // Sends Text() once as one command, opening the connection first when none is open,
    // with the component's default command time-out. Throws DatabaseError on any failure.
    virtual void Execute() = 0;
    // The same with another time-out for this execution only; no value: wait as long as
    // the server works.
    virtual void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) = 0;

    // An execution without a time-out that a stop asked for on another thread always reaches:
    // when `stopped` is already set as the execution would begin, nothing is sent and it returns
    // false (the messages and rows are then not this execution's); a Cancel() made after `stopped`
    // was set stops an execution that has begun. The default suits a query that has no other
    // thread.
    virtual bool ExecuteUnlessStopped(const std::atomic<bool>& stopped) {
        if (stopped) return false;
        ExecuteWithTimeout(std::nullopt);
        return true;
    }

    // Asks the server to stop the execution that runs on another thread now; that execution
    // then ends, with an error when the server stopped it. Safe to call from any thread;
    // does nothing while no execution runs.
    virtual void Cancel() = 0;

    // What the last execution brought back.
    virtual const std::vector<ServerMessage>& Messages() const = 0;
    virtual const std::vector<ResultSet>& ResultSets() const = 0;
};

}  // namespace quenlor
