#pragma once

#include "platform/file_system.h"

#include <string>
#include <utility>

namespace quenlor {

// The file operations on a POSIX file system.
class PosixFileSystem : public FileSystem {
public:
    // The server's account, whose rights on the data file and its folder are checked where the system
    // knows it: SQL Server on Linux runs as mssql.
    explicit PosixFileSystem(std::string serverAccount = "mssql") : serverAccount_(std::move(serverAccount)) {}

    bool Exists(const std::string& path) const override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
    std::optional<std::uint64_t> FileSize(const std::string& path) const override;
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) const override;
    // A reflink clone (FICLONE) where the file system offers one, else copy_file_range, else
    // read and write.
    bool CopyToNew(const std::string& from, const std::string& to,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) override;
    // fsync of the file or of the folder.
    bool Flush(const std::string& path) override;
    bool WriteNew(const std::string& path, const std::string& content) override;
    bool AppendDurably(const std::string& path, const std::string& text) override;
    bool Append(const std::string& path, const std::string& text) override;
    std::optional<std::string> ReadText(const std::string& path) const override;
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override;
    std::vector<std::string> FileNames(const std::string& folder) const override;
    // By the permission bits, as the accounts' uids and groups are (folder_access.h).
    std::vector<FileObstacle> ObstaclesFor(const std::string& dataFile) const override;

private:
    std::string serverAccount_;
};

}  // namespace quenlor
