#pragma once

// What the repair reads of a chosen file before it touches it, and what it makes of it: the
// window's line after the choice, and at a run's start whether the run stops, asks or goes on.

#include "platform/file_system.h"
#include "repair/setup/data_file_header.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// Pages 0 to 9: the file header page and the boot page.
inline constexpr std::size_t kFirstPagesBytes = (kBootPageNumber + 1) * kDataFilePageSize;

// The header of the file at path, from its first pages; nullopt when the file cannot be read.
std::optional<DataFileHeader> ReadHeaderOfFile(const FileSystem& files, const std::string& path);

// The window's line about the file at path (DescribeDataFile), or that it cannot be read.
std::string FileLineFor(const FileSystem& files, const std::string& path, std::string_view proposedName);

// What a run does with a file on a server of the given product version, before anything moves.
struct FileVerdict {
    enum class Action {
        GoOn,             // a primary data file of the server's own version, or one it cannot judge
        Stop,             // text says why; nothing has been touched
        AskUpgrade,       // the server would upgrade the file: text is the question; yes needs the safety copy
        AskUnrecognised,  // no readable header: text is the question
    };
    Action action = Action::GoOn;
    std::string text;
};
FileVerdict JudgeDataFile(const DataFileHeader& header, std::string_view serverVersion);

// On a server from 2005 on: whether the lossless attach is tried first. Only a file whose boot
// page says it was not shut down cleanly goes straight to the emergency repair.
bool AttachFirst(const DataFileHeader& header);
// Which way the run takes on a later server, and why, as the status line and the report say it.
std::string_view WayOnLaterServer(const DataFileHeader& header);

// The file's facts for the report, one line each, as read before the run.
std::vector<std::string> DataFileFacts(const DataFileHeader& header);

}  // namespace quenlor
