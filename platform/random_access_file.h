#pragma once

// A file opened for reading at any offset, never for writing: what a reader of a data file needs
// of the file system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quenlor {

class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they cannot all be read.
    virtual bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) = 0;
};

// Opens a regular file (a UTF-8 path) read-only; nullptr when it cannot be opened.
std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path);

}  // namespace quenlor
