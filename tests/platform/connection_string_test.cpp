#include "platform/errors.h"
#include "platform/odbc/free_tds_connection_string.h"
#include "platform/odbc/ole_db_connection_string.h"
#include "repair/server/repair_statements.h"
#include "tests/repair/composed_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Parse(const std::string& text) {
    Pairs pairs;
    for (auto& p : ParseOleDbConnectionString(text)) pairs.emplace_back(p.key, p.value);
    return pairs;
}

TEST(OleDbConnectionString, ParsesByOleDbRules) {
    struct Case { std::string text; Pairs pairs; };
    for (const auto& c : {
             Case{"Provider=SQLOLEDB.1;Password=secret;User ID=sa",
                  {{"Provider", "SQLOLEDB.1"}, {"Password", "secret"}, {"User ID", "sa"}}},
             Case{"  Provider =  SQLOLEDB ;\tUser ID\t= s a ", {{"Provider", "SQLOLEDB"}, {"User ID", "s a"}}},
             Case{"Password=\"p;w\"", {{"Password", "p;w"}}},
             Case{"Password= \" lead and trail \" ;x=1", {{"Password", " lead and trail "}, {"x", "1"}}},
             Case{"Password='say \"hi\"'", {{"Password", "say \"hi\""}}},
             Case{"Password=\"both ' and \"\"\"", {{"Password", "both ' and \""}}},
             Case{"Password='it''s'", {{"Password", "it's"}}},
             Case{"Password=a=b", {{"Password", "a=b"}}},
             Case{"Password==b=c", {{"Password", "=b=c"}}},  // a value that begins with "="
             Case{"Password=;User ID=u", {{"Password", ""}, {"User ID", "u"}}},
             Case{";;Provider=x;;", {{"Provider", "x"}}},
             Case{"Password={x};", {{"Password", "{x}"}}},
             Case{"", {}},
         }) {
        EXPECT_EQ(Parse(c.text), c.pairs) << c.text;
    }
}

TEST(OleDbConnectionString, RefusesMalformedStringsWithoutQuotingThem) {
    for (const std::string text : {
             "Password",                          // no "="
             "=s3cr3t",                           // no key
             "Password=\"s3cr3t",                 // no closing quote
             "Password=\"s3cr3t\"x",              // text after the closing quote
             "Password=s3cr3t;password=s3cr3t",   // a key twice, compared without case
         }) {
        try {
            ParseOleDbConnectionString(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
        }
    }
}

TEST(FreeTdsMapping, DataSourceForms) {
    struct Case { std::string dataSource; std::string server; };
    for (const auto& c : {
             Case{"dbhost", "dbhost"},
             Case{"dbhost,1433", "dbhost,1433"},
             Case{"dbhost\\SQL2000", "dbhost\\SQL2000"},
             Case{"(local)", "127.0.0.1"},
             Case{"(LOCAL)", "127.0.0.1"},
             Case{".", "127.0.0.1"},
             Case{"localhost", "127.0.0.1"},
             Case{"LocalHost,5000", "127.0.0.1,5000"},
             Case{".\\INST", "127.0.0.1\\INST"},
             Case{"", "127.0.0.1"},
             Case{"10.1.2.3,65535", "10.1.2.3,65535"},
         }) {
        EXPECT_EQ(FreeTdsServerName(c.dataSource), c.server) << c.dataSource;
    }
    for (const std::string bad : {"dbhost,", "dbhost,14x3", "dbhost,65536", "dbhost,1433,1"})
        EXPECT_THROW(FreeTdsServerName(bad), Exception) << bad;
}

TEST(FreeTdsMapping, ReadsTheSqlServerProvidersKeys) {
    const SqlServerLogin login = ReadSqlServerLogin(BuildConnectionString("(local),1433", " sa", "p;w"));
    EXPECT_EQ(login.server, "127.0.0.1,1433");
    EXPECT_EQ(login.user, " sa");
    EXPECT_EQ(login.password, "p;w");

    EXPECT_EQ(ReadSqlServerLogin("provider=sqloledb;data source=h;user id=u;password=p").server, "h");

    struct Refused { std::string text; std::string mustName; };
    for (const auto& c : {
             Refused{"Provider=MSDASQL;User ID=u;Password=s3cr3t", "MSDASQL"},
             Refused{"User ID=u;Password=s3cr3t", "Provider"},
             Refused{"Provider=SQLOLEDB.1;Password=s3cr3t;Integrated Security=SSPI", "第 3 项"},
         }) {
        try {
            ReadSqlServerLogin(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustName), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
        }
    }
}

TEST(FreeTdsMapping, BracesOnlyWhatNeedsThemAndEndsWithSemicolon) {
    const std::string tail = "TDS_Version=7.1;ClientCharset=UTF-8;Encryption=request;";
    struct Case { std::string password; std::string pwd; };
    for (const auto& c : {
             Case{"secret", "PWD=secret;"},
             Case{"", "PWD=;"},
             Case{"p;w", "PWD={p;w};"},
             Case{" lead", "PWD={ lead};"},
             Case{"trail\t", "PWD={trail\t};"},
             Case{"{x", "PWD={{x};"},
             Case{"a}b", "PWD=a}b;"},
             Case{"a}}", "PWD=a}};"},
             Case{"x;}", "PWD={x;}};"},
             Case{"p=w'\"", "PWD=p=w'\";"},
             Case{"密码", "PWD=密码;"},
         }) {
        EXPECT_EQ(BuildFreeTdsConnectionString({"h,1", "sa", c.password}, "FreeTDS"),
                  "DRIVER={FreeTDS};SERVER=h,1;UID=sa;" + c.pwd + tail)
            << c.password;
    }
}

TEST(FreeTdsMapping, RefusesAValueTheDriverWouldCutNamingOnlyTheField) {
    struct Case { SqlServerLogin login; std::string field; };
    for (const auto& c : {
             Case{{"h", "sa", "ab};cd"}, "密码"},
             Case{{"h", "u};v", "pw"}, "登录名"},
             Case{{"h};x", "sa", "pw"}, "服务器名称"},
             Case{{"h", "sa", std::string("a\0b", 3)}, "密码"},
         }) {
        try {
            BuildFreeTdsConnectionString(c.login, "FreeTDS");
            ADD_FAILURE() << "accepted a value for the " << c.field;
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
            EXPECT_EQ(message.find("ab};cd"), std::string::npos) << message;
            EXPECT_EQ(message.find("u};v"), std::string::npos) << message;
        }
    }
}

// Whatever the user types, the connection string gives back exactly the three values.
TEST(FreeTdsMapping, RoundTripOfBuildConnectionString) {
    const std::vector<std::string> alphabet = {"a", "Z", "0", " ", "\t", ";", "'", "\"", "=", "{", "}",
                                               ",", "\\", "(", ")", ".", "销", "€"};
    std::mt19937 random(20261215);
    const auto randomText = [&] {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
            text += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        return text;
    };
    std::vector<std::array<std::string, 3>> cases = {
        {"host", "sa", ""},
        {" (local) ", "\"'", "\"\"''\"'"},
        {"a;b", ";", "Password=x;User ID=y"},
        {"'", "\"", "' ; \" "},
        {"\t", " ", "}{"},
    };
    for (int i = 0; i < 500; ++i) cases.push_back({randomText(), randomText(), randomText()});
    for (const auto& [server, user, password] : cases) {
        const std::string text = BuildConnectionString(server, user, password);
        std::vector<ConnectionStringPair> pairs;
        ASSERT_NO_THROW(pairs = ParseOleDbConnectionString(text)) << text;
        ASSERT_EQ(pairs.size(), 5u) << text;
        EXPECT_EQ(pairs[2].value, password) << text;
        EXPECT_EQ(pairs[3].value, user) << text;
        EXPECT_EQ(pairs[4].value, server) << text;
    }
}

// Every refusal of a connection string is Chinese; ASCII letters only in names.
TEST(ConnectionStringRefusals, AreChinese) {
    std::vector<std::string> messages;
    const auto collect = [&](const auto& action) {
        try {
            action();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            messages.push_back(e.what());
        }
    };
    for (const std::string text : {"Password", "=x", "Password=\"x", "Password=\"x\"y", "a=1;A=2", "User ID=u",
                                   "Provider=MSDASQL", "Provider=SQLOLEDB;Integrated Security=SSPI",
                                   "Provider=SQLOLEDB;Data Source=h,x"})
        collect([&] { ReadSqlServerLogin(text); });
    collect([&] { BuildFreeTdsConnectionString({"h", "sa", "a};b"}, "FreeTDS"); });
    collect([&] { BuildFreeTdsConnectionString({"h", "sa", std::string(1, '\0')}, "FreeTDS"); });
    collect([&] { BuildFreeTdsConnectionString({"h", "sa", "pw"}, "Free}TDS"); });
    ASSERT_EQ(messages.size(), 12u);
    for (const std::string& message : messages) {
        EXPECT_EQ(testing::LettersOutside(message, {"SQLOLEDB.1", "SQL Server", "Provider", "MSDASQL", "FreeTDS", "ODBC"}),
                  "")
            << message;
    }
}

}  // namespace
}  // namespace quenlor
