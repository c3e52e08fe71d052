#pragma once

#include <cstdint>

namespace quenlor {

// A 64-bit millisecond count kept from the 32-bit GetTickCount, which wraps after 49.7 days:
// the count that follows previous when GetTickCount now reads now. A 32-bit value more than
// half the range behind previous means the counter wrapped; a smaller step back is a reading
// older than previous (another thread read later), and previous stands.
std::uint64_t ExtendTickCount(std::uint64_t previous, std::uint32_t now);

}  // namespace quenlor
