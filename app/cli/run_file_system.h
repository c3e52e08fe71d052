#pragma once

// The files of a command-line repair as this platform names and moves them.

#include "platform/file_system.h"

#include <memory>
#include <string>

namespace quenlor::cli {

// The data file's path as the server is to be given it: absolute and normalised (on Windows with
// its drive letter or its UNC name), symbolic links left as the user named them; as given when
// it cannot be made absolute.
std::string AbsoluteDataFilePath(const std::string& dataFile);

// The platform's file system.
std::unique_ptr<FileSystem> PlatformFileSystem();

// The file system the repair moves the data file's neighbours with, over `files`. On POSIX, for a
// run as root, what it creates belongs to the data file's owner (the server's account), as a
// rename keeps it; elsewhere `files` itself.
std::unique_ptr<FileSystem> ForTheDataFilesOwner(std::unique_ptr<FileSystem> files, const std::string& dataFile);

}  // namespace quenlor::cli
