#pragma once

// A query whose executions keep the window answering while the server works.

#include "platform/query.h"
// The window's wait of the build's window system: both offer WaitPolicy and RunWhileWindowWaits.
#ifdef _WIN32
#include "platform/win32/window_wait.h"
#else
#include "platform/qt/window_wait.h"
#endif

#include <functional>
#include <memory>

namespace quenlor {

// Runs the opening and each execution of another query component on a worker thread while
// the user-interface thread waits (Qt: a local event loop; Win32: a message pump): the window
// keeps painting, and input meanwhile is discarded (not queued) but for what the wait policy
// allows, a close request ignored. The calls still return only when the work is done, and an
// error of the work is raised on the caller's thread. A cancel during a wait is passed on, and
// passed on again about every 100 ms until the work ends, so that it reaches an execution that
// the worker had not yet started when the user asked.
class ResponsiveQuery : public Query {
public:
    explicit ResponsiveQuery(std::unique_ptr<Query> inner,
                             std::shared_ptr<const WaitPolicy> policy = std::make_shared<WaitPolicy>());
    // What the waits let through; none set: nothing.
    void SetWaitPolicy(std::shared_ptr<const WaitPolicy> policy);

    void SetConnectionString(const std::string& connectionString) override;
    void Open() override;
    void ClearLines() override;
    void AddLine(const std::string& line) override;
    std::string Text() const override;
    void Execute() override;
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override;
    bool ExecuteUnlessStopped(const std::atomic<bool>& stopped) override;
    void Cancel() override;
    const std::vector<ServerMessage>& Messages() const override;
    const std::vector<ResultSet>& ResultSets() const override;

    Query& Inner() { return *inner_; }

private:
    void RunWhileWindowWaits(const std::function<void()>& work);

    std::unique_ptr<Query> inner_;
    std::shared_ptr<const WaitPolicy> policy_;
    bool waiting_ = false;
    bool cancelWanted_ = false;
};

}  // namespace quenlor
