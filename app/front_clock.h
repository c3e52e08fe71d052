#pragma once

// The steady clock a front reads for the status line's elapsed time and the life of its notices;
// the system's in the program, one that a test advances in the tests.

#include <atomic>
#include <chrono>

namespace quenlor {

class FrontClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~FrontClock() = default;
    virtual TimePoint Now() const = 0;
};

// The system's steady clock.
class SteadyFrontClock : public FrontClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that stands still until it is advanced, from any thread: for tests.
class ManualFrontClock : public FrontClock {
public:
    TimePoint Now() const override { return TimePoint(std::chrono::steady_clock::duration(ticks_.load())); }
    void Advance(std::chrono::steady_clock::duration by) { ticks_ += by.count(); }

private:
    std::atomic<std::chrono::steady_clock::rep> ticks_{
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::hours(1)).count()};
};

}  // namespace quenlor
