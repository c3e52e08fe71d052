// The --lang option, read ahead of the rest of the command line.
#include "platform/text/language_option.h"

namespace quenlor {

LanguageOption ReadLanguageOption(const std::vector<std::string>& arguments, bool (*takesValue)(std::string_view)) {
    LanguageOption option;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--lang") {
            option.value = i + 1 < arguments.size() ? arguments[++i] : std::string();
        } else if (!optionsEnded && argument.starts_with("--lang=")) {
            option.value = argument.substr(7);
        } else {
            option.others.push_back(argument);
            if (optionsEnded) continue;
            if (argument == "--") {
                optionsEnded = true;
            } else if (takesValue(argument) && i + 1 < arguments.size()) {
                option.others.push_back(arguments[++i]);
            }
        }
    }
    return option;
}

Language ChooseLanguage(const LanguageOption& option, Language environment) {
    if (option.value) {
        if (const std::optional<Language> named = LanguageNamed(*option.value)) return *named;
    }
    return environment;
}

}  // namespace quenlor
