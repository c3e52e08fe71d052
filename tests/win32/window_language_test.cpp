// The window's language on Windows: its command line, then QUENLOR_LANG, then the user's interface
// language, which Wine takes from the prefix's locale; QUENLOR_PREFIX_LANGUAGE names the one this
// run is under.

#include "app/win32/start_up.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace quenlor {
namespace {

Language PrefixLanguage() {
    const char* named = std::getenv("QUENLOR_PREFIX_LANGUAGE");
    const std::optional<Language> language = LanguageNamed(named ? named : "");
    if (!language) throw Exception("QUENLOR_PREFIX_LANGUAGE names no language.");
    return *language;
}

// Sets a variable of this process's environment for the life of the object ("" leaves it unset).
class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
        Set(value);
    }
    ~EnvironmentVariable() { Set(""); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void Set(const std::string& value) { _putenv((name_ + "=" + value).c_str()); }
    std::string name_;
};

TEST(WindowLanguage, TheCommandLineThenQuenlorLangThenTheInterfaceLanguage) {
    const Language prefix = PrefixLanguage();
    EXPECT_EQ(LanguageOfUiLanguage(GetUserDefaultUILanguage()), prefix);
    struct Case {
        const char* quenlorLang;
        const char* posixLang;  // no part in the choice on Windows
        std::vector<std::string> arguments;
        std::optional<Language> expected;  // none: the prefix's
    };
    const Case cases[] = {
        {"", "", {}, std::nullopt},
        {"", "en_US.UTF-8", {}, std::nullopt},
        {"", "zh_CN.UTF-8", {"-S", "host"}, std::nullopt},
        {"en", "", {}, Language::English},
        {"zh", "en_US.UTF-8", {}, Language::Chinese},
        {"EN", "", {}, Language::English},
        {"fr", "", {}, std::nullopt},
        {"zh", "", {"--lang", "en"}, Language::English},
        {"en", "", {"--lang=zh"}, Language::Chinese},
        {"", "", {"-S", "host", "--lang", "en"}, Language::English},
    };
    for (const Case& c : cases) {
        const EnvironmentVariable quenlorLang("QUENLOR_LANG", c.quenlorLang), lang("LANG", c.posixLang);
        EXPECT_EQ(WindowLanguage(c.arguments), c.expected.value_or(prefix))
            << "QUENLOR_LANG=" << c.quenlorLang << " LANG=" << c.posixLang << " arguments: " << c.arguments.size();
    }
}

TEST(WindowLanguage, ALangThatNamesNeitherIsRefusedInTheEnvironmentsLanguage) {
    const Language prefix = PrefixLanguage();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--lang", "fr"}, {"--lang"}, {"--lang="}}) {
        try {
            WindowLanguage(arguments);
            ADD_FAILURE() << "accepted " << arguments.back();
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind("--lang ", 0), 0u) << error.what();
            EXPECT_EQ(RunLanguage(), prefix);
        }
    }
    SetRunLanguage(Language::Chinese);
}

}  // namespace
}  // namespace quenlor
