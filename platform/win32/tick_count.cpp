#include "platform/win32/tick_count.h"

namespace quenlor {

std::uint64_t ExtendTickCount(std::uint64_t previous, std::uint32_t now) {
    constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;
    const std::uint64_t high = previous & ~(kWrap - 1);
    const auto low = static_cast<std::uint32_t>(previous);
    if (now >= low) return high | now;
    if (low - now > kWrap / 2) return (high + kWrap) | now;
    return previous;
}

}  // namespace quenlor
