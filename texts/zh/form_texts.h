#pragma once

// The main window's own texts in Chinese: its captions, labels and notes.

#include <string>
#include <string_view>

namespace quenlor::zh::FormText {

inline constexpr std::string_view kAbout = "Quenlor: 从主数据文件恢复丢失日志的 SQL Server 数据库";
inline constexpr std::string_view kOpenFile = "打开MDF文件";
inline constexpr std::string_view kParameters = "填写参数";
inline constexpr std::string_view kServerName = "服务器名称";
inline constexpr std::string_view kUserName = "用户名";
inline constexpr std::string_view kDatabaseName = "数据库名称";
inline constexpr std::string_view kPassword = "密码";
inline constexpr std::string_view kCopyFirst = "修复前复制数据文件（推荐）";
inline constexpr std::string_view kNotes = "软件说明";
inline constexpr std::string_view kNoteBackUp = "1.使用软件前,请备份数据,使用本软件导致的数据丢失则由使用者自行承担后果。";
inline constexpr std::string_view kNoteCare = "2.请慎重使用";
inline constexpr std::string_view kNoteWhat = "软件可以附加无日志、日志损坏、并对其进行修复,当中可能会造成记录丢失";

// A --lang on the window's command line that names neither language.
inline std::string LanguageRefused(std::string_view value) { return "--lang 只接受 zh 或 en，不接受：" + std::string(value); }

}  // namespace quenlor::zh::FormText
