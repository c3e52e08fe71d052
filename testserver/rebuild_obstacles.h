#pragma once

// The documented causes that keep a server from rebuilding a database's log, each given by a fault
// option: a data file its account cannot open, a read-only primary file, encryption by a certificate
// it lacks, mirroring or an availability group, and a MEMORY_OPTIMIZED_DATA filegroup.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quenlor::testserver {

// Database names upper case.
struct RebuildObstacles {
    std::map<std::string, int> openErrors;  // the operating-system error met whenever the data file is opened
    std::set<std::string> readOnlyPrimary;  // the primary file is read-only: no log is rebuilt or written
    std::set<std::string> encrypted;        // transparent data encryption by a certificate the server lacks
    std::set<std::string> availabilityGroup;
    std::set<std::string> mirrored;         // the principal of a database-mirroring session
    std::set<std::string> memoryOptimized;  // has a MEMORY_OPTIMIZED_DATA filegroup
};

// What the catalogue views show for such databases: the availability replica's id in
// sys.databases.replica_id, and the mirroring session's id in sys.database_mirroring.mirroring_guid
// (made up; uniqueidentifier values, sent as their text).
inline constexpr std::string_view kReplicaId = "5C5F2A1E-3B7D-4E8A-9F21-6D0C4B7A1E93";
inline constexpr std::string_view kMirroringGuid = "A3E1C2D4-7B6F-4D5A-8C9E-0F1B2D3C4E5A";

// Windows' text for an operating-system error that --open-error takes (2, 3, 5, 32); none for others.
std::optional<std::string_view> OpenErrorText(int error);

}  // namespace quenlor::testserver
