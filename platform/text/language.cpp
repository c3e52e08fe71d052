// The language of the run, and how the environment chooses it.

#include "platform/text/language.h"

#include "platform/text/ascii_case.h"

#include <atomic>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quenlor {

namespace {

std::atomic<Language> runLanguage{Language::Chinese};

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

Language RunLanguage() {
    return runLanguage.load(std::memory_order_relaxed);
}

void SetRunLanguage(Language language) {
    runLanguage.store(language, std::memory_order_relaxed);
}

std::optional<Language> LanguageNamed(std::string_view name) {
    if (EqualIgnoringCase(name, "zh")) return Language::Chinese;
    if (EqualIgnoringCase(name, "en")) return Language::English;
    return std::nullopt;
}

Language LanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    return language == "en" ? Language::English : Language::Chinese;
}

Language LanguageOfUiLanguage(unsigned short languageId) {
    constexpr unsigned short kPrimaryLanguageMask = 0x3ff, kEnglish = 0x09;
    return (languageId & kPrimaryLanguageMask) == kEnglish ? Language::English : Language::Chinese;
}

Language LanguageOfEnvironment(const EnvironmentReader& environment, std::optional<unsigned short> uiLanguage) {
    if (const char* named = environment("QUENLOR_LANG"); IsSet(named)) {
        if (const std::optional<Language> language = LanguageNamed(named)) return *language;
    }
    if (uiLanguage) return LanguageOfUiLanguage(*uiLanguage);
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* locale = environment(variable); IsSet(locale)) return LanguageOfLocale(locale);
    }
    return Language::Chinese;
}

Language LanguageOfThisEnvironment() {
    const EnvironmentReader environment = [](const char* name) -> const char* { return std::getenv(name); };
#ifdef _WIN32
    return LanguageOfEnvironment(environment, GetUserDefaultUILanguage());
#else
    return LanguageOfEnvironment(environment, std::nullopt);
#endif
}

}  // namespace quenlor
