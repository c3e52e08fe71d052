#include "platform/responsive_query.h"

namespace quenlor {

ResponsiveQuery::ResponsiveQuery(std::unique_ptr<Query> inner, std::shared_ptr<const WaitPolicy> policy)
    : inner_(std::move(inner)), policy_(policy ? std::move(policy) : std::make_shared<const WaitPolicy>()) {}

void ResponsiveQuery::SetWaitPolicy(std::shared_ptr<const WaitPolicy> policy) {
    policy_ = policy ? std::move(policy) : std::make_shared<const WaitPolicy>();
}

void ResponsiveQuery::SetConnectionString(const std::string& connectionString) {
    inner_->SetConnectionString(connectionString);
}

void ResponsiveQuery::Open() {
    RunWhileWindowWaits([this] { inner_->Open(); });
}

void ResponsiveQuery::ClearLines() {
    inner_->ClearLines();
}

void ResponsiveQuery::AddLine(const std::string& line) {
    inner_->AddLine(line);
}

std::string ResponsiveQuery::Text() const {
    return inner_->Text();
}

void ResponsiveQuery::Execute() {
    RunWhileWindowWaits([this] { inner_->Execute(); });
}

void ResponsiveQuery::ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) {
    RunWhileWindowWaits([this, timeout] { inner_->ExecuteWithTimeout(timeout); });
}

bool ResponsiveQuery::ExecuteUnlessStopped(const std::atomic<bool>& stopped) {
    bool ran = false;
    RunWhileWindowWaits([this, &stopped, &ran] { ran = inner_->ExecuteUnlessStopped(stopped); });
    return ran;
}

void ResponsiveQuery::Cancel() {
    if (waiting_) cancelWanted_ = true;
    inner_->Cancel();
}

const std::vector<ServerMessage>& ResponsiveQuery::Messages() const {
    return inner_->Messages();
}

const std::vector<ResultSet>& ResponsiveQuery::ResultSets() const {
    return inner_->ResultSets();
}

void ResponsiveQuery::RunWhileWindowWaits(const std::function<void()>& work) {
    struct Waiting {
        ResponsiveQuery& query;
        explicit Waiting(ResponsiveQuery& q) : query(q) { query.waiting_ = true; }
        ~Waiting() { query.waiting_ = query.cancelWanted_ = false; }
    } waiting(*this);
    // A cancel may come before the worker has started the execution: it is asked again until
    // the work ends.
    quenlor::RunWhileWindowWaits(work, *policy_, [this] {
        if (cancelWanted_) inner_->Cancel();
    });
}

}  // namespace quenlor
