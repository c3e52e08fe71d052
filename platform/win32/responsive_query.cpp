#include "platform/win32/responsive_query.h"

namespace quenlor {

ResponsiveQuery::ResponsiveQuery(std::unique_ptr<Query> inner)
    : inner_(std::move(inner)), policy_(std::make_shared<const WaitPolicy>()) {}

void ResponsiveQuery::SetWaitPolicy(std::shared_ptr<const WaitPolicy> policy) {
    policy_ = policy ? std::move(policy) : std::make_shared<const WaitPolicy>();
}

void ResponsiveQuery::SetConnectionString(const std::string& connectionString) {
    inner_->SetConnectionString(connectionString);
}

void ResponsiveQuery::Open() {
    RunWhileWindowWaits([this] { inner_->Open(); }, *policy_);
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
    RunWhileWindowWaits([this] { inner_->Execute(); }, *policy_);
}

void ResponsiveQuery::ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) {
    RunWhileWindowWaits([this, timeout] { inner_->ExecuteWithTimeout(timeout); }, *policy_);
}

const std::vector<ServerMessage>& ResponsiveQuery::Messages() const {
    return inner_->Messages();
}

const std::vector<ResultSet>& ResponsiveQuery::ResultSets() const {
    return inner_->ResultSets();
}

void ResponsiveQuery::Cancel() {
    inner_->Cancel();
}

}  // namespace quenlor
