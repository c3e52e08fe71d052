#include "platform/responsive_file_system.h"

#include <atomic>

namespace quenlor {

ResponsiveFileSystem::ResponsiveFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<const WaitPolicy> policy)
    : inner_(std::move(inner)), policy_(policy ? std::move(policy) : std::make_shared<const WaitPolicy>()) {}

bool ResponsiveFileSystem::Exists(const std::string& path) const { return inner_->Exists(path); }

bool ResponsiveFileSystem::Rename(const std::string& from, const std::string& to) { return inner_->Rename(from, to); }

bool ResponsiveFileSystem::Delete(const std::string& path) { return inner_->Delete(path); }

std::optional<std::uint64_t> ResponsiveFileSystem::FileSize(const std::string& path) const {
    return inner_->FileSize(path);
}

std::optional<std::uint64_t> ResponsiveFileSystem::FreeSpace(const std::string& folder) const {
    return inner_->FreeSpace(folder);
}

bool ResponsiveFileSystem::CopyToNew(const std::string& from, const std::string& to,
                                     const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    std::atomic<std::uint64_t> copied{0};
    std::atomic<std::uint64_t> total{0};
    std::uint64_t reported = 0;
    const auto report = [&] {
        const std::uint64_t now = copied.load();
        if (now == reported) return;
        reported = now;
        progress(now, total.load());
    };
    bool done = false;
    RunWhileWindowWaits(
        [&] {
            done = inner_->CopyToNew(from, to, [&](std::uint64_t c, std::uint64_t t) {
                total.store(t);
                copied.store(c);
            });
        },
        *policy_, report);
    report();
    return done;
}

// Writing out a large file's cached pages takes as long as a copy may: on the worker too.
bool ResponsiveFileSystem::Flush(const std::string& path) {
    bool flushed = false;
    RunWhileWindowWaits([&] { flushed = inner_->Flush(path); }, *policy_);
    return flushed;
}

std::optional<std::string> ResponsiveFileSystem::ReadText(const std::string& path) const {
    return inner_->ReadText(path);
}

// A few pages: quick, read directly.
std::optional<std::string> ResponsiveFileSystem::ReadStart(const std::string& path, std::size_t maxBytes) const {
    return inner_->ReadStart(path, maxBytes);
}

std::vector<std::string> ResponsiveFileSystem::FileNames(const std::string& folder) const {
    return inner_->FileNames(folder);
}

bool ResponsiveFileSystem::WriteNew(const std::string& path, const std::string& content) {
    return inner_->WriteNew(path, content);
}

bool ResponsiveFileSystem::AppendDurably(const std::string& path, const std::string& text) {
    return inner_->AppendDurably(path, text);
}

bool ResponsiveFileSystem::Append(const std::string& path, const std::string& text) {
    return inner_->Append(path, text);
}

std::vector<FileObstacle> ResponsiveFileSystem::ObstaclesFor(const std::string& dataFile) const {
    return inner_->ObstaclesFor(dataFile);
}

}  // namespace quenlor
