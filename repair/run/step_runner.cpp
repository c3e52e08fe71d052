// The statements of a run and the report's steps.

#include "repair/run/step_runner.h"

#include "platform/errors.h"
#include "platform/text/ascii_case.h"
#include "repair/telling/text_parts.h"

#include <algorithm>

namespace quenlor {

std::optional<std::size_t> ColumnNamed(const ResultSet& set, std::string_view name) {
    for (std::size_t i = 0; i < set.columns.size(); ++i) {
        if (EqualIgnoringCase(set.columns[i], name)) return i;
    }
    return std::nullopt;
}

ReadValue FirstValue(const ReadSet& read, std::string_view noValue) {
    ReadValue value;
    if (!read.set) {
        value.problem = read.problem;
        return value;
    }
    value.value = FirstText({*read.set}, 0);
    if (!value.value) value.problem = std::string(noValue);
    return value;
}

std::optional<long> NumberIn(const ReadValue& read) {
    return read.value ? Number(*read.value) : std::nullopt;
}

std::optional<std::string> FirstText(const std::vector<ResultSet>& sets, std::size_t index) {
    if (index >= sets.size() || sets[index].rows.empty() || sets[index].rows.front().empty()) return std::nullopt;
    return sets[index].rows.front().front();
}

StepRunner::StepRunner(Query& query, RepairReport& report, const RunClock& clock)
    : query_(query), report_(report), clock_(clock) {}

StepRunner::Step::Step(StepRunner& runner, RunStep step) : runner_(&runner), step_(step), start_(runner.clock_.Now()) {}

StepRunner::Step::Step(Step&& other) noexcept
    : runner_(std::exchange(other.runner_, nullptr)), step_(other.step_), start_(other.start_) {}

StepRunner::Step::~Step() {
    if (runner_ != nullptr) Close(ReportStep::Outcome::Failed, {});
}

void StepRunner::Step::Close(ReportStep::Outcome outcome, std::string problem) {
    if (runner_ == nullptr) return;
    runner_->record_.push_back({step_, outcome});
    runner_->report_.steps.push_back(
        {StepName(step_), outcome, std::move(problem),
         std::chrono::duration_cast<std::chrono::milliseconds>(runner_->clock_.Now() - start_), step_});
    runner_ = nullptr;
}

StepRunner::Step StepRunner::Start(RunStep step) {
    if (beforeEachStep_) beforeEachStep_(step);
    lastStarted_ = step;
    return Step(*this, step);
}

void StepRunner::Load(const std::vector<std::string>& statements) {
    query_.ClearLines();
    for (const auto& statement : statements) query_.AddLine(statement);
}

void StepRunner::Execute(const std::vector<std::string>& statements) {
    Load(statements);
    query_.Execute();
}

bool StepRunner::ExecuteUnlessStopped(const std::vector<std::string>& statements,
                                      const std::atomic<bool>& stopped) {
    Load(statements);
    return query_.ExecuteUnlessStopped(stopped);
}

bool StepRunner::RunReported(RunStep stepId, const std::vector<std::string>& statements) {
    Step step = Start(stepId);
    try {
        Execute(statements);
        KeepMessages();
        step.Done();
        return true;
    } catch (const Exception& error) {
        KeepMessages();
        step.Failed(error.what());
        return false;
    }
}

ReadValue StepRunner::Read(const std::string& statement, std::string_view noValue) {
    ReadValue read;
    try {
        Execute({statement});
        KeepMessages();
        read.value = FirstText(query_.ResultSets(), 0);
        if (!read.value) read.problem = std::string(noValue);
    } catch (const Exception& error) {
        KeepMessages();
        read.problem = error.what();
    }
    return read;
}

std::vector<std::string> StepRunner::ReadColumn(const std::string& statement) {
    Execute({statement});
    KeepMessages();
    std::vector<std::string> values;
    if (!query_.ResultSets().empty()) {
        for (const auto& row : query_.ResultSets().front().rows) {
            if (!row.empty()) values.push_back(row.front());
        }
    }
    return values;
}

std::vector<ReadSet> StepRunner::ReadAll(const std::vector<std::string>& statements) {
    std::vector<ReadSet> reads(statements.size());
    try {
        Execute(statements);
        const std::vector<ResultSet>& sets = query_.ResultSets();
        const std::vector<ServerMessage>& said = query_.Messages();
        const bool refused = std::any_of(said.begin(), said.end(), [](const ServerMessage& m) { return m.severity > 10; });
        if (!refused && sets.size() == statements.size()) {
            KeepMessages();
            for (std::size_t i = 0; i < sets.size(); ++i) reads[i].set = sets[i];
            return reads;
        }
    } catch (const Exception&) {
        // Each read alone says what it met; the messages of the whole go with them.
    }
    for (std::size_t i = 0; i < statements.size(); ++i) {
        try {
            Execute({statements[i]});
            KeepMessages();
            if (!query_.ResultSets().empty()) reads[i].set = query_.ResultSets().front();
        } catch (const Exception& error) {
            KeepMessages();
            reads[i].problem = error.what();
        }
    }
    return reads;
}

void StepRunner::KeepMessages() {
    if (lastStarted_) said_.push_back({*lastStarted_, query_.Messages()});
    report_.messages.push_back({lastStarted_ ? StepName(*lastStarted_) : std::string(), query_.Messages(), lastStarted_});
}

bool StepRunner::ServerSaid(int number) const {
    const std::vector<ServerMessage>& messages = query_.Messages();
    return std::any_of(messages.begin(), messages.end(), [number](const ServerMessage& m) { return m.number == number; });
}

}  // namespace quenlor
