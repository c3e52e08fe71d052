#pragma once

// Doubles of the window, the file system and the clock for the repair's tests.

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/query.h"
#include "platform/window_services.h"
#include "repair/name_derivation.h"
#include "repair/repair_texts.h"
#include "repair/run_clock.h"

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

class FakeWindow : public WindowServices {
public:
    std::string server = "127.0.0.1,1433", user = "sa", password = "pw", databaseName = "sales", fileName;
    std::vector<std::string> shown;  // "info: ..." and "error: ..." in the order shown
    bool button2Enabled = true;
    std::string button2Caption = std::string(RepairText::kIdleCaption);
    std::vector<std::string> buttonStates;  // caption and state whenever a message is shown
    std::vector<std::string> statusesBehind;  // the status line whenever a message is shown

    std::string ServerName() const override { return server; }
    std::string UserName() const override { return user; }
    std::string Password() const override { return password; }
    std::string DatabaseName() const override { return databaseName; }
    void SetEdit1Text(const std::string&) override {}
    std::string fileLine;
    void SetFileLine(const std::string& text) override { fileLine = text; }
    void SetDatabaseName(const std::string& text) override { databaseName = text; }
    void SetButton2Caption(const std::string& caption) override { button2Caption = caption; }
    void SetButton2Enabled(bool enabled) override { button2Enabled = enabled; }
    bool RunOpenDialog() override { return false; }
    std::string OpenDialogFileName() const override { return fileName; }
    void ShowInformation(const std::string& text) override { Record("info: " + text); }
    void ShowError(const std::string& message) override { Record("error: " + message); }
    void ShowStop(const std::string& text) override { Record("error: " + text); }
    std::vector<bool> answers;  // the user's answers to the questions, in order; no by default
    bool Ask(Question, const std::string& question) override {
        Record("ask: " + question);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    // The plans the run asked to confirm, and the answer it gets.
    std::vector<std::string> plans;
    bool planConfirmed = true;
    bool ConfirmPlan(const std::string& plan) override {
        plans.push_back(plan);
        return planConfirmed;
    }

    bool safetyCopy = false;
    std::vector<std::string> statuses;  // each status line shown, at 0:00 and at 12:31
    std::vector<std::optional<int>> progress;
    std::function<void()> stop;  // the stop on offer
    std::vector<std::string> stopOffers;
    std::string stopQuestion;
    struct Result {
        std::string text, note, details;
    };
    std::vector<Result> results;

    bool SafetyCopyWanted() const override { return safetyCopy; }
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
    void ShowStatus(std::function<std::string(std::chrono::seconds)> text) override {
        const std::string now = text(std::chrono::seconds(0)), later = text(std::chrono::seconds(751));
        statuses.push_back(now == later ? now : now + " | " + later);
    }
    void ShowProgress(std::optional<int> percent) override { progress.push_back(percent); }
    void OfferStop(const std::string& question, std::function<void()> offered) override {
        stopQuestion = question;
        stop = std::move(offered);
        stopOffers.push_back(std::string(stop ? "offered with " : "withdrawn with ") + button2Caption +
                             (button2Enabled ? " enabled" : " disabled"));
    }
    void ShowResult(const std::string& text, const std::string& note, const std::string& details) override {
        Record("info: " + text);
        results.push_back({text, note, details});
    }

    bool Idle() const { return button2Enabled && button2Caption == RepairText::kIdleCaption; }

private:
    void Record(const std::string& entry) {
        shown.push_back(entry);
        buttonStates.push_back(button2Caption + (button2Enabled ? " enabled" : " disabled"));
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
    bool WriteNew(const std::string& path, const std::string& content) override {
        if (files.count(path) || written.count(path) || unwritable.count(path)) return false;
        written[path] = content;
        return true;
    }
    std::optional<std::string> ReadText(const std::string& path) const override {
        if (files.count(path)) return files.at(path);
        if (written.count(path)) return written.at(path);
        return std::nullopt;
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
    std::vector<std::vector<std::string>> table;  // the rows of an answer of three columns
    bool threeColumns = false;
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
    answer.threeColumns = true;
    return answer;
}

inline ResultSet AnswerSet(const Answer& answer) {
    if (answer.threeColumns) return ResultSet{{"", "", ""}, answer.table};
    ResultSet set{{""}, {}};
    for (const std::string& value : answer.rows) set.rows.push_back({value});
    return set;
}

}  // namespace quenlor
