// `quenlor export` as an administrator runs it: its options, its exit statuses, the folder it
// writes beside the data file, the data file left as it was, the run's language.
#include "app/cli/export_progress_lines.h"
#include "tests/datafile/real_files.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace quenlor::datafile {
namespace {

std::string Content(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

testing::ProcessResult Export(std::vector<std::string> arguments, const std::string& language = "en") {
    arguments.insert(arguments.begin(), {QUENLOR_PROGRAM, "export"});
    arguments.push_back("--lang");
    arguments.push_back(language);
    return testing::RunProcess(arguments, "");
}

TEST(ExportCommand, OptionsRefusedWithUsageStatus) {
    const std::string file = test::RealFile("pubs-655.mdf").string();
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{}, "Give the data file"},
        {{file, "--bogus"}, "Unknown option: --bogus"},
        {{file, "-x"}, "Unknown option: -x"},
        {{file, "--to="}, "needs a value"},
        {{file, "--to", "a", "--to", "b"}, "given twice"},
        {{file, file}, "one data file"},
        {{file, "--list", "--to", "a"}, "--list writes nothing"},
        {{file, "--list", "--progress-lines"}, "--list reads no tables"},
        {{file, "--table", "nosuch"}, "no user table nosuch"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.said);
        const testing::ProcessResult result = Export(refused.arguments);
        EXPECT_EQ(result.exitCode, 3) << result.output;
        EXPECT_NE(result.output.find(refused.said), std::string::npos) << result.output;
    }
}

TEST(ExportCommand, ListNamesTablesColumnsAndCountsAndWritesNothing) {
    const std::filesystem::path copy = test::CopyOfRealFile("pubs-611.mdf");
    const testing::ProcessResult result = Export({copy.string(), "--list"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("dbo.titleauthor (25 rows by the catalogue)"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("    au_ord tinyint NULL"), std::string::npos);
    EXPECT_NE(result.output.find("    primary key: au_id, title_id"), std::string::npos);
    EXPECT_NE(result.output.find("dbo.Menus (6 rows"), std::string::npos);
    // Nothing beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copy.parent_path()), {}), 1);
}

TEST(ExportCommand, ExportsIntoANewFolderBesideTheFileAndLeavesTheFileAsItWas) {
    const std::filesystem::path copy = test::CopyOfRealFile("pubs-655.mdf");
    const std::string before = Content(copy);
    const testing::ProcessResult first = Export({copy.string()});
    EXPECT_EQ(first.exitCode, 0) << first.output;
    const std::filesystem::path folder = copy.parent_path() / "pubs-655_export";
    for (const char* name : {"dbo.titles.csv", "dbo.authors.csv", "schema.sql", "load.sql", "report.txt"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
    }
    EXPECT_NE(first.output.find("[11/11] dbo.titles"), std::string::npos) << first.output;
    EXPECT_NE(Content(folder / "report.txt").find("Result: every table was read whole."), std::string::npos);
    const std::string titles = Content(folder / "dbo.titles.csv");
    EXPECT_EQ(titles.substr(0, titles.find("\r\n")), "title_id,title,type,pub_id,price,advance,royalty,ytd_sales,notes,pubdate");
    EXPECT_NE(titles.find("\r\nMC3026,The Psychology of Computer Cooking,UNDECIDED   ,0877,,,,,,"), std::string::npos);
    EXPECT_NE(titles.find("\r\nBU1032,The Busy Executive's Database Guide,business    ,1389,19.9900,5000.0000,10,4095,"), std::string::npos);
    EXPECT_NE(Content(folder / "schema.sql").find("CONSTRAINT [UPKCL_taind] PRIMARY KEY CLUSTERED ([au_id], [title_id])"),
              std::string::npos);

    // A second export goes into a folder of its own; the data file is never changed.
    const testing::ProcessResult second = Export({copy.string(), "--table", "titles", "--table", "dbo.JOBS"});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::filesystem::path again = copy.parent_path() / "pubs-655_export_2";
    EXPECT_TRUE(std::filesystem::is_regular_file(again / "dbo.jobs.csv"));
    EXPECT_FALSE(std::filesystem::exists(again / "dbo.authors.csv"));
    EXPECT_EQ(Content(copy), before);

    // An existing folder is never written into.
    const testing::ProcessResult refused = Export({copy.string(), "--to", folder.string()});
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find("cannot be created"), std::string::npos) << refused.output;
}

TEST(ExportCommand, StatusSaysWhatWasRead) {
    // Some skipped: a page of roysched fails its checksum.
    const std::filesystem::path damaged = test::CopyOfRealFile("pubs-655.mdf");
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // roysched's first data page in this file.
        file.seekp(static_cast<std::streamoff>(8192) * 204 + 3000);
        file.put('\x7f');
    }
    const testing::ProcessResult some = Export({damaged.string(), "--to", (damaged.parent_path() / "out").string()});
    EXPECT_EQ(some.exitCode, 1) << some.output;
    EXPECT_NE(some.output.find("page (1:204) skipped: its checksum does not match"), std::string::npos) << some.output;

    // Nothing read: a file that is no data file.
    const std::filesystem::path text = test::NewTemporaryFolder("text") / "notes.mdf";
    std::ofstream(text) << std::string(100000, 'x');
    const testing::ProcessResult nothing = Export({text.string()});
    EXPECT_EQ(nothing.exitCode, 2) << nothing.output;
    EXPECT_NE(nothing.output.find("not a primary data file"), std::string::npos) << nothing.output;
    const testing::ProcessResult missing = Export({(text.parent_path() / "missing.mdf").string()});
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
}

// Each line of the output as a progress line; a line of any other form fails the test.
std::vector<cli::ExportProgressLine> ProgressLines(const std::string& output) {
    std::vector<cli::ExportProgressLine> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const auto read = cli::ReadExportProgressLine(line);
        EXPECT_TRUE(read) << "not a progress line: " << line;
        if (read) lines.push_back(*read);
    }
    return lines;
}

// The plain form for a program that starts the export: only progress lines, the same in both
// languages, each table begun in order and read further, and the end's line agreeing with the exit
// status and the folder written.
TEST(ExportCommand, ProgressLinesForAProgramThatStartsTheExport) {
    const std::filesystem::path copy = test::CopyOfRealFile("pubs-655.mdf");
    std::vector<cli::ExportProgressLine> byLanguage[2];
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const std::filesystem::path folder = copy.parent_path() / (std::string("out ") + language);
        const testing::ProcessResult result = Export({copy.string(), "--progress-lines", "--to", folder.string()}, language);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<cli::ExportProgressLine> lines = ProgressLines(result.output);
        ASSERT_GE(lines.size(), 12u) << result.output;
        std::size_t number = 0;
        std::int64_t rowsInAll = 0;
        std::int64_t tableRows = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const cli::ExportProgressLine& line = lines[i];
            ASSERT_EQ(line.kind, cli::ExportProgressLine::Kind::Table) << i;
            EXPECT_EQ(line.tableCount, 11u);
            if (line.tableNumber != number) {
                EXPECT_EQ(line.tableNumber, number + 1) << line.name;
                EXPECT_EQ(line.rows, 0) << line.name;
                number = line.tableNumber;
                rowsInAll += tableRows;
            } else {
                EXPECT_GE(line.rows, tableRows) << line.name;
            }
            tableRows = line.rows;
        }
        rowsInAll += tableRows;
        EXPECT_EQ(number, 11u);
        const cli::ExportProgressLine& done = lines.back();
        ASSERT_EQ(done.kind, cli::ExportProgressLine::Kind::Done);
        EXPECT_EQ(done.outcome, cli::ExportOutcome::AllRead);
        EXPECT_EQ(done.tables, 11u);
        EXPECT_EQ(done.rows, rowsInAll);
        EXPECT_GT(done.rows, 200);
        EXPECT_EQ(done.name, folder.string());
        EXPECT_NE(Content(folder / "dbo.authors.csv").find("172-32-1176"), std::string::npos);
        lines.back().name.clear();
        byLanguage[language[0] == 'z'] = lines;
    }
    ASSERT_EQ(byLanguage[0].size(), byLanguage[1].size());
    for (std::size_t i = 0; i < byLanguage[0].size(); ++i) {
        EXPECT_EQ(byLanguage[0][i].name, byLanguage[1][i].name);
        EXPECT_EQ(byLanguage[0][i].rows, byLanguage[1][i].rows);
    }

    // Some skipped: the end's line and the status say so alike.
    const std::filesystem::path damaged = test::CopyOfRealFile("pubs-655.mdf");
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(8192) * 204 + 3000);
        file.put('\x7f');
    }
    const testing::ProcessResult some =
        Export({damaged.string(), "--progress-lines", "--to", (damaged.parent_path() / "out").string()});
    EXPECT_EQ(some.exitCode, 1) << some.output;
    const std::vector<cli::ExportProgressLine> someLines = ProgressLines(some.output);
    ASSERT_FALSE(someLines.empty());
    EXPECT_EQ(someLines.back().kind, cli::ExportProgressLine::Kind::Done);
    EXPECT_EQ(someLines.back().outcome, cli::ExportOutcome::SomeSkipped);
    EXPECT_EQ(someLines.back().tables, 11u);

    // An export that cannot begin: no end's line, the reason in the run's language, status 2.
    const std::filesystem::path text = test::NewTemporaryFolder("text") / "notes.mdf";
    std::ofstream(text) << std::string(100000, 'x');
    const testing::ProcessResult nothing = Export({text.string(), "--progress-lines"});
    EXPECT_EQ(nothing.exitCode, 2) << nothing.output;
    EXPECT_NE(nothing.output.find("not a primary data file"), std::string::npos) << nothing.output;
    EXPECT_EQ(nothing.output.find("done\t"), std::string::npos) << nothing.output;
}

TEST(ExportCommand, SpeaksTheRunsLanguage) {
    const testing::ProcessResult help = Export({"--help"}, "zh");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("用法：quenlor export"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--progress-lines"), std::string::npos) << help.output;
    const testing::ProcessResult refused = Export({}, "zh");
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.output.find("请给出要读取的数据文件"), std::string::npos) << refused.output;
}

}  // namespace
}  // namespace quenlor::datafile
