// The files of a command-line repair on POSIX.

#include "app/cli/run_file_system.h"

#include "platform/posix/owner_matching_file_system.h"
#include "platform/posix/posix_file_system.h"

#include <unistd.h>

#include <filesystem>

namespace quenlor::cli {

std::string AbsoluteDataFilePath(const std::string& dataFile) {
    std::error_code noCurrentFolder;
    const std::filesystem::path absolute = std::filesystem::absolute(dataFile, noCurrentFolder);
    return noCurrentFolder ? dataFile : absolute.lexically_normal().string();
}

std::unique_ptr<FileSystem> PlatformFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

std::unique_ptr<FileSystem> ForTheDataFilesOwner(std::unique_ptr<FileSystem> files, const std::string& dataFile) {
    if (::geteuid() == 0) {
        if (const auto owner = OwnerMatchingFileSystem::OwnerOf(dataFile))
            files = std::make_unique<OwnerMatchingFileSystem>(std::move(files), *owner);
    }
    return files;
}

}  // namespace quenlor::cli
