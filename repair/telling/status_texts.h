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

// "Copying the data file… 1.2 GB / 8.0 GB (350 MB/s)"; the rate only once it is known.
std::string CopyStatus(std::uint64_t copied, std::uint64_t total, std::optional<double> bytesPerSecond);

// "Running repair check 1 of 2… 12:31 elapsed".
std::string RepairCheckStatus(int check, std::chrono::seconds elapsed);

// "Running the repair check in emergency mode… 12:31 elapsed".
std::string EmergencyCheckStatus(std::chrono::seconds elapsed);
std::string SecondEmergencyCheckStatus(std::chrono::seconds elapsed);

// "Verifying the repair (DBCC CHECKDB)… 0:12 elapsed; the repair check took 12:31".
std::string VerifyCheckStatus(std::chrono::seconds elapsed, std::chrono::seconds repairTook);

// Whole megabytes: a need rounded up, free space rounded down.
std::uint64_t MegabytesNeeded(std::uint64_t bytes);
std::uint64_t MegabytesFree(std::uint64_t bytes);

}  // namespace quenlor
