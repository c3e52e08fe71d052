#pragma once

// The texts of the Windows console program quenlor-cli.exe of its own (its repair speaks the
// texts of `quenlor repair`), and the refusals of Windows authentication's option -E.

#include <string_view>

namespace quenlor::en::ConsoleProgramText {

// Without arguments, and for --help.
inline constexpr std::string_view kConsoleHelp =
    "Usage: quenlor-cli.exe repair [OPTION]... DATAFILE\n"
    "       quenlor-cli.exe export DATAFILE [--to FOLDER] [--table NAME]... [--list]\n"
    "       quenlor-cli.exe --help | --version\n"
    "\n"
    "The console program of Quenlor: when a SQL Server database's (2000 to 2022) log file is lost or\n"
    "damaged, it brings the database back into service from its primary data file. It repairs in the\n"
    "console with the same checks and steps as the window, for PowerShell remoting (Enter-PSSession,\n"
    "Invoke-Command), SSH, Server Core and scripts. Run it on the database server's own machine, for example:\n"
    "quenlor-cli.exe repair -S . -U sa D:\\data\\sales.mdf\n"
    "\n"
    "The options, where the password comes from and the exit statuses: quenlor-cli.exe repair --help.\n"
    "Where no repair gets past, export reads the tables out of a copy of the data file without a server\n"
    "(quenlor-cli.exe export --help).\n"
    "The window is quenlor.exe, in the same folder.\n";

// A first argument that is no command of this program.
inline constexpr std::string_view kUnknownCommand =
    "quenlor-cli.exe: unknown command; to repair, use quenlor-cli.exe repair (see quenlor-cli.exe --help).\n"
    "The window is quenlor.exe, in the same folder.\n";

// A --lang that names neither language.
inline constexpr std::string_view kLanguageRefused = "quenlor-cli.exe: --lang takes zh or en.\n";

// -E (Windows authentication) with a login or a password source of its own.
inline constexpr std::string_view kTrustedWithLogin = "-E logs in as the current Windows account: -U cannot be given with it.";
inline constexpr std::string_view kTrustedWithPassword = "-E takes no password: -P cannot be given with it.";

}  // namespace quenlor::en::ConsoleProgramText
