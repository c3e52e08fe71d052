#include "testserver/server_messages.h"

#include <array>

namespace quenlor::testserver {

namespace {

struct MessageTemplate {
    int number;
    int severity;
    int state;
    const char* text;
};

// Modelled on the messages of a 2000-generation server (sysmessages).
constexpr std::array kMessages{
    MessageTemplate{msg::kSyntaxError, 15, 1, "Line %1: Incorrect syntax near '%2'."},
    MessageTemplate{msg::kUnclosedQuote, 15, 1, "Unclosed quotation mark before the character string '%1'."},
    MessageTemplate{msg::kBadDbcc, 16, 3,
                    "Incorrect DBCC statement. Check the documentation for the correct DBCC syntax and options."},
    MessageTemplate{msg::kDbccResultsFor, 10, 1, "DBCC results for '%1'."},
    MessageTemplate{msg::kDbOptionUsage, 16, 1, "Usage: sp_dboption [dbname [,optname [,'true' | 'false']]]"},
    MessageTemplate{msg::kInvalidColumn, 16, 3, "Invalid column name '%1'."},
    MessageTemplate{msg::kInvalidObject, 16, 1, "Invalid object name '%1'."},
    MessageTemplate{msg::kAdHocUpdates, 16, 2,
                    "Ad hoc updates to system catalogs are not enabled. The system administrator must reconfigure "
                    "SQL Server to allow this."},
    MessageTemplate{msg::kUnknownDatabase, 16, 1,
                    "Could not locate entry in sysdatabases for database '%1'. No entry found with that name. Make "
                    "sure that the name is entered correctly."},
    MessageTemplate{msg::kDatabaseOffline, 14, 4, "Database '%1' cannot be opened because it is offline."},
    MessageTemplate{msg::kEmptyName, 15, 3,
                    "Cannot use empty object or column names. Use a single space if necessary."},
    MessageTemplate{msg::kDatabaseExists, 16, 3, "Database '%1' already exists."},
    MessageTemplate{msg::kCreateDatabaseFailed, 16, 1,
                    "CREATE DATABASE failed. Some file names listed could not be created. Check previous errors."},
    MessageTemplate{msg::kUnknownProcedure, 16, 62, "Could not find stored procedure '%1'."},
    MessageTemplate{msg::kAlterDatabaseFailed, 16, 1, "ALTER DATABASE statement failed."},
    MessageTemplate{msg::kDeviceActivation, 16, 2,
                    "Device activation error. The physical file name '%1' may be incorrect."},
    MessageTemplate{msg::kCreateFileError, 16, 1,
                    "CREATE FILE encountered operating system error %1(%2) while attempting to open or create the "
                    "physical file '%3'."},
    MessageTemplate{msg::kFileExists, 16, 1, "Cannot create file '%1' because it already exists."},
    MessageTemplate{msg::kNotBypassRecovery, 16, 2,
                    "Database '%1' must be put in bypass recovery mode to rebuild the log."},
    MessageTemplate{msg::kLogRebuilt, 10, 1,
                    "Warning: The log for database '%1' has been rebuilt. Transactional consistency has been lost. "
                    "DBCC CHECKDB should be run to validate physical consistency. Database options will have to be "
                    "reset, and extra log files may need to be deleted."},
    MessageTemplate{msg::kChangedDatabase, 10, 1, "Changed database context to '%1'."},
    MessageTemplate{msg::kChangedLanguage, 10, 1, "Changed language setting to us_english."},
    MessageTemplate{msg::kReconfigureOverride, 16, 1,
                    "Ad hoc update to system catalogs is not recommended. Use the RECONFIGURE WITH OVERRIDE "
                    "statement to force this configuration."},
    MessageTemplate{msg::kDbccResults, 10, 1,
                    "CHECKDB found 0 allocation errors and 0 consistency errors in database '%1'."},
    MessageTemplate{msg::kDbccCompleted, 10, 1,
                    "DBCC execution completed. If DBCC printed error messages, contact your system administrator."},
    MessageTemplate{msg::kRepairFailed, 16, 1,
                    "CHECKTABLE terminated. A failure was detected while collecting facts. Possibly tempdb out of "
                    "space or a system table is inconsistent. Check previous errors."},
    MessageTemplate{msg::kNotSingleUser, 16, 1,
                    "Repair statement not processed. Database needs to be in single user mode."},
    MessageTemplate{msg::kUnknownOption, 16, 1,
                    "The configuration option '%1' does not exist, or it may be an advanced option."},
    MessageTemplate{msg::kConfigChanged, 0, 1,
                    "Configuration option '%1' changed from %2 to %3. Run the RECONFIGURE statement to install."},
    MessageTemplate{msg::kDbOptionUnknownDatabase, 16, 1,
                    "The database '%1' does not exist. Use sp_helpdb to show available databases."},
    MessageTemplate{msg::kDbOptionUnknownOption, 16, 1,
                    "Database option '%1' does not exist. Specify a valid database option."},
    MessageTemplate{msg::kWrongArguments, 16, 2, "Procedure or function %1 has too many or too few arguments."},
    MessageTemplate{msg::kLoginFailed, 14, 1, "Login failed for user '%1'."},
    MessageTemplate{msg::kLoginDatabase, 11, 1, "Cannot open database requested in login '%1'. Login fails."},
    MessageTemplate{msg::kNotSupported, 16, 1, "%1 is not supported by the Quenlor test server."},
};

std::string Substitute(std::string_view text, std::initializer_list<std::string_view> arguments) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < arguments.size()) out += *(arguments.begin() + index);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

ServerMessage MakeMessage(int number, std::initializer_list<std::string_view> arguments) {
    for (const MessageTemplate& entry : kMessages) {
        if (entry.number == number) {
            return ServerMessage{number, entry.state, entry.severity, Substitute(entry.text, arguments), 1};
        }
    }
    return ServerMessage{number, 1, 16, "Error " + std::to_string(number) + " raised by the Quenlor test server.",
                         1};
}

}  // namespace quenlor::testserver
