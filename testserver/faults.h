#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "testserver/rebuild_obstacles.h"

namespace quenlor::testserver {

// Failures injected from the command line, for the reliability tests.
struct FaultOptions {
    struct FailStatement {
        int occurrence = 1;  // the Nth statement that matches, counted over the whole server; 0: every one
        int errorNumber = 50000;
        std::string pattern;  // matched against the statement's text, ignoring case
    };
    struct DelayStatement {
        std::chrono::milliseconds delay{0};
        std::string pattern;
    };

    bool refuseLogins = false;
    std::vector<FailStatement> failures;
    std::vector<DelayStatement> delays;
    std::vector<std::string> holds;  // the first statement holding each pattern waits for its client to go
    int closeAfterBatches = 0;  // 0: never
    // Database names, upper case.
    std::set<std::string> unrepairable;
    std::set<std::string> inUse;            // another connection uses the database all along
    std::map<std::string, int> damaged;     // consistency errors in the data file, until a repair
    std::set<std::string> cleanlyShutDown;  // data files shut down cleanly: started without a log
    RebuildObstacles obstacles;             // what keeps the server from rebuilding a log
    // By TableFaultKey: a table whose data holds damage that a repair with data loss fixes by deleting
    // that many of its rows; a table a page of which cannot be read until a repair.
    std::map<std::string, std::int64_t> damagedTables;
    std::set<std::string> unreadableTables;
    // By TableFaultKey: a page whose damage no repair fixes; damage that only a check after a repair
    // finds; a page that fails two checks, which a repair with data loss deallocates, losing that many
    // rows, and whose table's index it rebuilds.
    std::set<std::string> unrepairedTables;
    std::set<std::string> maskedTables;
    std::map<std::string, std::int64_t> badPages;
    bool emergencyRepairFails = false;  // every emergency-mode repair fails once the log is rebuilt (7909)
};

// How the table faults name a table: database, schema and name, upper case (ASCII letters only),
// separated by tabs.
std::string TableFaultKey(std::string_view database, std::string_view schema, std::string_view table);

// Decides, statement by statement, which injected fault applies. Shared by all connections.
class Faults {
public:
    explicit Faults(FaultOptions options);

    const FaultOptions& Options() const { return options_; }

    // The error to raise instead of running the statement, if any.
    std::optional<int> FailureFor(const std::string& statementText);

    // How long to hold the statement before running it.
    std::chrono::milliseconds DelayFor(const std::string& statementText);

    // How long a held statement waits for its client to go away or cancel it.
    static constexpr std::chrono::minutes kHold{10};

private:
    FaultOptions options_;
    std::mutex mutex_;
    std::vector<int> matchesSeen_;
    std::vector<bool> held_;
};

// Whether the pattern occurs in the text, ignoring ASCII case.
bool MatchesPattern(const std::string& text, const std::string& pattern);

}  // namespace quenlor::testserver
