// The stand-in's answers at the first contact: the ENCRYPTION value it answers to each of a client's,
// the refusals of a login, and the statements a login of each role may not run.

#include "testserver/login_behaviour.h"
#include "testserver/sql_parser.h"
#include "testserver/tds_protocol.h"
#include "testserver/tls_context.h"

#include <gtest/gtest.h>

namespace quenlor::testserver {
namespace {

// [MS-TDS] 2.2.6.5: the server's answer by its setting (rows) and the client's value (columns OFF, ON,
// NOT_SUP, REQ).
TEST(EncryptionNegotiation, EachModeAnswersAsTheProtocolsTable) {
    struct Row {
        EncryptionMode mode;
        std::uint8_t answers[4];
    };
    const Row rows[] = {
        {EncryptionMode::None, {kEncryptNotSupported, kEncryptNotSupported, kEncryptNotSupported, kEncryptNotSupported}},
        {EncryptionMode::Login, {kEncryptOff, kEncryptOn, kEncryptNotSupported, kEncryptOn}},
        {EncryptionMode::Force, {kEncryptRequired, kEncryptOn, kEncryptRequired, kEncryptOn}},
    };
    for (const Row& row : rows) {
        for (std::uint8_t client = 0; client < 4; ++client) {
            EXPECT_EQ(EncryptionAnswer(row.mode, client), row.answers[client])
                << "mode " << static_cast<int>(row.mode) << ", client " << static_cast<int>(client);
        }
    }
}

TEST(EncryptionNegotiation, TheClientsValueIsReadFromItsPrelogin) {
    // VERSION (6 bytes) then ENCRYPTION (1 byte), as FreeTDS sends them.
    const std::string prelogin = {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, static_cast<char>(0xFF),
                                  0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(tds::PreloginEncryption(prelogin), std::optional<std::uint8_t>(1));
    EXPECT_EQ(tds::PreloginEncryption(prelogin.substr(0, 5) + std::string(1, static_cast<char>(0xFF))), std::nullopt);
    // The answer carries the value given.
    const std::string answer = tds::PreloginResponse({}, kEncryptRequired);
    EXPECT_EQ(tds::PreloginEncryption(answer), std::optional<std::uint8_t>(kEncryptRequired));
}

TEST(LoginBehaviour, EachRefusalIsTheServersMessage) {
    struct Case {
        LoginBehaviour behaviour;
        std::vector<int> numbers;
        int state;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{.failureState = 8}, {18456}, 8},
        {{.refusal = 18470}, {18470}, 1},
        {{.refusal = 18487}, {18487}, 1},
        {{.refusal = 18488}, {18488}, 1},
        {{.loginDatabaseError = 4060}, {4060, 18456}, 1},
        {{.loginDatabaseError = 4064}, {4064, 18456}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<ServerMessage> messages = LoginRefusalMessages(c.behaviour, "someone");
        std::vector<int> numbers;
        for (const ServerMessage& message : messages) numbers.push_back(message.number);
        EXPECT_EQ(numbers, c.numbers);
        if (!messages.empty()) {
            EXPECT_EQ(messages.back().state, c.state);
            EXPECT_NE(messages.back().text.find("someone"), std::string::npos) << messages.back().text;
        }
    }
}

TEST(LoginBehaviour, EachRoleMayRunWhatTheDocumentationGrantsIt) {
    struct Case {
        std::string statement;
        int dbcreator;  // the refusal's number for a dbcreator, 0: allowed
        int publicLogin;
    };
    const Case cases[] = {
        {"CREATE DATABASE sales ON (NAME = sales, FILENAME = N'/d/sales.mdf')", 0, 262},
        {"ALTER DATABASE sales SET EMERGENCY", 0, 5011},
        {"ALTER DATABASE sales SET ONLINE", 0, 5011},
        {"DBCC CHECKDB (N'sales', REPAIR_ALLOW_DATA_LOSS)", 2571, 2571},
        {"DBCC REBUILD_LOG ('sales', '/d/sales_log.ldf')", 2571, 2571},
        {"EXEC sp_configure 'allow updates', 1", 15247, 15247},
        {"RECONFIGURE WITH OVERRIDE", 5812, 5812},
        {"EXEC sp_configure 'allow updates'", 0, 0},
        {"SELECT name FROM master..sysdatabases", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // DBCC REBUILD_LOG is the 2000 generation's; the others parse on either.
        const bool server2000 = c.statement.find("REBUILD_LOG") != std::string::npos;
        const std::vector<Statement> statements =
            ParseBatch(c.statement, server2000 ? Generation::Sql2000 : Generation::Later, server2000 ? 8 : 15);
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_FALSE(RightsRefusal(statements.front(), LoginRights::Sysadmin, "someone"));
        const auto dbcreator = RightsRefusal(statements.front(), LoginRights::Dbcreator, "someone");
        const auto publicLogin = RightsRefusal(statements.front(), LoginRights::Public, "someone");
        EXPECT_EQ(dbcreator ? dbcreator->number : 0, c.dbcreator);
        EXPECT_EQ(publicLogin ? publicLogin->number : 0, c.publicLogin);
    }
    EXPECT_TRUE(HoldsServerRole(LoginRights::Sysadmin, "dbcreator"));
    EXPECT_TRUE(HoldsServerRole(LoginRights::Dbcreator, "DBCREATOR"));
    EXPECT_FALSE(HoldsServerRole(LoginRights::Dbcreator, "sysadmin"));
    EXPECT_TRUE(HoldsServerPermission(LoginRights::Dbcreator, "CREATE ANY DATABASE"));
    EXPECT_FALSE(HoldsServerPermission(LoginRights::Public, "CREATE ANY DATABASE"));
    EXPECT_FALSE(HoldsServerPermission(LoginRights::Dbcreator, "CONTROL SERVER"));
}

}  // namespace
}  // namespace quenlor::testserver
