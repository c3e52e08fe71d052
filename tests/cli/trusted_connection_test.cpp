// -E as the drivers are asked for it: a trusted connection, with neither user nor password, through
// Microsoft's drivers and FreeTDS alike.

#include "platform/odbc/free_tds_connection_string.h"
#include "platform/odbc/sql_server_drivers.h"
#include "repair/server/repair_statements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quenlor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(TrustedConnection, AsksTheDriverForWindowsAuthenticationWithoutUserOrPassword) {
    struct Row {
        std::string server;
        bool microsoft;
        std::string expected;
    };
    const Row rows[] = {
        {".", true, "DRIVER={SQL Server};SERVER={.};Trusted_Connection=Yes;"},
        {"db\\SQL2000", true, "DRIVER={SQL Server};SERVER={db\\SQL2000};Trusted_Connection=Yes;"},
        {"(local),1433", false,
         "DRIVER={FreeTDS};SERVER=127.0.0.1,1433;Trusted_Connection=Yes;TDS_Version=7.1;ClientCharset=UTF-8;"
         "Encryption=request;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.server);
        // What the repair builds for a run with -E: no login; the password it was never given.
        SqlServerLogin login = ReadSqlServerLogin(BuildConnectionString(row.server, "", ""));
        login.trusted = true;
        const std::string built = row.microsoft ? BuildMicrosoftConnectionString(login, "SQL Server")
                                                : BuildFreeTdsConnectionString(login, "FreeTDS");
        EXPECT_EQ(built, row.expected);
        EXPECT_THAT(built, Not(HasSubstr("UID")));
        EXPECT_THAT(built, Not(HasSubstr("PWD")));
    }
}

}  // namespace
}  // namespace quenlor
