#pragma once

// The texts of a run's report: its heading lines, steps, server messages and where the files are.

#include <string>
#include <string_view>

namespace quenlor::en::ReportText {

inline constexpr std::string_view kTitle = "Quenlor repair report";
inline constexpr std::string_view kDatabase = "Database: ";
inline constexpr std::string_view kDataFile = "Data file: ";
inline std::string Server(std::string_view server, std::string_view login) {
    return "Server: " + std::string(server) + ", login: " + std::string(login);
}
inline std::string Started(std::string_view time, std::string_view duration) {
    return "Started: " + std::string(time) + ", total time: " + std::string(duration);
}
// A duration below a minute, its seconds given to a tenth: "4.2".
inline std::string Seconds(std::string_view seconds) { return std::string(seconds) + " s"; }
inline constexpr std::string_view kDataFileFacts = "Data file (read before the repair):";
inline constexpr std::string_view kWay = "Repair approach: ";
inline constexpr std::string_view kChecks = "What the checks found:";
inline constexpr std::string_view kOutcome = "Result:";
inline constexpr std::string_view kSteps = "Steps:";
inline std::string Step(std::string_view step, std::string_view outcome, std::string_view duration) {
    return std::string(step) + ": " + std::string(outcome) + " (" + std::string(duration) + ")";
}
inline constexpr std::string_view kDone = "done";
inline std::string Failed(std::string_view problem) { return "failed: " + std::string(problem); }
inline constexpr std::string_view kStopped = "stopped";
inline constexpr std::string_view kSkipped = "not run";
// The name of the step of batch 2 to 8: "Repair check 1 (batch 5)".
inline std::string BatchStep(int batch) {
    static constexpr std::string_view names[] = {"Rebuild the log",
                                                 "Turn off dbo use only",
                                                 "Turn on single-user mode",
                                                 "Repair check 1",
                                                 "Repair check 2",
                                                 "Reset the status and disallow catalogue updates",
                                                 "Turn off single-user mode"};
    const std::string name(batch >= 2 && batch <= 8 ? names[batch - 2] : "Batch");
    return name + " (batch " + std::to_string(batch) + ")";
}
inline constexpr std::string_view kMessages = "Server messages:";
inline std::string MessagesOf(std::string_view step) { return std::string(step) + ":"; }
inline std::string Message(int number, int severity, int state, std::string_view text) {
    return std::to_string(number) + " (severity " + std::to_string(severity) + ", state " + std::to_string(state) +
           "): " + std::string(text);
}
inline constexpr std::string_view kNoMessages = "(none)";
inline constexpr std::string_view kNoOldLog = "No old log file was moved aside.";
inline constexpr std::string_view kOldLogAt = "The old log file is kept at: ";
inline constexpr std::string_view kNoSafetyCopy = "No safety copy of the data file was made before the repair.";
inline constexpr std::string_view kSafetyCopyAt = "Safety copy of the data file, made before the repair: ";
inline constexpr std::string_view kUnfinishedCopyRemoved = "Deleted the unfinished safety copy of an earlier run: ";
inline constexpr std::string_view kChecksStopped =
    "The repair check was stopped by the user: the database has not been fully checked and repaired.";
inline std::string DataLossWarning(bool safetyCopy) {
    return std::string("Warning: REPAIR_ALLOW_DATA_LOSS of DBCC CHECKDB may have deleted rows, pages or index entries "
                       "that could not be repaired, and the repair cannot bring deleted data back.") +
           (safetyCopy ? " The safety copy holds all the data as it was before the repair." : "");
}

}  // namespace quenlor::en::ReportText
