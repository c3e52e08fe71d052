#pragma once

// The code page of a collation, and 8-bit text in a code page turned into UTF-8.

#include "datafile/bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenlor::datafile {

// The code page of the 8-bit types (char, varchar, text) under a collation as the catalogue
// stores it (the SQL sort order in its high byte, the Windows collation's number below);
// nullopt for a collation this reader does not know.
std::optional<unsigned> CollationCodePage(std::uint32_t collation);

// UTF-8 of 8-bit text in the code page; nullopt when a byte has no character there or the code
// page cannot be converted on this system. 1252 and ASCII are converted here; the others by the
// system's converter.
std::optional<std::string> CodePageToUtf8(unsigned codePage, Bytes text);
// The same into `out` (its storage reused); false where the other gives nullopt.
bool CodePageToUtf8(unsigned codePage, Bytes text, std::string& out);
// UTF-8 of UTF-16 little-endian text (nchar, nvarchar, ntext); unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(Bytes text);

}  // namespace quenlor::datafile
