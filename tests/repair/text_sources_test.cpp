// Every text the repair composes lives in its text sources; each of their string literals is
// Chinese, with ASCII letters only in the SQL, product names, units and formats it quotes.

#include "tests/repair/composed_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenlor {
namespace {

// The string literals of a source, comments and included names left out.
std::vector<std::string> LiteralsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> literals;
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
            if (at == std::string::npos) break;
        } else if (source.compare(at, 8, "#include") == 0) {
            at = source.find('\n', at);
            if (at == std::string::npos) break;
        } else if (source[at] == '\'' && at + 2 < source.size()) {
            at = source.find('\'', at + (source[at + 1] == '\\' ? 3 : 2));
        } else if (source[at] == '"') {
            std::string literal;
            for (++at; at < source.size() && source[at] != '"'; ++at) {
                // An escape stands for a character that is not a letter.
                if (source[at] == '\\') {
                    ++at;
                    literal.push_back(' ');
                    continue;
                }
                literal.push_back(source[at]);
            }
            literals.push_back(literal);
        }
    }
    return literals;
}

TEST(TextSources, EveryLiteralIsChineseOutsideTheWordsItQuotes) {
    const std::vector<std::string> quoted = {
        "sp_configure 'allow updates', 0 reconfigure with override", "'allow updates'", "sp_configure",
        "sp_detach_db", "OFFLINE", "DBCC checkdb", "DBCC CHECKDB", "REPAIR_ALLOW_DATA_LOSS", "DATABASEPROPERTYEX",
        "sys.master_files", "SQL Server", "Quenlor", ".mdf", ".ndf", "MB/s", "MB", "GB", "_bak", "_repair_",
        "%02lld", "%.1f", "%0*d", "chown mssql:mssql", "chown", "chmod", "sudo -u mssql", "root", "Linux", "Windows",
        "SID", "NTFS", "master", "FILESTREAM", "ALTER AVAILABILITY GROUP … REMOVE DATABASE",
        "ALTER DATABASE … SET PARTNER OFF"};
    const std::string root = QUENLOR_SOURCE_DIR;
    std::size_t count = 0;
    for (const char* source : {"repair/repair_texts.h", "repair/data_file_texts.h", "repair/refusal_texts.h", "repair/cost_texts.h",
                               "repair/status_texts.cpp",
                               "repair/repair_plan.cpp", "repair/repair_report.cpp"}) {
        const std::vector<std::string> literals = LiteralsOf(root + "/" + source);
        EXPECT_FALSE(literals.empty()) << source;
        for (const std::string& literal : literals) {
            EXPECT_EQ(testing::LettersOutside(literal, quoted), "") << source << ": " << literal;
        }
        count += literals.size();
    }
    EXPECT_GT(count, 100u);
}

}  // namespace
}  // namespace quenlor
