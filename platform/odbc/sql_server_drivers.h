#pragma once

#include "platform/odbc/free_tds_connection_string.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// The ODBC drivers that reach a 2000-generation server, in the order they are preferred:
// "SQL Server" (on every Windows since 2000), "SQL Native Client", "SQL Server Native Client
// 10.0", "FreeTDS".
const std::vector<std::string>& SqlServerDrivers();

// The first of the wanted drivers among the installed ones (compared ignoring ASCII case),
// spelled as installed; nothing when none of them is.
std::optional<std::string> ChooseSqlServerDriver(const std::vector<std::string>& installed,
                                                 const std::vector<std::string>& wanted = SqlServerDrivers());

bool IsFreeTdsDriver(std::string_view driverName);

// The ODBC connection string for one of Microsoft's SQL Server drivers: every value braced with
// "}" doubled inside, the Data Source as written (the driver reads host, host,port,
// host\instance, (local) and . itself; an empty one is the local server). A value holding a NUL
// is refused with an Exception naming the field, never the value. A trusted login asks for
// Trusted_Connection instead of UID and PWD.
std::string BuildMicrosoftConnectionString(const SqlServerLogin& login, std::string_view driverName);

}  // namespace quenlor
