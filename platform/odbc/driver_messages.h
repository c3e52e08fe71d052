#pragma once

#include <string>
#include <string_view>

namespace quenlor {

// A diagnostic's text without the component prefixes that the driver managers and drivers
// put before it ("[unixODBC][Driver Manager]", "[FreeTDS][SQL Server]",
// "[Microsoft][ODBC SQL Server Driver][SQL Server]"), so that a server message reads as the
// server wrote it.
std::string StripDriverPrefixes(std::string_view text);

}  // namespace quenlor
