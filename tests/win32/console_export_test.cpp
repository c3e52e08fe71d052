// The console program's export as the Windows window starts it, under Wine: quenlor-cli.exe from
// this program's folder, its command line through the C run time with blanks, Chinese and a
// trailing backslash in the paths, every progress line read back in order, the end's line and the
// exit status; its reasons in the run's language when it cannot begin; a program that is not there.
#include "app/win32/console_export.h"

#include "datafile/export_texts.h"
#include "platform/text/language.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/stand_in.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>

namespace quenlor {
namespace {

using ::testing::HasSubstr;

std::string Read(const std::string& path) {
    std::ifstream in(Widen(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream(Widen(path).c_str(), std::ios::binary) << content;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new folder of the test's own under the temporary folder, its name with a blank and Chinese.
std::string NewFolder(const std::string& stem) {
    wchar_t temporary[MAX_PATH] = {};
    EXPECT_NE(GetTempPathW(MAX_PATH, temporary), 0u);
    const std::string folder =
        Narrow(temporary) + stem + " 读出 " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "\\";
    EXPECT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr)) << folder;
    return folder;
}

class ConsoleExport : public ::testing::Test {
protected:
    void TearDown() override { SetRunLanguage(Language::Chinese); }

    std::vector<cli::ExportProgressLine> progress;
    std::function<void(const cli::ExportProgressLine&)> record = [this](const cli::ExportProgressLine& line) {
        progress.push_back(line);
    };
};

TEST_F(ConsoleExport, EveryProgressLineAndTheEndComeThroughThePipe) {
    const std::string program = ConsoleProgramBesideThisProgram();
    ASSERT_TRUE(ConsoleProgramExists(program)) << program;
    const std::string pubs = Read(testing::WindowsPathOf(QUENLOR_PUBS_FILE));
    ASSERT_GT(pubs.size(), 1000000u);
    const std::string folder = NewFolder("console export");
    const std::string copy = folder + "pubs 2008.mdf.before-repair";
    Write(copy, pubs);
    // A trailing backslash in quotes escapes the closing quote unless it is doubled: the options
    // after it would become part of the folder's name.
    const std::string exported = folder + "out dir\\";

    const ConsoleExportEnd end = RunConsoleExport(program, copy, exported, record);

    EXPECT_EQ(end.exitStatus, 0) << end.messages;
    EXPECT_EQ(end.messages, "");
    ASSERT_TRUE(end.done);
    EXPECT_EQ(end.done->outcome, cli::ExportOutcome::AllRead);
    EXPECT_EQ(end.done->tables, 11u);
    EXPECT_GT(end.done->rows, 200);
    EXPECT_THAT(end.done->name, ::testing::StartsWith(folder + "out dir"));
    EXPECT_THAT(Read(exported + "dbo.authors.csv"), HasSubstr("172-32-1176"));
    EXPECT_TRUE(Exists(exported + "schema.sql"));
    EXPECT_EQ(Read(copy), pubs);
    // Each table begun in order, with no row yet, then read further; the rows add up to the end's.
    ASSERT_GE(progress.size(), 11u);
    std::size_t number = 0;
    std::int64_t rows = 0;
    std::int64_t last = 0;
    for (const cli::ExportProgressLine& line : progress) {
        EXPECT_EQ(line.kind, cli::ExportProgressLine::Kind::Table);
        EXPECT_EQ(line.tableCount, 11u);
        if (line.tableNumber != number) {
            EXPECT_EQ(line.tableNumber, number + 1);
            EXPECT_EQ(line.rows, 0) << line.name;
            rows += last;
            number = line.tableNumber;
        }
        last = line.rows;
    }
    EXPECT_EQ(number, 11u);
    EXPECT_EQ(rows + last, end.done->rows);
    EXPECT_EQ(progress.front().name.rfind("dbo.", 0), 0u) << progress.front().name;
}

TEST_F(ConsoleExport, AnExportThatCannotBeginSaysWhyInTheRunsLanguage) {
    const std::string folder = NewFolder("no data file");
    const std::string notes = folder + "notes.mdf";
    Write(notes, std::string(100000, 'x'));
    for (const Language language : {Language::Chinese, Language::English}) {
        SetRunLanguage(language);
        progress.clear();
        const ConsoleExportEnd end =
            RunConsoleExport(ConsoleProgramBesideThisProgram(), notes, folder + "out " + std::to_string(int(language)), record);
        EXPECT_EQ(end.exitStatus, 2) << end.messages;
        EXPECT_FALSE(end.done);
        EXPECT_TRUE(progress.empty());
        EXPECT_THAT(end.messages, HasSubstr(ExportText::kNotPrimaryDataFile.str()));
    }
}

TEST_F(ConsoleExport, AProgramThatIsNotThereIsSaidToBeMissing) {
    const std::string folder = NewFolder("no program");
    const std::string program = folder + kConsoleProgramName;
    EXPECT_FALSE(ConsoleProgramExists(program));
    EXPECT_FALSE(ConsoleProgramExists(folder));  // a folder is no program
    EXPECT_THROW(RunConsoleExport(program, folder + "pubs.mdf", folder + "out", record), ConsoleProgramMissing);
    EXPECT_EQ(ConsoleExportCommand("D:\\backup\\pubs.mdf.before-repair", "D:\\read out\\pubs_export"),
              "quenlor-cli.exe export D:\\backup\\pubs.mdf.before-repair --to \"D:\\read out\\pubs_export\"");
}

}  // namespace
}  // namespace quenlor
