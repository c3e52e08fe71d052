#pragma once

// The clocks a run reads: steady time for its steps and the local date and time of its report.

#include <chrono>

namespace quenlor {

// A date and time of the local clock, to the second.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The clocks a repair run reads: a steady one for the time each step takes, and the local
// date and time that name the run's report. The system's own clocks unless replaced.
class RunClock {
public:
    virtual ~RunClock() = default;
    virtual std::chrono::steady_clock::time_point Now() const;
    virtual LocalTime LocalNow() const;
};

}  // namespace quenlor
