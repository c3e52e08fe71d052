#include "repair/server/repair_statements.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using Statements = std::vector<std::string>;

TEST(Quoting, DelimitNameAndQuoteText) {
    struct Case { std::string text; std::string name; std::string literal; std::string unicode; };
    for (const auto& c : {
             Case{"sales", "[sales]", "'sales'", "N'sales'"},
             Case{"ab]c", "[ab]]c]", "'ab]c'", "N'ab]c'"},
             Case{"a'b", "[a'b]", "'a''b'", "N'a''b'"},
             Case{"[x", "[[x]", "'[x'", "N'[x'"},  // an opening bracket needs no doubling
             Case{"]]''", "[]]]]'']", "']]'''''", "N']]'''''"},
             Case{"", "[]", "''", "N''"},
             Case{"销售", "[销售]", "'销售'", "N'销售'"},
         }) {
        EXPECT_EQ(DelimitName(c.text), c.name);
        EXPECT_EQ(QuoteText(c.text, false), c.literal);
        EXPECT_EQ(QuoteText(c.text, true), c.unicode);
    }
}

TEST(Quoting, QuoteConnectionValue) {
    struct Case { std::string value; std::string quoted; };
    for (const auto& c : {
             Case{"secret", "secret"},
             Case{"", ""},
             Case{"a b", "a b"},              // an inner blank needs nothing
             Case{"p;w", "\"p;w\""},
             Case{" lead", "\" lead\""},
             Case{"trail ", "\"trail \""},
             Case{"\ttab", "\"\ttab\""},
             Case{"tab\t", "\"tab\t\""},
             Case{"it's", "\"it's\""},
             Case{"say \"hi\"", "'say \"hi\"'"},
             Case{"both ' and \"", "\"both ' and \"\"\""},
             Case{"{braced}", "{braced}"},
             Case{"=x", "\"=x\""},  // unquoted, "Password==x" would read as the key "Password=x"
             Case{"x=", "x="},
         }) {
        EXPECT_EQ(QuoteConnectionValue(c.value), c.quoted) << c.value;
    }
}

TEST(ConnectionString, FiveKeysInOrder) {
    EXPECT_EQ(BuildConnectionString("dbhost", "sa", "secret"),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=secret;User ID=sa;Data Source=dbhost");
    EXPECT_EQ(BuildConnectionString("127.0.0.1,1433", "sa", ""),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=;User ID=sa;Data Source=127.0.0.1,1433");
    EXPECT_EQ(BuildConnectionString("h;x", " u", "p'\""),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=\"p'\"\"\";User ID=\" u\";"
              "Data Source=\"h;x\"");
}

TEST(ConnectionString, NulIsRefusedNamingTheFieldOnly) {
    const std::string nul("s3\0cr3t", 7);
    struct Case { std::string server, user, password, message; };
    for (const auto& c : {
             Case{nul, "sa", "pw", "服务器名称中含有空字符，无法连接服务器。"},
             Case{"h", nul, "pw", "登录名中含有空字符，无法连接服务器。"},
             Case{"h", "sa", nul, "密码中含有空字符，无法连接服务器。"},
         }) {
        try {
            BuildConnectionString(c.server, c.user, c.password);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_THROW(QuoteConnectionValue(nul), Exception);
    EXPECT_THROW(QuoteConnectionValue(std::string(1, '\0')), Exception);
}

TEST(BuildBatch, PlainName) {
    const std::string data = R"(D:\data\sales_Data.MDF)";
    const std::string log = R"(D:\data\sales_log.ldf)";
    const std::vector<Statements> expected = {
        {"USE MASTER",
         R"(CREATE DATABASE [sales] ON (NAME = [sales], FILENAME = N'D:\data\sales_Data.MDF', SIZE = 1, FILEGROWTH = 10%))",
         "ALTER DATABASE [sales] SET OFFLINE"},
        {"SP_CONFIGURE 'ALLOW UPDATES',1 RECONFIGURE WITH OVERRIDE ",
         "UPDATE SYSDATABASES SET STATUS = 32768 WHERE NAME = 'sales'",
         "ALTER DATABASE [sales] SET ONLINE",
         R"(DBCC rebuild_log('sales', 'D:\data\sales_log.ldf'))"},
        {"sp_dboption 'sales', 'dbo use only', 'false'"},
        {"sp_dboption 'sales', 'single user', 'true'"},
        {"DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)"},
        {"DBCC checkdb('sales', REPAIR_ALLOW_DATA_LOSS)"},
        {"update sysdatabases set status = 28 where name = 'sales'",
         "EXECUTE sp_configure 'allow updates', 0 reconfigure with override"},
        {"sp_dboption 'sales', 'single user', 'false'"},
    };
    for (int batch = kFirstBatch; batch <= kLastBatch; ++batch) {
        EXPECT_EQ(BuildBatch(batch, "sales", data, log), expected[static_cast<std::size_t>(batch - 1)])
            << "batch " << batch;
    }
}

TEST(BuildBatch, HostileNameAndPathsStayValues) {
    const std::string name = "a]b'c;d 销售";
    const std::string data = "/srv/o'neil/a.mdf";
    const std::string log = "/srv/o'neil/a_log.ldf";
    EXPECT_EQ(BuildBatch(1, name, data, log),
              (Statements{"USE MASTER",
                          "CREATE DATABASE [a]]b'c;d 销售] ON (NAME = [a]]b'c;d 销售], "
                          "FILENAME = N'/srv/o''neil/a.mdf', SIZE = 1, FILEGROWTH = 10%)",
                          "ALTER DATABASE [a]]b'c;d 销售] SET OFFLINE"}));
    EXPECT_EQ(BuildBatch(2, name, data, log)[1], "UPDATE SYSDATABASES SET STATUS = 32768 WHERE NAME = 'a]b''c;d 销售'");
    EXPECT_EQ(BuildBatch(2, name, data, log)[3], "DBCC rebuild_log('a]b''c;d 销售', '/srv/o''neil/a_log.ldf')");
    EXPECT_EQ(BuildBatch(3, name, data, log), Statements{"sp_dboption 'a]b''c;d 销售', 'dbo use only', 'false'"});
    EXPECT_EQ(BuildBatch(7, name, data, log)[0], "update sysdatabases set status = 28 where name = 'a]b''c;d 销售'");
}

TEST(BuildBatch, EmptyNameStillBuildsEveryBatch) {
    for (int batch = kFirstBatch; batch <= kLastBatch; ++batch) {
        for (const auto& statement : BuildBatch(batch, "", "", "")) {
            EXPECT_EQ(statement.find_first_of("\r\n"), std::string::npos);
            EXPECT_NE(statement.back(), ';');
        }
    }
    EXPECT_EQ(BuildBatch(1, "", "/x.mdf", "")[2], "ALTER DATABASE [] SET OFFLINE");
}

TEST(BuildBatch, OtherNumbersAreRefused) {
    for (int batch : {0, 9, -1}) EXPECT_THROW(BuildBatch(batch, "x", "", ""), Exception);
}

TEST(BuildBatch, OtherNumbersAreRefusedInChinese) {
    try {
        BuildBatch(9, "x", "", "");
        FAIL() << "built batch 9";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "没有第 9 批修复语句。");
    }
}

TEST(ServerReads, EachNamesTheDatabaseOnlyThroughTheQuotingFunctions) {
    const std::string name = "o'k]x";
    EXPECT_EQ(BuildServerCheck(name),
              (Statements{"SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))",
                          "SELECT name FROM master..sysdatabases WHERE name = N'o''k]x'"}));
    EXPECT_EQ(BuildServerCheck(name)[1], BuildDatabaseRowRead(name));
    EXPECT_EQ(BuildStatusRead(name), "SELECT status FROM master..sysdatabases WHERE name = N'o''k]x'");
    EXPECT_EQ(BuildLiveStateRead(name), "SELECT CAST(DATABASEPROPERTYEX(N'o''k]x', 'Status') AS nvarchar(128))");
    EXPECT_EQ(BuildFileListRead(name), "SELECT COUNT(*) FROM [o'k]]x]..sysfiles");
    EXPECT_EQ(BuildRunningUpdatesRead(), "SELECT value FROM master..syscurconfigs WHERE config = 102");
    EXPECT_EQ(BuildConfiguredUpdatesRead(), "SELECT value FROM master..sysconfigures WHERE config = 102");
    EXPECT_EQ(BuildStatusCheck(name), (Statements{BuildStatusRead(name), BuildConfiguredUpdatesRead()}));
    EXPECT_EQ(BuildFileListRead(""), "SELECT COUNT(*) FROM []..sysfiles");
    // Every registered file, with no value of the user's in the text: the tool compares the paths.
    EXPECT_EQ(BuildRegisteredFilesRead2000(),
              "SELECT d.name, f.filename, f.fileid FROM master..sysaltfiles AS f JOIN master..sysdatabases AS d ON d.dbid = "
              "f.dbid");
    EXPECT_EQ(BuildRegisteredFilesReadLater(), "SELECT DB_NAME(database_id), physical_name, type FROM sys.master_files");
}

TEST(LaterServerStatements, HostileNameAndPathsStayValues) {
    const std::string name = "a]b'c;d 销售";
    const std::string data = "C:\\o'neil\\a.mdf";
    const std::string log = "C:\\o'neil\\a]b'c;d 销售_log.ldf";
    EXPECT_EQ(BuildAttachRebuildLog(name, data),
              (Statements{"USE MASTER",
                          "CREATE DATABASE [a]]b'c;d 销售] ON (FILENAME = N'C:\\o''neil\\a.mdf') FOR ATTACH_REBUILD_LOG"}));
    EXPECT_EQ(BuildStubWithLog(name, data, log),
              (Statements{"USE MASTER",
                          "CREATE DATABASE [a]]b'c;d 销售] ON (NAME = [a]]b'c;d 销售], FILENAME = N'C:\\o''neil\\a.mdf') "
                          "LOG ON (NAME = [a]]b'c;d 销售_log], FILENAME = N'C:\\o''neil\\a]b''c;d 销售_log.ldf')",
                          "ALTER DATABASE [a]]b'c;d 销售] SET OFFLINE"}));
    const std::vector<std::pair<std::string, std::string>> single = {
        {BuildSetOnline(name), "ALTER DATABASE [a]]b'c;d 销售] SET ONLINE"},
        {BuildSetEmergency(name), "ALTER DATABASE [a]]b'c;d 销售] SET EMERGENCY"},
        {BuildSetSingleUser(name), "ALTER DATABASE [a]]b'c;d 销售] SET SINGLE_USER WITH ROLLBACK IMMEDIATE"},
        {BuildEmergencyRepairCheck(name),
         "DBCC CHECKDB (N'a]b''c;d 销售', REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS"},
        {BuildSetMultiUser(name), "ALTER DATABASE [a]]b'c;d 销售] SET MULTI_USER"},
        {BuildCatalogueRowRead(name), "SELECT name FROM sys.databases WHERE name = N'a]b''c;d 销售'"},
        {BuildStateRead(name), "SELECT state_desc FROM sys.databases WHERE name = N'a]b''c;d 销售'"},
        {BuildUserAccessRead(name), "SELECT user_access_desc FROM sys.databases WHERE name = N'a]b''c;d 销售'"},
        {BuildLogFilesRead(name),
         "SELECT physical_name FROM sys.master_files WHERE database_id = DB_ID(N'a]b''c;d 销售') AND type = 1"},
        {BuildDatabaseFilesRead(name), "SELECT COUNT(*) FROM [a]]b'c;d 销售].sys.database_files"},
    };
    for (const auto& [built, expected] : single) EXPECT_EQ(built, expected);

    // Each version is asked only what its views can answer.
    const std::string mirroring =
        "SELECT mirroring_guid FROM sys.database_mirroring WHERE database_id = DB_ID(N'a]b''c;d 销售')";
    const std::string encryption = "SELECT is_encrypted FROM sys.databases WHERE name = N'a]b''c;d 销售'";
    const std::string withReplica = "SELECT is_encrypted, replica_id FROM sys.databases WHERE name = N'a]b''c;d 销售'";
    const std::vector<std::pair<long, Statements>> byVersion = {
        {8, {}}, {9, {mirroring}}, {10, {mirroring, encryption}}, {11, {mirroring, withReplica}}, {16, {mirroring, withReplica}}};
    for (const auto& [major, expected] : byVersion) EXPECT_EQ(BuildRebuildObstaclesRead(name, major), expected) << major;
}

// A small tokenizer of the server's syntax: reads one bracketed identifier or one
// (optionally N-prefixed) string literal from the start of text, and says how far it went.
struct Token {
    std::string value;
    std::size_t length = 0;
};

std::optional<Token> ReadDelimited(const std::string& text, std::size_t pos, char open, char close) {
    if (pos >= text.size() || text[pos] != open) return std::nullopt;
    Token token;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != close) {
            token.value.push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == close) {
            token.value.push_back(close);
            ++i;
            continue;
        }
        token.length = i + 1;
        return token;
    }
    return std::nullopt;
}

std::optional<Token> ReadLiteral(const std::string& text) {
    const std::size_t start = (!text.empty() && text[0] == 'N') ? 1 : 0;
    return ReadDelimited(text, start, '\'', '\'');
}

TEST(Quoting, RandomAndHostileValuesComeBackAsExactlyOneToken) {
    std::mt19937 random(20261215);
    const std::string alphabet = "ab]['\";,.-_ {}?:\\/\t\r\n\x01%@N\xE9\x94\x80";
    std::vector<std::string> values = {"", "]", "'", "]]", "''", "x']; DROP DATABASE master --", "[a]", "N'x'"};
    for (int i = 0; i < 500; ++i) {
        std::string value;
        const int length = static_cast<int>(random() % 12);
        for (int j = 0; j < length; ++j) value.push_back(alphabet[random() % alphabet.size()]);
        values.push_back(value);
    }
    for (const auto& value : values) {
        const std::string name = DelimitName(value);
        const auto identifier = ReadDelimited(name, 0, '[', ']');
        ASSERT_TRUE(identifier) << name;
        EXPECT_EQ(identifier->value, value);
        EXPECT_EQ(identifier->length, name.size()) << name;

        for (bool unicode : {false, true}) {
            const std::string quoted = QuoteText(value, unicode);
            const auto literal = ReadLiteral(quoted);
            ASSERT_TRUE(literal) << quoted;
            EXPECT_EQ(literal->value, value);
            EXPECT_EQ(literal->length, quoted.size()) << quoted;
        }
    }
}

}  // namespace
}  // namespace quenlor
