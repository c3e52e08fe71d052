#pragma once

// The --lang option of a command line, read before anything else so that every text, the
// command line's own refusals included, is given in the language it names.

#include "platform/text/language.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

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

// The language of the run: the option's when it names one, else the environment's.
Language ChooseLanguage(const LanguageOption& option, Language environment);

}  // namespace quenlor
