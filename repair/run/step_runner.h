#pragma once

// The statements of a run and the report's steps: each step is a scoped object that an error, a
// stop or an early return closes with its outcome, and the server's messages are kept under the
// step that brought them.

#include "platform/query.h"
#include "repair/telling/repair_report.h"
#include "repair/run/run_clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// What one read of one value gave: its text (a NULL reads as the empty text), or why there is none.
struct ReadValue {
    std::optional<std::string> value;
    std::string problem;
};

// What one read of one result set gave: its rows, or why there are none.
struct ReadSet {
    std::optional<ResultSet> set;
    std::string problem;
};

// The first value of a read's first row; noValue when it has none, the read's problem when it failed.
ReadValue FirstValue(const ReadSet& read, std::string_view noValue);

// The index of the result set's column of that name, compared as the server compares names (ASCII
// letters in either case); none when the set has no such column.
std::optional<std::size_t> ColumnNamed(const ResultSet& set, std::string_view name);

// The value read as a whole decimal number, or none.
std::optional<long> NumberIn(const ReadValue& read);

// How one step ended, and what the server said under it: what the run decides by. The report is
// written from the same, and never read back.
struct StepRecord {
    RunStep step;
    ReportStep::Outcome outcome = ReportStep::Outcome::Done;
};
struct SaidUnder {
    RunStep step;
    std::vector<ServerMessage> messages;
};

class StepRunner {
public:
    StepRunner(Query& query, RepairReport& report, const RunClock& clock);

    // One step of the report, recorded when it closes. A step not closed by Done, Failed, Stopped
    // or Skipped closes as failed when it goes.
    class Step {
    public:
        Step(Step&& other) noexcept;
        Step& operator=(Step&&) = delete;
        ~Step();

        void Done() { Close(ReportStep::Outcome::Done, {}); }
        void Failed(std::string problem) { Close(ReportStep::Outcome::Failed, std::move(problem)); }
        void Stopped(std::string problem) { Close(ReportStep::Outcome::Stopped, std::move(problem)); }
        void Skipped() { Close(ReportStep::Outcome::Skipped, {}); }
        bool Open() const { return runner_ != nullptr; }

    private:
        friend class StepRunner;
        Step(StepRunner& runner, RunStep step);
        void Close(ReportStep::Outcome outcome, std::string problem);

        StepRunner* runner_;
        RunStep step_;
        std::chrono::steady_clock::time_point start_;
    };

    [[nodiscard]] Step Start(RunStep step);
    // Called with each step before the step begins, from now on (the journal's record).
    void BeforeEachStep(std::function<void(RunStep)> record) { beforeEachStep_ = std::move(record); }

    // The statements as one batch; throws what the server or the client says.
    void Execute(const std::vector<std::string>& statements);
    // The same without a command time-out (the repair checks run for many minutes on a real
    // database), sent only when `stopped` is not set by then; a stop set later cancels it. True
    // when sent.
    bool ExecuteUnlessStopped(const std::vector<std::string>& statements, const std::atomic<bool>& stopped);
    // A step whose errors are expected on the way: its outcome goes to the report. True when done.
    bool RunReported(RunStep step, const std::vector<std::string>& statements);
    // Runs one statement that reads one value; the messages go under the step started last.
    ReadValue Read(const std::string& statement, std::string_view noValue);
    // Runs one statement whose rows are read as one column each; throws what the server says.
    std::vector<std::string> ReadColumn(const std::string& statement);
    // Runs reads of one result set each as one batch, one round trip; when the server refuses any of
    // them, each is read again alone, so that an error of one does not hide another. Each result
    // set, or why there is none.
    std::vector<ReadSet> ReadAll(const std::vector<std::string>& statements);
    // The server's messages to the last execution, kept under the step started last.
    void KeepMessages();
    // Whether the server's messages to the last execution include this number.
    bool ServerSaid(int number) const;
    const std::vector<ResultSet>& ResultSets() const { return query_.ResultSets(); }
    // Each step as it closed, and the messages kept under each, in order.
    const std::vector<StepRecord>& Steps() const { return record_; }
    const std::vector<SaidUnder>& Said() const { return said_; }
    const std::vector<ServerMessage>& Messages() const { return query_.Messages(); }

    Query& query() { return query_; }

private:
    void Load(const std::vector<std::string>& statements);

    Query& query_;
    RepairReport& report_;
    const RunClock& clock_;
    std::optional<RunStep> lastStarted_;
    std::vector<StepRecord> record_;
    std::vector<SaidUnder> said_;
    std::function<void(RunStep)> beforeEachStep_;
};

// The first value of the first row of a result set, if there is one.
std::optional<std::string> FirstText(const std::vector<ResultSet>& sets, std::size_t index);

}  // namespace quenlor
