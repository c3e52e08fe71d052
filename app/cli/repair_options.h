#pragma once

// The command line of `quenlor repair`: what it asks for, read without touching anything.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::cli {

// The exit statuses of `quenlor repair`.
inline constexpr int kExitProven = 0;      // repaired or attached, proven by the final checks
inline constexpr int kExitUnproven = 1;    // the run touched files or the server without that proof
inline constexpr int kExitUntouched = 2;   // stopped before anything was touched
inline constexpr int kExitUsage = 3;       // bad options, or no password source

struct RepairOptions {
    std::string server = "localhost";
    std::string login = "sa";
    std::optional<std::string> database;  // none: the name proposed from the file's name
    std::string dataFile;
    bool passwordFromStandardInput = false;  // -P -
    bool trustedConnection = false;          // -E: Windows authentication, no login or password
    bool safetyCopy = true;
    bool yes = false;
    bool dryRun = false;
    bool allowUpgrade = false;
    bool allowUnrecognisedHeader = false;
    bool inPlace = false;
    std::optional<std::string> finishCutShort;  // a run cut short: "continue" it or "undo" it
    // How long the tables' rows are counted before and after the repair check, each time, in
    // seconds; 0: the catalogue's counts only.
    std::optional<std::string> countBudget;
    // --lang: "zh" or "en" (in any case), as given; the program has set the run's language from it.
    std::optional<std::string> language;
    bool encrypt = false;                 // -N: an encrypted session required
    bool trustServerCertificate = false;  // -C: the certificate trusted without a check
    std::optional<std::string> caFile;    // --ca-file: the authorities the certificate is checked against
};

// What the command line says: the help, options to run with, or why it is refused. A refusal
// never repeats the value of an option or of an extra argument (it may be a password).
struct RepairCommandLine {
    bool help = false;
    std::optional<RepairOptions> options;
    std::string refusal;
};

// Reads the arguments after "repair". `environment` gives a variable's value (none when unset):
// SQLCMDSERVER and SQLCMDUSER are the defaults of -S and -U. A refusal is worded in the run's
// language, which the program chose first (see platform/text/language_option.h).
RepairCommandLine ReadRepairOptions(const std::vector<std::string>& arguments,
                                    const std::function<std::optional<std::string>(const std::string&)>& environment);

// The help text of `quenlor repair`, with the exit statuses, in the run's language.
std::string RepairHelpText();

// Whether an argument after "repair" is an option whose value is the next argument.
bool RepairOptionTakesValue(std::string_view argument);

}  // namespace quenlor::cli
