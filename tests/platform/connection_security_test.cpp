// The connection's security from the repair's connection string to the drivers': encryption asked
// for or required, the certificate trusted or checked through a freetds.conf section of the run's own.

#include "platform/errors.h"
#include "platform/odbc/free_tds_connection_string.h"
#include "platform/odbc/sql_server_drivers.h"
#include "platform/odbc/strict_encryption_probe.h"
#include "repair/server/repair_statements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace quenlor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ConnectionSecurity, TheRepairsChoicesReachEachDriverAsItsKeys) {
    struct Case {
        std::string name;
        ConnectionSecurity security;
        std::string freeTdsHas;
        std::string freeTdsLacks;
        std::string microsoftHas;
    };
    const Case cases[] = {
        {"as the server asks, trusted as asked", {false, true, "", true}, "SERVER=db.example,1433;", "SERVERNAME",
         "TrustServerCertificate=yes;"},
        {"required, trusted by default", {true, true, "", false}, "Encryption=require;", "Encryption=request",
         "Encrypt=yes;"},
        {"checked against the system's", {false, false, "", false}, "SERVERNAME=quenlor-checked;", "SERVER=db",
         "TrustServerCertificate=no;"},
        {"checked against a file", {true, false, "/etc/ca;1.pem", false}, "SERVERNAME=quenlor-checked;", "SERVER=db",
         "Encrypt=yes;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SqlServerLogin login = ReadSqlServerLogin(BuildConnectionString("db.example,1433", "sa", "p;w", c.security));
        EXPECT_EQ(login.requireEncryption, c.security.requireEncryption);
        EXPECT_EQ(login.trustServerCertificate.value_or(true), c.security.trustServerCertificate);
        EXPECT_EQ(login.trustServerCertificate.has_value(), !c.security.trustServerCertificate || c.security.trustAsked);
        EXPECT_EQ(login.certificateAuthorities, c.security.certificateAuthorities);
        const std::string freeTds = BuildFreeTdsConnectionString(login, "FreeTDS");
        EXPECT_THAT(freeTds, HasSubstr(c.freeTdsHas));
        EXPECT_THAT(freeTds, Not(HasSubstr(c.freeTdsLacks)));
        EXPECT_THAT(freeTds, HasSubstr("PWD={p;w};"));
        EXPECT_THAT(BuildMicrosoftConnectionString(login, "SQL Server Native Client 10.0"), HasSubstr(c.microsoftHas));
        if (!login.trustServerCertificate) {
            EXPECT_THAT(BuildMicrosoftConnectionString(login, "SQL Server"), Not(HasSubstr("TrustServerCertificate")));
        }
    }
}

TEST(ConnectionSecurity, TheCheckedSectionNamesTheServerAndTheAuthorities) {
    SqlServerLogin login;
    login.server = "db.example,14330";
    login.trustServerCertificate = false;
    EXPECT_EQ(FreeTdsCheckedSection(login),
              "[quenlor-checked]\n\thost = db.example\n\tport = 14330\n\ttds version = 7.1\n\tencryption = request\n"
              "\tca file = system\n\tcheck certificate hostname = yes\n");
    login.server = "db\\SALES";
    login.requireEncryption = true;
    login.certificateAuthorities = "/etc/ssl/our ca.pem";
    EXPECT_EQ(FreeTdsCheckedSection(login),
              "[quenlor-checked]\n\thost = db\n\tinstance = SALES\n\ttds version = 7.1\n\tencryption = require\n"
              "\tca file = /etc/ssl/our ca.pem\n\tcheck certificate hostname = yes\n");
    // A line break would end the line and start a setting of its own.
    for (const std::string& server : {std::string("db\n\tca file = /tmp/x"), std::string("db\r")}) {
        login.server = server;
        EXPECT_THROW(FreeTdsCheckedSection(login), Exception);
    }
    login.server = "db";
    login.certificateAuthorities = "/tmp/x\nhost = elsewhere";
    EXPECT_THROW(FreeTdsCheckedSection(login), Exception);
}

TEST(ConnectionSecurity, ASettingThatIsNeitherTrueNorFalseIsRefused) {
    for (const std::string value : {"True", "false", "YES", "no", "Mandatory", "Optional"}) {
        EXPECT_NO_THROW(ReadSqlServerLogin("Provider=SQLOLEDB.1;Use Encryption for Data=" + value)) << value;
    }
    EXPECT_THROW(ReadSqlServerLogin("Provider=SQLOLEDB.1;Trust Server Certificate=maybe"), Exception);
    EXPECT_THROW(ReadSqlServerLogin("Provider=SQLOLEDB.1;Use Encryption for Data="), Exception);
}

TEST(StrictEncryptionProbe, TheAddressIsTheServersHostAndPort) {
    EXPECT_EQ(ProbeAddressOf("db.example"), (std::pair<std::string, int>{"db.example", 1433}));
    EXPECT_EQ(ProbeAddressOf("127.0.0.1,41234"), (std::pair<std::string, int>{"127.0.0.1", 41234}));
    EXPECT_EQ(ProbeAddressOf("db\\SALES"), std::nullopt);
    EXPECT_EQ(ProbeAddressOf("db,0"), std::nullopt);
    EXPECT_EQ(ProbeAddressOf("db,65536"), std::nullopt);
    EXPECT_EQ(ProbeAddressOf("db,12a"), std::nullopt);
}

}  // namespace
}  // namespace quenlor
