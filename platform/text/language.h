#pragma once

// The language of the run: Chinese or English, chosen once at start-up from the command line, the
// environment and the locale, and asked by every text.

#include <functional>
#include <optional>
#include <string_view>

namespace quenlor {

enum class Language { Chinese, English };

// The language every text of this process is given in; Chinese until start-up sets it.
Language RunLanguage();
void SetRunLanguage(Language language);

// "zh" or "en", in any case; nothing for any other name.
std::optional<Language> LanguageNamed(std::string_view name);

// English for a POSIX locale whose language is English ("en", "en_US.UTF-8", "en_GB@euro"),
// Chinese for any other, "C" and "POSIX" among them.
Language LanguageOfLocale(std::string_view locale);

// English for a Windows language identifier whose primary language is English.
Language LanguageOfUiLanguage(unsigned short languageId);

// What reads a variable of the environment: null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The language a run takes without an option that names one: QUENLOR_LANG when it names a
// language; else, on Linux, the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty,
// and on Windows the user's interface language (uiLanguage).
Language LanguageOfEnvironment(const EnvironmentReader& environment, std::optional<unsigned short> uiLanguage);

// The language of this process's environment, as above, with its real variables and, on Windows,
// GetUserDefaultUILanguage.
Language LanguageOfThisEnvironment();

}  // namespace quenlor
