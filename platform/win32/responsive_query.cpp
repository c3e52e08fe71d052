#include "platform/win32/responsive_query.h"

#include "platform/errors.h"

#include <windows.h>
#include <process.h>

#include <exception>

namespace quenlor {

namespace {

struct Work {
    const std::function<void()>* function;
    std::exception_ptr error;
};

unsigned __stdcall RunWork(void* argument) {
    auto* work = static_cast<Work*>(argument);
    try {
        (*work->function)();
    } catch (...) {
        work->error = std::current_exception();
    }
    return 0;
}

bool IsInputOrClose(const MSG& message) {
    const UINT m = message.message;
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK) || m == WM_CLOSE ||
           (m == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE);
}

}  // namespace

void RunWhileWindowWaits(const std::function<void()>& function) {
    Work work{&function, nullptr};
    const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &RunWork, &work, 0, nullptr));
    if (thread == nullptr) throw Exception("Could not start a worker thread.");
    bool quitRequested = false;
    int quitCode = 0;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The end of the program waits for the work; the loop that asked for it hears it after.
                quitRequested = true;
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            if (IsInputOrClose(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    CloseHandle(thread);
    if (quitRequested) PostQuitMessage(quitCode);
    if (work.error) std::rethrow_exception(work.error);
}

ResponsiveQuery::ResponsiveQuery(std::unique_ptr<Query> inner) : inner_(std::move(inner)) {}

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
