#pragma once

// The verdict of a run's end from what its final checks read and what the run knows of the log:
// proven or not, and the end's texts in order. Pure functions: the run reads the server and the
// files, these decide.

#include "repair/server/check_verdict.h"
#include "repair/run/step_runner.h"

#include <optional>
#include <string>
#include <vector>

namespace quenlor {

struct EndVerdict {
    bool proven = false;
    std::vector<std::string> texts;  // what the run says at its end, in order
};

// A server from 2005 on: the database's state and user access, the log files the server names, and
// whether the database can be read, as the final checks read them.
struct LaterEndFacts {
    std::string databaseName;
    std::string logPath;              // where the run asked for the log
    bool attached = false;            // the attach brought the database back, no repair ran
    bool logPathFreeBefore = false;   // nothing lay at the log path before the log was made
    bool attachSaidNewLog = false;    // the server said the attach created a new log file
    std::vector<ReadSet> reads;       // state, user access, log files, the database's files
    bool namedLogExists = false;      // the log the server names (the log path, when it names none) is on disk
    bool newLog = false;              // after a repair: a log at the log path, made by this run
    std::optional<ChecksVerdict> checks;  // after a repair: what its checks prove
    std::optional<std::string> readOut;   // where no repair gets past: the offer to read the tables out
};

// The log the end looks for: after an attach the one the server names first, else the log path.
std::string LogLookedFor(const LaterEndFacts& facts);

EndVerdict JudgeLaterEnd(const LaterEndFacts& facts);

// A 2000-generation server: the catalogue status and live state, whether the database can be read,
// whether the log this run asked for is there, and what the two repair checks prove.
struct End2000Facts {
    std::string databaseName;
    std::string logPath;
    bool newLog = false;
    ReadValue status;
    ReadValue liveState;
    std::optional<std::string> unreadable;
    std::optional<ChecksVerdict> checks;
    std::optional<std::string> readOut;
};

EndVerdict JudgeEnd2000(const End2000Facts& facts);

}  // namespace quenlor
