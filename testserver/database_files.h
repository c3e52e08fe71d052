#pragma once

#include <string>
#include <string_view>

namespace quenlor::testserver {

// What the server finds when it opens a data file.
enum class AttachedContent { None, Stub, File };

std::string_view ContentName(AttachedContent content);  // "none", "stub", "file"

// The first bytes of every data file that the server creates itself.
inline constexpr std::string_view kStubMarker = "QUENLOR TEST SERVER STUB DATA FILE\n";
inline constexpr std::string_view kLogMarker = "QUENLOR TEST SERVER LOG FILE\n";

// The server's file system compares names without regard to case, as the Windows one it models does:
// the path of the existing entry whose every component matches the given path ignoring ASCII case
// (the exact path when it exists), or empty when there is none or the match is ambiguous.
std::string ResolveIgnoringCase(const std::string& path);

// True when anything (file or folder) exists under the path, compared ignoring case.
bool EntryExists(const std::string& path);

// True for an existing regular file (false for a folder), compared ignoring case.
bool RegularFileExists(const std::string& path);

// Creates a new file with the content; fails (EEXIST) when an entry of that name exists, compared
// ignoring case. Returns 0 or the errno.
int CreateNewFile(const std::string& path, std::string_view content);

// Whether the data file (found ignoring case) is the server's own stub or another file.
AttachedContent InspectDataFile(const std::string& path);

// The SHA-256 of the file (found ignoring case) in lower-case hex, or empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);

// The folder part of a path, up to and including its last '/' (empty without one).
std::string FolderOf(std::string_view path);

// A Windows path on a drive: a letter, ":" and "\" or "/" ("Z:\data\x.mdf").
bool IsDrivePath(std::string_view path);

// The number and text Windows gives for an errno when it cannot create a file.
std::pair<int, std::string> WindowsFileError(int error);

}  // namespace quenlor::testserver
