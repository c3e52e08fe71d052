#include "platform/win32/tick_count.h"

#include <gtest/gtest.h>

#include <windows.h>

// Declared for Vista and later only; this program reaches it through its own import pointer.
extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

namespace quenlor {
namespace {

TEST(TickCount, ExtendsTheThirtyTwoBitCountAcrossItsWrap) {
    constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
    struct Case {
        std::uint64_t previous;
        std::uint32_t now;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 1000, 1000},
        {1000, 1000, 1000},
        {0xFFFFFF00u, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFFFFFF00u, 0x10u, k4G + 0x10u},                      // wrapped
        {k4G + 0xFFFFFFF0u, 0x5u, 2 * k4G + 0x5u},              // wrapped a second time
        {k4G + 5000, 4000, k4G + 5000},                          // an older reading: the later count stands
        {0x90000000u, 0x10000001u, 0x90000000u},                 // less than half the range behind: older
        {0x90000000u, 0x0FFFFFFFu, k4G + 0x0FFFFFFFu},           // more than half the range behind: wrapped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendTickCount(c.previous, c.now), c.expected) << c.previous << " " << c.now;
    }
}

TEST(TickCount, TheProgramsOwnGetTickCount64CountsWithTheSystem) {
    const ULONGLONG before = GetTickCount64();
    const DWORD system = GetTickCount();
    const ULONGLONG after = GetTickCount64();
    EXPECT_LE(before, after);
    EXPECT_LE(static_cast<DWORD>(after) - system, 1000u);
}

}  // namespace
}  // namespace quenlor
