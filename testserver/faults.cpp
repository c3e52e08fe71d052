#include "testserver/faults.h"

#include "testserver/text_encoding.h"

namespace quenlor::testserver {

std::string TableFaultKey(std::string_view database, std::string_view schema, std::string_view table) {
    return UpperAscii(std::string(database)) + "\t" + UpperAscii(std::string(schema)) + "\t" +
           UpperAscii(std::string(table));
}

bool MatchesPattern(const std::string& text, const std::string& pattern) {
    return UpperAscii(text).find(UpperAscii(pattern)) != std::string::npos;
}

Faults::Faults(FaultOptions options)
    : options_(std::move(options)), matchesSeen_(options_.failures.size(), 0), held_(options_.holds.size(), false) {}

std::optional<int> Faults::FailureFor(const std::string& statementText) {
    const std::lock_guard lock(mutex_);
    std::optional<int> error;
    for (std::size_t i = 0; i < options_.failures.size(); ++i) {
        const FaultOptions::FailStatement& failure = options_.failures[i];
        if (!MatchesPattern(statementText, failure.pattern)) continue;
        ++matchesSeen_[i];
        if (!error && (failure.occurrence == 0 || failure.occurrence == matchesSeen_[i])) error = failure.errorNumber;
    }
    return error;
}

std::chrono::milliseconds Faults::DelayFor(const std::string& statementText) {
    std::chrono::milliseconds total{0};
    for (const FaultOptions::DelayStatement& delay : options_.delays) {
        if (MatchesPattern(statementText, delay.pattern)) total += delay.delay;
    }
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < options_.holds.size(); ++i) {
        if (held_[i] || !MatchesPattern(statementText, options_.holds[i])) continue;
        held_[i] = true;
        total += kHold;
    }
    return total;
}

}  // namespace quenlor::testserver
