#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// The database name as a delimited identifier: [ab]]c] for ab]c.
std::string DelimitName(std::string_view text);

// The text as a string literal: 'a''b' for a'b, with a leading N when unicode is set.
std::string QuoteText(std::string_view text, bool unicode);

// The text as the value of an OLE DB connection-string key, enclosed in quotes when it
// holds a separator or quote, begins or ends with a blank, or begins with "=".
std::string QuoteConnectionValue(std::string_view text);

// The OLE DB connection string for the SQL Server provider with a SQL login.
std::string BuildConnectionString(std::string_view server, std::string_view user, std::string_view password);

inline constexpr int kFirstBatch = 1;
inline constexpr int kLastBatch = 8;

// The ordered statements of one repair batch (1 to 8). Batch 1 uses the data file path,
// batch 2 the log file path. Any other number throws Exception.
std::vector<std::string> BuildBatch(int batch, std::string_view databaseName, std::string_view dataFilePath,
                                    std::string_view logFilePath);

// Two queries that read back, after a repair, the database's status from the server's
// database catalogue and whether catalogue updates are still allowed.
std::vector<std::string> BuildStatusCheck(std::string_view databaseName);

}  // namespace quenlor
