#pragma once

// The main window's own texts in English: its captions, labels and notes.

#include <string>
#include <string_view>

namespace quenlor::en::FormText {

inline constexpr std::string_view kAbout = "Quenlor: brings a SQL Server database whose log is lost back into service";
inline constexpr std::string_view kOpenFile = "Open MDF file";
inline constexpr std::string_view kParameters = "Connection";
inline constexpr std::string_view kServerName = "Server name";
inline constexpr std::string_view kUserName = "Login";
inline constexpr std::string_view kDatabaseName = "Database";
inline constexpr std::string_view kPassword = "Password";
inline constexpr std::string_view kCopyFirst = "Safety copy (recommended)";
inline constexpr std::string_view kNotes = "About this tool";
inline constexpr std::string_view kNoteBackUp = "1. Back up your data before using this tool: any data lost is your responsibility.";
inline constexpr std::string_view kNoteCare = "2. Use it with care.";
inline constexpr std::string_view kNoteWhat = "It repairs a database whose log is missing or damaged; some records may be lost.";

// A --lang on the window's command line that names neither language.
inline std::string LanguageRefused(std::string_view value) { return "--lang takes zh or en, not: " + std::string(value); }

}  // namespace quenlor::en::FormText
