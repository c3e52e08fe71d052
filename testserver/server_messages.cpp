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

// The messages of a 2000-generation server (its sysmessages table): number, severity, state and text,
// with %1, %2, ... where the server fills in a value. Numbers and severities follow the server's
// published list of errors; a note says where a text or a choice is not plain from that list.
constexpr std::array kMessages{
    // The identifier is cut to its first 128 characters in the text.
    MessageTemplate{msg::kIdentifierTooLong, 15, 1,
                    "The identifier that starts with '%1' is too long. Maximum length is 128."},
    MessageTemplate{msg::kUnclosedQuote, 15, 1, "Unclosed quotation mark before the character string '%1'."},
    // A qualified column whose prefix names no table or alias of the statement (state not checked).
    MessageTemplate{msg::kColumnPrefix, 15, 1,
                    "The column prefix '%1' does not match with a table name or alias name used in the query."},
    MessageTemplate{msg::kTypeTooLong, 15, 2,
                    "The size (%1) given to the type '%2' exceeds the maximum allowed for any data type (%3)."},
    MessageTemplate{msg::kUndeclaredVariable, 15, 2, "Must declare the variable '%1'."},
    MessageTemplate{msg::kSyntaxError, 15, 1, "Line %1: Incorrect syntax near '%2'."},
    MessageTemplate{msg::kUnknownFunction, 15, 10, "'%1' is not a recognized function name."},
    MessageTemplate{msg::kInvalidColumn, 16, 3, "Invalid column name '%1'."},
    MessageTemplate{msg::kInvalidObject, 16, 1, "Invalid object name '%1'."},
    MessageTemplate{msg::kUnknownType, 16, 1, "Type %1 is not a defined system type."},
    MessageTemplate{msg::kConversionFailed, 16, 1,
                    "Syntax error converting the nvarchar value '%1' to a column of data type int."},
    MessageTemplate{msg::kAdHocUpdates, 16, 2,
                    "Ad hoc updates to system catalogs are not enabled. The system administrator must reconfigure "
                    "SQL Server to allow this."},
    MessageTemplate{msg::kUnknownDatabase, 16, 1,
                    "Could not locate entry in sysdatabases for database '%1'. No entry found with that name. Make "
                    "sure that the name is entered correctly."},
    MessageTemplate{msg::kDatabaseSuspect, 14, 1,
                    "Database '%1' cannot be opened. It has been marked SUSPECT by recovery. See the SQL Server "
                    "errorlog for more information."},
    MessageTemplate{msg::kDatabaseOffline, 14, 4, "Database '%1' cannot be opened because it is offline."},
    // Follows 5105 when ALTER DATABASE ... SET ONLINE cannot activate a file. Severity 16 as the 2000
    // list of errors gives it; the later generation sends 14 (see the later table).
    MessageTemplate{msg::kDatabaseFilesInaccessible, 16, 2,
                    "Database '%1' cannot be opened due to inaccessible files or insufficient memory or disk space. "
                    "See the SQL Server errorlog for details."},
    // Severity 20: the server ends the connection after sending it.
    MessageTemplate{msg::kDatabaseTooNew, 20, 1,
                    "The database '%1' cannot be opened because it is version %2. This server supports version %3 "
                    "and earlier. A downgrade path is not supported."},
    // The published text of the older lists; later lists word 950 for versions below the minimum.
    MessageTemplate{msg::kDatabaseTooOld, 20, 1,
                    "Database '%1' cannot be upgraded because its non-release version (%2) is not supported by "
                    "this version of SQL Server. You cannot open a database that is incompatible with this "
                    "version of sqlservr.exe. You must re-create the database."},
    MessageTemplate{msg::kEmptyName, 15, 3,
                    "Cannot use empty object or column names. Use a single space if necessary."},
    MessageTemplate{msg::kDatabaseExists, 16, 3, "Database '%1' already exists."},
    MessageTemplate{msg::kCreateDatabaseFailed, 16, 1,
                    "CREATE DATABASE failed. Some file names listed could not be created. Check previous errors."},
    // With --model-size. Source: "Database Engine events and errors (1000 to 1999)" (severity 17), its
    // wording used for both generations.
    MessageTemplate{msg::kPrimaryFileTooSmall, 17, 1,
                    "The CREATE DATABASE statement failed. The primary file must be at least %1 MB to accommodate a "
                    "copy of the model database."},
    MessageTemplate{msg::kBadDbcc, 16, 3,
                    "Incorrect DBCC statement. Check the documentation for the correct DBCC syntax and options."},
    MessageTemplate{msg::kDbccCompleted, 10, 1,
                    "DBCC execution completed. If DBCC printed error messages, contact your system administrator."},
    MessageTemplate{msg::kDbccResultsFor, 10, 1, "DBCC results for '%1'."},
    MessageTemplate{msg::kDbccObjectRows, 10, 1, "There are %1 rows in %2 pages for object '%3'."},
    MessageTemplate{msg::kUnknownProcedure, 16, 62, "Could not find stored procedure '%1'."},
    MessageTemplate{msg::kLoginDatabase, 11, 1, "Cannot open database requested in login '%1'. Login fails."},
    // Source: the 2000 list of errors; the later lists ("Errors 5000 - 5999") word it "The database must
    // be suspect or in emergency mode to rebuild the log.", but a later server has no DBCC REBUILD_LOG.
    MessageTemplate{msg::kRebuildLogNeedsEmergency, 16, 1,
                    "Database must be put in bypass recovery mode to rebuild the log."},
    MessageTemplate{msg::kRebuildLogFileExists, 16, 1,
                    "The file '%1' already exists. It should be renamed or deleted so that a new log file can be "
                    "created."},
    MessageTemplate{msg::kRebuildLogCannotActivate, 16, 1,
                    "The system could not activate enough of the database to rebuild the log."},
    // The 2000 wording; later generations add sentences about the restore chain and dbo-only mode.
    MessageTemplate{msg::kLogRebuilt, 10, 1,
                    "Warning: The log for database '%1' has been rebuilt. Transactional consistency has been lost. "
                    "DBCC CHECKDB should be run to validate physical consistency. Database options will have to be "
                    "reset, and extra log files may need to be deleted."},
    MessageTemplate{msg::kNotExclusivelyLocked, 16, 1,
                    "The database could not be exclusively locked to perform the operation."},
    MessageTemplate{msg::kSingleUserAndDboUseOnly, 16, 1,
                    "Database options single user and dbo use only cannot be set at the same time."},
    MessageTemplate{msg::kAlterDatabaseFailed, 16, 1, "ALTER DATABASE statement failed."},
    MessageTemplate{msg::kDatabaseInUse, 16, 2,
                    "Database state cannot be changed while other users are using the database '%1'"},
    // The 2000 wording ("Device activation error"); later generations say "A file activation error".
    MessageTemplate{msg::kDeviceActivation, 16, 2,
                    "Device activation error. The physical file name '%1' may be incorrect."},
    MessageTemplate{msg::kCreateFileError, 16, 1,
                    "CREATE FILE encountered operating system error %1(%2) while attempting to open or create the "
                    "physical file '%3'."},
    // A data file the server's account cannot open (--open-error). The wording and severity of the
    // later lists ("Database Engine events and errors (5000 to 5999)"); the 2000 list at hand does not
    // settle them, nor the state.
    MessageTemplate{msg::kCannotOpenFile, 16, 1,
                    "Unable to open the physical file \"%1\". Operating system error %2: \"%3\"."},
    MessageTemplate{msg::kFileExists, 16, 1, "Cannot create file '%1' because it already exists."},
    // Source: "Database Engine events and errors (5000 to 5999)"; the state is the stand-in's. Sent for
    // a --read-only-primary database, in both generations.
    MessageTemplate{msg::kRebuildLogReadOnly, 16, 1, "The log cannot be rebuilt when the primary file is read-only."},
    MessageTemplate{msg::kNotPrimaryFile, 16, 1, "%1 is not a primary database file."},
    // A data file that does not belong with the database's primary file, or a primary file whose own
    // list of files is not the catalogue's. Source: "Database Engine events and errors (5000 to 5999)"
    // (severity 16), its text used for both generations; state 1 as published error logs show it.
    MessageTemplate{msg::kFilesDoNotMatch, 16, 1,
                    "One or more files do not match the primary file of the database. If you are attempting to "
                    "attach a database, retry the operation with the correct files. If this is an existing "
                    "database, the file may be corrupted and should be restored from a backup."},
    // A start that fails and leaves the status as it was. Source: the 2000 list of errors for the text;
    // severity 16 as "Database Engine events and errors (5000 to 5999)" gives the later entry.
    MessageTemplate{msg::kCouldNotRestart, 16, 1, "Could not restart database '%1'. Reverting back to old status."},
    MessageTemplate{msg::kNewLogCreated, 10, 1, "New log file '%1' was created."},
    MessageTemplate{msg::kChangedDatabase, 10, 1, "Changed database context to '%1'."},
    MessageTemplate{msg::kChangedLanguage, 10, 1, "Changed language setting to us_english."},
    MessageTemplate{msg::kReconfigureOverride, 16, 1,
                    "Ad hoc update to system catalogs is not recommended. Use the RECONFIGURE WITH OVERRIDE "
                    "statement to force this configuration."},
    MessageTemplate{msg::kWrongArguments, 16, 2, "Procedure or function %1 has too many or too few arguments."},
    MessageTemplate{msg::kErrorRepaired, 10, 1, "The error has been repaired."},
    // What follows an error a repair did not fix: it could not (8922), its level does not reach that
    // far (8923). Source: "Database Engine events and errors (8000 to 8999)" (severity 10), used for
    // both generations.
    MessageTemplate{msg::kCouldNotRepair, 10, 1, "Could not repair this error."},
    MessageTemplate{msg::kRepairBypassed, 10, 1, "The repair level on the DBCC statement caused this repair to be bypassed."},
    // A page that fails its checks (--bad-page): its second error. The test and its values as
    // published transcripts of a page with an I/O error show them; the 2000 wording without partition
    // and allocation unit rests on memory.
    MessageTemplate{msg::kTestFailed, 16, 98,
                    "Table error: Object ID %1, index ID %2, page (1:%3). Test (IS_OFF (BUF_IOERR, pBUF->bstat)) failed. "
                    "Values are 12716041 and -4."},
    // An index that a repair rebuilds: raised at severity 16, but not one of the errors the summaries
    // count. Source: "Database Engine events and errors (8000 to 8999)".
    MessageTemplate{msg::kIndexWillBeRebuilt, 16, 1, "Table error: Object ID %1, index ID %2 will be rebuilt."},
    // The chain linkage a repair's deallocation of a page leaves broken (--masked-damage). The 2000
    // wording without partition and allocation unit rests on memory.
    MessageTemplate{msg::kMissingPreviousReference, 16, 1,
                    "Table error: Object ID %1, index ID %2. Page (1:%3) is missing a reference from previous page "
                    "(1:%4). Possible chain linkage problem."},
    // A table's own summaries, after its rows. Source: "Database Engine events and errors (8000 to
    // 8999)" (severity 10), used for both generations.
    MessageTemplate{msg::kTableFound, 10, 1,
                    "CHECKDB found %1 allocation errors and %2 consistency errors in table '%3' (object ID %4)."},
    MessageTemplate{msg::kTableFixed, 10, 1,
                    "CHECKDB fixed %1 allocation errors and %2 consistency errors in table '%3' (object ID %4)."},
    // A repair's own lines: a page deallocated (the 2000 wording without partition and allocation unit
    // rests on memory), an index rebuilt (the later list's wording, used for 2000 too).
    MessageTemplate{msg::kPageDeallocated, 10, 1,
                    "Repair: The page (1:%1) has been deallocated from object ID %2, index ID %3."},
    MessageTemplate{msg::kIndexRebuilt, 10, 1,
                    "Repair: The %1 index successfully rebuilt for the object \"%2\" in database \"%3\"."},
    // A session whose database restarts under it goes back to master. Source: "Database Engine events
    // and errors (5000 to 5999)" (severity 10), used for both generations.
    MessageTemplate{msg::kSwitchedToMaster, 10, 1,
                    "Failed to restart the current database. The current database is switched to master."},
    MessageTemplate{msg::kCheckFixed, 10, 1,
                    "CHECKDB fixed %1 allocation errors and %2 consistency errors in database '%3'."},
    MessageTemplate{msg::kRepairFailed, 16, 1,
                    "CHECKTABLE terminated. A failure was detected while collecting facts. Possibly tempdb out of "
                    "space or a system table is inconsistent. Check previous errors."},
    // The 2000 wording, without partition and allocation unit: the object, the page.
    MessageTemplate{msg::kPageNotProcessed, 16, 1,
                    "Object ID %1, index ID 0: Page (1:%2) could not be processed. See other errors for details."},
    // A repair with data loss deleting a damaged table's records: the object, the index, the page, the
    // slot. The 2000 wording, without partition and allocation unit, rests on memory; the number,
    // severity and the later text are those of "Database Engine events and errors (7000 to 7999)".
    MessageTemplate{msg::kRecordDeleted, 10, 1,
                    "Repair: Deleted record for object ID %1, index ID %2, on page (1:%3), slot %4. Indexes will be "
                    "rebuilt."},
    // A page of a table that cannot be read (--unreadable-table): the reason, the page, the database's
    // id, the offset, the file. Severity 24 (the server ends the connection) and the text from
    // "Database Engine events and errors (0 to 999)" ("... It occurred during a %S_MSG of page
    // %S_PGID in database ID %d at offset %#016I64x in file '%ls'. ..."); state 2 as published
    // transcripts of a read show it. The error came with 2005; the stand-in sends it in 2000 mode too.
    MessageTemplate{msg::kLogicalIoError, 24, 2,
                    "SQL Server detected a logical consistency-based I/O error: %1. It occurred during a read of page "
                    "(1:%2) in database ID %3 at offset %4 in file '%5'.  Additional messages in the SQL Server error "
                    "log or system event log may provide more detail. This is a severe error condition that threatens "
                    "database integrity and must be corrected immediately. Complete a full database consistency check "
                    "(DBCC CHECKDB). This error can be caused by many factors; for more information, see SQL Server "
                    "Books Online."},
    MessageTemplate{msg::kMinimumRepairLevel, 10, 1,
                    "repair_allow_data_loss is the minimum repair level for the errors found by DBCC CHECKDB (%1%2)."},
    MessageTemplate{msg::kCheckFound, 10, 1,
                    "CHECKDB found %1 allocation errors and %2 consistency errors in database '%3'."},
    // Source: "Database Engine events and errors (7000 to 7999)" (severity 16); state 3 as Paul S.
    // Randal's published transcript of an emergency-mode repair (SQL Server 2005) shows it.
    MessageTemplate{msg::kNotSingleUser, 16, 3,
                    "Repair statement not processed. Database needs to be in single user mode."},
    // Source: "Database Engine events and errors (3000 to 3999)" (severity 16); the state is the stand-in's.
    MessageTemplate{msg::kDetachInUse, 16, 2, "Cannot detach the database '%1' because it is currently in use."},
    MessageTemplate{msg::kDetachSuspect, 16, 1,
                    "Cannot detach a suspect or recovery pending database. It must be repaired or dropped."},
    MessageTemplate{msg::kDbOptionUnknownDatabase, 16, 1,
                    "The database '%1' does not exist. Use sp_helpdb to show available databases."},
    MessageTemplate{msg::kDbOptionUnknownOption, 16, 1,
                    "Database option '%1' does not exist. Specify a valid database option."},
    MessageTemplate{msg::kUnknownOption, 16, 1,
                    "The configuration option '%1' does not exist, or it may be an advanced option."},
    MessageTemplate{msg::kDbOptionUsage, 16, 1, "Usage: sp_dboption [dbname [,optname [,'true' | 'false']]]"},
    MessageTemplate{msg::kConfigChanged, 0, 1,
                    "Configuration option '%1' changed from %2 to %3. Run the RECONFIGURE statement to install."},
    // Raised by sp_dboption after the ALTER DATABASE it runs has failed.
    MessageTemplate{msg::kProcedureFailed, 16, 1, "%1 command failed."},
    MessageTemplate{msg::kLoginFailed, 14, 1, "Login failed for user '%1'."},
    // The stand-in's own: a statement outside what it models.
    MessageTemplate{msg::kNotSupported, 16, 1, "%1 is not supported by the Quenlor test server."},
};

// Where a later-generation server (2005 to 2022: sys.messages) says something else, or something the
// 2000 generation had no message for. Numbers, severities and texts from the published list of
// database-engine errors of the later servers; states where the list gives none are 1 unless noted.
constexpr std::array kLaterMessages{
    // In place of 170 (the 2000 generation's "Line N: Incorrect syntax near '...'."): the line is only
    // in the token's line number.
    MessageTemplate{msg::kIncorrectSyntax, 15, 1, "Incorrect syntax near '%1'."},
    MessageTemplate{msg::kAdHocUpdates, 16, 1, "Ad hoc updates to system catalogs are not allowed."},
    MessageTemplate{msg::kUnknownDatabase, 16, 1,
                    "Database '%1' does not exist. Make sure that the name is entered correctly."},
    // Severity 14 and state 2, as published transcripts of servers from 2005 to 2019 show it ("Msg 945,
    // Level 14, State 2"); the 2000 list of errors gives 16.
    MessageTemplate{msg::kDatabaseFilesInaccessible, 14, 2,
                    "Database '%1' cannot be opened due to inaccessible files or insufficient memory or disk space. "
                    "See the SQL Server errorlog for details."},
    MessageTemplate{msg::kDatabaseExists, 16, 3, "Database '%1' already exists. Choose a different database name."},
    MessageTemplate{msg::kCreateDatabaseFailed, 16, 1,
                    "CREATE DATABASE failed. Some file names listed could not be created. Check related errors."},
    MessageTemplate{msg::kCreateDatabaseAborted, 16, 2, "Could not open new database '%1'. CREATE DATABASE is aborted."},
    MessageTemplate{msg::kLogRebuilt, 10, 1,
                    "Warning: The log for database '%1' has been rebuilt. Transactional consistency has been lost. "
                    "The RESTORE chain was broken, and the server no longer has context on the previous log files, "
                    "so you will need to know what they were. You should run DBCC CHECKDB to validate physical "
                    "consistency. The database has been put in dbo-only mode. When you are ready to make the "
                    "database available for use, you will need to reset database options and delete any extra log "
                    "files."},
    // Sent by ALTER DATABASE ... WITH ROLLBACK IMMEDIATE when it ends other connections' work.
    MessageTemplate{msg::kRollingBack, 10, 1,
                    "Nonqualified transactions are being rolled back. Estimated rollback completion: %1%."},
    // Information: the old log is not where the data file says; the server goes on to build a new one.
    MessageTemplate{msg::kFileActivationFailure, 10, 1,
                    "File activation failure. The physical file name \"%1\" may be incorrect."},
    // State 101 is what the server sends for a file it cannot open when it starts a database.
    MessageTemplate{msg::kCannotOpenFile, 16, 101,
                    "Unable to open the physical file \"%1\". Operating system error %2: \"%3\"."},
    // The later text takes the error as "number(text)"; the arguments are the 2000 message's.
    MessageTemplate{msg::kCreateFileError, 16, 1,
                    "CREATE FILE encountered operating system error %1(%2) while attempting to open or create the "
                    "physical file '%3'."},
    MessageTemplate{msg::kFileExists, 16, 1,
                    "Cannot create file '%1' because it already exists. Change the file path or the file name, and "
                    "retry the operation."},
    // Source: "Database Engine events and errors (5000 to 5999)" (severity 16); sent between 5120 and
    // 5069 when SET ONLINE cannot open the data file, in state 5, as a published 2017 transcript shows.
    MessageTemplate{msg::kCouldNotRestart, 16, 5, "Could not restart database \"%1\". Reverting to the previous status."},
    // The emergency-mode repair of a database whose primary file is read-only (--read-only-primary).
    // Source: "Database Engine events and errors (5000 to 5999)" (severity 16); the state is the stand-in's.
    MessageTemplate{msg::kRepairOfReadOnlyFiles, 16, 1,
                    "Repair statement not processed. One or more files in the database are read-only and must be "
                    "made writeable in order to run repair."},
    // ALTER DATABASE ... SET and sp_detach_db of a mirrored database or one in an availability group.
    // Severity 16 as "Database Engine events and errors (1000 to 1999)" gives it, whose older text ends
    // at "... a database mirroring session."; the text from 2012 on and state 1 as published
    // transcripts of servers from 2012 to 2019 show them.
    MessageTemplate{msg::kMirroringOrAvailabilityGroup, 16, 1,
                    "The operation cannot be performed on database \"%1\" because it is involved in a database "
                    "mirroring session or an availability group. Some operations are not allowed on a database "
                    "that is participating in a database mirroring session or in an availability group."},
    // Opening the data file of a database encrypted by a certificate the server lacks (--encrypted).
    // Source: "Database Engine events and errors (31000 to 41399)" (severity 16, "Cannot find server
    // %S_MSG with thumbprint '%.*ls'."); state 3 as published transcripts of a RESTORE show it.
    MessageTemplate{msg::kCertificateNotFound, 16, 3, "Cannot find server certificate with thumbprint '%1'."},
    // A log rebuild of a database with a MEMORY_OPTIMIZED_DATA filegroup (--memory-optimized, from
    // 2014). Source: "Database Engine events and errors (41400 to 42999)" (severity 16); the
    // In-Memory OLTP page of unsupported features says the same ("Rebuilding the log, either through
    // attach or ALTER DATABASE, is not supported ..."). The state is the stand-in's.
    MessageTemplate{msg::kRebuildLogMemoryOptimized, 16, 1,
                    "Rebuilding log is not supported for databases containing files belonging to "
                    "MEMORY_OPTIMIZED_DATA filegroup."},
    // A damaged page as "Database Engine events and errors (8000 to 8999)" words it from 2005 on: the
    // object, the index, the partition, the allocation unit, the page.
    MessageTemplate{msg::kPageNotProcessed, 16, 1,
                    "Object ID %1, index ID %2, partition ID %3, alloc unit ID %4 (type In-row data): Page (1:%5) could "
                    "not be processed. See other errors for details."},
    MessageTemplate{msg::kRecordDeleted, 10, 1,
                    "Repair: Deleted record for object ID %1, index ID %2, partition ID %3, alloc unit ID %4 (type "
                    "In-row data), on page (1:%5), slot %6. Indexes will be rebuilt."},
    // Source for the rest of this table: "Database Engine events and errors" of SQL Server 2019, the
    // ranges 2000 to 2999, 5000 to 5999, 7000 to 7999 and 8000 to 8999.
    MessageTemplate{msg::kDbccObjectRows, 10, 1, "There are %1 rows in %2 pages for object \"%3\"."},
    // The wording of the lists from 2016 on; a 2005 server words it as its own table below has it.
    MessageTemplate{msg::kLogCannotBeRebuilt, 10, 1,
                    "The log cannot be rebuilt because there were open transactions/users when the database was "
                    "shutdown, no checkpoint occurred to the database, or the database was read-only. This error "
                    "could occur if the transaction log file was manually deleted or lost due to a hardware or "
                    "environment failure."},
    MessageTemplate{msg::kRepairFailed, 16, 1,
                    "Check terminated. A failure was detected while collecting facts. Possibly tempdb out of space or a "
                    "system table is inconsistent. Check previous errors."},
    MessageTemplate{msg::kTestFailed, 16, 98,
                    "Table error: Object ID %1, index ID %2, partition ID %3, alloc unit ID %4 (type In-row data), page "
                    "(1:%5). Test (IS_OFF (BUF_IOERR, pBUF->bstat)) failed. Values are 12716041 and -4."},
    MessageTemplate{msg::kMissingPreviousReference, 16, 1,
                    "Table error: Object ID %1, index ID %2, partition ID %3, alloc unit ID %4 (type In-row data). Page "
                    "(1:%5) is missing a reference from previous page (1:%6). Possible chain linkage problem."},
    MessageTemplate{msg::kPageDeallocated, 10, 1,
                    "Repair: The page (1:%1) has been deallocated from object ID %2, index ID %3, partition ID %4, alloc "
                    "unit ID %5 (type In-row data)."},
    // Severity 20: the server ends the connection after sending it. The missing blank is the list's.
    MessageTemplate{msg::kEmergencyRepairFailed, 20, 1, "The emergency-mode repair failed.You must restore from backup."},
    // A repair level other than REPAIR_ALLOW_DATA_LOSS in EMERGENCY mode. Source: the page
    // "MSSQLSERVER_7901" and "Database Engine events and errors (7000 to 7999)" (severity 16).
    MessageTemplate{msg::kRepairLevelInEmergency, 16, 1,
                    "The repair statement was not processed. This level of repair is not supported when the "
                    "database is in emergency mode."},
};

// Where a 2005 server (major version 9) words a message otherwise than the later lists.
constexpr std::array k2005Messages{
    // Source: the 2005 wording, as Paul S. Randal's published transcript of an emergency-mode repair
    // shows it; the lists from 2016 on word it at length ("... open transactions/users ..."), and the
    // stand-in gives that wording from 2008 on.
    MessageTemplate{msg::kLogCannotBeRebuilt, 10, 1,
                    "The log cannot be rebuilt because the database was not cleanly shut down."},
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

ServerMessage MakeMessage(Generation generation, int number, std::initializer_list<std::string_view> arguments) {
    if (generation == Generation::Later) {
        for (const MessageTemplate& entry : kLaterMessages) {
            if (entry.number == number) {
                return ServerMessage{number, entry.state, entry.severity, Substitute(entry.text, arguments), 1};
            }
        }
    }
    return MakeMessage(number, arguments);
}

ServerMessage MakeMessage(std::string_view productVersion, int number,
                          std::initializer_list<std::string_view> arguments) {
    if (MajorVersion(productVersion) == 9) {
        for (const MessageTemplate& entry : k2005Messages) {
            if (entry.number == number) {
                return ServerMessage{number, entry.state, entry.severity, Substitute(entry.text, arguments), 1};
            }
        }
    }
    return MakeMessage(GenerationOf(productVersion), number, arguments);
}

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
