// Every text the tool composes lives in the catalogues, one per language: each string literal of
// the Chinese one is Chinese, with ASCII letters only in the SQL, product names, units and formats
// it quotes; the English one holds no Chinese character; and no other source of the tool holds one.

#include "tests/repair/composed_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// The sources of a folder of the tree, its subfolders' too, in name order.
std::vector<std::string> SourcesUnder(const std::string& folder) {
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) sources.push_back(entry.path().string());
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

TEST(TextSources, EveryLiteralIsChineseOutsideTheWordsItQuotes) {
    const std::vector<std::string> quoted = {
        // The Windows console program's names, sessions, example path (its escapes read as blanks)
        // and Windows authentication.
        "quenlor-cli.exe repair", "quenlor-cli.exe", "quenlor.exe", "PowerShell", "Enter-PSSession", "Invoke-Command",
        "Server Core", "D: data sales.mdf", "--trusted-connection",
        "sp_configure 'allow updates', 0 reconfigure with override", "'allow updates'", "sp_configure",
        "sp_detach_db", "OFFLINE", "DBCC checkdb", "DBCC CHECKDB", "REPAIR_ALLOW_DATA_LOSS", "DATABASEPROPERTYEX",
        "sys.master_files", "SQL Server", "Quenlor", ".mdf", ".ndf", "MB/s", "MB", "GB", "_bak", "_repair_",
        "%02lld", "%.1f", "%0*d", "chown mssql:mssql", "chown", "chmod", "sudo -u mssql", "root", "Linux", "Windows",
        "SID", "NTFS", "master", "tempdb", "MDF", "FILESTREAM", "ALTER AVAILABILITY GROUP … REMOVE DATABASE",
        "ALTER DATABASE … SET PARTNER OFF",
        // The database client's names: the driver manager, the driver, their packages, the provider.
        "unixODBC", "FreeTDS ODBC", "ODBC", "Debian", "unixodbc", "tdsodbc", "Provider", "SQLOLEDB.1",
        // The command lines' program names, options, variables and signals.
        "/var/opt/mssql/data/sales", "quenlor-window", "quenlor repair", "quenlor export", "quenlor", "localhost", "否则 sa", "-U sa",
        "SQLCMDSERVER", "SQLCMDUSER", "SQLCMDPASSWORD", "QUENLOR_LANG", "WAYLAND_DISPLAY", "DISPLAY", "SSH", "Ctrl-C",
        "SIGTERM", "SIGHUP", "[y/N]", "--server", "--login", "--database", "--password", "--no-copy", ".before-repair",
        "--yes", "--dry-run", "--allow-upgrade", "--allow-unrecognised-header", "--in-place", "--count-budget",
        "--finish-cut-short", "continue", "undo", "--lang", "zh|en", "zh 或 en", "zh 中文", "en 英文", "--help",
        "--version", "-S", "-U", "-d", "-P", "-h", "-v", "-E",
        // What a failed connection or login and the login's rights name: statements, roles, settings.
        "ALTER LOGIN", "ENABLE", "WITH PASSWORD", "OLD_PASSWORD", "WITH DEFAULT_DATABASE", "ALTER SERVER ROLE",
        "ADD MEMBER", "RECONFIGURE WITH OVERRIDE", "sp_addsrvrolemember", "DBCC REBUILD_LOG", "DBCC CHECKPRIMARYFILE",
        "CREATE ANY DATABASE", "CONNECT SQL", "sysadmin", "dbcreator", "sysdatabases", "encrypt_option", "TRUE",
        "FALSE", "Force Strict Encryption", "Force Encryption", "FreeTDS", "TDS", "sqlcmd", "IP", "例如 sa",
        "--trust-server-certificate", "--ca-file", "--encrypt", "-N", "-C", "PEM", "Use Encryption for Data",
        "Trust Server Certificate", "True", "False",
        // The export's command line, its files and formats, and the collations it names.
        "export", "--to", "--table", "--list", "--code-page", "-i", "ExportFolder", "schema.sql", "load.sql",
        "report.txt", "sqlcmd", "BULK INSERT", "CSV", "RFC 4180", "UTF-8", "NULL", "Chinese_PRC", "Chinese_Taiwan",
        "varchar", "char", "text", "xml",
        // The export's plain progress form for programs that start it: its option and its words.
        "--progress-lines", "table", "done", "all-read", "some-skipped", "nothing-read", " t", " n", " r"};
    const std::string root = QUENLOR_SOURCE_DIR;
    std::size_t count = 0;
    std::vector<std::string> sources = SourcesUnder(root + "/texts/zh");
    for (const std::string& source : sources) {
        const std::vector<std::string> literals = LiteralsOf(source);
        EXPECT_FALSE(literals.empty()) << source;
        for (const std::string& literal : literals) {
            EXPECT_EQ(testing::LettersOutside(literal, quoted), "") << source << ": " << literal;
        }
        count += literals.size();
    }
    EXPECT_GT(count, 100u);
}

TEST(TextSources, TheEnglishCatalogueHoldsNoChineseCharacter) {
    const std::vector<std::string> sources = SourcesUnder(std::string(QUENLOR_SOURCE_DIR) + "/texts/en");
    std::size_t count = 0;
    for (const std::string& source : sources) {
        for (const std::string& literal : LiteralsOf(source)) {
            EXPECT_EQ(testing::FirstChineseCharacter(literal), "") << source << ": " << literal;
            ++count;
        }
    }
    EXPECT_GT(count, 100u);
}

// Each catalogue of one language has its twin in the other.
TEST(TextSources, BothLanguagesHaveTheSameCatalogues) {
    const std::string root = QUENLOR_SOURCE_DIR;
    std::vector<std::string> chinese, english;
    for (const std::string& source : SourcesUnder(root + "/texts/zh")) chinese.push_back(source.substr(root.size() + 9));
    for (const std::string& source : SourcesUnder(root + "/texts/en")) english.push_back(source.substr(root.size() + 9));
    EXPECT_EQ(chinese, english);
}

// The program's own sources ask for every text by its identity: a Chinese character in any other
// literal is a text the English run would show in Chinese.
TEST(TextSources, NoSourceOutsideTheChineseCatalogueHoldsAChineseLiteral) {
    // The window's note font is named as Windows names it; it is not a text.
    const std::vector<std::string> notTexts = {"宋体"};
    const std::string root = QUENLOR_SOURCE_DIR;
    for (const char* folder : {"app", "platform", "repair", "texts/en"}) {
        for (const std::string& source : SourcesUnder(root + "/" + folder)) {
            for (std::string literal : LiteralsOf(source)) {
                if (std::find(notTexts.begin(), notTexts.end(), literal) != notTexts.end()) continue;
                EXPECT_EQ(testing::FirstChineseCharacter(literal), "") << source << ": " << literal;
            }
        }
    }
}

}  // namespace
}  // namespace quenlor
