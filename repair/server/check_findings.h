#pragma once

// What a DBCC CHECKDB says it found, fixed and left, read from its messages by their numbers: a
// server raises every error it found at severity 16 even when the same check repaired it, so whether
// the statement "failed" says nothing of the database. The counts come from the summaries (8989
// found, 8912 fixed) and the lines after each error (8911 repaired; 8922, 8923, 8924 not); a check
// that did not finish is cut off, with the message that ended it.

#include "platform/query.h"

#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// Allocation and consistency errors, as the summaries count them.
struct ErrorCounts {
    int allocation = 0;
    int consistency = 0;
    int Total() const { return allocation + consistency; }
};

struct CheckFindings {
    std::optional<ErrorCounts> found;  // 8989 "CHECKDB found …"; none when the check did not say it
    std::optional<ErrorCounts> fixed;  // 8912 "CHECKDB fixed …"
    int errorsRaised = 0;              // the errors the check raised, one each (8945 "will be rebuilt" aside)
    int repairedLines = 0;             // 8911 "The error has been repaired."
    int unrepairedLines = 0;           // 8922, 8923, 8924
    int highestSeverity = 0;
    // What ended the check before it finished: a message that says so (8921, 8967, 8930, 7984 to 7988,
    // 7919, 7901, 7909, any of severity 17 or more), a refusal to work on the file (5120, 5123, 5244,
    // 41836, 5129 to 5131) or any other error outside DBCC's and the consistency checks' numbers.
    std::optional<ServerMessage> cutOffBy;
    std::optional<std::string> clientError;  // the client's error, when the statement ended in one

    // The check ran to its end and said what it found: nothing ended it, and it gave its summary, raised
    // its errors, or ended without an error.
    bool Completed() const;
    // The errors found: the summary's, else one for each raised.
    int Found() const;
    // The errors fixed: the summary's, else one for each "repaired" line.
    int Fixed() const;
    // The errors the check found and did not fix.
    int Left() const;
    // A check that proves the database clean: it finished, raised nothing above severity 10, and its
    // summary says 0 allocation and 0 consistency errors.
    bool ProvesClean() const;
    // The server ended the connection (severity 20 or more).
    bool ConnectionEnded() const { return highestSeverity >= 20; }
    // What cut the check off stops every repair as well: damaged system tables or metadata, facts that
    // cannot be collected, a failed emergency repair, a fatal error; not a database in use.
    bool CutOffForGood() const;
};

// The findings of one check from the messages of its execution and, when it ended in one, the
// client's error.
CheckFindings ReadCheckFindings(const std::vector<ServerMessage>& messages,
                                const std::optional<std::string>& clientError = std::nullopt);

// The two counts of a summary line (8989, 8912, 8990, 8949): its first two numbers outside the quoted
// names, in any language the server speaks; none when it holds fewer.
std::optional<ErrorCounts> CountsInSummary(const std::string& text);

}  // namespace quenlor
