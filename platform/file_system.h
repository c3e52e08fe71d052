#pragma once

// The file system as the repair uses it: renames that never overwrite, copies, flushes, reads.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// What keeps this program or the server from working on a data file, as the file system tells it
// before anything moves.
struct FileObstacle {
    enum class Kind {
        Unreadable,           // the folder or the data file cannot be examined
        FolderNotWritable,    // the user running the program cannot rename and create files in the folder
        OwnerCannotRead,      // the data file's owner (the server's account, as a rule) cannot reach the folder
        ReadOnly,             // the data file is read-only: no write permission for its owner, or the attribute
        ServerAccountCannot,  // the server's account cannot read and write the file and create files beside it
        Compressed,           // the data file or its folder is compressed (NTFS)
        NetworkPath,          // the data file is on a network share
    };
    Kind kind = Kind::Unreadable;
    std::string account;  // OwnerCannotRead, ServerAccountCannot: the account by name where the system knows it
};

// The file operations of the repair, by full path. None of them throws.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The obstacles to a repair of this data file, the one that stops soonest first; none when none is
    // known. A file system that cannot tell names none.
    virtual std::vector<FileObstacle> ObstaclesFor(const std::string& dataFile) const {
        static_cast<void>(dataFile);
        return {};
    }

    // True for an existing regular file; false for a directory or an empty name.
    virtual bool Exists(const std::string& path) const = 0;
    // Never overwrites: fails without effect when the target exists or the source is missing.
    // Where the system offers it the rename is written through to the disk before it returns
    // (Windows); elsewhere a Flush of the folder makes it durable.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    virtual bool Delete(const std::string& path) = 0;

    // The size in bytes of an existing regular file.
    virtual std::optional<std::uint64_t> FileSize(const std::string& path) const = 0;
    // The bytes free for this user on the file system that holds the folder.
    virtual std::optional<std::uint64_t> FreeSpace(const std::string& folder) const = 0;
    // Copies a regular file to a new path, by the fastest means the file system offers. Fails
    // without effect when the target exists; a failed copy, or one whose size differs from the
    // source's, leaves no target. progress(copied, total) is called as the copy advances.
    virtual bool CopyToNew(const std::string& from, const std::string& to,
                           const std::function<void(std::uint64_t copied, std::uint64_t total)>& progress) = 0;
    // Makes what was written to a file, or the entries of a folder (names created, renamed or
    // removed in it), durable on the disk before it returns; false when that cannot be done or
    // confirmed. A folder whose renames are written through already needs nothing more.
    virtual bool Flush(const std::string& path) = 0;
    // Writes the text into a new file and flushes it to the disk; fails without effect when the
    // path exists.
    virtual bool WriteNew(const std::string& path, const std::string& content) = 0;
    // Adds the text at the end of an existing regular file and flushes it to the disk; fails when
    // the file is missing. A write cut short may leave part of the text.
    virtual bool AppendDurably(const std::string& path, const std::string& text) = 0;
    // The same without the flush: the text survives the end of the program (a kill), and reaches
    // the disk with the file's next flush.
    virtual bool Append(const std::string& path, const std::string& text) = 0;
    // The whole content of a regular file; nullopt when it cannot be read.
    virtual std::optional<std::string> ReadText(const std::string& path) const = 0;
    // The first bytes of a regular file, at most maxBytes of them (fewer when the file is
    // shorter); nullopt when it cannot be read.
    virtual std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const = 0;
    // The names (not paths) of the regular files in a folder, in no particular order; empty when
    // the folder cannot be read. The folder's path may end with its separator.
    virtual std::vector<std::string> FileNames(const std::string& folder) const = 0;
};

}  // namespace quenlor
