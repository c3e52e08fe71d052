#pragma once

#include "platform/query.h"
#include "platform/win32/window_wait.h"

#include <memory>

namespace quenlor {

// Runs the opening and each execution of another query component on a Win32 worker thread
// while the user-interface thread pumps its messages: the windows keep painting, and input and
// close requests meanwhile are discarded (not queued) but for what the wait policy lets through.
// The calls still return only when the work is done, and an error of the work is raised on the
// caller's thread.
class ResponsiveQuery : public Query {
public:
    explicit ResponsiveQuery(std::unique_ptr<Query> inner);

    // What the waits let through; none set: nothing.
    void SetWaitPolicy(std::shared_ptr<const WaitPolicy> policy);

    void SetConnectionString(const std::string& connectionString) override;
    void Open() override;
    void ClearLines() override;
    void AddLine(const std::string& line) override;
    std::string Text() const override;
    void Execute() override;
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override;
    const std::vector<ServerMessage>& Messages() const override;
    const std::vector<ResultSet>& ResultSets() const override;
    void Cancel() override;

    Query& Inner() { return *inner_; }

private:
    std::unique_ptr<Query> inner_;
    std::shared_ptr<const WaitPolicy> policy_;
};

}  // namespace quenlor
