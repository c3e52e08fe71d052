#pragma once

// The parser of the table statements (table_statements.h), called by the batch parser where one of
// them begins.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "testserver/server_generation.h"
#include "testserver/sql_tokens.h"
#include "testserver/table_statements.h"

namespace quenlor::testserver {

struct ParsedTableStatement {
    TableStatement statement;
    std::size_t end = 0;  // the offset in the batch just after the statement
};

// The table statement that starts at the batch's token `first`, if one does; throws
// BatchCompileError for one that does not compile. `firstInBatch`: CREATE SCHEMA is allowed there only.
std::optional<ParsedTableStatement> ParseTableStatement(std::string_view batch, const std::vector<Token>& tokens,
                                                        std::size_t first, bool firstInBatch, Generation generation,
                                                        int majorVersion);

}  // namespace quenlor::testserver
