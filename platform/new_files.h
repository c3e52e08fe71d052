#pragma once

// What a program writes its output into: a folder made new, files created new in it and written in
// order, and the paths around them. Paths are UTF-8; nothing here overwrites what exists.

#include <memory>
#include <string>
#include <string_view>

namespace quenlor {

class NewFile {
public:
    virtual ~NewFile() = default;
    // The whole text, after what was written before; false when it could not all be written.
    virtual bool Write(std::string_view text) = 0;
    // False when what was written did not all reach the file.
    virtual bool Close() = 0;
};

// A file that did not exist before; nullptr when one exists at the path or it cannot be made.
std::unique_ptr<NewFile> CreateNewFile(const std::string& path);
// A folder that did not exist before; false when anything exists at the path or it cannot be made.
bool CreateNewFolder(const std::string& path);
// Whether a file or a folder is at the path.
bool PathExists(const std::string& path);
// The path made full from the working folder; as given when it cannot be.
std::string AbsolutePath(const std::string& path);
// The platform's folder separator.
char FolderSeparator();

}  // namespace quenlor
