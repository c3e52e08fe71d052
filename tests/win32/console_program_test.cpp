// quenlor-cli.exe under Wine as a script or a remote session runs it: a child process with pipes
// and no console (a scheduled task, Invoke-Command); against the stand-in on both generations,
// with real files on Z:.

#include "platform/win32/wide_text.h"
#include "repair/telling/repair_texts.h"
#include "tests/cli/command_line_cases.h"
#include "tests/repair/composed_text.h"
#include "tests/support/data_file_pages.h"
#include "tests/win32/console_child.h"
#include "tests/win32/stand_in.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace quenlor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using testing::ConsoleChild;
using testing::ConsoleChildOptions;
using testing::StandIn;

const std::string& Program() {
    static const std::string program = testing::WindowsPathOf(QUENLOR_CONSOLE_PROGRAM);
    return program;
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream(Widen(path).c_str(), std::ios::binary) << content;
}

std::string Read(const std::string& path) {
    std::ifstream in(Widen(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Widen(folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        const std::string name = Narrow(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files[name] = Read(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a script's session holds: no password, server or login of its own, the prefix's language.
ConsoleChildOptions Session(std::vector<std::string> arguments) {
    ConsoleChildOptions options;
    options.arguments = std::move(arguments);
    options.environment = {{"SQLCMDPASSWORD", std::nullopt}, {"SQLCMDSERVER", std::nullopt},
                           {"SQLCMDUSER", std::nullopt}, {"QUENLOR_LANG", std::nullopt}};
    return options;
}

struct Ended {
    int status;
    std::string out;
    std::string err;
};

Ended RunToEnd(const ConsoleChildOptions& options) {
    ConsoleChild child(Program(), options);
    const int status = child.Wait();
    return {status, child.Output(), child.Errors()};
}

class ConsoleProgram : public ::testing::Test {
protected:
    void StartServer(bool later, int version = 0) {
        server = std::make_unique<StandIn>(later ? testing::kLaterServer : std::vector<std::string>{});
        data = server->Folder() + "data\\";
        CreateDirectoryW(Widen(data).c_str(), nullptr);
        dataContent = testing::DataFileBytes({.version = version != 0 ? version : later ? 904 : 539,
                                              .createVersion = version != 0 ? version : later ? 904 : 539,
                                              .cleanlyShutDown = false});
    }
    std::string DataFile() const { return data + "sales_Data.mdf"; }
    void WriteFiles() {
        Write(DataFile(), dataContent);
        Write(data + "sales_log.ldf", "damaged log");
    }
    // `quenlor-cli.exe repair -S … -U … [arguments] DATAFILE`.
    ConsoleChildOptions Repair(const std::vector<std::string>& arguments, bool rightPassword = true) {
        std::vector<std::string> all = {"repair", "-S", server->Address(), "-U", server->Login()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.push_back(DataFile());
        ConsoleChildOptions options = Session(all);
        if (rightPassword) options.environment.emplace_back("SQLCMDPASSWORD", server->Password());
        return options;
    }

    std::unique_ptr<StandIn> server;
    std::string data;
    std::string dataContent;
};

// Without arguments and with --help the program says what it is and where the window is; the
// repair's help is the command line's; anything else is refused with status 3.
TEST_F(ConsoleProgram, SaysWhatItIsAndPointsToTheWindow) {
    struct Row {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Row rows[] = {
        {{}, 0, "quenlor-cli.exe repair [选项]... 数据文件", ""},
        {{"--help"}, 0, "窗口是同一文件夹中的 quenlor.exe", ""},
        {{"--lang", "en"}, 0, "The window is quenlor.exe, in the same folder", ""},
        {{"--version"}, 0, "Quenlor ", ""},
        {{"repair", "--help"}, 0, "退出状态", ""},
        {{"window"}, 3, "", "窗口是同一文件夹中的 quenlor.exe"},
        {{"--lang", "fr"}, 3, "", "--lang 的参数只能是 zh 或 en"},
        {{"repair"}, 3, "", "quenlor repair"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.empty() ? "(none)" : row.arguments[0]);
        const Ended end = RunToEnd(Session(row.arguments));
        EXPECT_EQ(end.status, row.status) << end.err;
        if (row.out.empty()) EXPECT_EQ(end.out, "");
        else EXPECT_THAT(end.out, HasSubstr(row.out));
        if (row.err.empty()) EXPECT_EQ(end.err, "");
        else EXPECT_THAT(end.err, HasSubstr(row.err));
    }
}

// The cases that `quenlor repair` on Linux passes, through the Windows program.
TEST_F(ConsoleProgram, TheCommandLinesSharedCases) {
    using P = testing::CommandLineCase::Password;
    for (const testing::CommandLineCase& c : testing::CommandLineCases()) {
        SCOPED_TRACE(c.name);
        StartServer(c.later, c.fileVersion);
        if (!c.dataFileMissing) Write(DataFile(), dataContent);
        Write(data + "sales_log.ldf", "damaged log");
        const auto before = FilesIn(data);
        ConsoleChildOptions options = Repair(c.arguments, c.password == P::FromEnvironment);
        if (c.password == P::Wrong) options.environment.emplace_back("SQLCMDPASSWORD", "no");
        if (c.password == P::FromInput) options.input = server->Password() + "\r\n";
        const Ended end = RunToEnd(options);

        EXPECT_EQ(end.status, c.exitStatus) << end.out << end.err;
        EXPECT_THAT(end.out + end.err, HasSubstr(c.says));
        EXPECT_THAT(end.out + end.err, Not(HasSubstr(server->Password())));
        EXPECT_THAT(end.out + end.err, Not(HasSubstr("Sekr1t-value")));
        if (c.untouched) {
            EXPECT_EQ(FilesIn(data), before);
            EXPECT_THAT(testing::ChangingBatches(server->BatchLog()), ElementsAre());
        } else {
            const auto state = server->State();
            ASSERT_NE(state.Find("sales"), nullptr);
            EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
            EXPECT_EQ(state.Find("sales")->dataPath, DataFile());
        }
        server.reset();
    }
}

// A whole repair on both generations: the result and the report's path on standard output as UTF-8
// without a byte order mark, the report and the safety copy beside the data file, the steps on
// standard error.
TEST_F(ConsoleProgram, AWholeRepairOnBothGenerationsWithItsReport) {
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "2019" : "2000");
        StartServer(later);
        WriteFiles();
        const Ended end = RunToEnd(Repair({"--yes"}));
        EXPECT_EQ(end.status, 0) << end.err;
        const std::vector<std::string> lines = Lines(end.out);
        ASSERT_EQ(lines.size(), 3u) << end.out;
        EXPECT_EQ(lines[0], "修复完成");
        EXPECT_THAT(lines[1], HasSubstr("未发现错误。"));  // what the checks found
        const std::string saved(RepairText::kReportSaved);
        ASSERT_EQ(lines[2].rfind(saved + data + "sales_repair_", 0), 0u) << lines[2];
        const std::string report = lines[2].substr(saved.size());
        EXPECT_THAT(report, MatchesRegex(".*_repair_\\d+-\\d+\\.txt"));
        EXPECT_THAT(Read(report), HasSubstr("REPAIR_ALLOW_DATA_LOSS"));
        EXPECT_THAT(end.err, HasSubstr(std::string(RepairText::kStatusServerCheck) + "\n"));
        EXPECT_THAT(end.err, HasSubstr(std::string(RepairText::kStatusFinalChecks) + "\n"));
        EXPECT_EQ(Read(DataFile() + ".before-repair"), dataContent);
        EXPECT_EQ(Read(data + "sales_log.ldf_bak"), "damaged log");
        EXPECT_FALSE(Exists(DataFile() + ".repair-journal"));
        const auto state = server->State();
        ASSERT_NE(state.Find("sales"), nullptr);
        EXPECT_EQ(state.Find("sales")->logPath, data + "sales_log.ldf");
        server.reset();
    }
}

// The run's language as the window chooses it: QUENLOR_LANG, else the user's interface language
// (the prefix's, Chinese); --lang before both. English output captured from a pipe holds no
// Chinese character.
TEST_F(ConsoleProgram, BothLanguagesFromAPipe) {
    StartServer(true);
    WriteFiles();
    struct Row {
        std::string name;
        std::vector<std::string> arguments;
        std::optional<std::string> quenlorLang;
        bool english;
    };
    const Row rows[] = {
        {"the prefix's language", {"--dry-run"}, std::nullopt, false},
        {"QUENLOR_LANG", {"--dry-run"}, "en", true},
        {"--lang over QUENLOR_LANG", {"--dry-run", "--lang", "zh"}, "en", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConsoleChildOptions options = Repair(row.arguments);
        options.environment.emplace_back("QUENLOR_LANG", row.quenlorLang);
        const Ended end = RunToEnd(options);
        EXPECT_EQ(end.status, 0) << end.err;
        if (row.english) {
            EXPECT_THAT(end.out, HasSubstr("Repair plan: database sales, data file " + DataFile() + "\n"));
            EXPECT_EQ(testing::FirstChineseCharacter(end.out + end.err), "");
        } else {
            EXPECT_THAT(end.out, HasSubstr("修复计划：数据库 sales，数据文件 " + DataFile() + "\n"));
        }
        EXPECT_NE(end.out.rfind("\xEF\xBB\xBF", 0), 0u);  // no byte order mark
    }
}

// A folder with its files and the folders in it, gone.
void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Widen(folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = Narrow(found.cFileName);
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolder(folder + name + "\\");
            } else {
                DeleteFileW(Widen(folder + name).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(Widen(folder).c_str());
}

// The export without a server, as an administrator on Server Core runs it: the tables of a real file
// into a new folder beside a copy of it, the copy unchanged, the outcome said in the console's text.
TEST(ConsoleProgramExport, ReadsTheTablesOfARealFileIntoANewFolder) {
    const std::string pubs = Read(testing::WindowsPathOf(QUENLOR_PUBS_FILE));
    ASSERT_GT(pubs.size(), 1000000u);
    wchar_t temporary[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temporary), 0u);
    const std::string folder = Narrow(temporary) + "quenlor-export-" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr));
    const std::string copy = folder + "pubs.mdf.before-repair";
    Write(copy, pubs);

    const Ended end = RunToEnd(Session({"export", copy, "--lang", "en"}));
    EXPECT_EQ(end.status, 0) << end.out << end.err;
    EXPECT_THAT(end.out, HasSubstr("dbo.authors"));
    EXPECT_EQ(Read(copy), pubs);
    const std::string exported = folder + "pubs.mdf_export\\";
    EXPECT_THAT(Read(exported + "dbo.authors.csv"), HasSubstr("172-32-1176"));
    EXPECT_TRUE(Exists(exported + "schema.sql"));
    EXPECT_TRUE(Exists(exported + "load.sql"));

    // A second export never writes into the first one's folder.
    const Ended again = RunToEnd(Session({"export", copy, "--to", exported}));
    EXPECT_NE(again.status, 0);
    RemoveFolder(folder);
}

// A table of many pages, read by several readers at once: every row in the CSV once, in the order of
// the table's pages.
TEST(ConsoleProgramExport, ATableOfManyPagesKeepsEveryRowInItsOrder) {
    wchar_t temporary[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temporary), 0u);
    const std::string folder = Narrow(temporary) + "quenlor-export-many-" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr));

    const Ended end = RunToEnd(Session({"export", testing::WindowsPathOf(QUENLOR_MANY_PAGES_FILE), "--to", folder + "out", "--lang", "en"}));
    EXPECT_EQ(end.status, 0) << end.out << end.err;
    const std::string csv = Read(folder + "out\\dbo.orders.csv");
    std::size_t at = csv.find("\r\n");
    ASSERT_NE(at, std::string::npos);
    long expected = 1;
    for (at += 2; at < csv.size(); ++expected) {
        const std::size_t comma = csv.find(',', at);
        ASSERT_NE(comma, std::string::npos);
        ASSERT_EQ(csv.substr(at, comma - at), std::to_string(expected));
        // No field holds a line break: the row ends at the next one.
        at = csv.find("\r\n", comma);
        ASSERT_NE(at, std::string::npos);
        at += 2;
    }
    EXPECT_EQ(expected - 1, 20000);
    RemoveFolder(folder + "out\\");
    RemoveFolder(folder);
}

}  // namespace
}  // namespace quenlor
