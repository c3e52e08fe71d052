/*
 * Pins down the text handling around an ODBC connection to SQL Server: which driver name is
 * picked, how a login becomes a connection string, and what is left of a driver's message once its
 * tags are cut. Driver lists, logins and messages are given as plain values, so no connection is
 * opened here. The chosen driver name is what the string builder puts into its DRIVER part.
 */
#include "platform/errors.h"
#include "platform/odbc/driver_messages.h"
#include "platform/odbc/sql_server_drivers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quenlor {
namespace {

// Rank comes from the list of known drivers, not from the order of installation: in the first case
// "SQL Server" stands last of four and is still taken.
TEST(SqlServerDrivers, TheFirstInstalledOfTheKnownDriversIsTaken) {
    struct Case {
        std::vector<std::string> installed;
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {{"FreeTDS", "SQL Server Native Client 10.0", "SQL Native Client", "SQL Server"}, "SQL Server"},
        {{"Microsoft Access Driver (*.mdb)", "SQL Native Client", "FreeTDS"}, "SQL Native Client"},
        {{"SQL Server Native Client 10.0", "FreeTDS"}, "SQL Server Native Client 10.0"},
        {{"PostgreSQL Unicode", "freetds"}, "freetds"},  // spelled as installed
        {{"ODBC Driver 17 for SQL Server", "Microsoft Excel Driver (*.xls)"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseSqlServerDriver(c.installed), c.chosen);
    // The second argument replaces the known drivers, so "SQL Server" is passed over although it
    // is installed first.
    EXPECT_EQ(ChooseSqlServerDriver({"SQL Server", "FreeTDS"}, {"FreeTDS"}), "FreeTDS");
    EXPECT_TRUE(IsFreeTdsDriver("FREETDS"));
    EXPECT_FALSE(IsFreeTdsDriver("SQL Server"));
}

// Inside braces a semicolon is plain text and only a closing brace needs doubling: p;w} becomes
// {p;w}}}, while the opening brace in d{o}e stays single. An empty data source turns into (local);
// an empty password stays as {}.
TEST(SqlServerDrivers, MicrosoftsDriversTakeBracedValuesWithTheClosingBraceDoubled) {
    struct Case {
        std::string dataSource, user, password, expected;
    };
    const Case cases[] = {
        {"DBHOST", "sa", "secret", "DRIVER={SQL Server};SERVER={DBHOST};UID={sa};PWD={secret};"},
        {"DBHOST,1433", "sa", "p;w}", "DRIVER={SQL Server};SERVER={DBHOST,1433};UID={sa};PWD={p;w}}};"},
        {R"(DBHOST\SQL2000)", "d{o}e", "}};=", R"(DRIVER={SQL Server};SERVER={DBHOST\SQL2000};UID={d{o}}e};PWD={}}}};=};)"},
        {"(local)", "sa", " x ", "DRIVER={SQL Server};SERVER={(local)};UID={sa};PWD={ x };"},
        {".", "sa", "", "DRIVER={SQL Server};SERVER={.};UID={sa};PWD={};"},
        {"", "sa", "x", "DRIVER={SQL Server};SERVER={(local)};UID={sa};PWD={x};"},
    };
    for (const Case& c : cases) {
        SqlServerLogin login;
        login.dataSource = c.dataSource;
        login.user = c.user;
        login.password = c.password;
        EXPECT_EQ(BuildMicrosoftConnectionString(login, "SQL Server"), c.expected);
    }
}

TEST(SqlServerDrivers, ANulIsRefusedNamingOnlyTheField) {
    SqlServerLogin login;
    login.dataSource = "DBHOST";
    // The length of 7 is given because a plain literal would end at the NUL and leave just "se".
    login.password = std::string("se\0cret", 7);
    try {
        BuildMicrosoftConnectionString(login, "SQL Server");
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("密码"), std::string::npos);
        // "se" is the part before the NUL, so finding it would mean that the message quotes the
        // password.
        EXPECT_EQ(std::string(error.what()).find("se"), std::string::npos);
    }
}

TEST(SqlServerDrivers, MicrosoftsMessagePrefixesAreStripped) {
    // Only the leading bracketed tags go; the space after [ODBC Driver Manager] is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"[Microsoft][ODBC SQL Server Driver][SQL Server]Login failed for user 'sa'.", "Login failed for user 'sa'."},
        {"[Microsoft][ODBC Driver Manager] Data source name not found", " Data source name not found"},
        {"[Microsoft][SQL Native Client][SQL Server]Database 'x' already exists.", "Database 'x' already exists."},
        {"[Microsoft][SQL Server Native Client 10.0]Login timeout expired", "Login timeout expired"},
        {"[Microsoft][ODBC SQL Server Driver][DBNETLIB]SQL Server does not exist or access denied.",
         "SQL Server does not exist or access denied."},
    };
    for (const auto& [raw, text] : cases) EXPECT_EQ(StripDriverPrefixes(raw), text);
}

}  // namespace
}  // namespace quenlor
