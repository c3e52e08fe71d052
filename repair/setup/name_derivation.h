#pragma once

// Byte-position text functions, the folder and database name a chosen path proposes, and paths
// compared as the server's platform compares them.

#include <string>
#include <string_view>

namespace quenlor {

// Positions are 1-based byte positions; 0 means "none". Every search compares single bytes.

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The characters that a database name may not hold: each would take the log's path out of the
// data file's folder or, on Windows, name no file ("x:y" + "_log.ldf" names an NTFS stream).
#ifdef _WIN32
inline constexpr std::string_view kNameForbiddenCharacters = "\\/:*?\"<>|";
#else
inline constexpr std::string_view kNameForbiddenCharacters = "/";
#endif

// First position of needle in text; 0 when there is none, when the needle is longer
// than the text, or when either is empty.
int FirstPosition(std::string_view needle, std::string_view text);

// The bytes of text from position start on, at most count of them. A count of 0 or
// below, a start beyond the last byte, or an empty text gives the empty text; a start
// below 1 counts as 1. Never throws.
std::string PartOf(std::string_view text, int start, int count);

// The lowest position at or after start at which needle begins; 0 when there is none.
// A start below 1 counts as 1.
int FindFrom(std::string_view needle, std::string_view text, int start);

// The highest position at which needle begins (overlapping occurrences count); 0 when none.
int FindLast(std::string_view needle, std::string_view text);

struct SourceNames {
    std::string SourceDir;       // the path up to and including its last separator
    std::string SourceBaseName;  // the proposed database name
};

// The folder of a chosen data file and the database name proposed for it: the part of
// the file name before its first underscore or, without one, before its first dot.
SourceNames DeriveSourceNames(std::string_view path, char separator = kPathSeparator);

// Replaces every non-overlapping occurrence of from, scanned left to right, by to.
// ASCII letters match without regard to case, other bytes exactly; a match never begins
// at a UTF-8 continuation byte; the inserted text is not scanned again.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view from, std::string_view to);

// Whether two UTF-8 texts are equal when letters are compared without regard to case: ASCII,
// Latin-1, Greek, Cyrillic and the full-width Latin letters fold; every other character, and a
// text that is not valid UTF-8, compares byte for byte.
bool EqualIgnoringLetterCase(std::string_view a, std::string_view b);

// Whether two paths name the same file as the server on this machine compares them. The tool runs
// on the server's machine: on Windows, paths are compared without regard to case
// (EqualIgnoringLetterCase); on Linux, byte for byte.
bool SameServerPath(std::string_view a, std::string_view b);

}  // namespace quenlor
