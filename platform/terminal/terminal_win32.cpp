// The terminal on Windows: the console's own input and screen (CONIN$, CONOUT$), reached even when
// standard input and output are redirected. A line is read key by key, so that a wakeup ends the wait.

#include "platform/terminal/terminal.h"

#include "platform/terminal/text_stream.h"
#include "platform/text/secret_wipe.h"
#include "platform/text/utf16.h"

#include <windows.h>

#include <vector>

namespace quenlor {

namespace {

HANDLE OpenConsoleFile(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

class Win32Console final : public Terminal {
public:
    Win32Console() : in_(OpenConsoleFile(L"CONIN$")), out_(OpenConsoleFile(L"CONOUT$")) {}
    ~Win32Console() override {
        if (in_ != INVALID_HANDLE_VALUE) CloseHandle(in_);
        if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    }
    Win32Console(const Win32Console&) = delete;
    Win32Console& operator=(const Win32Console&) = delete;

    bool Available() const override { return in_ != INVALID_HANDLE_VALUE && out_ != INVALID_HANDLE_VALUE; }

    void Write(std::string_view text) const override {
        if (out_ != INVALID_HANDLE_VALUE) TextStream(reinterpret_cast<std::intptr_t>(out_)).Write(text);
    }

    std::optional<std::string> ReadLine(std::string_view prompt, bool echo,
                                        std::initializer_list<const Wakeup*> interrupts) const override {
        if (!Available()) return std::nullopt;
        DWORD saved = 0;
        const bool modeKnown = GetConsoleMode(in_, &saved) != 0;
        // Keys one by one, echoed here when wanted; Ctrl-C still reaches the control handler.
        SetConsoleMode(in_, ENABLE_PROCESSED_INPUT);
        FlushConsoleInputBuffer(in_);
        Write(prompt);

        std::vector<HANDLE> watched = {in_};
        for (const Wakeup* interrupt : interrupts) watched.push_back(reinterpret_cast<HANDLE>(interrupt->Native()));
        std::u16string line;
        bool complete = false;
        for (bool waiting = true; waiting;) {
            const DWORD ready =
                WaitForMultipleObjects(static_cast<DWORD>(watched.size()), watched.data(), FALSE, INFINITE);
            if (ready != WAIT_OBJECT_0) break;
            INPUT_RECORD records[16];
            DWORD count = 0;
            if (!ReadConsoleInputW(in_, records, 16, &count)) break;
            for (DWORD i = 0; i < count && waiting; ++i) {
                if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
                const char16_t c = static_cast<char16_t>(records[i].Event.KeyEvent.uChar.UnicodeChar);
                for (WORD n = records[i].Event.KeyEvent.wRepeatCount; n > 0 && waiting; --n) {
                    if (c == u'\r' || c == u'\n') {
                        complete = true;
                        waiting = false;
                    } else if (c == u'\b') {
                        if (line.empty()) continue;
                        line.pop_back();
                        if (echo) Write("\b \b");
                    } else if (c == 0x1a) {  // Ctrl-Z: the end of the input
                        waiting = false;
                    } else if (c >= 0x20) {
                        line.push_back(c);
                        if (echo) Write(Utf16ToUtf8(std::u16string_view(&c, 1)));
                    }
                }
            }
        }
        if (modeKnown) SetConsoleMode(in_, saved);
        // The line ends on the screen as the person ended it, or for the next output.
        Write("\r\n");
        if (!complete) {
            WipeSecret(line);
            return std::nullopt;
        }
        std::string text = Utf16ToUtf8(line);
        WipeSecret(line);
        return text;
    }

private:
    HANDLE in_;
    HANDLE out_;
};

}  // namespace

std::unique_ptr<Terminal> OpenTerminal() {
    return std::make_unique<Win32Console>();
}

}  // namespace quenlor
