// The --lang option of the program `quenlor`, read before anything else so that every text, the
// refusals of the command line included, is given in the language it names.
#pragma once

#include "platform/text/language.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::cli {

// What a command line says of its language.
struct LanguageOption {
    // The value of the last "--lang VALUE" or "--lang=VALUE"; empty when "--lang" ends the line.
    std::optional<std::string> value;
    // The arguments without the --lang options and their values.
    std::vector<std::string> others;
};

// Reads the --lang options among `arguments` (those after the program's name, or after "repair")
// as the command line's reader does: none after "--", and an option that takesValue is given the
// next argument as its value, whatever it is.
LanguageOption ReadLanguageOption(const std::vector<std::string>& arguments, bool (*takesValue)(std::string_view));

// Whether an argument of the window program is an option whose value is the next argument, as its
// command line (app/qt/command_line.cpp) reads them. (The repair's: RepairOptionTakesValue.)
bool WindowOptionTakesValue(std::string_view argument);

// The language of the run: the option's when it names one, else the environment's.
Language ChooseLanguage(const LanguageOption& option, Language environment);

}  // namespace quenlor::cli
