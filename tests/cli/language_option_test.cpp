// The --lang option read ahead of the rest of a command line, as each program's reader reads it.

#include "app/cli/language_option.h"
#include "app/cli/repair_options.h"
#include "platform/text/language_option.h"

#include <gtest/gtest.h>

namespace quenlor::cli {
namespace {

TEST(LanguageOption, ReadAsTheCommandLineReadsIt) {
    struct Row {
        std::string name;
        bool repair;  // the arguments after "repair", else the window program's
        std::vector<std::string> arguments;
        std::optional<std::string> value;
        std::vector<std::string> others;
        Language chosen;  // with an English environment
    };
    const Row rows[] = {
        {"none", false, {"-S", "db1"}, std::nullopt, {"-S", "db1"}, Language::English},
        {"its value apart", false, {"--lang", "zh", "--help"}, "zh", {"--help"}, Language::Chinese},
        {"its value after =", true, {"a.mdf", "--lang=zh"}, "zh", {"a.mdf"}, Language::Chinese},
        {"the last one", true, {"--lang=en", "--lang", "zh"}, "zh", {}, Language::Chinese},
        {"no value", false, {"-v", "--lang"}, "", {"-v"}, Language::English},
        {"a language it does not name", true, {"--lang", "fr"}, "fr", {}, Language::English},
        {"the value of another option", true, {"-d", "--lang", "zh", "--count-budget", "--lang=zh"}, std::nullopt,
         {"-d", "--lang", "zh", "--count-budget", "--lang=zh"}, Language::English},
        {"the value of the window's -S", false, {"-S", "--lang", "--login", "--lang"}, std::nullopt,
         {"-S", "--lang", "--login", "--lang"}, Language::English},
        {"a glued value takes nothing more", true, {"-Sdb1", "--lang", "zh"}, "zh", {"-Sdb1"}, Language::Chinese},
        {"after --", true, {"--", "--lang", "zh"}, std::nullopt, {"--", "--lang", "zh"}, Language::English},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LanguageOption option =
            ReadLanguageOption(row.arguments, row.repair ? RepairOptionTakesValue : WindowOptionTakesValue);
        EXPECT_EQ(option.value, row.value);
        EXPECT_EQ(option.others, row.others);
        EXPECT_EQ(ChooseLanguage(option, Language::English), row.chosen);
    }
}

}  // namespace
}  // namespace quenlor::cli
