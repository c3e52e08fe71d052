#pragma once

// Doubles of the front, the file system and the clock for the repair's tests.

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/query.h"
#include "repair/run/run_front.h"
#include "repair/setup/name_derivation.h"
#include "repair/telling/repair_texts.h"
#include "repair/run/run_clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quenlor {

// A front that records what the run tells it as a window shows it: Button2's caption and state,
// the dialogs in order, the status lines. Its fields are the request a window would capture.
class FakeWindow : public ReviewFront {
public:
    std::string server = "127.0.0.1,1433", user = "sa", password = "pw", databaseName = "sales", fileName;
    bool safetyCopy = false;
    std::chrono::seconds countBudget = std::chrono::seconds(120);
    PlanReview plan = PlanReview::Asked;
    std::vector<Question> answeredYes;
    std::vector<std::string> shown;  // "info: ...", "error: ..." and "ask: ..." in the order shown
    bool button2Enabled = true;
    std::string button2Caption = std::string(RepairText::kIdleCaption);
    std::vector<std::string> buttonStates;    // caption and state whenever a message is shown
    std::vector<std::string> statusesBehind;  // the status line whenever a message is shown

    // The run as a press of Button2 asks for it.
    RunRequest Request() const {
        RunRequest request;
        request.dataFilePath = fileName;
        request.databaseName = databaseName;
        request.serverName = server;
        request.login = user;
        request.password = SecretText(password);
        request.safetyCopy = safetyCopy;
        request.plan = plan;
        request.answeredYes = answeredYes;
        request.countBudget = countBudget;
        return request;
    }

    std::string fileLine;
    void FileChosen(const DataFileChoice& choice) override {
        fileName = choice.path;
        databaseName = choice.proposedName;
        fileLine = choice.fileLine;
    }
    void RunStarted() override {
        button2Enabled = false;
        button2Caption = std::string(RepairText::kRunningCaption);
    }
    std::vector<bool> answers;  // the user's answers to the questions, in order; no by default
    std::vector<Question> asked;
    bool Ask(Question about, const std::string& question) override {
        asked.push_back(about);
        Record("ask: " + question);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void TakeAnswer(Question about, const std::string& question) override {
        asked.push_back(about);
        Record("answered: " + question);
    }

    // The plans the run asked to confirm or showed, and the answer it gets.
    std::vector<std::string> plans;
    bool planConfirmed = true;
    bool ConfirmPlan(const std::string& plan) override {
        plans.push_back(plan);
        return planConfirmed;
    }
    void ShowPlan(const std::string& plan) override { plans.push_back(plan); }

    std::vector<std::string> statuses;  // each status line shown, at 0:00 and at 12:31
    std::vector<std::optional<int>> progress;
    std::function<void()> stop;  // the stop on offer
    std::vector<std::string> stopOffers;
    std::string stopQuestion;
    struct Result {
        std::string text, note, details;
        bool saved = true;
        std::string cost = {};
        std::vector<std::string> costTable = {};
    };
    std::vector<Result> results;
    std::vector<RunEnd> ends;

    std::vector<bool> copyRequired;  // each change of the copy's requirement, in order
    std::optional<bool> choiceBeforeRequired;
    void RequireSafetyCopy(bool required) override {
        copyRequired.push_back(required);
        if (required) {
            if (!choiceBeforeRequired) choiceBeforeRequired = safetyCopy;
            safetyCopy = true;
        } else if (choiceBeforeRequired) {
            safetyCopy = *choiceBeforeRequired;
            choiceBeforeRequired.reset();
        }
    }
    void ShowStatus(StatusText text) override {
        const std::string now = text(std::chrono::seconds(0)), later = text(std::chrono::seconds(751));
        statuses.push_back(now == later ? now : now + " | " + later);
    }
    void ShowProgress(std::optional<int> percent) override { progress.push_back(percent); }
    void Tell(const std::string& text) override { Record("info: " + text); }
    void OfferStop(const std::string& question, std::function<void()> offered) override {
        button2Caption = std::string(RepairText::kStopCaption);
        button2Enabled = true;
        stopQuestion = question;
        stop = std::move(offered);
        stopOffers.push_back("offered with " + ButtonState());
    }
    void WithdrawStop() override {
        stop = nullptr;
        stopOffers.push_back("withdrawn with " + ButtonState());
        button2Enabled = false;
        button2Caption = std::string(RepairText::kRunningCaption);
    }
    void RunEnded(const RunEnd& end) override {
        ends.push_back(end);
        const bool started = !button2Enabled;
        if (started) {
            statuses.emplace_back();
            progress.emplace_back(std::nullopt);
        }
        for (const EndNotice& notice : end.notices) {
            switch (notice.kind) {
            case EndNotice::Kind::Information: Record("info: " + notice.text); break;
            case EndNotice::Kind::Error:
            case EndNotice::Kind::Stop: Record("error: " + notice.text); break;
            case EndNotice::Kind::Result:
                Record("info: " + notice.text);
                results.push_back({notice.text, notice.note, notice.details, notice.reportSaved, notice.cost, notice.costTable});
                break;
            }
        }
        button2Enabled = true;
        button2Caption = std::string(RepairText::kIdleCaption);
    }

    bool Idle() const { return button2Enabled && button2Caption == RepairText::kIdleCaption; }

private:
    std::string ButtonState() const { return button2Caption + (button2Enabled ? " enabled" : " disabled"); }
    void Record(const std::string& entry) {
        shown.push_back(entry);
        buttonStates.push_back(ButtonState());
        statusesBehind.push_back(statuses.empty() ? "" : statuses.back());
    }
};

// The one dialog of a run that stops: the error display, each text on a line of its own.
inline std::string StopDialog(const std::vector<std::string>& texts) {
    std::string shown = "error: ";
    for (std::size_t i = 0; i < texts.size(); ++i) shown += (i == 0 ? "" : "\n") + texts[i];
    return shown;
}

class FakeFiles : public FileSystem {
public:
    std::map<std::string, std::string> files;  // path -> content
    std::set<std::string> undeletable;
    std::set<std::string> unmovable;  // renames from these paths fail
    // What changed the files or flushed them, in order: "copy A > B", "flush P", "rename A > B",
    // "delete P" (each attempt, whatever its outcome). A query double may add its statements.
    std::vector<std::string> operations;
    // A flush fails when the operation recorded just before it is one of these.
    std::set<std::string> flushFailsAfter;

    bool Exists(const std::string& path) const override { return files.count(path) > 0 || written.count(path) > 0; }
    // A file written by the run stays among the written ones when it moves.
    bool Rename(const std::string& from, const std::string& to) override {
        operations.push_back("rename " + from + " > " + to);
        if (!Exists(from) || Exists(to) || unmovable.count(from)) return false;
        auto& place = files.count(from) ? files : written;
        place[to] = place[from];
        place.erase(from);
        return true;
    }
    bool Delete(const std::string& path) override {
        operations.push_back("delete " + path);
        return !undeletable.count(path) && (files.erase(path) > 0 || written.erase(path) > 0);
    }
    bool Flush(const std::string& path) override {
        const bool fails = !operations.empty() && flushFailsAfter.count(operations.back()) > 0;
        operations.push_back("flush " + path);
        return !fails && (Exists(path) || (!path.empty() && path.back() == '/'));
    }

    std::optional<std::uint64_t> freeSpace = std::uint64_t{1} << 40;
    bool copyFails = false;
    std::set<std::string> takenAtCopy;  // targets that appear between the name's choice and the copy
    std::map<std::string, std::string> written;  // the reports
    std::vector<std::pair<std::string, std::string>> copies;

    std::optional<std::uint64_t> FileSize(const std::string& path) const override {
        if (!files.count(path)) return std::nullopt;
        return files.at(path).size();
    }
    std::optional<std::uint64_t> FreeSpace(const std::string&) const override { return freeSpace; }
    bool CopyToNew(const std::string& from, const std::string& to,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) override {
        copies.emplace_back(from, to);
        operations.push_back("copy " + from + " > " + to);
        if (!files.count(from) || files.count(to) || takenAtCopy.count(to) || copyFails) return false;
        const std::uint64_t size = files[from].size();
        progress(size / 2, size);
        progress(size, size);
        files[to] = files[from];
        return true;
    }
    std::set<std::string> unwritable;  // WriteNew fails for these paths
    std::vector<std::string> writtenTo;  // each path written or appended to, in order
    bool WriteNew(const std::string& path, const std::string& content) override {
        writtenTo.push_back(path);
        if (files.count(path) || written.count(path) || unwritable.count(path)) return false;
        written[path] = content;
        return true;
    }
    // Each line appended, with "flushed" when it was flushed to the disk.
    std::vector<std::string> appended;
    bool Append(const std::string& path, const std::string& text) override { return AppendTo(path, text, false); }
    bool AppendDurably(const std::string& path, const std::string& text) override { return AppendTo(path, text, true); }
    std::optional<std::string> ReadText(const std::string& path) const override {
        if (files.count(path)) return files.at(path);
        if (written.count(path)) return written.at(path);
        return std::nullopt;
    }
    bool AppendTo(const std::string& path, const std::string& text, bool flushed) {
        writtenTo.push_back(path);
        appended.push_back(text + (flushed ? " flushed" : ""));
        if (unwritable.count(path)) return false;
        for (auto* place : {&files, &written}) {
            if (place->count(path)) {
                (*place)[path] += text;
                return true;
            }
        }
        return false;
    }
    mutable std::vector<std::string> startsRead;  // each path whose start was read, in order
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override {
        startsRead.push_back(path);
        const std::optional<std::string> whole = ReadText(path);
        if (!whole) return std::nullopt;
        return whole->substr(0, maxBytes);
    }
    // The names of the files directly in the folder (its path ending with its separator).
    std::vector<std::string> FileNames(const std::string& folder) const override {
        std::vector<std::string> names;
        for (const auto* place : {&files, &written}) {
            for (const auto& [path, content] : *place) {
                if (path.rfind(folder, 0) == 0 && path.find(kPathSeparator, folder.size()) == std::string::npos)
                    names.push_back(path.substr(folder.size()));
            }
        }
        return names;
    }
};

// A steady clock that moves 100 ms at each reading, and a fixed local time.
class FakeClock : public RunClock {
public:
    std::chrono::steady_clock::time_point Now() const override {
        now_ += std::chrono::milliseconds(100);
        return now_;
    }
    LocalTime LocalNow() const override { return {2026, 12, 15, 9, 5, 7}; }

private:
    mutable std::chrono::steady_clock::time_point now_{};
};

// What the fake server answers to one read: the rows of its one column, or an error.
struct Answer {
    Answer() = default;
    Answer(std::initializer_list<std::string> values) : rows(values) {}

    std::vector<std::string> rows;
    std::optional<std::string> error;
    std::vector<std::vector<std::string>> table;  // the rows of an answer of several columns
    std::size_t columns = 1;
    std::vector<std::string> columnNames;  // where the reader reads columns by name
};

inline Answer Refused(const std::string& error) {
    Answer answer;
    answer.error = error;
    return answer;
}

// The rows of the read of registered files: a database's name, a file's path and, when a test
// needs it, what the file is to that database (empty: neither its data file nor its log).
inline Answer FileRows(std::vector<std::vector<std::string>> rows) {
    Answer answer;
    for (auto& row : rows) row.resize(3);
    answer.table = std::move(rows);
    answer.columns = 3;
    return answer;
}

// The list of files a primary data file holds, one row each: status, file id, logical name, path.
inline Answer PrimaryList(std::vector<std::vector<std::string>> rows) {
    Answer answer;
    answer.columns = 4;
    answer.columnNames = {"status", "fileid", "name", "filename"};
    answer.table = std::move(rows);
    return answer;
}

// One row of several columns.
inline Answer RowOf(std::vector<std::string> values) {
    Answer answer;
    answer.columns = values.size();
    answer.table = {std::move(values)};
    return answer;
}

inline ResultSet AnswerSet(const Answer& answer) {
    if (!answer.columnNames.empty()) return ResultSet{answer.columnNames, answer.table};
    if (answer.columns > 1) return ResultSet{std::vector<std::string>(answer.columns), answer.table};
    ResultSet set{{""}, {}};
    for (const std::string& value : answer.rows) set.rows.push_back({value});
    return set;
}

}  // namespace quenlor
