// The status line's texts that carry numbers.

#include "repair/telling/status_texts.h"

#include "repair/telling/run_texts.h"

#include <algorithm>
#include <cstdio>

namespace quenlor {

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;

std::string TwoDigits(long long value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02lld", value);
    return text;
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string FormatElapsed(std::chrono::seconds elapsed) {
    const long long total = std::max<long long>(elapsed.count(), 0);
    const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    if (hours > 0) return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
    return std::to_string(minutes) + ":" + TwoDigits(seconds);
}

std::string FormatSize(std::uint64_t bytes) {
    if (bytes >= kGigabyte) return OneDecimal(static_cast<double>(bytes) / kGigabyte) + " GB";
    return OneDecimal(static_cast<double>(bytes) / kMegabyte) + " MB";
}

std::string CopyStatus(std::uint64_t copied, std::uint64_t total, std::optional<double> bytesPerSecond) {
    std::optional<std::uint64_t> megabytesPerSecond;
    if (bytesPerSecond) megabytesPerSecond = static_cast<std::uint64_t>(*bytesPerSecond / kMegabyte);
    return RunText::CopyStatus(FormatSize(copied), FormatSize(total), megabytesPerSecond);
}

std::string RepairCheckStatus(int check, std::chrono::seconds elapsed) {
    return RunText::RepairCheckStatus(check, FormatElapsed(elapsed));
}

std::string EmergencyCheckStatus(std::chrono::seconds elapsed) {
    return RunText::EmergencyCheckStatus(FormatElapsed(elapsed));
}

std::string SecondEmergencyCheckStatus(std::chrono::seconds elapsed) {
    return RunText::SecondEmergencyCheckStatus(FormatElapsed(elapsed));
}

std::string VerifyCheckStatus(std::chrono::seconds elapsed, std::chrono::seconds repairTook) {
    return RunText::VerifyCheckStatus(FormatElapsed(elapsed), FormatElapsed(repairTook));
}

std::uint64_t MegabytesNeeded(std::uint64_t bytes) {
    return bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0);
}

std::uint64_t MegabytesFree(std::uint64_t bytes) {
    return bytes / kMegabyte;
}

}  // namespace quenlor
