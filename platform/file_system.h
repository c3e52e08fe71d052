#pragma once

#include <string>

namespace quenlor {

// The file operations of the repair, by full path. None of them throws.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True for an existing regular file; false for a directory or an empty name.
    virtual bool Exists(const std::string& path) const = 0;
    // Never overwrites: fails without effect when the target exists or the source is missing.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    virtual bool Delete(const std::string& path) = 0;
};

}  // namespace quenlor
