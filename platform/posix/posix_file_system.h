#pragma once

#include "platform/file_system.h"

namespace quenlor {

// The file operations on a POSIX file system.
class PosixFileSystem : public FileSystem {
public:
    bool Exists(const std::string& path) const override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
};

}  // namespace quenlor
