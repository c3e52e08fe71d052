#pragma once

// How the stand-in answers a login beyond its one name and password: the refusals a real server gives
// (a wrong password with its state, a disabled login, an expired password, a login database it cannot
// open), a server that never answers or that drops a protocol level it does not speak, and the server
// rights the login holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testserver/server_messages.h"
#include "testserver/sql_statement.h"

namespace quenlor::testserver {

// The server roles a login may hold, as --login-rights names them.
enum class LoginRights { Sysadmin, Dbcreator, Public };

struct LoginBehaviour {
    int failureState = 0;        // --login-failure-state: 18456 with this state; 0: none
    int refusal = 0;             // 18470 (disabled), 18487 (password expired), 18488 (must be changed); 0: none
    int loginDatabaseError = 0;  // 4060 or 4064, followed by 18456; 0: none
    bool noAnswer = false;       // the connection is accepted and never answered
    std::uint32_t lowestTds = 0;  // a LOGIN7 asking for a lower level is answered by closing the connection
    LoginRights rights = LoginRights::Sysadmin;
};

// The messages that refuse the login of `login`, in the order the server sends them; empty when the
// behaviour lets a login with the right password in.
std::vector<ServerMessage> LoginRefusalMessages(const LoginBehaviour& behaviour, const std::string& login);

// "sysadmin", "dbcreator" or "public"; none for any other word.
std::optional<LoginRights> LoginRightsNamed(const std::string& name);

// Whether a login of these rights is a member of the fixed server role (sysadmin, dbcreator, ...).
bool HoldsServerRole(LoginRights rights, const std::string& role);

// Whether such a login holds the server permission ("CREATE ANY DATABASE", "ALTER ANY DATABASE",
// "CONTROL SERVER", ...), as the fixed server roles grant them.
bool HoldsServerPermission(LoginRights rights, const std::string& permission);

// The refusal of a statement that the login's rights do not allow, as the server words it; none when
// they allow it. sysadmin may do everything; dbcreator holds CREATE ANY DATABASE and ALTER ANY
// DATABASE; the DBCC commands the repair sends, sp_configure's changes, RECONFIGURE and the writes of
// the system tables are sysadmin's.
std::optional<ServerMessage> RightsRefusal(const Statement& statement, LoginRights rights, const std::string& login);

}  // namespace quenlor::testserver
