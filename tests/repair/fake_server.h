#pragma once

// The server that the repair's unit tests run against: a 2000-generation server or one from 2005 on,
// as the version it answers says; it recognises each statement by the builder that makes it.

#include "platform/query.h"
#include "tests/repair/repair_fakes.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quenlor {

// Each execution gets a label: a 2000-generation server's repair batch by its number ("1" to "8"),
// any other statement by its name ("rebuild log", "attach", "check", ...), one label per
// statement; the labels of an execution are joined with "+" ("version+row", "stub+offline").
// Like the real server, every statement of an execution runs; the first error is raised at its end.
//
// A 2000-generation server creates the stub's files for batch 1 and the new log for batch 2 and
// for the log rebuild sent alone, and answers the reads of a run's end as after a successful
// repair. A server from 2005 on keeps one database's state, creates and rebuilds its files, and
// answers the catalogue views from that state.
class FakeServer : public Query {
public:
    explicit FakeServer(FakeFiles& files) : files_(&files) {}

    // The answer to the version read: major version 9 and above is a server from 2005 on.
    std::string version = "8.00.2039";
    // Where the server creates the stub's files and rebuilds the log.
    std::string stubData = "/data/sales_Data.MDF", stubLog = "/data/sales_log.ldf";
    std::vector<std::string> stubSecondaries;  // where the stub's secondary data files go

    // What a test puts in place of the server's own behaviour, each by label.
    std::function<void()> onOpen = [] {};
    std::map<std::string, Answer> reads;                     // the answer to a read
    std::map<std::string, std::string> failures;             // the error raised instead of the effect
    std::map<std::string, std::function<void()>> on;         // what happens instead of the effect
    std::map<std::string, std::vector<ServerMessage>> messagesFor;  // what the server says instead

    // The server's own database: the answers to "row" and "users" on either generation, and the
    // state a server from 2005 on keeps.
    bool registered = false;
    std::vector<std::vector<std::string>> registeredFiles;  // database, path, and the file's kind
    // The data file's own list of files: status, file id, logical name, recorded path; a database of
    // one data file and one log unless a test says otherwise.
    std::vector<std::vector<std::string>> primaryList = {{"2", "1", "sales", "/data/sales_Data.MDF"},
                                                         {"66", "2", "sales_log", "/data/sales_log.ldf"}};
    std::string state, access = "MULTI_USER";
    std::vector<std::string> logFiles;
    bool cleanlyShutDown = false;             // the server finds the data file shut down cleanly: it attaches it
    std::string attachLog = "/data/sales_log.ldf";  // where an attach builds the new log
    bool attachSaysNewLog = true;             // with the server's "New log file ... was created."
    bool attachLeavesDatabase = false;        // a refused attach that registers the database all the same
    std::string checkError;                   // raised by the repair check after it rebuilt the log
    std::vector<int> verifyFinds;             // the errors each verifying check finds in turn; then none
    // The database's user tables: object id, schema, name, rows; a repair check removes the rows a
    // test gives per table name.
    std::vector<std::vector<std::string>> userTables;
    std::map<std::string, int> checkRemoves;

    // What the server was sent.
    std::string connectionString;
    std::vector<std::string> executed;  // each execution's label
    std::vector<std::string> texts;     // each execution's text, as Text() gives it
    std::vector<bool> unlimited;        // whether each execution had no time-out
    int cancels = 0;

    std::size_t Count(const std::string& execution) const;
    // The text of an execution of these statements.
    static std::string TextOf(const std::vector<std::string>& lines);

    void SetConnectionString(const std::string& text) override { connectionString = text; }
    void Open() override { onOpen(); }
    void ClearLines() override { lines_.clear(); }
    void AddLine(const std::string& line) override { lines_.push_back(line); }
    std::string Text() const override { return TextOf(lines_); }
    void Execute() override { Run(false); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override { Run(!timeout); }
    void Cancel() override { ++cancels; }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return results_; }

private:
    bool Later() const;
    std::string BatchLabel();
    void Run(bool withoutTimeout);
    void Perform(const std::string& label, const std::string& statement);
    void Behave(const std::string& label, const std::string& statement, std::vector<ServerMessage>& said);
    void BehaveLikeServer2000(const std::string& label);
    void BehaveLikeLaterServer(const std::string& label, std::vector<ServerMessage>& said);
    Answer OwnAnswer(const std::string& label, const std::string& statement) const;
    void RemoveRowsInTheCheck();

    FakeFiles* files_;
    std::vector<std::string> lines_;
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> results_;
    int checks_ = 0;  // repair checks since the last stub: batches 5 and 6 are the same statement
};

}  // namespace quenlor
