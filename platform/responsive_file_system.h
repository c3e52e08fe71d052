#pragma once

// A file system whose long operations keep the window answering while they run.

#include "platform/file_system.h"
// The window's wait of the build's window system: both offer WaitPolicy and RunWhileWindowWaits.
#ifdef _WIN32
#include "platform/win32/window_wait.h"
#else
#include "platform/qt/window_wait.h"
#endif

#include <memory>

namespace quenlor {

// Another file system whose copy runs on a worker thread while the window waits, as
// ResponsiveQuery does for executions; its progress reaches the caller on the window's thread.
// A flush runs on the worker as well. The other operations are quick and run directly.
class ResponsiveFileSystem : public FileSystem {
public:
    ResponsiveFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<const WaitPolicy> policy);

    bool Exists(const std::string& path) const override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
    std::optional<std::uint64_t> FileSize(const std::string& path) const override;
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) const override;
    bool CopyToNew(const std::string& from, const std::string& to,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) override;
    bool Flush(const std::string& path) override;
    bool WriteNew(const std::string& path, const std::string& content) override;
    bool AppendDurably(const std::string& path, const std::string& text) override;
    bool Append(const std::string& path, const std::string& text) override;
    std::vector<FileObstacle> ObstaclesFor(const std::string& dataFile) const override;
    std::optional<std::string> ReadText(const std::string& path) const override;
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override;
    std::vector<std::string> FileNames(const std::string& folder) const override;

    FileSystem& Inner() { return *inner_; }

private:
    std::unique_ptr<FileSystem> inner_;
    std::shared_ptr<const WaitPolicy> policy_;
};

}  // namespace quenlor
