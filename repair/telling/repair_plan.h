#pragma once

// What a repair run is about to do, as the user confirms it before anything is touched: the files
// it moves and creates, the statements it sends in order, and the warning that the repair check
// may delete data.

#include "repair/setup/preflight.h"
#include "repair/server/repair_statements.h"
#include "repair/setup/run_paths.h"

#include <string>
#include <vector>

namespace quenlor {

// The run's facts once the server and the file are checked.
struct RepairPlanFacts {
    bool server2000 = true;    // the 2000-generation procedure; else the one for servers from 2005 on
    bool attachFirst = false;  // from 2005 on: the lossless attach is tried before the repair
    // The database is registered on the data file and out of service: it is repaired where the
    // server keeps it, nothing moves, and logPath is the log's registered path.
    bool inPlace = false;
    std::string inPlaceState;
    std::string databaseName;
    std::string dataFilePath;
    std::string logPath;
    std::string parkedPath;
    std::string copyPath;  // the safety copy; empty: none
    std::string journalPath;
    std::string reportPath;  // where the report is meant to go (numbered if taken by then)
    // A database of several files: its secondary data files as the stub takes them, where each is
    // parked and copied (in the same order), and its other old logs with where they go aside.
    std::vector<StubFile> stubSecondaries = {};
    std::vector<FilePlace> secondaries = {};
    std::vector<std::string> secondaryCopyPaths = {};
    std::vector<FilePlace> otherLogs = {};
    std::string logBackupPath = {};  // where the old log goes aside
    // The unfinished copies earlier runs left, deleted before the copies are made.
    std::vector<std::string> unfinishedCopies = {};
    // The run finishes one cut short after the server made its stub (its journal at journalPath):
    // on from where it stopped, or undone; the data file is back under the stub's registration or
    // still parked; catalogue updates were allowed by it (2000 generation).
    bool cutShort = false;
    bool undo = false;
    bool dataFileBack = false;
    bool updatesAllowed = false;
};

// The plan's facts as the run's setup holds them.
RepairPlanFacts PlanFactsOf(const RunSetup& setup, std::string_view databaseName);

// The plan as text, lines ended by "\n".
std::string BuildRepairPlan(const RepairPlanFacts& facts);

}  // namespace quenlor
