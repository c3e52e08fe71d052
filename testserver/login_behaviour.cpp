// The stand-in's refusals of a login and the rights of the fixed server roles, as the server's
// documentation states them.

#include "testserver/login_behaviour.h"

#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

ServerMessage LoginMessage(int number, int state, std::string text) {
    ServerMessage message;
    message.number = number;
    message.state = state;
    message.severity = number == 4060 || number == 4064 ? 11 : 14;
    message.text = std::move(text);
    return message;
}

}  // namespace

std::vector<ServerMessage> LoginRefusalMessages(const LoginBehaviour& behaviour, const std::string& login) {
    const std::string failed = "Login failed for user '" + login + "'.";
    std::vector<ServerMessage> messages;
    if (behaviour.loginDatabaseError == 4060) {
        messages.push_back(LoginMessage(4060, 1, "Cannot open database \"master\" requested by the login. The login failed."));
        messages.push_back(LoginMessage(18456, 1, failed));
    } else if (behaviour.loginDatabaseError == 4064) {
        messages.push_back(LoginMessage(4064, 1, "Cannot open user default database. Login failed."));
        messages.push_back(LoginMessage(18456, 1, failed));
    } else if (behaviour.refusal == 18470) {
        messages.push_back(LoginMessage(18470, 1, "Login failed for user '" + login + "'. Reason: The account is disabled."));
    } else if (behaviour.refusal == 18487) {
        messages.push_back(
            LoginMessage(18487, 1, "Login failed for user '" + login + "'. Reason: The password of the account has expired."));
    } else if (behaviour.refusal == 18488) {
        messages.push_back(LoginMessage(
            18488, 1, "Login failed for user '" + login + "'. Reason: The password of the account must be changed."));
    } else if (behaviour.failureState != 0) {
        messages.push_back(LoginMessage(18456, behaviour.failureState, failed));
    }
    return messages;
}

std::optional<LoginRights> LoginRightsNamed(const std::string& name) {
    if (name == "sysadmin") return LoginRights::Sysadmin;
    if (name == "dbcreator") return LoginRights::Dbcreator;
    if (name == "public") return LoginRights::Public;
    return std::nullopt;
}

bool HoldsServerRole(LoginRights rights, const std::string& role) {
    const std::string upper = UpperAscii(role);
    if (upper == "PUBLIC") return true;
    if (rights == LoginRights::Sysadmin) return true;  // a member of sysadmin is counted in every fixed role
    return rights == LoginRights::Dbcreator && upper == "DBCREATOR";
}

bool HoldsServerPermission(LoginRights rights, const std::string& permission) {
    if (rights == LoginRights::Sysadmin) return true;
    const std::string upper = UpperAscii(permission);
    // dbcreator: CREATE ANY DATABASE and ALTER ANY DATABASE ("Permissions of the fixed server roles").
    return rights == LoginRights::Dbcreator && (upper == "CREATE ANY DATABASE" || upper == "ALTER ANY DATABASE");
}

std::optional<ServerMessage> RightsRefusal(const Statement& statement, LoginRights rights, const std::string& login) {
    if (rights == LoginRights::Sysadmin) return std::nullopt;
    const bool dbcreator = rights == LoginRights::Dbcreator;
    const auto refused = [&statement](int number, int severity, std::string text) {
        ServerMessage message = LoginMessage(number, 1, std::move(text));
        message.severity = severity;
        message.line = statement.line;
        return message;
    };
    const StatementBody& body = statement.body;
    if (std::holds_alternative<CreateDatabase>(body) && !dbcreator)
        return refused(262, 14, "CREATE DATABASE permission denied in database 'master'.");
    if (const auto* state = std::get_if<AlterDatabaseState>(&body); state && !dbcreator)
        return refused(5011, 14, "User does not have permission to alter database '" + state->database +
                                     "', the database does not exist, or the database is not in a state that allows "
                                     "access checks.");
    if (const auto* mode = std::get_if<AlterDatabaseMode>(&body); mode && !dbcreator)
        return refused(5011, 14, "User does not have permission to alter database '" + mode->database +
                                     "', the database does not exist, or the database is not in a state that allows "
                                     "access checks.");
    if (std::holds_alternative<Reconfigure>(body))
        return refused(5812, 14, "You do not have permission to run the RECONFIGURE statement.");
    if (std::holds_alternative<UpdateStatus>(body)) {
        return refused(229, 14, "UPDATE permission denied on object 'sysdatabases', database 'master', owner 'dbo'.");
    }
    const auto dbcc = [&](std::string_view command) {
        return refused(2571, 14, "User '" + login + "' does not have permission to run DBCC " + std::string(command) + ".");
    };
    if (std::holds_alternative<DbccRebuildLog>(body)) return dbcc("REBUILD_LOG");
    if (std::holds_alternative<DbccCheckPrimaryFile>(body)) return dbcc("CHECKPRIMARYFILE");
    // A repair check needs sysadmin or the database's ownership, which the stand-in gives no login
    // but its one sysadmin.
    if (std::holds_alternative<DbccCheckDb>(body)) return dbcc("CHECKDB");
    if (const auto* call = std::get_if<ProcedureCall>(&body)) {
        const std::string name = UpperAscii(call->procedure);
        // sp_configure that changes a value; reading one is open to every login.
        const bool changes = name == "SP_CONFIGURE" && call->arguments.size() >= 2;
        if (changes || name == "SP_DBOPTION" || name == "SP_DETACH_DB" || name == "SP_ATTACH_DB")
            return refused(15247, 16, "User does not have permission to perform this action.");
    }
    return std::nullopt;
}

}  // namespace quenlor::testserver
