#pragma once

// The native Win32 main window TForm1: the shared shell (app/form_shell.h) with its controls made as
// Win32 windows from the form's table (app/form_controls.h), its keys, scrolling and window procedure.

#include "app/form_shell.h"
#include "app/win32/window_front.h"
#include "platform/win32/message_boxes.h"
#include "platform/win32/open_file_dialog.h"
#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <memory>

namespace quenlor {

using FormParts = BasicFormParts<Win32Toolkit>;

// The one window of the program as a native Win32 window: the data file field, the parameter
// fields, the two buttons, the safety-copy check box and the status line with its progress bar,
// the notes, laid out at fixed places for 96 dots per inch and scaled to the screen's logical
// resolution (scroll bars appear when the window is smaller than its controls). Created hidden; its controls are public for the tests.
class TForm1 : public FormShell<Win32Toolkit> {
public:
    explicit TForm1(FormParts parts = {});
    ~TForm1() override;

    HWND Handle = nullptr;

    // Shows the window with the focus on Button1.
    void Show();

    // What the message loop does with a message before IsDialogMessage: Enter on a focused
    // button clicks it. True when the message was handled.
    bool PreTranslate(const MSG& message);
    // One message through the window's keyboard handling (PreTranslate, then IsDialogMessage),
    // or, when neither takes it, translated and dispatched.
    void Process(MSG& message);

    // The ratio by which every position, size and font is scaled: logical DPI / 96.
    double scale() const { return scale_; }
    int scaled(int pixels) const;
    // The controls' extent in the client area, scaled.
    SIZE controlsExtent() const { return extent_; }
    HFONT windowFont() const { return windowFont_; }
    HFONT noteFont() const { return noteFont_; }
    HFONT largeFont() const { return largeFont_; }

protected:
    void AfterRun() override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND CreateControl(const wchar_t* kind, const char* text, DWORD style, DWORD extendedStyle, HWND parent, int id,
                       int left, int top, int width, int height, HFONT font);
    HWND CreateLabel(const char* text, HWND parent, int left, int top, HFONT font);
    void CreateControls();
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);

    double scale_ = 1.0;
    SIZE extent_{};
    POINT scrolled_{};
    HFONT windowFont_ = nullptr;
    HFONT noteFont_ = nullptr;
    HFONT largeFont_ = nullptr;
    HWND focusBeforeDeactivation_ = nullptr;
};

// The one instance of the main window, from its creation until the program ends.
extern TForm1* Form1;

}  // namespace quenlor
