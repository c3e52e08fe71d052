#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testserver/database_files.h"
#include "testserver/server_messages.h"
#include "testserver/sql_statement.h"

namespace quenlor::testserver {

// Bits of sysdatabases.status that the statements touch.
namespace status {
inline constexpr std::int64_t kOffline = 512;
inline constexpr std::int64_t kReadOnly = 1024;
inline constexpr std::int64_t kDboUseOnly = 2048;
inline constexpr std::int64_t kSingleUser = 4096;
inline constexpr std::int64_t kEmergency = 32768;
inline constexpr std::int64_t kNewDatabase = 16;
}  // namespace status

inline constexpr std::int64_t kAllowUpdatesConfig = 102;

struct ResultColumn {
    std::string name;
    bool isInteger = false;  // INT, otherwise NVARCHAR
    int maxBytes = 512;      // NVARCHAR only
};

struct ResultSet {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<Literal>> rows;
};

// What one statement sends back.
struct StatementOutcome {
    std::vector<ServerMessage> messages;
    std::optional<ResultSet> results;
    std::optional<std::int64_t> rowCount;
    std::optional<std::string> newDatabase;  // after USE: the ENVCHANGE to send
    bool failed = false;
};

// One connection's view: its current database.
struct Session {
    std::string database = "master";
};

struct Database {
    std::string name;
    std::int64_t status = 0;
    std::string dataPath;
    std::string logPath;
    AttachedContent attached = AttachedContent::None;  // what the data file held when last opened
    std::string digest;
};

struct CatalogueOptions {
    bool digests = true;
    std::set<std::string> unrepairable;  // upper-case names whose repair check always fails
    // Prefixed to every path before the server touches the file: a server whose file system is
    // not the client's, though it is given the same paths.
    std::string fileRoot;
};

// The server's databases and settings, shared by every connection; each statement runs under its lock.
class Catalogue {
public:
    explicit Catalogue(CatalogueOptions options);

    StatementOutcome Execute(const Statement& statement, Session& session);

    void CountConnection();
    void CountLogin(bool accepted);

    // The JSON snapshot of the databases, settings and counts.
    std::string StateJson() const;

private:
    Database* Find(std::string_view name);
    std::string OnDisk(const std::string& path) const;
    void Attach(Database& database);

    StatementOutcome Run(const UseStatement& statement, Session& session);
    StatementOutcome Run(const SetStatement& statement, Session& session);
    StatementOutcome Run(const SelectVersion& statement, Session& session);
    StatementOutcome Run(const SelectConstants& statement, Session& session);
    StatementOutcome Run(const SelectCatalogue& statement, Session& session);
    StatementOutcome Run(const CreateDatabase& statement, Session& session);
    StatementOutcome Run(const AlterDatabaseState& statement, Session& session);
    StatementOutcome Run(const ProcedureCall& statement, Session& session);
    StatementOutcome Run(const Reconfigure& statement, Session& session);
    StatementOutcome Run(const UpdateStatus& statement, Session& session);
    StatementOutcome Run(const DbccRebuildLog& statement, Session& session);
    StatementOutcome Run(const DbccCheckDb& statement, Session& session);

    StatementOutcome Configure(const std::vector<Literal>& arguments);
    StatementOutcome DatabaseOption(const std::vector<Literal>& arguments);

    mutable std::mutex mutex_;
    CatalogueOptions options_;
    std::vector<Database> databases_;
    std::int64_t allowUpdatesConfigured_ = 0;
    std::int64_t allowUpdatesRunning_ = 0;
    int logins_ = 0;
    int refusedLogins_ = 0;
    int connections_ = 0;
};

}  // namespace quenlor::testserver
