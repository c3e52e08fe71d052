#pragma once

// The native Win32 main window TForm1: its controls built from the form's table
// (app/form_controls.h), its two click handlers, its keys, scrolling and life around a run.

#include "app/front_clock.h"
#include "app/win32/window_front.h"
#include "platform/file_system.h"
#include "platform/query.h"
#include "platform/win32/message_boxes.h"
#include "platform/win32/open_file_dialog.h"

#include <windows.h>

#include <memory>

namespace quenlor {

// The main window's outside pieces. A part left empty takes its default.
struct FormParts {
    std::unique_ptr<OpenFileDialog> openDialog;
    std::unique_ptr<InformationDialog> information;
    std::unique_ptr<ErrorDisplay> errors;
    std::unique_ptr<Query> query;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<FrontClock> clock;
};

// Fills each part left empty with the one the program runs with; creating the query component
// throws Exception when no usable database client is installed.
void CompleteWithDefaults(FormParts& parts);

// The one window of the program as a native Win32 window: the data file field, the parameter
// fields, the two buttons, the safety-copy check box and the status line with its progress bar,
// the notes, laid out at fixed places for 96 dots per inch and scaled to the screen's logical
// resolution (scroll bars appear when the window is smaller than its controls). Created hidden; its controls are public for the tests.
class TForm1 {
public:
    explicit TForm1(FormParts parts = {});
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle = nullptr;
    HWND Button1 = nullptr;
    std::unique_ptr<OpenFileDialog> OpenDialogFile;
    HWND Edit1 = nullptr;
    HWND sv_name = nullptr;
    HWND db_name = nullptr;
    HWND db_user = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND db_pwd = nullptr;
    HWND Button2 = nullptr;
    std::unique_ptr<Query> ADOQuery1;
    HWND GroupBox1 = nullptr;
    HWND GroupBox2 = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;
    HWND Label7 = nullptr;
    HWND Label8 = nullptr;
    HWND CheckBox1 = nullptr;     // "修复前复制数据文件（推荐）"
    HWND StatusLine = nullptr;    // the current step of a run
    HWND ProgressBar1 = nullptr;  // the safety copy's progress
    HWND FileLine = nullptr;      // under Edit1: what the chosen file is

    void Button1Click(HWND Sender);
    void Button2Click(HWND Sender);

    // A close request that a running repair discarded: the status line says so for a while.
    void CloseRefused();

    // Shows the window with the focus on Button1.
    void Show();

    // What the message loop does with a message before IsDialogMessage: Enter on a focused
    // button clicks it. True when the message was handled.
    bool PreTranslate(const MSG& message);
    // One message through the window's keyboard handling (PreTranslate, then IsDialogMessage),
    // or, when neither takes it, translated and dispatched.
    void Process(MSG& message);

    bool RepairRunning() const { return repairRunning_; }

    // The ratio by which every position, size and font is scaled: logical DPI / 96.
    double scale() const { return scale_; }
    int scaled(int pixels) const;
    // The controls' extent in the client area, scaled.
    SIZE controlsExtent() const { return extent_; }
    HFONT windowFont() const { return windowFont_; }
    HFONT noteFont() const { return noteFont_; }
    HFONT largeFont() const { return largeFont_; }
    Win32WindowFront& front() { return *front_; }
    ErrorDisplay& errors() { return *errors_; }
    FileSystem& fileSystem() { return *fileSystem_; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND CreateControl(const wchar_t* kind, const char* text, DWORD style, DWORD extendedStyle, HWND parent, int id,
                       int left, int top, int width, int height, HFONT font);
    HWND CreateLabel(const char* text, HWND parent, int left, int top, HFONT font);
    void CreateControls();
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);

    template <typename Work>
    void HandleClick(Work&& work);

    double scale_ = 1.0;
    SIZE extent_{};
    POINT scrolled_{};
    HFONT windowFont_ = nullptr;
    HFONT noteFont_ = nullptr;
    HFONT largeFont_ = nullptr;
    HWND focusBeforeDeactivation_ = nullptr;
    bool repairRunning_ = false;
    std::unique_ptr<InformationDialog> information_;
    std::unique_ptr<ErrorDisplay> errors_;
    std::unique_ptr<FileSystem> fileSystem_;
    std::unique_ptr<FrontClock> clock_;
    std::shared_ptr<WaitPolicy> waitPolicy_;
    std::unique_ptr<Win32WindowFront> front_;
};

// The one instance of the main window, from its creation until the program ends.
extern TForm1* Form1;

}  // namespace quenlor
