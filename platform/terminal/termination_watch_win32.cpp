// The termination watch on Windows: a console control handler. Ctrl-C and Ctrl-Break go to the
// watch's handler; the close of the console, the logoff and the shutdown are held, their handler
// waiting until the run has ended, since the system ends the process once it returns.

#include "platform/terminal/termination_watch.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace quenlor {

namespace {

// What a console program ended by its console's control event gives as its status.
constexpr UINT kControlCExit = 0xC000013AU;

}  // namespace

struct TerminationWatch::State {
    static BOOL WINAPI Control(DWORD type);
    void Hold();

    Wakeup held;
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex mutex;
    std::function<bool(bool)> handler;
    bool holding = false;
    bool installed = false;

    // The watch of this process, for the control handler.
    static std::atomic<State*> watching;
};

std::atomic<TerminationWatch::State*> TerminationWatch::State::watching{nullptr};

BOOL WINAPI TerminationWatch::State::Control(DWORD type) {
    State* state = watching.load();
    if (state == nullptr) return FALSE;
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
        std::function<bool(bool)> taker;
        {
            const std::lock_guard lock(state->mutex);
            taker = state->handler;
        }
        if (!taker || !taker(true)) state->Hold();
        return TRUE;
    }
    // The console closes, the user logs off, the system shuts down: the run ends first.
    state->Hold();
    if (state->finished != nullptr) WaitForSingleObject(state->finished, INFINITE);
    return TRUE;
}

void TerminationWatch::State::Hold() {
    const std::lock_guard lock(mutex);
    if (holding) return;
    holding = true;
    held.Raise();
}

TerminationWatch::TerminationWatch() : state_(std::make_unique<State>()) {
    State::watching.store(state_.get());
    state_->installed = SetConsoleCtrlHandler(&State::Control, TRUE) != 0;
}

TerminationWatch::~TerminationWatch() {
    Finish();
    if (state_->finished != nullptr) SetEvent(state_->finished);
    if (state_->installed) SetConsoleCtrlHandler(&State::Control, FALSE);
    State::watching.store(nullptr);
    if (state_->finished != nullptr) CloseHandle(state_->finished);
}

void TerminationWatch::SetHandler(std::function<bool(bool interrupt)> handler) {
    const std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

const Wakeup& TerminationWatch::Held() const {
    return state_->held;
}

bool TerminationWatch::Finish() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->handler = nullptr;
        if (!state_->holding) return false;
    }
    return true;
}

void TerminationWatch::EndAsHeld() {
    // A handler that holds the console's close lets the system end the process now.
    if (state_->finished != nullptr) SetEvent(state_->finished);
    ExitProcess(kControlCExit);
}

}  // namespace quenlor
