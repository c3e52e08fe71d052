#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// One key and its value from an OLE DB connection string, both as written once the
// syntax is removed (quotes undone, blanks around them dropped).
struct ConnectionStringPair {
    std::string key;
    std::string value;
};

// Splits an OLE DB connection string by OLE DB's rules: pairs separated by ";", values
// may be enclosed in double or single quotes with the quote doubled inside, and blanks
// around keys and unquoted values are ignored. A key ends at its first "=": OLE DB would
// read "==" as an "=" inside the key, but no key of the SQL Server provider holds one, and
// an unquoted value that begins with "=" (QuoteConnectionValue leaves it so) stays whole. Empty pairs are skipped. Throws Exception on a syntax
// error or a key given twice; the message names a position, never the text there.
std::vector<ConnectionStringPair> ParseOleDbConnectionString(std::string_view text);

// Compares two keys as OLE DB does: without regard to the case of ASCII letters.
bool SameConnectionStringKey(std::string_view a, std::string_view b);

}  // namespace quenlor
