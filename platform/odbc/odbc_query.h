#pragma once

#include "platform/odbc/sha256.h"
#include "platform/query.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// The query component over an ODBC driver manager (unixODBC on Linux, ODBC32 on Windows) and
// a SQL Server driver: FreeTDS, or on Windows one of Microsoft's. It maps the OLE DB
// connection string that the repair builds to the driver at each login.
// One connection: opened by Open() or the next execution, kept while the string stays
// the same, closed when it changes or the component ends. A connection that the server or
// the network lost is marked dead; executions then fail until SetConnectionString() and
// Open() start afresh, so a run never goes on silently over a new connection.
// The string itself (password inside) is held only from SetConnectionString() until the
// next Open() ends or the next login attempt ends; afterwards only a salted digest of it
// remains, enough to tell an equal string.
class OdbcQuery final : public Query {
public:
    static constexpr const char* kFreeTdsDriver = "FreeTDS";
    static constexpr std::chrono::seconds kDefaultConnectionTimeout{15};
    static constexpr std::chrono::seconds kDefaultCommandTimeout{30};

    // Prepares the ODBC environment and takes the first installed of SqlServerDrivers()
    // (sql_server_drivers.h), or the named driver; throws Exception when none is installed
    // (PlatformText::kCreationError on Linux, Microsoft's "Error creating object. ..." on Windows).
    OdbcQuery();
    explicit OdbcQuery(const std::string& driverName);
    ~OdbcQuery() override;

    OdbcQuery(const OdbcQuery&) = delete;
    OdbcQuery& operator=(const OdbcQuery&) = delete;

    // ODBC counts time-outs in whole seconds; zero means no limit.
    void SetConnectionTimeout(std::chrono::seconds timeout);
    void SetCommandTimeout(std::chrono::seconds timeout);

    // Windows authentication from the next login on: the connection string's user and password are
    // not given to the driver, which logs in as the process's account.
    void UseTrustedConnection(bool trusted);

    // True while a connection is open and not known to be dead.
    bool IsConnected() const;

    void SetConnectionString(const std::string& connectionString) override;
    // A kept connection is proven by one round trip to the server; when that fails, or
    // none is open, it logs in anew with the string set last (a failed login throws).
    void Open() override;

    void ClearLines() override;
    void AddLine(const std::string& line) override;
    std::string Text() const override;

    void Execute() override;
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override;

    bool ExecuteUnlessStopped(const std::atomic<bool>& stopped) override;

    // The driver's cancel on the running statement, which the driver sends to the server as an
    // attention from this other thread; repeated until the statement ends, since the driver
    // ignores a cancel that comes before it has sent the request.
    void Cancel() override;

    const std::vector<ServerMessage>& Messages() const override;
    const std::vector<ResultSet>& ResultSets() const override;

private:
    struct Handles;

    void Connect();
    void Disconnect();
    bool Answers();
    void ForgetConnectionString();
    Sha256::Digest DigestOf(const std::string& connectionString) const;
    // False when `stopped` was set before the statement began: nothing was sent.
    bool RunBatch(std::chrono::seconds timeout, const std::atomic<bool>* stopped = nullptr);

    std::unique_ptr<Handles> handles_;
    std::string salt_;
    std::optional<Sha256::Digest> connectionDigest_;
    std::optional<std::string> heldConnectionString_;
    std::vector<std::string> lines_;
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> resultSets_;
    std::chrono::seconds connectionTimeout_ = kDefaultConnectionTimeout;
    bool trusted_ = false;
    std::chrono::seconds commandTimeout_ = kDefaultCommandTimeout;
    bool dead_ = false;
};

}  // namespace quenlor
