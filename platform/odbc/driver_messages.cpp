#include "platform/odbc/driver_messages.h"

#include <array>

namespace quenlor {

std::string StripDriverPrefixes(std::string_view text) {
    static constexpr std::array<std::string_view, 10> kPrefixes = {
        "[unixODBC]",          "[Driver Manager]",         "[FreeTDS]",
        "[SQL Server]",        "[Microsoft]",              "[ODBC Driver Manager]",
        "[ODBC SQL Server Driver]", "[SQL Native Client]", "[SQL Server Native Client 10.0]",
        "[DBNETLIB]"};
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (std::string_view prefix : kPrefixes) {
            if (text.substr(0, prefix.size()) == prefix) {
                text.remove_prefix(prefix.size());
                stripped = true;
            }
        }
    }
    return std::string(text);
}

}  // namespace quenlor
