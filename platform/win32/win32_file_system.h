#pragma once

#include "platform/file_system.h"

namespace quenlor {

// The file operations on Windows' own file functions, by full UTF-8 path (UTF-16 at the call).
// A rename is MoveFileExW without MOVEFILE_REPLACE_EXISTING: it never replaces an existing file;
// with MOVEFILE_WRITE_THROUGH it returns once the move is on the disk.
class Win32FileSystem : public FileSystem {
public:
    bool Exists(const std::string& path) const override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
    std::optional<std::uint64_t> FileSize(const std::string& path) const override;
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) const override;
    // CopyFileExW, which refuses an existing target; its progress routine reports the copy.
    bool CopyToNew(const std::string& from, const std::string& to,
                   const std::function<void(std::uint64_t copied, std::uint64_t total)>& progress) override;
    // A file: FlushFileBuffers. A folder: nothing more to do, the renames are written through.
    bool Flush(const std::string& path) override;
    bool WriteNew(const std::string& path, const std::string& content) override;
    bool AppendDurably(const std::string& path, const std::string& text) override;
    bool Append(const std::string& path, const std::string& text) override;
    // A network path (\\server\share, or a drive the system calls remote); the read-only attribute;
    // NTFS compression of the file or its folder. The rights of accounts are the server's to tell.
    std::vector<FileObstacle> ObstaclesFor(const std::string& dataFile) const override;
    std::optional<std::string> ReadText(const std::string& path) const override;
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override;
    std::vector<std::string> FileNames(const std::string& folder) const override;
};

}  // namespace quenlor
