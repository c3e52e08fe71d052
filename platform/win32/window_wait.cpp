/*
 * Runs a function on a second thread while the calling thread serves its message queue, then
 * returns or throws as a direct call would. A Work record on the caller's stack carries the
 * function in and a caught exception out; it needs no lock, because the caller reads the error
 * only after the thread has ended. Messages are tested for quit, then close request, then input,
 * before they are dispatched.
 */
#include "platform/win32/window_wait.h"

#include "platform/errors.h"

#include <process.h>

#include <exception>

namespace quenlor {

namespace {

constexpr DWORD kTickMilliseconds = 100;

struct Work {
    const std::function<void()>* function;
    std::exception_ptr error;
};

unsigned __stdcall RunWork(void* argument) {
    auto* work = static_cast<Work*>(argument);
    try {
        (*work->function)();
    } catch (...) {
        // An exception leaving the thread function would end the process, so it is kept for the
        // caller.
        work->error = std::current_exception();
    }
    return 0;
}

bool IsInput(UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK);
}

// What the user does to close a window: the close button, Alt+F4, the system menu's command,
// or the request itself.
bool IsCloseRequest(const MSG& message) {
    switch (message.message) {
    case WM_CLOSE: return true;
    // The system uses the low four bits of the command itself: 0xF063 still means SC_CLOSE,
    // 0xF060.
    case WM_SYSCOMMAND: return (message.wParam & 0xFFF0) == SC_CLOSE;
    case WM_NCLBUTTONDOWN: return message.wParam == HTCLOSE;
    case WM_SYSKEYDOWN: return message.wParam == VK_F4;
    default: return false;
    }
}

bool Allowed(const MSG& message, const WaitPolicy& policy) {
    return policy.inputAllowedTo != nullptr && message.hwnd == policy.inputAllowedTo &&
           message.message != WM_SYSKEYDOWN && message.message != WM_SYSKEYUP;
}

}  // namespace

void RunWhileWindowWaits(const std::function<void()>& function, const WaitPolicy& policy,
                         const std::function<void()>& tick) {
    Work work{&function, nullptr};
    const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &RunWork, &work, 0, nullptr));
    if (thread == nullptr) throw Exception("Could not start a worker thread.");
    bool quitRequested = false;
    int quitCode = 0;
    DWORD lastTick = GetTickCount();
    while (true) {
        const DWORD waited =
            MsgWaitForMultipleObjects(1, &thread, FALSE, tick ? kTickMilliseconds : INFINITE, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0) break;
        // Tested after every wake, as steady messages could keep the wait from timing out.
        // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x60 is 112 ms.
        if (tick && GetTickCount() - lastTick >= kTickMilliseconds) {
            lastTick = GetTickCount();
            tick();
        }
        MSG message;
        // The queue is emptied completely, because the wait wakes only for messages that arrived
        // since the last look.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The end of the program waits for the work; the loop that asked for it hears it after.
                quitRequested = true;
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            if (IsCloseRequest(message)) {
                if (policy.closeRefused) policy.closeRefused();
                continue;
            }
            if (IsInput(message.message) && !Allowed(message, policy)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    CloseHandle(thread);
    // Posted before the rethrow, so that a failure of the work does not swallow the quit.
    if (quitRequested) PostQuitMessage(quitCode);
    if (work.error) std::rethrow_exception(work.error);
}

}  // namespace quenlor
