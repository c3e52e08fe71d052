#pragma once

// The report of a run: its steps, the server's messages and where the files are, as plain data and
// as the text written beside the data file.

#include "platform/query.h"
#include "repair/run/run_clock.h"
#include "repair/run/run_steps.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// One step of a run, as the report lists it.
struct ReportStep {
    enum class Outcome { Done, Failed, Stopped, Skipped };
    std::string name;
    Outcome outcome = Outcome::Done;
    std::string problem;  // for Failed: the error's text
    std::chrono::milliseconds duration{0};
    std::optional<RunStep> id = std::nullopt;  // which step; none for a step only named
};

// The server's messages of one step.
struct ReportMessages {
    std::string step;
    std::vector<ServerMessage> messages;
    std::optional<RunStep> id = std::nullopt;
};

// What one repair run did, as plain data that each window shows and the run writes to a file.
// It never holds the password.
struct RepairReport {
    std::string databaseName;
    std::string dataFilePath;
    std::string serverName;
    std::string userName;
    std::string connection;  // how the session was encrypted, and whether the certificate was checked
    LocalTime started;
    std::chrono::milliseconds duration{0};
    std::vector<ReportStep> steps;
    std::vector<ReportMessages> messages;
    std::string oldLogPath;      // where the old log was kept; empty when none was moved aside
    std::string safetyCopyPath;  // the copy of the data file made before the server opened it; empty: none
    std::vector<std::string> secondaryCopyPaths;  // the copies of the secondary data files, likewise
    std::vector<std::string> unfinishedCopiesRemoved;  // copies an earlier run left unfinished, deleted by this one
    bool repairCheckRan = false;
    bool checksStopped = false;
    std::vector<std::string> outcome;  // what the run said at its end, in order
    std::string checkFindings;            // what the checks found and fixed, in one sentence; empty: none ran
    std::vector<std::string> checkLines;  // each check with its findings
    std::string optionsAfterReset;     // on a 2000-generation server: the options the status reset left
    std::vector<std::string> dataFileFacts;  // what the file's first pages said before the run
    std::vector<std::string> databaseFiles;  // the database's files, one line each, before the run
    std::string costLine;                    // what the repair check cost, in one line; empty: not known
    std::vector<std::string> costTable;      // that per table, its heading first
    std::string way;  // on a server from 2005 on: the way the run took, and why
    // A run that did not prove the repair: what the server's refusals mean and what to do.
    std::vector<std::string> explanations;
};

// "2026-12-15 09:05:07".
std::string FormatTime(const LocalTime& time);

// The name of the step of batch 2 to 8 in the report: "Repair check 1 (batch 5)" in English.
std::string BatchStepName(int batch);

// The report as text, lines ended by "\n".
std::string FormatReport(const RepairReport& report);

// "<db>_repair_<yyyyMMdd-HHmmss>", the report file's name before its ".txt".
std::string ReportFileStem(std::string_view databaseName, const LocalTime& time);

}  // namespace quenlor
