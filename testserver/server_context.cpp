#include "testserver/server_context.h"

#include <cstdio>

namespace quenlor::testserver {

BatchLog::BatchLog(const std::string& path) : enabled_(!path.empty()) {
    if (enabled_) out_.open(path, std::ios::binary | std::ios::app);
}

void BatchLog::Batch(int connection, int batch, const std::string& text) {
    if (!enabled_) return;
    const std::lock_guard lock(mutex_);
    out_ << "=== connection " << connection << " batch " << batch << " ===\n" << text << "\n=== end ===\n";
    out_.flush();
}

void BatchLog::Event(int connection, const std::string& text) {
    if (!enabled_) return;
    const std::lock_guard lock(mutex_);
    out_ << "=== connection " << connection << ": " << text << " ===\n";
    out_.flush();
}

void StateFile::Write(const Catalogue& catalogue) {
    if (path_.empty()) return;
    const std::string json = catalogue.StateJson();
    const std::lock_guard lock(mutex_);
    const std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json << "\n";
        if (!out) return;
    }
    std::rename(temporary.c_str(), path_.c_str());
}

}  // namespace quenlor::testserver
