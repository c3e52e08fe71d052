// The command line of `quenlor export`.
#include "app/cli/export_options.h"

#include "app/cli/export_command_texts.h"
#include "platform/text/language.h"

namespace quenlor::cli {

bool ExportOptionTakesValue(std::string_view argument) {
    return argument == "--to" || argument == "--table" || argument == "--lang" || argument == "--code-page";
}

ExportCommandLine ReadExportOptions(const std::vector<std::string>& arguments) {
    ExportCommandLine line;
    ExportCommandOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            line.help = true;
            return line;
        }
        if (!optionsEnded && argument == "--list") {
            options.list = true;
            continue;
        }
        if (!optionsEnded && argument == "--progress-lines") {
            options.progressLines = true;
            continue;
        }
        if (!optionsEnded && argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            if (!ExportOptionTakesValue(name)) {
                line.refusal = ExportCommandText::UnknownOption(name);
                return line;
            }
            std::string value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                line.refusal = ExportCommandText::OptionNeedsValue(name);
                return line;
            }
            if (value.empty()) {
                line.refusal = ExportCommandText::OptionNeedsValue(name);
                return line;
            }
            if (name == "--to") {
                if (options.folder) {
                    line.refusal = ExportCommandText::OptionTwice(name);
                    return line;
                }
                options.folder = value;
            } else if (name == "--table") {
                options.tables.push_back(value);
            } else if (name == "--code-page") {
                if (value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos || std::stoul(value) == 0) {
                    line.refusal = ExportCommandText::kCodePageRefused.str();
                    return line;
                }
                options.codePage = static_cast<unsigned>(std::stoul(value));
            } else {
                if (!LanguageNamed(value)) {
                    line.refusal = ExportCommandText::kLanguageRefused.str();
                    return line;
                }
                options.language = value;
            }
            continue;
        }
        if (!optionsEnded && argument.starts_with('-') && argument.size() > 1) {
            line.refusal = ExportCommandText::UnknownOption(argument);
            return line;
        }
        if (!options.dataFile.empty()) {
            line.refusal = ExportCommandText::kOneFile.str();
            return line;
        }
        options.dataFile = argument;
    }
    if (options.dataFile.empty()) {
        line.refusal = ExportCommandText::kNoFile.str();
        return line;
    }
    if (options.list && options.folder) {
        line.refusal = ExportCommandText::kListWritesNothing.str();
        return line;
    }
    if (options.list && options.progressLines) {
        line.refusal = ExportCommandText::kListHasNoProgress.str();
        return line;
    }
    line.options = std::move(options);
    return line;
}

}  // namespace quenlor::cli
