// The language a run takes from its environment: QUENLOR_LANG when it names one, else on Linux the
// first of LC_ALL, LC_MESSAGES and LANG that is set, else on Windows the user's interface language.

#include "platform/text/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quenlor {
namespace {

TEST(Language, OfTheEnvironment) {
    constexpr unsigned short kEnglishUs = 0x0409, kChineseSimplified = 0x0804;
    struct Row {
        std::map<std::string, std::string> environment;
        std::optional<unsigned short> uiLanguage;  // none: Linux
        Language language;
    };
    const Row rows[] = {
        {{}, std::nullopt, Language::Chinese},
        {{{"LANG", "C"}}, std::nullopt, Language::Chinese},
        {{{"LANG", "POSIX"}}, std::nullopt, Language::Chinese},
        {{{"LANG", ""}}, std::nullopt, Language::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}}, std::nullopt, Language::Chinese},
        {{{"LANG", "en"}}, std::nullopt, Language::English},
        {{{"LANG", "en_US.UTF-8"}}, std::nullopt, Language::English},
        {{{"LANG", "en_GB@euro"}}, std::nullopt, Language::English},
        {{{"LANG", "english"}}, std::nullopt, Language::Chinese},
        {{{"LANG", "de_DE.UTF-8"}}, std::nullopt, Language::Chinese},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}}, std::nullopt, Language::Chinese},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, std::nullopt, Language::English},
        {{{"LC_MESSAGES", "C"}, {"LANG", "en_US.UTF-8"}}, std::nullopt, Language::Chinese},
        {{{"LC_MESSAGES", ""}, {"LANG", "en_GB.UTF-8"}}, std::nullopt, Language::English},
        {{{"QUENLOR_LANG", "en"}, {"LC_ALL", "zh_CN.UTF-8"}}, std::nullopt, Language::English},
        {{{"QUENLOR_LANG", "ZH"}, {"LANG", "en_US.UTF-8"}}, std::nullopt, Language::Chinese},
        {{{"QUENLOR_LANG", "fr"}, {"LANG", "en_US.UTF-8"}}, std::nullopt, Language::English},
        {{{"QUENLOR_LANG", ""}, {"LANG", "C"}}, std::nullopt, Language::Chinese},
        // Windows: the interface language, not the locale's variables.
        {{{"LANG", "zh_CN.UTF-8"}}, kEnglishUs, Language::English},
        {{{"LANG", "en_US.UTF-8"}}, kChineseSimplified, Language::Chinese},
        {{{"QUENLOR_LANG", "zh"}}, kEnglishUs, Language::Chinese},
    };
    for (const Row& row : rows) {
        const EnvironmentReader environment = [&](const char* name) -> const char* {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(LanguageOfEnvironment(environment, row.uiLanguage), row.language)
            << ::testing::PrintToString(row.environment) << " " << row.uiLanguage.value_or(0);
    }
}

TEST(Language, Named) {
    EXPECT_EQ(LanguageNamed("zh"), Language::Chinese);
    EXPECT_EQ(LanguageNamed("EN"), Language::English);
    for (const char* name : {"", "fr", "zh_CN", "english", "e"}) EXPECT_EQ(LanguageNamed(name), std::nullopt) << name;
}

}  // namespace
}  // namespace quenlor
