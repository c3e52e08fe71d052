#pragma once

// The main window's own texts in English: its captions, labels and notes.

#include <string>
#include <string_view>

namespace quenlor::en::FormText {

inline constexpr std::string_view kAbout = "Quenlor: brings back a SQL Server database whose log is lost, from its primary data file";
inline constexpr std::string_view kOpenFile = "Open MDF file";
inline constexpr std::string_view kParameters = "Connection";
inline constexpr std::string_view kServerName = "Server name";
inline constexpr std::string_view kUserName = "Login";
inline constexpr std::string_view kDatabaseName = "Database";
inline constexpr std::string_view kPassword = "Password";
inline constexpr std::string_view kCopyFirst = "Copy the data file first (recommended)";
inline constexpr std::string_view kNotes = "About this tool";
inline constexpr std::string_view kNoteBackUp =
    "1. Back up your data before you use this tool: data lost through its use is the user's own responsibility.";
inline constexpr std::string_view kNoteCare = "2. Use it with care.";
inline constexpr std::string_view kNoteWhat =
    "It attaches a database whose log is missing or damaged, and repairs it; records may be lost on the way.";

// A --lang on the window's command line that names neither language.
inline std::string LanguageRefused(std::string_view value) { return "--lang takes zh or en, not: " + std::string(value); }

}  // namespace quenlor::en::FormText
