#pragma once

// The status line's texts that carry numbers: elapsed times, sizes and the copy's rate.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quenlor {

// A time span as the status line and the report show it: "12:31", or "1:02:03" from an hour on.
std::string FormatElapsed(std::chrono::seconds elapsed);

// A size in binary units: "350.2 MB" below one gigabyte, "1.2 GB" from there on.
std::string FormatSize(std::uint64_t bytes);

// "正在复制数据文件… 1.2 GB / 8.0 GB（350 MB/s）"; the rate only once it is known.
std::string CopyStatus(std::uint64_t copied, std::uint64_t total, std::optional<double> bytesPerSecond);

// "正在执行修复检查（第 1 次，共 2 次）… 已用时 12:31".
std::string RepairCheckStatus(int check, std::chrono::seconds elapsed);

// "正在执行紧急模式修复检查… 已用时 12:31".
std::string EmergencyCheckStatus(std::chrono::seconds elapsed);

// Whole megabytes: a need rounded up, free space rounded down.
std::uint64_t MegabytesNeeded(std::uint64_t bytes);
std::uint64_t MegabytesFree(std::uint64_t bytes);

}  // namespace quenlor
