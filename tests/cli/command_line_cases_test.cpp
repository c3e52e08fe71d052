// The command line's shared cases (command_line_cases.h) through `quenlor repair` on Linux: the
// built program as a child process without a display, against the stand-in, with real files.

#include "tests/cli/command_line_cases.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/program_session.h"
#include "tests/support/test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace quenlor {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = Read(entry.path());
    return files;
}

TEST(CommandLineCases, EachCaseEndsWithItsStatusAndItsWords) {
    for (const testing::CommandLineCase& c : testing::CommandLineCases()) {
        SCOPED_TRACE(c.name);
        testing::TestServerOptions serverOptions;
        if (c.later) serverOptions.extraArgs = testing::kLaterServer;
        testing::TestServer server(serverOptions);
        const fs::path data = fs::path(server.Folder()) / "data";
        fs::create_directories(data);
        const fs::path dataFile = data / "sales_Data.mdf";
        if (!c.dataFileMissing) {
            std::ofstream(dataFile, std::ios::binary)
                << testing::DataFileBytes({.version = c.fileVersion, .createVersion = c.fileVersion, .cleanlyShutDown = false});
        }
        std::ofstream(data / "sales_log.ldf", std::ios::binary) << "damaged log";
        const auto before = FilesIn(data);

        testing::ProgramOptions options;
        options.argv = {QUENLOR_PROGRAM, "repair", "-S", server.Address(), "-U", server.Login()};
        options.argv.insert(options.argv.end(), c.arguments.begin(), c.arguments.end());
        options.argv.push_back(dataFile.string());
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SQLCMDPASSWORD", "SQLCMDSERVER",
                         "SQLCMDUSER", "QUENLOR_LANG"};
        options.set = {{"LANG", "C"}};
        using P = testing::CommandLineCase::Password;
        if (c.password == P::FromEnvironment) options.set.emplace_back("SQLCMDPASSWORD", server.Password());
        if (c.password == P::Wrong) options.set.emplace_back("SQLCMDPASSWORD", "no");
        if (c.password == P::FromInput) options.input = server.Password() + "\n";
        std::string out, err;
        const testing::ProgramEnd end = testing::RunProgram(options, &out, &err);

        EXPECT_EQ(end.exitCode, c.exitStatus) << out << err;
        EXPECT_THAT(out + err, HasSubstr(c.says));
        EXPECT_THAT(out + err, Not(HasSubstr(server.Password())));
        EXPECT_THAT(out + err, Not(HasSubstr("Sekr1t-value")));
        if (c.untouched) {
            EXPECT_EQ(FilesIn(data), before);
            EXPECT_THAT(testing::ChangingBatches(server.BatchLog()), ElementsAre());
        } else {
            const auto state = server.State();
            ASSERT_NE(state.Find("sales"), nullptr);
            EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
            EXPECT_EQ(state.Find("sales")->dataPath, dataFile.string());
        }
    }
}

}  // namespace
}  // namespace quenlor
