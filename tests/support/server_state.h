#pragma once

// What the stand-in server (quenlor-testserver) writes to its --state file, as the tests read it, on
// Linux and under Wine.

#include <string>
#include <string_view>
#include <vector>

namespace quenlor::testing {

// One file of a database as the server registers it.
struct FileState {
    int fileId = 0;    // 1 the primary data file, 2 the first log, 3 and on the others
    std::string name;  // the logical name
    std::string path;
    bool log = false;
};

// One user table of a database as the server took it up from the primary file.
struct TableState {
    std::string schema;
    std::string name;
    long long rows = 0;
    long long objectId = 0;
};

struct DatabaseState {
    std::string name;
    int id = 0;                   // sysdatabases.dbid, sys.databases.database_id
    int status = 0;
    std::string dataPath;
    std::string logPath;
    std::string attachedContent;  // what the data file held when the server last opened it: "stub" (its own),
                                  // "file" (any other content) or "none" (never opened); kept while offline
    std::string digest;           // SHA-256 of that data file in hex; empty for "none" or with digests off
    std::string liveState;        // the server's running state, apart from status: "ONLINE", "OFFLINE",
                                  // "EMERGENCY" (opened in bypass mode), "SUSPECT" or (a later-generation
                                  // server whose start could not open a file) "RECOVERY_PENDING"
    std::string userAccess;       // "MULTI_USER", "SINGLE_USER" or "RESTRICTED_USER"
    int fileVersion = 0;          // the database version the data file's boot page held when the server last
                                  // opened it (before any upgrade); 0 when not known (null in the JSON)
    std::vector<FileState> files; // every file in file-id order, dataPath (1) and logPath (the first log)
                                  // among them; empty for the system databases
    std::vector<TableState> tables;  // the user tables, in the order the primary file records them
};

struct ServerState {
    std::vector<DatabaseState> databases;
    int allowUpdates = 0;            // the running value of 'allow updates'
    int allowUpdatesConfigured = 0;  // the configured value (sysconfigures.value)
    int logins = 0;                  // accepted logins
    int refusedLogins = 0;
    int connections = 0;             // connections accepted, refused logins included

    // The database of that name (compared ignoring ASCII case), or nullptr. The pointer lives as long
    // as this ServerState: keep the state in a variable before holding on to it.
    const DatabaseState* Find(std::string_view name) const;
};

// Reads a state file's JSON; throws std::runtime_error when it is not a state snapshot.
ServerState ParseServerState(std::string_view json);

}  // namespace quenlor::testing
