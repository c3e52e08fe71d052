// The system's clocks for a run.

#include "repair/run/run_clock.h"

#include <ctime>

namespace quenlor {

std::chrono::steady_clock::time_point RunClock::Now() const {
    return std::chrono::steady_clock::now();
}

LocalTime RunClock::LocalNow() const {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Read on the window's thread only, so the shared result of localtime is not raced.
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return {};
    return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec};
}

}  // namespace quenlor
