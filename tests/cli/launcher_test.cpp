// The program `quenlor` run as a user runs it, as a child process: the help and the version it
// answers itself, everything else left to the window program started in its place, what it says
// when the window program is not installed, and the libraries it loads (none of Qt).

#include "app/start/display_check.h"
#include "app/start/window_help.h"
#include "tests/support/program_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace quenlor {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kDisplayVariables = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
const std::string kSecret = "Zq7secret";
// As the programs give them in Chinese, the language of this process and of the programs it starts.
const std::string kWindowHelp(CommandLineText::kWindowHelp);
const std::string kNoDisplay(CommandLineText::kNoDisplay);

struct Answer {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Answer Invoke(const std::string& program, const std::vector<std::string>& arguments, bool display,
           std::vector<std::pair<std::string, std::string>> set = {}) {
    ProgramOptions options;
    options.argv = {program};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.unset = kDisplayVariables;
    if (display) set.emplace_back("QT_QPA_PLATFORM", "offscreen");
    options.set = std::move(set);
    Answer answer;
    answer.exitCode = testing::RunProgram(options, &answer.out, &answer.err).exitCode;
    return answer;
}

// The program alone in a folder of its own: installed without the window program.
class LauncherWithoutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("quenlor-launcher-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "bin");
        program = folder / "bin" / "quenlor";
        fs::copy_file(QUENLOR_PROGRAM, program);
        fs::permissions(program, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path program;
};

struct Case {
    std::vector<std::string> arguments;
    bool display;
    int exitCode;
    std::string out;           // exactly
    std::string errContains;   // empty: nothing on standard error
};

void Expect(const Answer& answer, const Case& row) {
    const std::string what = ::testing::PrintToString(row.arguments) + (row.display ? " with a display" : "");
    EXPECT_EQ(answer.exitCode, row.exitCode) << what << "\n" << answer.err;
    EXPECT_EQ(answer.out, row.out) << what;
    if (row.errContains.empty()) {
        EXPECT_EQ(answer.err, "") << what;
    } else {
        EXPECT_THAT(answer.err, HasSubstr(row.errContains)) << what;
    }
    EXPECT_THAT(answer.out + answer.err, Not(HasSubstr(kSecret))) << what;
}

TEST(Launcher, AnswersAsTheWindowProgramDoes) {
    const std::string version = VersionLine(QUENLOR_VERSION);
    const Case rows[] = {
        // Answered by `quenlor` itself.
        {{"--version"}, false, 0, version, ""},
        {{"-v"}, true, 0, version, ""},
        {{"--help"}, false, 0, kWindowHelp, ""},
        {{"-h"}, true, 0, kWindowHelp, ""},
        {{}, false, 3, "", kNoDisplay},
        {{"backup.mdf"}, false, 3, "", kNoDisplay},
        // Answered by the window program started in its place.
        {{"-S", "db1,1433", "--version"}, false, 0, version, ""},
        {{"-U", "sa", "--help"}, false, 0, kWindowHelp, ""},
        {{"-S", "db1", "-P", kSecret}, false, 2, "", "不从命令行读取密码"},
        {{"--password=" + kSecret}, true, 2, "", "不从命令行读取密码"},
        {{"-S"}, false, 2, "", "命令行有误"},
        {{"--no-such-option"}, false, 3, "", kNoDisplay},
        {{"-S", "db1", "-U", "sa"}, false, 3, "", kNoDisplay},
    };
    for (const Case& row : rows) Expect(Invoke(QUENLOR_PROGRAM, row.arguments, row.display), row);
}

TEST(Launcher, TheWindowProgramStartedDirectlyChecksAsWell) {
    const Case rows[] = {
        {{"--version"}, false, 0, VersionLine(QUENLOR_VERSION), ""},
        {{"-P", kSecret}, false, 2, "", "不从命令行读取密码"},
        {{}, false, 3, "", kNoDisplay},
        {{"-S", "db1"}, false, 3, "", kNoDisplay},
    };
    for (const Case& row : rows) Expect(Invoke(QUENLOR_WINDOW_PROGRAM, row.arguments, row.display), row);
}

TEST_F(LauncherWithoutWindow, TheCommandLineWorksAndTheWindowIsSaidToBeMissing) {
    const Case rows[] = {
        {{"--version"}, false, 0, VersionLine(QUENLOR_VERSION), ""},
        {{"--help"}, true, 0, kWindowHelp, ""},
        {{}, false, 3, "", kNoDisplay},
        {{"-S", "db1"}, false, 3, "", kNoDisplay},
        {{}, true, 3, "", "没有安装窗口程序"},
        {{"-S", "db1", "-P", kSecret}, true, 3, "", "没有安装窗口程序"},
    };
    for (const Case& row : rows) Expect(Invoke(program, row.arguments, row.display), row);

    const Answer help = Invoke(program, {"repair", "--help"}, false);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("用法：quenlor repair"));
}

// The dynamic loader's list of what each program loads (as ldd shows it).
TEST(Launcher, LoadsNoPartOfQt) {
    struct Row {
        std::string program;
        bool qt;
    };
    const Row rows[] = {{QUENLOR_PROGRAM, false}, {QUENLOR_WINDOW_PROGRAM, true}};
    for (const Row& row : rows) {
        const Answer loaded = Invoke(row.program, {"repair", "--help"}, false, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
        EXPECT_EQ(loaded.exitCode, 0) << row.program;
        EXPECT_THAT(loaded.out, HasSubstr("libc.so")) << row.program;
        if (row.qt) {
            EXPECT_THAT(loaded.out, HasSubstr("libQt6Widgets")) << row.program;
        } else {
            EXPECT_THAT(loaded.out, Not(HasSubstr("libQt"))) << row.program;
            EXPECT_THAT(loaded.out, HasSubstr("libodbc")) << row.program;
        }
    }
}

}  // namespace
}  // namespace quenlor
