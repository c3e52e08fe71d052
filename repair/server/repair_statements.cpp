// The statements a repair sends, and the quoting of values in them.

#include "repair/server/repair_statements.h"

#include "platform/errors.h"
#include "repair/telling/run_texts.h"

#include <optional>

namespace quenlor {

namespace {

std::string Enclose(std::string_view text, char open, char close, std::optional<char> doubled) {
    std::string result(1, open);
    for (char c : text) {
        result.push_back(c);
        if (doubled && c == *doubled) result.push_back(c);
    }
    result.push_back(close);
    return result;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// No client can pass a NUL inside a connection-string value: refused before any string is built.
void RefuseNul(std::string_view value, const Text& refusal) {
    if (HoldsNul(value)) throw Exception(refusal.str());
}

}  // namespace

std::string DelimitName(std::string_view text) {
    return Enclose(text, '[', ']', ']');
}

std::string QuoteText(std::string_view text, bool unicode) {
    std::string literal = unicode ? "N" : "";
    literal += Enclose(text, '\'', '\'', '\'');
    return literal;
}

std::string QuoteConnectionValue(std::string_view text) {
    if (HoldsNul(text)) throw Exception(RunText::kNulInConnectionValue.str());
    const bool hasDouble = text.find('"') != std::string_view::npos;
    const bool hasSingle = text.find('\'') != std::string_view::npos;
    // A leading "=" would be read as a doubled "=" that belongs to the key.
    const bool needsQuotes = hasDouble || hasSingle || text.find(';') != std::string_view::npos ||
                             (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '='));
    if (!needsQuotes) return std::string(text);
    if (!hasDouble) return Enclose(text, '"', '"', std::nullopt);
    if (!hasSingle) return Enclose(text, '\'', '\'', std::nullopt);
    return Enclose(text, '"', '"', '"');
}

std::string BuildConnectionString(std::string_view server, std::string_view user, std::string_view password) {
    RefuseNul(server, RunText::kNulInServerName);
    RefuseNul(user, RunText::kNulInLogin);
    RefuseNul(password, RunText::kNulInPassword);
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Password=" + QuoteConnectionValue(password) +
           ";User ID=" + QuoteConnectionValue(user) + ";Data Source=" + QuoteConnectionValue(server);
}

std::string BuildConnectionString(std::string_view server, std::string_view user, std::string_view password,
                                  const ConnectionSecurity& security) {
    std::string text = BuildConnectionString(server, user, password);
    if (security.requireEncryption) text += ";Use Encryption for Data=True";
    if (!security.trustServerCertificate) {
        text += ";Trust Server Certificate=False";
    } else if (security.trustAsked) {
        text += ";Trust Server Certificate=True";
    }
    if (!security.certificateAuthorities.empty())
        text += ";Server Certificate=" + QuoteConnectionValue(security.certificateAuthorities);
    return text;
}

std::vector<std::string> BuildBatch(int batch, std::string_view databaseName, std::string_view dataFilePath,
                                    std::string_view logFilePath) {
    const std::string name = DelimitName(databaseName);
    const std::string literal = QuoteText(databaseName, false);

    switch (batch) {
    case 1:  // stub
        return {
            "USE MASTER",
            "CREATE DATABASE " + name + " ON (NAME = " + name + ", FILENAME = " + QuoteText(dataFilePath, true) +
                ", SIZE = 1, FILEGROWTH = 10%)",
            "ALTER DATABASE " + name + " SET OFFLINE",
        };
    case 2:  // log rebuild
        return {
            "SP_CONFIGURE 'ALLOW UPDATES',1 RECONFIGURE WITH OVERRIDE ",
            "UPDATE SYSDATABASES SET STATUS = 32768 WHERE NAME = " + literal,
            "ALTER DATABASE " + name + " SET ONLINE",
            "DBCC rebuild_log(" + literal + ", " + QuoteText(logFilePath, false) + ")",
        };
    case 3:  // owner-only off
        return {"sp_dboption " + literal + ", 'dbo use only', 'false'"};
    case 4:  // single user on
        return {"sp_dboption " + literal + ", 'single user', 'true'"};
    case 5:  // first repair check
    case 6:  // second repair check
        return {"DBCC checkdb(" + literal + ", REPAIR_ALLOW_DATA_LOSS)"};
    case 7:  // status reset
        return {
            "update sysdatabases set status = 28 where name = " + literal,
            "EXECUTE sp_configure 'allow updates', 0 reconfigure with override",
        };
    case 8:  // single user off
        return {"sp_dboption " + literal + ", 'single user', 'false'"};
    default:
        throw Exception(RunText::NoSuchBatch(batch));
    }
}

std::vector<std::string> BuildStubWithoutSize(std::string_view databaseName, std::string_view dataFilePath) {
    const std::string name = DelimitName(databaseName);
    return {
        "USE MASTER",
        "CREATE DATABASE " + name + " ON (NAME = " + name + ", FILENAME = " + QuoteText(dataFilePath, true) +
            ", FILEGROWTH = 10%)",
        BuildSetOffline(databaseName),
    };
}

std::string BuildLogRebuildStep(LogRebuildStep step, std::string_view databaseName, std::string_view logFilePath) {
    return BuildBatch(2, databaseName, {}, logFilePath).at(static_cast<std::size_t>(step));
}

std::string BuildUpdatesOff() {
    return BuildBatch(7, {}, {}, {}).at(1);
}

std::string BuildSetOffline(std::string_view databaseName) {
    return "ALTER DATABASE " + DelimitName(databaseName) + " SET OFFLINE";
}

std::string BuildDetachDatabase(std::string_view databaseName) {
    return "EXEC sp_detach_db " + QuoteText(databaseName, true) + ", 'true'";
}

std::string BuildRecoveryModelRead(std::string_view databaseName) {
    return "SELECT CAST(DATABASEPROPERTYEX(" + QuoteText(databaseName, true) + ", 'Recovery') AS nvarchar(128))";
}

std::string BuildVersionRead() {
    return "SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128))";
}

std::string BuildDatabaseRowRead(std::string_view databaseName) {
    return "SELECT name FROM master..sysdatabases WHERE name = " + QuoteText(databaseName, true);
}

std::vector<std::string> BuildServerCheck(std::string_view databaseName) {
    return {BuildVersionRead(), BuildDatabaseRowRead(databaseName)};
}

std::string BuildLoginRightsRead(bool laterServer) {
    return laterServer ? "SELECT IS_SRVROLEMEMBER('sysadmin'), HAS_PERMS_BY_NAME(NULL, NULL, 'CREATE ANY DATABASE')"
                       : "SELECT IS_SRVROLEMEMBER('sysadmin')";
}

std::string BuildSessionEncryptionRead() {
    return "SELECT encrypt_option FROM sys.dm_exec_connections WHERE session_id = @@SPID";
}

std::string BuildRegisteredFilesRead2000() {
    return "SELECT d.name, f.filename, f.fileid FROM master..sysaltfiles AS f JOIN master..sysdatabases AS d ON d.dbid = "
           "f.dbid";
}

std::string BuildRegisteredFilesReadLater() {
    return "SELECT DB_NAME(database_id), physical_name, type FROM sys.master_files";
}

std::string BuildPrimaryFileListRead(std::string_view dataFilePath) {
    return "DBCC CHECKPRIMARYFILE (" + QuoteText(dataFilePath, true) + ", 3)";
}

std::string BuildStatusRead(std::string_view databaseName) {
    return "SELECT status FROM master..sysdatabases WHERE name = " + QuoteText(databaseName, true);
}

std::string BuildLiveStateRead(std::string_view databaseName) {
    return "SELECT CAST(DATABASEPROPERTYEX(" + QuoteText(databaseName, true) + ", 'Status') AS nvarchar(128))";
}

std::string BuildFileListRead(std::string_view databaseName) {
    return "SELECT COUNT(*) FROM " + DelimitName(databaseName) + "..sysfiles";
}

std::string BuildRunningUpdatesRead() {
    return "SELECT value FROM master..syscurconfigs WHERE config = 102";
}

std::string BuildConfiguredUpdatesRead() {
    return "SELECT value FROM master..sysconfigures WHERE config = 102";
}

std::vector<std::string> BuildStatusCheck(std::string_view databaseName) {
    return {BuildStatusRead(databaseName), BuildConfiguredUpdatesRead()};
}

namespace {

// ", (NAME = [n], FILENAME = N'p'<options>)" for each secondary data file.
std::string SecondaryFileClauses(const std::vector<StubFile>& secondaries, std::string_view options) {
    std::string clauses;
    for (const StubFile& file : secondaries)
        clauses += ", (NAME = " + DelimitName(file.name) + ", FILENAME = " + QuoteText(file.path, true) + std::string(options) + ")";
    return clauses;
}

}  // namespace

std::vector<std::string> BuildStub2000(std::string_view databaseName, std::string_view dataFilePath,
                                       const std::vector<StubFile>& secondaries, bool withSize) {
    std::vector<std::string> stub =
        withSize ? BuildBatch(1, databaseName, dataFilePath, {}) : BuildStubWithoutSize(databaseName, dataFilePath);
    stub.at(1) += SecondaryFileClauses(secondaries, withSize ? ", SIZE = 1, FILEGROWTH = 10%" : ", FILEGROWTH = 10%");
    return stub;
}

std::vector<std::string> BuildAttachRebuildLog(std::string_view databaseName, std::string_view dataFilePath,
                                               const std::vector<std::string>& secondaryPaths) {
    std::string files = "(FILENAME = " + QuoteText(dataFilePath, true) + ")";
    for (const std::string& path : secondaryPaths) files += ", (FILENAME = " + QuoteText(path, true) + ")";
    return {
        "USE MASTER",
        "CREATE DATABASE " + DelimitName(databaseName) + " ON " + files + " FOR ATTACH_REBUILD_LOG",
    };
}

std::vector<std::string> BuildStubWithLog(std::string_view databaseName, std::string_view dataFilePath,
                                          std::string_view logFilePath, const std::vector<StubFile>& secondaries) {
    const std::string name = DelimitName(databaseName);
    // No SIZE: these servers refuse a primary file smaller than the model database's.
    return {
        "USE MASTER",
        "CREATE DATABASE " + name + " ON (NAME = " + name + ", FILENAME = " + QuoteText(dataFilePath, true) + ")" +
            SecondaryFileClauses(secondaries, "") + " LOG ON (NAME = " + DelimitName(std::string(databaseName) + "_log") +
            ", FILENAME = " + QuoteText(logFilePath, true) + ")",
        "ALTER DATABASE " + name + " SET OFFLINE",
    };
}

std::string BuildSetOnline(std::string_view databaseName) {
    return "ALTER DATABASE " + DelimitName(databaseName) + " SET ONLINE";
}

std::string BuildSetEmergency(std::string_view databaseName) {
    return "ALTER DATABASE " + DelimitName(databaseName) + " SET EMERGENCY";
}

std::string BuildSetSingleUser(std::string_view databaseName) {
    return "ALTER DATABASE " + DelimitName(databaseName) + " SET SINGLE_USER WITH ROLLBACK IMMEDIATE";
}

std::string BuildEmergencyRepairCheck(std::string_view databaseName) {
    return "DBCC CHECKDB (" + QuoteText(databaseName, true) + ", REPAIR_ALLOW_DATA_LOSS) WITH ALL_ERRORMSGS, NO_INFOMSGS";
}

std::string BuildVerifyingCheck(std::string_view databaseName) {
    return "DBCC CHECKDB (" + QuoteText(databaseName, true) + ") WITH ALL_ERRORMSGS";
}

std::string BuildSetMultiUser(std::string_view databaseName) {
    return "ALTER DATABASE " + DelimitName(databaseName) + " SET MULTI_USER";
}

std::string BuildCatalogueRowRead(std::string_view databaseName) {
    return "SELECT name FROM sys.databases WHERE name = " + QuoteText(databaseName, true);
}

std::string BuildStateRead(std::string_view databaseName) {
    return "SELECT state_desc FROM sys.databases WHERE name = " + QuoteText(databaseName, true);
}

std::string BuildUserAccessRead(std::string_view databaseName) {
    return "SELECT user_access_desc FROM sys.databases WHERE name = " + QuoteText(databaseName, true);
}

std::string BuildLogFilesRead(std::string_view databaseName) {
    return "SELECT physical_name FROM sys.master_files WHERE database_id = DB_ID(" + QuoteText(databaseName, true) +
           ") AND type = 1";
}

std::string BuildDatabaseFilesRead(std::string_view databaseName) {
    return "SELECT COUNT(*) FROM " + DelimitName(databaseName) + ".sys.database_files";
}

std::string BuildTablesRead2000(std::string_view databaseName) {
    const std::string database = DelimitName(databaseName);
    return "SELECT o.id, USER_NAME(o.uid), o.name, i.rowcnt FROM " + database + "..sysobjects AS o JOIN " + database +
           "..sysindexes AS i ON i.id = o.id WHERE o.xtype = 'U' AND i.indid < 2";
}

std::string BuildTablesReadLater(std::string_view databaseName) {
    const std::string database = DelimitName(databaseName);
    return "SELECT t.object_id, SCHEMA_NAME(t.schema_id), t.name, p.rows FROM " + database + ".sys.tables AS t JOIN " +
           database + ".sys.partitions AS p ON p.object_id = t.object_id WHERE p.index_id < 2";
}

std::string BuildRowCount(std::string_view databaseName, std::string_view schema, std::string_view table) {
    return "SELECT COUNT_BIG(*) FROM " + DelimitName(databaseName) + "." + DelimitName(schema) + "." + DelimitName(table);
}

std::string BuildMirroringRead(std::string_view databaseName) {
    return "SELECT mirroring_guid FROM sys.database_mirroring WHERE database_id = DB_ID(" +
           QuoteText(databaseName, true) + ")";
}

std::string BuildEncryptionRead(std::string_view databaseName, bool withReplica) {
    return std::string("SELECT is_encrypted") + (withReplica ? ", replica_id" : "") +
           " FROM sys.databases WHERE name = " + QuoteText(databaseName, true);
}

std::vector<std::string> BuildRebuildObstaclesRead(std::string_view databaseName, long majorVersion) {
    // Mirroring came with 2005 (9), encryption with 2008 (10), availability groups with 2012 (11).
    std::vector<std::string> reads;
    if (majorVersion >= 9) reads.push_back(BuildMirroringRead(databaseName));
    if (majorVersion >= 10) reads.push_back(BuildEncryptionRead(databaseName, majorVersion >= 11));
    return reads;
}

}  // namespace quenlor
