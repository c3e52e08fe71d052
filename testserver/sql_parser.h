#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "testserver/server_generation.h"
#include "testserver/server_messages.h"
#include "testserver/sql_statement.h"

namespace quenlor::testserver {

// A batch that does not compile: nothing of it runs, and the client gets this message.
class BatchCompileError : public std::runtime_error {
public:
    explicit BatchCompileError(ServerMessage message)
        : std::runtime_error(message.text), message_(std::move(message)) {}
    const ServerMessage& Message() const { return message_; }

private:
    ServerMessage message_;
};

// Parses a whole batch (UTF-8) into its statements, the way a server of that generation compiles a
// batch before it runs any of it; the product's major version decides which columns the later
// generation's views have (below 10, as 2005 has them). Throws BatchCompileError.
std::vector<Statement> ParseBatch(std::string_view batch, Generation generation = Generation::Sql2000,
                                  int majorVersion = 0);

}  // namespace quenlor::testserver
