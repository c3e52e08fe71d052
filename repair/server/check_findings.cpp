// What a DBCC CHECKDB says it found, fixed and left, read from its messages by their numbers.

#include "repair/server/check_findings.h"

#include <algorithm>

namespace quenlor {

namespace {

constexpr int kFoundInDatabase = 8989;
constexpr int kFixedInDatabase = 8912;
constexpr int kErrorRepaired = 8911;
constexpr int kIndexWillBeRebuilt = 8945;
constexpr int kFirstFatalSeverity = 17;

bool NotRepaired(int number) { return number == 8922 || number == 8923 || number == 8924; }

// The check stopped before its end: it could not collect its facts (8921), met an internal error
// (8967), found the metadata or the system tables too damaged to go on (8930, 7984 to 7988, 7995),
// could not have the database to itself (7919, 7901), or the emergency repair failed (7909).
bool EndsTheCheck(int number) {
    return number == 8921 || number == 8967 || number == 8930 || (number >= 7984 && number <= 7988) ||
           number == 7995 || number == 7919 || number == 7901 || number == 7909;
}

// The errors a check reports of the database: the ranges of DBCC's own and of the consistency checks.
bool FoundInTheDatabase(int number) {
    return (number >= 2500 && number <= 2599) || (number >= 7900 && number <= 7999) || (number >= 8900 && number <= 8999);
}

// The server cannot open or write the files: nothing is checked.
bool RefusesTheFiles(int number) {
    return number == 5120 || number == 5123 || number == 5244 || number == 41836 || (number >= 5129 && number <= 5131);
}

}  // namespace

std::optional<ErrorCounts> CountsInSummary(const std::string& text) {
    std::vector<int> numbers;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size() && numbers.size() < 2;) {
        const char c = text[at];
        if (c == '\'') {
            // A doubled quote inside a quoted name is part of the name.
            if (quoted && at + 1 < text.size() && text[at + 1] == '\'') {
                at += 2;
                continue;
            }
            quoted = !quoted;
            ++at;
            continue;
        }
        if (quoted || c < '0' || c > '9') {
            ++at;
            continue;
        }
        long value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (value < 1000000000) value = value * 10 + (text[at] - '0');
            ++at;
        }
        numbers.push_back(static_cast<int>(std::min(value, 1000000000L)));
    }
    if (numbers.size() < 2) return std::nullopt;
    return ErrorCounts{numbers[0], numbers[1]};
}

CheckFindings ReadCheckFindings(const std::vector<ServerMessage>& messages, const std::optional<std::string>& clientError) {
    CheckFindings findings;
    findings.clientError = clientError;
    for (const ServerMessage& message : messages) {
        findings.highestSeverity = std::max(findings.highestSeverity, message.severity);
        const int number = message.number;
        if (number == kFoundInDatabase) {
            findings.found = CountsInSummary(message.text);
        } else if (number == kFixedInDatabase) {
            findings.fixed = CountsInSummary(message.text);
        } else if (number == kErrorRepaired) {
            ++findings.repairedLines;
        } else if (NotRepaired(number)) {
            ++findings.unrepairedLines;
        }
        // Any other error is the server's refusal to check: the database's state, its files, a right.
        const bool endsIt = EndsTheCheck(number) || RefusesTheFiles(number) || message.severity >= kFirstFatalSeverity ||
                            (message.severity > 10 && !FoundInTheDatabase(number));
        if (endsIt && !findings.cutOffBy) {
            findings.cutOffBy = message;
        } else if (!endsIt && message.severity > 10 && number != kIndexWillBeRebuilt) {
            ++findings.errorsRaised;
        }
    }
    return findings;
}

bool CheckFindings::Completed() const {
    if (cutOffBy) return false;
    // A check that ended in the client's error finished if it still said what it found: its summary,
    // or the errors it raised.
    return found.has_value() || !clientError || errorsRaised > 0;
}

int CheckFindings::Found() const { return found ? found->Total() : errorsRaised; }

int CheckFindings::Fixed() const {
    const int fixedCount = fixed ? fixed->Total() : repairedLines;
    return std::min(fixedCount, Found());
}

int CheckFindings::Left() const { return std::max(Found() - Fixed(), std::min(unrepairedLines, Found())); }

bool CheckFindings::CutOffForGood() const {
    if (!cutOffBy) return false;
    const int number = cutOffBy->number;
    return cutOffBy->severity >= 20 || (EndsTheCheck(number) && number != 7919 && number != 7901);
}

bool CheckFindings::ProvesClean() const {
    return Completed() && found && found->Total() == 0 && highestSeverity <= 10 && errorsRaised == 0;
}

}  // namespace quenlor
