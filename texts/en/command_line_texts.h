#pragma once

// The texts of the Linux programs' command lines: `quenlor repair` (its help, refusals and
// questions on the terminal), the launcher `quenlor` and the window program's own command line.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::en::CommandLineText {

// The help of `quenlor repair`, with the exit statuses.
inline constexpr std::string_view kRepairHelp =
    "Usage: quenlor repair [OPTION]... DATAFILE\n"
    "\n"
    "Repair a SQL Server database (2000 to 2022) on a terminal: when its log file is lost or damaged,\n"
    "bring the database back into service from its primary data file (.mdf). It makes the same checks\n"
    "and takes the same steps as the window, without a graphical desktop. Run it on the database\n"
    "server's own machine, for example:\n"
    "sudo -u mssql quenlor repair -S localhost -U sa /var/opt/mssql/data/sales.mdf\n"
    "\n"
    "Options:\n"
    "  -S, --server SERVER[,PORT]     the server (default: SQLCMDSERVER, else localhost)\n"
    "  -U, --login LOGIN              the SQL Server login (default: SQLCMDUSER, else sa)\n"
    "  -d, --database NAME            the database name (default: from the file name, as in the window)\n"
    "  -P -                           read the password from one line of standard input\n"
    "  -E, --trusted-connection       Windows authentication (a trusted connection): log in as the\n"
    "                                 current account, without login or password\n"
    "      --no-copy                  no safety copy first (default: the copy DATAFILE.before-repair)\n"
    "      --yes                      follow the repair plan without asking (REPAIR_ALLOW_DATA_LOSS may\n"
    "                                 delete data)\n"
    "      --dry-run                  only log in, check and show the repair plan: no file moves, nothing\n"
    "                                 changes on the server\n"
    "      --allow-upgrade            repair even when the server will upgrade the data file (the upgrade\n"
    "                                 cannot be undone, and the data file is then always copied first)\n"
    "      --allow-unrecognised-header  repair even when the data file's header is not recognised\n"
    "      --in-place                 answer yes when asked whether to go on in place\n"
    "      --count-budget SECONDS     how long to count the tables' rows before the repair check and\n"
    "                                 after it, each time (default 120; 0: the catalogue's counts only)\n"
    "      --finish-cut-short continue|undo\n"
    "                                 a repair cut short: continue puts back the files the server did not\n"
    "                                 change, or finishes the repair; undo detaches the database it made\n"
    "                                 from the server and puts the files back, and repairs nothing\n"
    "      --lang zh|en               the language of the output: zh Chinese, en English (default:\n"
    "                                 QUENLOR_LANG, else the locale)\n"
    "  -N, --encrypt                  require an encrypted session: a server that leaves it unencrypted\n"
    "                                 after the login is refused before anything else is sent\n"
    "  -C, --trust-server-certificate trust the server's certificate without checking it (the default on\n"
    "                                 the server's own machine; another host's is checked against the\n"
    "                                 system's authorities and its name)\n"
    "      --ca-file FILE             check the server's certificate against the authorities in FILE (PEM)\n"
    "  -h, --help                     show this help and exit\n"
    "\n"
    "The password comes from, in this order: -P - (one line of standard input), the environment variable\n"
    "SQLCMDPASSWORD, a prompt on the terminal (without echo). It is never taken from the command line\n"
    "(-P PASSWORD and --password=PASSWORD are refused).\n"
    "\n"
    "Before the repair, the plan is shown (the files to move, the statements in the order they are sent)\n"
    "and the terminal asks \"Continue the repair? [y/N]\"; without a terminal, --yes is needed. Ctrl-C\n"
    "during the repair check asks whether to stop the check; at any other moment, Ctrl-C, SIGTERM and\n"
    "SIGHUP end the program only once this repair has ended. The result and the run report's path go to\n"
    "standard output, the steps and all other messages to standard error.\n"
    "\n"
    "Exit status:\n"
    "  0  repaired or attached, and the final checks proved the database back in service\n"
    "     (--dry-run: the repair plan was shown)\n"
    "  1  the repair started but ended without that proof (see what the run report lists as not done),\n"
    "     a stop after files had moved included\n"
    "  2  stopped before any file or the server was changed (login, server check, file check, plan not\n"
    "     confirmed, a question answered no)\n"
    "  3  bad command line or unsuitable environment (unknown option, a password on the command line, no\n"
    "     password source)\n";

// A refused command line of `quenlor repair`: why, and where the usage is.
inline std::string RepairRefused(std::string_view reason) {
    return "quenlor repair: " + std::string(reason) + " See quenlor repair --help.";
}
inline constexpr std::string_view kPasswordOnCommandLine =
    "the password is never read from the command line (it would stay in the shell's history and in the "
    "process list); use -P - (standard input), SQLCMDPASSWORD or the prompt on the terminal.";
inline constexpr std::string_view kPasswordValueMissing = "-P needs a value (only -P - is accepted).";
inline std::string ValueMissing(std::string_view option) { return std::string(option) + " needs a value."; }
inline std::string ValueEmpty(std::string_view option) { return "the value of " + std::string(option) + " cannot be empty."; }
inline std::string UnknownOption(std::string_view option) { return "unknown option " + std::string(option) + "."; }
inline constexpr std::string_view kTrustAndCaFile =
    "--trust-server-certificate and --ca-file contradict each other: give one of them.";
inline constexpr std::string_view kFinishCutShortValue = "--finish-cut-short takes continue or undo.";
inline constexpr std::string_view kCountBudgetValue = "--count-budget takes a whole number of seconds from 0 to 86400.";
inline constexpr std::string_view kRepairLanguageValue = "--lang takes zh or en.";
inline constexpr std::string_view kNoDataFileGiven = "no data file given.";
inline std::string TooManyDataFiles(std::size_t extra) {
    return "only one data file can be given (" + std::to_string(extra) + (extra == 1 ? " argument" : " arguments") +
           " too many).";
}

// What `quenlor repair` says before the run about the password and the data file.
inline constexpr std::string_view kRepairProgram = "quenlor repair: ";
inline constexpr std::string_view kPasswordPrompt = "Password: ";
inline constexpr std::string_view kNoPasswordSource =
    "no password: no -P -, no SQLCMDPASSWORD, and no terminal to type one on.";
inline constexpr std::string_view kNoPasswordOnInput = "-P -: standard input gave no password.";
inline constexpr std::string_view kNoPasswordTyped = "no password typed.";
// Followed by the data file's path.
inline constexpr std::string_view kNoDataFile = "Data file not found; the repair stopped and nothing was changed: ";

// The terminal as the run's front: the questions and their answers.
inline constexpr std::string_view kConfirmPlan = "Continue the repair? [y/N] ";
inline constexpr std::string_view kConfirmStop = "Stop the check? [y/N] ";
inline constexpr std::string_view kPlanNotConfirmed = "Repair plan not confirmed: the repair stopped, nothing was changed.";
inline constexpr std::string_view kNoTerminalForPlan =
    "No terminal to confirm the repair plan on: the repair stopped, nothing was changed. Once you have "
    "checked the plan, run again with --yes.";
inline constexpr std::string_view kCopyRequired =
    "The server will upgrade the data file: this repair copies the data file first (whatever --no-copy says).";
// After the question's "[y/N] n": no terminal, and the option that would have answered yes (if any).
inline std::string NoTerminalToAnswer(std::string_view option) {
    return " (no terminal" + (option.empty() ? std::string() : "; add " + std::string(option)) + ")";
}
// After the question's "[y/N] y": the option that answered it (if any).
inline std::string AnsweredBy(std::string_view option) {
    return option.empty() ? std::string() : " (" + std::string(option) + ")";
}

// The window program's help, which the launcher gives too.
inline constexpr std::string_view kWindowHelp =
    "Usage: quenlor [-S SERVER[,PORT]] [-U LOGIN]\n"
    "       quenlor --help | --version\n"
    "\n"
    "Quenlor: when the log of a SQL Server database (2000 to 2022) is lost or damaged, bring the\n"
    "database back into service from its primary data file.\n"
    "Opens the window; run it on the database server's own machine.\n"
    "\n"
    "Options:\n"
    "  -S, --server SERVER[,PORT]  fill in the server name in the window\n"
    "  -U, --login LOGIN           fill in the login in the window\n"
    "      --lang zh|en            the language of the window and its messages: zh Chinese, en English\n"
    "                              (default: QUENLOR_LANG, else the locale)\n"
    "  -h, --help                  show this help and exit\n"
    "  -v, --version               show the version and exit\n"
    "\n"
    "The password is typed in the window only, never read from the command line.\n"
    "Without a graphical desktop (over SSH, for example), repair on a terminal with quenlor repair;\n"
    "see quenlor repair --help.\n";

// The window program's refusals of its command line.
inline constexpr std::string_view kWindowPasswordRefused =
    "quenlor: the password is never read from the command line; type it in the window.\n";
// Around the reason Qt's parser gives.
inline constexpr std::string_view kWindowCommandLineWrong = "quenlor: bad command line (";
inline constexpr std::string_view kWindowCommandLineWrongEnd = ")\n";
inline constexpr std::string_view kWindowLanguageRefused = "quenlor: bad command line (--lang takes zh or en)\n";

// Without a display, the window cannot be shown.
inline constexpr std::string_view kNoDisplay =
    "quenlor: the window needs a graphical desktop, and none was found (neither DISPLAY nor WAYLAND_DISPLAY\n"
    "is set). Without a desktop (over SSH, for example), repair on a terminal with quenlor repair;\n"
    "see quenlor repair --help.\n";

// The launcher cannot start the window program at `where`.
inline std::string WindowProgramNotInstalled(std::string_view where) {
    return "quenlor: the window program is not installed (" + std::string(where) +
           " not found; the package quenlor installs it).\n"
           "To repair on a terminal, use quenlor repair; see quenlor repair --help.\n";
}
inline std::string WindowProgramNotStarted(std::string_view where, std::string_view reason) {
    return "quenlor: cannot start the window program " + std::string(where) + ": " + std::string(reason) +
           "\nTo repair on a terminal, use quenlor repair; see quenlor repair --help.\n";
}

}  // namespace quenlor::en::CommandLineText
