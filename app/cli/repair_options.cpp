// The command line of `quenlor repair`, read into its options or refused with the reason.
#include "app/cli/repair_options.h"

#include "app/cli/console_program_texts.h"
#include "app/start/command_line_texts.h"
#include "platform/text/language.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quenlor::cli {

namespace {

std::string Refusal(const std::string& reason) {
    return CommandLineText::RepairRefused(reason);
}

// An option's name as it may be repeated: without what follows "=", and a short option
// without the letters glued to it.
std::string NameOf(std::string_view argument) {
    if (argument.starts_with("--")) return std::string(argument.substr(0, argument.find('=')));
    return std::string(argument.substr(0, 2));
}

struct ValueOption {
    char shortName;
    std::string_view longName;
    std::optional<std::string> RepairOptions::*optional;
    std::string RepairOptions::*text;
};

const std::array<ValueOption, 7> kValueOptions = {{
    {'S', "--server", nullptr, &RepairOptions::server},
    {'U', "--login", nullptr, &RepairOptions::login},
    {'d', "--database", &RepairOptions::database, nullptr},
    {'\0', "--finish-cut-short", &RepairOptions::finishCutShort, nullptr},
    {'\0', "--count-budget", &RepairOptions::countBudget, nullptr},
    {'\0', "--lang", &RepairOptions::language, nullptr},
    {'\0', "--ca-file", &RepairOptions::caFile, nullptr},
}};

struct FlagOption {
    std::string_view longName;
    bool RepairOptions::*flag;
    bool value;
};

const std::array<FlagOption, 10> kFlagOptions = {{
    {"--no-copy", &RepairOptions::safetyCopy, false},
    {"--yes", &RepairOptions::yes, true},
    {"--dry-run", &RepairOptions::dryRun, true},
    {"--allow-upgrade", &RepairOptions::allowUpgrade, true},
    {"--allow-unrecognised-header", &RepairOptions::allowUnrecognisedHeader, true},
    {"--in-place", &RepairOptions::inPlace, true},
    {"--encrypt", &RepairOptions::encrypt, true},
    {"-N", &RepairOptions::encrypt, true},
    {"--trust-server-certificate", &RepairOptions::trustServerCertificate, true},
    {"-C", &RepairOptions::trustServerCertificate, true},
}};

}  // namespace

std::string RepairHelpText() {
    return CommandLineText::kRepairHelp.str();
}

bool RepairOptionTakesValue(std::string_view argument) {
    if (argument == "-P" || argument == "--password") return true;
    return std::any_of(kValueOptions.begin(), kValueOptions.end(), [&](const ValueOption& option) {
        return argument == option.longName || (option.shortName != '\0' && argument.size() == 2 &&
                                               argument[0] == '-' && argument[1] == option.shortName);
    });
}

RepairCommandLine ReadRepairOptions(const std::vector<std::string>& arguments,
                                    const std::function<std::optional<std::string>(const std::string&)>& environment) {
    RepairOptions options;
    if (const auto server = environment("SQLCMDSERVER"); server && !server->empty()) options.server = *server;
    if (const auto login = environment("SQLCMDUSER"); login && !login->empty()) options.login = *login;

    RepairCommandLine line;
    std::vector<std::string> files;
    bool optionsEnded = false;
    bool loginGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            line.help = true;
            return line;
        }
        // The password: only "-" (standard input) is taken as its value.
        if (argument.starts_with("-P") || NameOf(argument) == "--password") {
            std::optional<std::string> value;
            if (argument == "-P" || argument == "--password") {
                if (i + 1 < arguments.size()) value = arguments[++i];
            } else if (argument.starts_with("-P")) {
                value = argument.substr(2);
            } else {
                value = argument.substr(argument.find('=') + 1);
            }
            if (value != "-") {
                line.refusal = Refusal(value ? CommandLineText::kPasswordOnCommandLine.str()
                                             : CommandLineText::kPasswordValueMissing.str());
                return line;
            }
            options.passwordFromStandardInput = true;
            continue;
        }
        if (argument == "-E" || argument == "--trusted-connection") {
            options.trustedConnection = true;
            continue;
        }
        bool known = false;
        for (const ValueOption& option : kValueOptions) {
            const std::string shortName = std::string("-") + option.shortName;
            std::optional<std::string> value;
            const bool hasShortName = option.shortName != '\0';
            if ((hasShortName && argument == shortName) || argument == option.longName) {
                if (i + 1 >= arguments.size()) {
                    line.refusal = Refusal(CommandLineText::ValueMissing(argument));
                    return line;
                }
                value = arguments[++i];
            } else if (hasShortName && argument.starts_with(shortName) && !argument.starts_with("--")) {
                value = argument.substr(2);
            } else if (argument.starts_with(std::string(option.longName) + "=")) {
                value = argument.substr(option.longName.size() + 1);
            } else {
                continue;
            }
            if (value->empty()) {
                line.refusal = Refusal(CommandLineText::ValueEmpty(NameOf(argument)));
                return line;
            }
            // Refused where it stands, as any other bad option; the language was chosen before.
            if (option.optional == &RepairOptions::language && !LanguageNamed(*value)) {
                line.refusal = Refusal(CommandLineText::kRepairLanguageValue.str());
                return line;
            }
            if (option.optional) options.*option.optional = *value;
            if (option.text) options.*option.text = *value;
            if (option.text == &RepairOptions::login) loginGiven = true;
            known = true;
            break;
        }
        for (const FlagOption& option : kFlagOptions) {
            if (known || argument != option.longName) continue;
            options.*option.flag = option.value;
            known = true;
        }
        if (!known) {
            line.refusal = Refusal(CommandLineText::UnknownOption(NameOf(argument)));
            return line;
        }
    }
    if (options.finishCutShort && *options.finishCutShort != "continue" && *options.finishCutShort != "undo") {
        line.refusal = Refusal(CommandLineText::kFinishCutShortValue.str());
        return line;
    }
    if (options.countBudget && (options.countBudget->size() > 5 ||
                                options.countBudget->find_first_not_of("0123456789") != std::string::npos ||
                                std::stoi(*options.countBudget) > 86400)) {
        line.refusal = Refusal(CommandLineText::kCountBudgetValue.str());
        return line;
    }
    if (options.trustServerCertificate && options.caFile) {
        line.refusal = Refusal(CommandLineText::kTrustAndCaFile.str());
        return line;
    }
    if (options.trustedConnection && (loginGiven || options.passwordFromStandardInput)) {
        line.refusal = Refusal(loginGiven ? ConsoleProgramText::kTrustedWithLogin.str()
                                          : ConsoleProgramText::kTrustedWithPassword.str());
        return line;
    }
    if (files.empty()) {
        line.refusal = Refusal(CommandLineText::kNoDataFileGiven.str());
        return line;
    }
    if (files.size() > 1) {
        line.refusal = Refusal(CommandLineText::TooManyDataFiles(files.size() - 1));
        return line;
    }
    options.dataFile = files.front();
    line.options = std::move(options);
    return line;
}

}  // namespace quenlor::cli
