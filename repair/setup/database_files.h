#pragma once

// The files of a whole database as its primary data file lists them (or the server registered
// them), and where each of them is now: the primary, its secondary data files and its log files.

#include "platform/file_system.h"
#include "platform/query.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

struct DatabaseFile {
    int fileId = 0;  // 0 where the server's registration, which the tool reads, does not give it
    bool primary = false;
    std::string logicalName;
    std::string recordedPath;  // as the primary file's list or the server's registration has it
    std::string path;          // where the file is now; empty when it is in neither place looked at
    bool log = false;
};

// The data files first (the primary, then the secondaries by file id), then the log files.
struct DatabaseLayout {
    bool known = false;  // the server gave the list; otherwise the primary and one log are assumed
    std::vector<DatabaseFile> files;

    std::vector<DatabaseFile> Secondaries() const;
    std::size_t DataFileCount() const;
    std::size_t LogFileCount() const;
};

// The rows of `DBCC CHECKPRIMARYFILE (path, 3)`, read by their column names (status, fileid, name,
// filename; a status with 0x40 is a log file); none when the set lacks one of them or a row does
// not read.
std::optional<std::vector<DatabaseFile>> FilesOfPrimaryList(const ResultSet& set);

// The file name at the end of a recorded path, written with either separator: a file copied from
// another machine keeps the path it had there.
std::string_view RecordedFileName(std::string_view path);

// The layout of the database whose primary file is at primaryPath: each recorded file where it is
// now: the primary at primaryPath; any other at its recorded path when a file is there, else under
// its own name in the primary's folder when one is there, else nowhere.
DatabaseLayout LocateFiles(std::vector<DatabaseFile> listed, std::string_view primaryPath, const FileSystem& files);

// The layout of a database the server keeps registered on the chosen primary file: its other
// registered files, at the paths the server holds.
DatabaseLayout RegisteredLayout(const std::vector<DatabaseFile>& registered, std::string_view primaryPath,
                                const FileSystem& files);

}  // namespace quenlor
