#pragma once

// The statements a repair sends, each made by one builder; a value from the user or the file
// system enters SQL or a connection string only through the quoting functions here.

#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// The database name as a delimited identifier: [ab]]c] for ab]c.
std::string DelimitName(std::string_view text);

// The text as a string literal: 'a''b' for a'b, with a leading N when unicode is set.
std::string QuoteText(std::string_view text, bool unicode);

// The text as the value of an OLE DB connection-string key, enclosed in quotes when it
// holds a separator or quote, begins or ends with a blank, or begins with "=". A text
// holding a NUL byte throws Exception.
std::string QuoteConnectionValue(std::string_view text);

// The OLE DB connection string for the SQL Server provider with a SQL login. A value holding
// a NUL byte throws Exception naming the field, never the value.
std::string BuildConnectionString(std::string_view server, std::string_view user, std::string_view password);
// How the connection is secured, in the provider's keys: "Use Encryption for Data", "Trust Server
// Certificate", and "Server Certificate" (a file of the authorities the certificate is checked
// against; empty: the system's). A certificate trusted without being asked is the drivers' own
// default, and the key is left out.
struct ConnectionSecurity {
    bool requireEncryption = false;
    bool trustServerCertificate = true;
    std::string certificateAuthorities;
    bool trustAsked = false;  // the user asked for the trust (-C)
};
std::string BuildConnectionString(std::string_view server, std::string_view user, std::string_view password,
                                  const ConnectionSecurity& security);

inline constexpr int kFirstBatch = 1;
inline constexpr int kLastBatch = 8;

// The ordered statements of one repair batch (1 to 8). Batch 1 uses the data file path,
// batch 2 the log file path. Any other number throws Exception.
std::vector<std::string> BuildBatch(int batch, std::string_view databaseName, std::string_view dataFilePath,
                                    std::string_view logFilePath);

// Batch 1 without the stub's size, for a server whose model database is larger: the server
// gives the file the size of its model.
std::vector<std::string> BuildStubWithoutSize(std::string_view databaseName, std::string_view dataFilePath);

// Batch 2's statements, each of which may go again alone when its effect is missing.
enum class LogRebuildStep { UpdatesOn = 0, EmergencyStatus = 1, Online = 2, RebuildLog = 3 };
std::string BuildLogRebuildStep(LogRebuildStep step, std::string_view databaseName, std::string_view logFilePath);
// Batch 7's second statement alone: catalogue updates no longer allowed.
std::string BuildUpdatesOff();
// Takes a database offline, so that the server lets go of its files.
std::string BuildSetOffline(std::string_view databaseName);
// Takes the database off the server, leaving its files; without the statistics update, which an
// offline database cannot take.
std::string BuildDetachDatabase(std::string_view databaseName);

// The reads that a repair asks of the server, one statement each. Each gives one result
// set of one column.

// The server's product version ("8.00.2039").
std::string BuildVersionRead();
// The catalogue row of a database of that name, compared as the server compares names.
std::string BuildDatabaseRowRead(std::string_view databaseName);
// Asked before any file is touched: the version, then the database's row.
std::vector<std::string> BuildServerCheck(std::string_view databaseName);
// The login's server rights the repair needs: its membership of sysadmin, and from 2005 on the
// permission to create a database.
std::string BuildLoginRightsRead(bool laterServer);
// From 2005 on: whether the run's own connection is encrypted (sys.dm_exec_connections).
std::string BuildSessionEncryptionRead();

// Every file the server has registered, one row each: the database's name, the file's path, and
// what the file is. 2000 generation: master..sysaltfiles joined to sysdatabases by dbid (the path is
// a blank-padded nchar(260); fileid 1 is the primary data file, 2 the log); servers from 2005 on:
// sys.master_files (type 0 a data file, 1 a log).
std::string BuildRegisteredFilesRead2000();
std::string BuildRegisteredFilesReadLater();

// The list of files a primary data file holds, read by the server from the file at that path
// while no database uses it: one row per file with its status (0x40: a log), file id, logical
// name and recorded path.
std::string BuildPrimaryFileListRead(std::string_view dataFilePath);

// The status column of the database's catalogue row.
std::string BuildStatusRead(std::string_view databaseName);
// The server's live state of the database (ONLINE, OFFLINE, ...; NULL when unknown), which
// a write of the status column does not change by itself.
std::string BuildLiveStateRead(std::string_view databaseName);
// A read of the database itself: fails with the server's error while it cannot be opened.
std::string BuildFileListRead(std::string_view databaseName);
// The recovery model the database's options give (FULL, BULK_LOGGED, SIMPLE).
std::string BuildRecoveryModelRead(std::string_view databaseName);
// The running and the configured value of 'allow updates'.
std::string BuildRunningUpdatesRead();
std::string BuildConfiguredUpdatesRead();

// The status column and the configured value of 'allow updates', in one batch.
std::vector<std::string> BuildStatusCheck(std::string_view databaseName);

// A secondary data file of a stub with the database's layout: its logical name and its path.
struct StubFile {
    std::string name;
    std::string path;
};

// The stub of a 2000-generation server with the database's secondary data files after its primary,
// in order (so that the server numbers them as the primary file lists them), with or without the
// primary's size; without secondaries batch 1 and its form without the size.
std::vector<std::string> BuildStub2000(std::string_view databaseName, std::string_view dataFilePath,
                                       const std::vector<StubFile>& secondaries, bool withSize);

// Servers from 2005 on, which have no writable catalogue and no log rebuild of their own.

// Attaches the data files (the primary first, then every secondary at its path now); the server
// builds a new log when the files were shut down cleanly.
std::vector<std::string> BuildAttachRebuildLog(std::string_view databaseName, std::string_view dataFilePath,
                                               const std::vector<std::string>& secondaryPaths = {});
// The stub, with the database's secondary data files after its primary and its log placed
// explicitly (without that these servers use their default log folder), then taken offline.
std::vector<std::string> BuildStubWithLog(std::string_view databaseName, std::string_view dataFilePath,
                                          std::string_view logFilePath, const std::vector<StubFile>& secondaries = {});

// The steps of the emergency repair, one statement each, in order.
std::string BuildSetOnline(std::string_view databaseName);
std::string BuildSetEmergency(std::string_view databaseName);
std::string BuildSetSingleUser(std::string_view databaseName);
// Rebuilds the missing log of a database in emergency mode; runs for as long as the check takes.
std::string BuildEmergencyRepairCheck(std::string_view databaseName);
// The check after the repair that proves it: no repair, every message, its summary (8989) included.
std::string BuildVerifyingCheck(std::string_view databaseName);
std::string BuildSetMultiUser(std::string_view databaseName);

// Reads of the catalogue views, one result column each.
std::string BuildCatalogueRowRead(std::string_view databaseName);
std::string BuildStateRead(std::string_view databaseName);
std::string BuildUserAccessRead(std::string_view databaseName);
// The path of each log file the server has registered for the database, one row each.
std::string BuildLogFilesRead(std::string_view databaseName);
// A read of the database itself: fails with the server's error while it cannot be opened.
std::string BuildDatabaseFilesRead(std::string_view databaseName);

// The user tables of a database with their catalogue row counts, one row per table (or partition):
// object id, schema, name, rows. 2000 generation: sysobjects joined to sysindexes (the heap or the
// clustered index); from 2005 on sys.tables joined to sys.partitions.
std::string BuildTablesRead2000(std::string_view databaseName);
std::string BuildTablesReadLater(std::string_view databaseName);
// The rows of one table, counted by reading its pages.
std::string BuildRowCount(std::string_view databaseName, std::string_view schema, std::string_view table);

// What keeps the server from rebuilding a registered database's log, as far as the views of its
// version say: the database's mirroring GUID (2005 on; empty unless mirrored), then whether it is
// encrypted (2008 on) and, from 2012 on, the availability replica it belongs to (empty unless in a
// group), in the second read's two columns.
std::string BuildMirroringRead(std::string_view databaseName);
std::string BuildEncryptionRead(std::string_view databaseName, bool withReplica);
std::vector<std::string> BuildRebuildObstaclesRead(std::string_view databaseName, long majorVersion);

}  // namespace quenlor
