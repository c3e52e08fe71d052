#pragma once

// The verdict of a run's checks: whether what the server said of its repair checks and verifying
// checks proves the database free of errors, why not, and what each check found, fixed and left.

#include "platform/query.h"
#include "repair/server/check_findings.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// One check as the run ran it.
struct RanCheck {
    enum class Kind { Repair, Verify };
    Kind kind = Kind::Repair;
    std::string stepName;
    bool sent = false;     // it reached the server
    bool stopped = false;  // the user stopped it, or it was skipped after a stop
    std::chrono::seconds took{0};
    CheckFindings findings;
    std::vector<ServerMessage> messages;
};

struct ChecksVerdict {
    bool proven = false;
    // Why the checks do not prove the repair, as the run's outcome says it; none when they do.
    std::optional<std::string> problem;
    // The checks met what no further repair gets past: a check cut off, or errors the repairs left.
    bool noRepairGetsPast = false;
    // What the checks found and fixed, in one sentence; empty when no check ran.
    std::string findings;
    // Each check with what it found, a line each, for the report.
    std::vector<std::string> lines;
};

// Servers from 2005 on: the emergency repair check, then a verifying check (and, when that one
// still finds errors, one more of each). Proven only by a verifying check after the last repair
// check that finished, raised nothing above severity 10 and counted no error.
ChecksVerdict JudgeEmergencyChecks(const std::vector<RanCheck>& checks);

// A 2000-generation server: two repair checks, the second of which proves the repair when it
// finishes and finds nothing.
ChecksVerdict JudgeChecks2000(const std::vector<RanCheck>& checks);

}  // namespace quenlor
