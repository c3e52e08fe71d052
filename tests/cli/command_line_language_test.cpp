// The language each Linux program speaks, chosen by --lang, else QUENLOR_LANG, else the first of
// LC_ALL, LC_MESSAGES and LANG that is set: the programs run as child processes with the
// environment under control, each asked for its help.

#include "tests/support/program_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace quenlor {
namespace {

using testing::ProgramOptions;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Variables = std::vector<std::pair<std::string, std::string>>;

struct Answer {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with none of the variables that choose a language or a display but `set`.
Answer Speak(std::vector<std::string> argv, const Variables& set) {
    ProgramOptions options;
    options.argv = std::move(argv);
    options.unset = {"QUENLOR_LANG", "LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    options.set = set;
    Answer answer;
    answer.exitCode = testing::RunProgram(options, &answer.out, &answer.err).exitCode;
    return answer;
}

bool Ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The three ways in: the launcher's own help, the repair's, and the window program's.
struct Program {
    std::vector<std::string> before;  // the program and what comes before the language's options
    int refusedWith;                  // the exit status of a refused --lang
};

const Program kPrograms[] = {
    {{QUENLOR_PROGRAM}, 2},
    {{QUENLOR_PROGRAM, "repair"}, 3},
    {{QUENLOR_WINDOW_PROGRAM}, 2},
};

enum class Speaks { Chinese, English };

// An environment and the language's options, and the language they give.
struct Row {
    Variables environment;
    std::vector<std::string> options;
    Speaks speaks;
};

TEST(CommandLineLanguage, TheOptionThenQuenlorLangThenTheLocale) {
    const Row rows[] = {
        {{}, {}, Speaks::Chinese},
        {{{"LANG", "C"}}, {}, Speaks::Chinese},
        {{{"LANG", "POSIX"}}, {}, Speaks::Chinese},
        {{{"LANG", ""}}, {}, Speaks::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}}, {}, Speaks::Chinese},
        {{{"LANG", "en"}}, {}, Speaks::English},
        {{{"LANG", "en_US.UTF-8"}}, {}, Speaks::English},
        {{{"LANG", "en_GB@euro"}}, {}, Speaks::English},
        // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {}, Speaks::Chinese},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, {}, Speaks::English},
        {{{"LC_MESSAGES", "C"}, {"LANG", "en_US.UTF-8"}}, {}, Speaks::Chinese},
        {{{"LC_ALL", "POSIX"}, {"LC_MESSAGES", "en_US.UTF-8"}}, {}, Speaks::Chinese},
        // QUENLOR_LANG before the locale, when it names a language.
        {{{"QUENLOR_LANG", "en"}, {"LC_ALL", "zh_CN.UTF-8"}}, {}, Speaks::English},
        {{{"QUENLOR_LANG", "zh"}, {"LANG", "en_US.UTF-8"}}, {}, Speaks::Chinese},
        {{{"QUENLOR_LANG", "fr"}, {"LANG", "en_US.UTF-8"}}, {}, Speaks::English},
        {{{"QUENLOR_LANG", ""}, {"LANG", "en_US.UTF-8"}}, {}, Speaks::English},
        // --lang before everything.
        {{{"QUENLOR_LANG", "zh"}, {"LC_ALL", "zh_CN.UTF-8"}}, {"--lang", "en"}, Speaks::English},
        {{{"QUENLOR_LANG", "en"}}, {"--lang=zh"}, Speaks::Chinese},
        {{{"LANG", "en_US.UTF-8"}}, {"--lang", "ZH"}, Speaks::Chinese},
        {{}, {"--lang", "zh", "--lang=en"}, Speaks::English},
    };
    for (const Program& program : kPrograms) {
        for (const Row& row : rows) {
            std::vector<std::string> argv = program.before;
            argv.insert(argv.end(), row.options.begin(), row.options.end());
            argv.emplace_back("--help");
            const std::string what = ::testing::PrintToString(argv) + " " + ::testing::PrintToString(row.environment);
            const Answer answer = Speak(argv, row.environment);
            EXPECT_EQ(answer.exitCode, 0) << what << "\n" << answer.err;
            EXPECT_EQ(answer.err, "") << what;
            if (row.speaks == Speaks::English) {
                EXPECT_THAT(answer.out, StartsWith("Usage: ")) << what;
                // Not a character of Chinese, nor any other beyond ASCII.
                EXPECT_TRUE(Ascii(answer.out)) << what << "\n" << answer.out;
                EXPECT_THAT(answer.out, HasSubstr("--lang zh|en")) << what;
            } else {
                EXPECT_THAT(answer.out, StartsWith("用法：")) << what;
            }
        }
    }
}

// A --lang that names neither language is refused, as any bad option, in the environment's language.
TEST(CommandLineLanguage, AnUnknownLanguageIsRefusedInTheEnvironmentsLanguage) {
    const Row rows[] = {
        {{{"LANG", "en_US.UTF-8"}}, {"--lang", "fr"}, Speaks::English},
        {{{"QUENLOR_LANG", "en"}}, {"--lang="}, Speaks::English},
        {{}, {"--lang=de"}, Speaks::Chinese},
        {{{"LANG", "en_US.UTF-8"}, {"QUENLOR_LANG", "zh"}}, {"--lang", "english"}, Speaks::Chinese},
    };
    for (const Program& program : kPrograms) {
        for (const Row& row : rows) {
            std::vector<std::string> argv = program.before;
            argv.insert(argv.end(), row.options.begin(), row.options.end());
            argv.emplace_back("--help");
            const std::string what = ::testing::PrintToString(argv) + " " + ::testing::PrintToString(row.environment);
            const Answer answer = Speak(argv, row.environment);
            EXPECT_EQ(answer.exitCode, program.refusedWith) << what;
            EXPECT_EQ(answer.out, "") << what;
            EXPECT_THAT(answer.err, HasSubstr("--lang")) << what;
            if (row.speaks == Speaks::English) {
                EXPECT_TRUE(Ascii(answer.err)) << what << "\n" << answer.err;
            } else {
                EXPECT_FALSE(Ascii(answer.err)) << what << "\n" << answer.err;
            }
        }
    }
}

// The launcher hands --lang on to the window program with the rest of its command line.
TEST(CommandLineLanguage, TheWindowProgramStartedByTheLauncherSpeaksTheLanguageToo) {
    const Answer english = Speak({QUENLOR_PROGRAM, "-S", "db1", "--lang", "en", "-P", "Zq7secret"}, {});
    EXPECT_EQ(english.exitCode, 2);
    EXPECT_THAT(english.err, StartsWith("quenlor: "));
    EXPECT_TRUE(Ascii(english.err)) << english.err;
    const Answer chinese = Speak({QUENLOR_PROGRAM, "-S", "db1", "-P", "Zq7secret"}, {{"LANG", "en_US.UTF-8"}, {"QUENLOR_LANG", "zh"}});
    EXPECT_EQ(chinese.exitCode, 2);
    EXPECT_THAT(chinese.err, StartsWith("quenlor：不从命令行读取密码"));
}

}  // namespace
}  // namespace quenlor
