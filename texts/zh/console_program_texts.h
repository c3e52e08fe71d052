#pragma once

// The texts of the Windows console program quenlor-cli.exe of its own (its repair speaks the
// texts of `quenlor repair`), and the refusals of Windows authentication's option -E.

#include <string_view>

namespace quenlor::zh::ConsoleProgramText {

// Without arguments, and for --help.
inline constexpr std::string_view kConsoleHelp =
    "用法：quenlor-cli.exe repair [选项]... 数据文件\n"
    "      quenlor-cli.exe export 数据文件 [--to 文件夹] [--table 表名]... [--list]\n"
    "      quenlor-cli.exe --help | --version\n"
    "\n"
    "Quenlor 的控制台程序：SQL Server 数据库（2000 至 2022）的日志丢失或损坏时，从主数据文件恢复数据库。\n"
    "它在控制台中修复，检查和步骤与窗口相同，可用于 PowerShell 远程会话（Enter-PSSession、Invoke-Command）、\n"
    "SSH、Server Core 和脚本。请在数据库服务器所在的计算机上运行，例如：\n"
    "quenlor-cli.exe repair -S . -U sa D:\\data\\sales.mdf\n"
    "\n"
    "选项、密码来源和退出状态见 quenlor-cli.exe repair --help。修复不了时，export 不经服务器从数据文件的副本读出各表\n"
    "（见 quenlor-cli.exe export --help）。\n"
    "窗口是同一文件夹中的 quenlor.exe。\n";

// A first argument that is no command of this program.
inline constexpr std::string_view kUnknownCommand =
    "quenlor-cli.exe：未知的命令；修复请用 quenlor-cli.exe repair，用法见 quenlor-cli.exe --help。\n"
    "窗口是同一文件夹中的 quenlor.exe。\n";

// A --lang that names neither language.
inline constexpr std::string_view kLanguageRefused = "quenlor-cli.exe：--lang 的参数只能是 zh 或 en。\n";

// -E (Windows authentication) with a login or a password source of its own.
inline constexpr std::string_view kTrustedWithLogin = "-E 以当前的 Windows 账户登录，不能同时指定 -U。";
inline constexpr std::string_view kTrustedWithPassword = "-E 不用密码，不能同时指定 -P。";

}  // namespace quenlor::zh::ConsoleProgramText
