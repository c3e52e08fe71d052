#pragma once

// Values kept outside their row: text, ntext and image through their text pointer, and the
// row-overflow and (max) values through their in-row root, each read whole or not at all.

#include "datafile/data_file.h"
#include "datafile/record.h"

#include <string>

namespace quenlor::datafile {

// Limits that keep a damaged tree from making a read without bound.
inline constexpr std::size_t kLobMaximumBytes = 0x7fffffff;
inline constexpr int kLobMaximumDepth = 8;

// Appends the value the 16-byte text pointer names; false (and `why` set) when any part of it
// cannot be read.
bool ReadTextPointerValue(DataFile& file, Bytes pointer, std::string& into, std::string& why);
// Appends the value of a complex column kept off the row (a row-overflow or (max) root).
bool ReadOverflowValue(DataFile& file, Bytes root, std::string& into, std::string& why);

}  // namespace quenlor::datafile
