#include "platform/win32/open_file_dialog.h"

#include "platform/win32/wide_text.h"
#include "platform/window_placement.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

namespace quenlor {

namespace {

// Moves the dialog, once it is laid out, to its place on the monitor of its owner.
UINT_PTR CALLBACK PlaceWhenReady(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != CDN_INITDONE) return 0;
    const HWND dialog = GetParent(hook);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HWND owner = GetWindow(dialog, GW_OWNER);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const ScreenPoint place =
        PlaceDialog(width, height, {work.left, work.top, work.right - work.left, work.bottom - work.top});
    SetWindowPos(dialog, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

}  // namespace

bool OpenFileDialog::Execute() {
    if (auto& hook = testHook(); !hook.nextAnswers.empty()) {
        hook.offeredFileNames.push_back(fileName_);
        const std::optional<std::string> answer = hook.nextAnswers.front();
        hook.nextAnswers.pop_front();
        if (!answer) return false;
        fileName_ = *answer;
        return true;
    }

    std::vector<wchar_t> name(MAX_PATH, L'\0');
    const std::wstring offered = Widen(fileName_).substr(0, MAX_PATH - 1);
    offered.copy(name.data(), offered.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    dialog.lpfnHook = PlaceWhenReady;
    if (!GetOpenFileNameW(&dialog) || name[0] == L'\0') return false;
    fileName_ = Narrow(name.data());
    return true;
}

OpenFileDialog::TestHook& OpenFileDialog::testHook() {
    static TestHook hook;
    return hook;
}

}  // namespace quenlor
