#pragma once

#include "platform/file_system.h"

#include <sys/types.h>

#include <memory>
#include <optional>

namespace quenlor {

// Another file system whose new files (WriteNew, CopyToNew) take the given owner, group and
// permission bits, as the data file has them: a file that root creates beside a database's files
// stays readable to the server's account and to no one else. A new file that cannot be given them
// is removed, and the operation fails.
class OwnerMatchingFileSystem : public FileSystem {
public:
    struct Owner {
        uid_t user;
        gid_t group;
        mode_t mode;  // permission bits only
    };

    OwnerMatchingFileSystem(std::unique_ptr<FileSystem> inner, Owner owner);

    // The owner, group and permission bits of an existing file.
    static std::optional<Owner> OwnerOf(const std::string& path);

    bool Exists(const std::string& path) const override { return inner_->Exists(path); }
    bool Rename(const std::string& from, const std::string& to) override { return inner_->Rename(from, to); }
    bool Delete(const std::string& path) override { return inner_->Delete(path); }
    std::optional<std::uint64_t> FileSize(const std::string& path) const override { return inner_->FileSize(path); }
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) const override {
        return inner_->FreeSpace(folder);
    }
    bool CopyToNew(const std::string& from, const std::string& to,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) override;
    bool Flush(const std::string& path) override { return inner_->Flush(path); }
    bool WriteNew(const std::string& path, const std::string& content) override;
    bool AppendDurably(const std::string& path, const std::string& text) override;
    bool Append(const std::string& path, const std::string& text) override;
    std::vector<FileObstacle> ObstaclesFor(const std::string& dataFile) const override;
    std::optional<std::string> ReadText(const std::string& path) const override { return inner_->ReadText(path); }
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override {
        return inner_->ReadStart(path, maxBytes);
    }
    std::vector<std::string> FileNames(const std::string& folder) const override { return inner_->FileNames(folder); }

private:
    bool Match(const std::string& path);

    std::unique_ptr<FileSystem> inner_;
    Owner owner_;
};

}  // namespace quenlor
