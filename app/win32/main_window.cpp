#include "app/win32/main_window.h"

#include "app/win32/resource.h"
#include "platform/handler_boundary.h"
#include "platform/odbc/odbc_query.h"
#include "platform/responsive_file_system.h"
#include "platform/responsive_query.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/window_placement.h"
#include "repair/data_file_choice.h"
#include "repair/repair_procedure.h"
#include "repair/repair_texts.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace quenlor {

TForm1* Form1 = nullptr;

namespace {

constexpr const wchar_t* kWindowClass = L"TForm1";

// The window at 96 dots per inch.
constexpr POINT kWindowPosition{806, 295};
// One row more than the original window's, for the safety copy and the status line.
constexpr int kAddedRow = 28;
// One row under Edit1 for the line about the chosen file: the controls below Edit1 move down by it.
constexpr int kFileRow = 20;
constexpr SIZE kOuterSize{589, 376 + kAddedRow + kFileRow};
constexpr SIZE kControlsExtent{561, 325 + kAddedRow + kFileRow};
constexpr auto kCloseNoticeTime = std::chrono::seconds(4);

constexpr int kWindowFontPixels = 11;
constexpr int kNoteFontPixels = 13;
constexpr int kLargeFontPixels = 16;

enum ControlId : int {
    kButton1 = 101,
    kButton2,
    kEdit1,
    kSvName,
    kDbName,
    kDbUser,
    kDbPwd,
    kCheckBox1,
    kStatusLine,
    kProgressBar1,
    kFileLine
};

const char* const kCreditLine = "Quenlor: 从主数据文件恢复丢失日志的 SQL Server 数据库";

HFONT CreatePixelFont(const wchar_t* face, int pixels, BYTE charset) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

double ScreenScale() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// A group box paints only its frame and caption; as the parent of controls it must paint its own
// background, or the parts between them stay unpainted.
LRESULT CALLBACK GroupBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(box, L"QuenlorGroupBox"));
    if (message == WM_ERASEBKGND) {
        RECT client{};
        GetClientRect(box, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(box, L"QuenlorGroupBox");
    }
    return CallWindowProcW(original, box, message, wParam, lParam);
}

void PaintOwnBackground(HWND groupBox) {
    const auto original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(groupBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupBoxProcedure)));
    SetPropW(groupBox, L"QuenlorGroupBox", reinterpret_cast<HANDLE>(original));
}

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClass, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_QUENLOR));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
}

}  // namespace

void CompleteWithDefaults(FormParts& parts) {
    if (!parts.openDialog) parts.openDialog = std::make_unique<OpenFileDialog>();
    if (!parts.information) parts.information = std::make_unique<InformationDialog>();
    if (!parts.errors) parts.errors = std::make_unique<ErrorDisplay>();
    if (!parts.query) parts.query = std::make_unique<ResponsiveQuery>(std::make_unique<OdbcQuery>());
    if (!parts.fileSystem) parts.fileSystem = std::make_unique<Win32FileSystem>();
}

TForm1::TForm1(FormParts parts) : scale_(ScreenScale()) {
    CompleteWithDefaults(parts);
    OpenDialogFile = std::move(parts.openDialog);
    information_ = std::move(parts.information);
    errors_ = std::move(parts.errors);
    ADOQuery1 = std::move(parts.query);
    fileSystem_ = std::move(parts.fileSystem);

    windowFont_ = CreatePixelFont(L"MS Sans Serif", scaled(kWindowFontPixels), DEFAULT_CHARSET);
    noteFont_ = CreatePixelFont(L"宋体", scaled(kNoteFontPixels), ANSI_CHARSET);
    largeFont_ = CreatePixelFont(L"宋体", scaled(kLargeFontPixels), ANSI_CHARSET);
    extent_ = {scaled(kControlsExtent.cx), scaled(kControlsExtent.cy)};

    RegisterWindowClass(&WindowProcedure);
    const int width = scaled(kOuterSize.cx);
    const int height = scaled(kOuterSize.cy);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const ScreenPoint place = PlaceOnScreen({kWindowPosition.x, kWindowPosition.y}, width, height,
                                            {work.left, work.top, work.right - work.left, work.bottom - work.top});
    Handle = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, L"Quenlor",
                             WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN, place.x, place.y, width,
                             height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (Handle == nullptr) throw Exception("Could not create the main window.");
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);

    // In creation order: a later control lies on top of an earlier one, and the tab order follows it.
    Label5 = CreateLabel(kCreditLine, Handle, 24, 312 + kAddedRow + kFileRow, noteFont_);
    Button1 = CreateControl(L"BUTTON", "打开MDF文件", BS_PUSHBUTTON | WS_TABSTOP, 0, Handle, kButton1, 440, 14, 113, 25,
                            noteFont_);
    Edit1 = CreateField(Handle, kEdit1, 16, 16, 409, 21, ES_READONLY);
    EnableWindow(Edit1, FALSE);
    FileLine = CreateControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, Handle, kFileLine, 16, 42, 545, 17, noteFont_);
    Button2 = CreateControl(L"BUTTON", "点击修复", BS_PUSHBUTTON | WS_TABSTOP, 0, Handle, kButton2, 192, 160 + kFileRow, 185, 33,
                            largeFont_);
    GroupBox1 = CreateControl(L"BUTTON", "填写参数", BS_GROUPBOX, WS_EX_CONTROLPARENT, Handle, 0, 24, 48 + kFileRow, 537, 105,
                              windowFont_);
    PaintOwnBackground(GroupBox1);
    Label1 = CreateLabel("服务器名称", GroupBox1, 16, 34, noteFont_);
    Label2 = CreateLabel("用户名", GroupBox1, 16, 66, noteFont_);
    Label4 = CreateLabel("数据库名称", GroupBox1, 272, 34, noteFont_);
    Label3 = CreateLabel("密码", GroupBox1, 272, 66, noteFont_);
    db_name = CreateField(GroupBox1, kDbName, 368, 32, 137, 21);
    db_user = CreateField(GroupBox1, kDbUser, 112, 64, 137, 21);
    sv_name = CreateField(GroupBox1, kSvName, 112, 32, 137, 21);
    db_pwd = CreateField(GroupBox1, kDbPwd, 368, 64, 137, 21, ES_PASSWORD);
    CheckBox1 = CreateControl(L"BUTTON", "修复前复制数据文件（推荐）", BS_AUTOCHECKBOX | WS_TABSTOP, 0, Handle,
                              kCheckBox1, 24, 200 + kFileRow, 200, 21, noteFont_);
    SendMessageW(CheckBox1, BM_SETCHECK, BST_CHECKED, 0);
    StatusLine = CreateControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, Handle, kStatusLine, 232, 200 + kFileRow, 329, 21,
                               noteFont_);
    ShowWindow(StatusLine, SW_HIDE);
    const INITCOMMONCONTROLSEX progressClass{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&progressClass);
    ProgressBar1 = CreateControl(PROGRESS_CLASSW, "", 0, 0, Handle, kProgressBar1, 385, 170 + kFileRow, 168, 14, windowFont_);
    SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, 100);
    ShowWindow(ProgressBar1, SW_HIDE);
    GroupBox2 = CreateControl(L"BUTTON", "软件说明", BS_GROUPBOX, WS_EX_CONTROLPARENT, Handle, 0, 24, 200 + kAddedRow + kFileRow,
                              537, 105, noteFont_);
    PaintOwnBackground(GroupBox2);
    Label6 = CreateLabel("1.使用软件前,请备份数据,使用本软件导致的数据丢失则由使用者自行承担后果。", GroupBox2, 8, 24,
                         noteFont_);
    Label7 = CreateLabel("2.请慎重使用", GroupBox2, 8, 48, noteFont_);
    Label8 = CreateLabel("软件可以附加无日志、日志损坏、并对其进行修复,当中可能会造成记录丢失", GroupBox2, 8, 72,
                         noteFont_);

    // A substitute face may draw a label wider or taller than the original: the scrolled extent covers it.
    for (HWND label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8}) {
        RECT r{};
        GetWindowRect(label, &r);
        MapWindowPoints(nullptr, Handle, reinterpret_cast<POINT*>(&r), 2);
        extent_.cx = std::max<LONG>(extent_.cx, r.right);
        extent_.cy = std::max<LONG>(extent_.cy, r.bottom);
    }

    // The runs' waits for the server and for the safety copy let clicks through to Button2 while it
    // offers the stop, and say why a close request goes unanswered.
    waitPolicy_ = std::make_shared<WaitPolicy>();
    waitPolicy_->closeRefused = [this] { CloseRefused(); };
    if (auto* responsive = dynamic_cast<ResponsiveQuery*>(ADOQuery1.get())) responsive->SetWaitPolicy(waitPolicy_);
    fileSystem_ = std::make_unique<ResponsiveFileSystem>(std::move(fileSystem_), waitPolicy_);

    services_ = std::make_unique<Win32WindowServices>(
        WindowControls{Edit1, sv_name, db_user, db_pwd, db_name, Button2, OpenDialogFile.get(), information_.get(),
                       errors_.get(), Handle, CheckBox1, StatusLine, ProgressBar1, waitPolicy_, FileLine});
    UpdateScrollBars();
}

TForm1::~TForm1() {
    if (Handle != nullptr) {
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
    }
    for (HFONT font : {windowFont_, noteFont_, largeFont_})
        if (font != nullptr) DeleteObject(font);
}

void TForm1::Show() {
    ShowWindow(Handle, SW_SHOWNORMAL);
    UpdateWindow(Handle);
    SetFocus(Button1);
}

void TForm1::Button1Click(HWND) {
    HandleClick([this] { ChooseDataFile(*services_, *fileSystem_); });
}

void TForm1::Button2Click(HWND) {
    // During a run, Button2 is clickable only while it offers to stop the repair checks.
    if (repairRunning_) {
        HandleClick([this] { services_->RequestStop(); });
        return;
    }
    repairRunning_ = true;
    HandleClick([this] { RunRepair(*services_, *ADOQuery1, *fileSystem_, SourceDir); });
    repairRunning_ = false;
    // Disabling the button took the keyboard from it: the focus goes back to it.
    SetFocus(Button2);
}

void TForm1::CloseRefused() {
    services_->ShowNotice(std::string(RepairText::kStatusCloseRefused), kCloseNoticeTime);
}

template <typename Work>
void TForm1::HandleClick(Work&& work) {
    RunAtHandlerBoundary(*errors_, std::forward<Work>(work));
}

bool TForm1::PreTranslate(const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
        (message.hwnd == Button1 || message.hwnd == Button2) && IsWindowEnabled(message.hwnd)) {
        if (message.hwnd == Button1) Button1Click(Button1);
        else Button2Click(Button2);
        return true;
    }
    // Enter and Esc elsewhere run nothing; the dialog manager would turn them into commands.
    if ((message.message == WM_KEYDOWN || message.message == WM_CHAR) &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) && IsChild(Handle, message.hwnd))
        return true;
    return false;
}

void TForm1::Process(MSG& message) {
    if (PreTranslate(message)) return;
    if (IsDialogMessageW(Handle, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int TForm1::scaled(int pixels) const {
    return static_cast<int>(std::lround(pixels * scale_));
}

HWND TForm1::CreateControl(const wchar_t* kind, const char* text, DWORD style, DWORD extendedStyle, HWND parent,
                           int id, int left, int top, int width, int height, HFONT font) {
    const HWND control = CreateWindowExW(extendedStyle, kind, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                         scaled(left), scaled(top), scaled(width), scaled(height), parent,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                         nullptr);
    if (control == nullptr) throw Exception("Could not create a control of the main window.");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// A label sizes itself to its text and does not wrap.
HWND TForm1::CreateLabel(const char* text, HWND parent, int left, int top, HFONT font) {
    const HWND label = CreateControl(L"STATIC", text, SS_LEFT | SS_NOPREFIX, 0, parent, 0, left, top, 1, 1, font);
    const std::wstring wide = Widen(text);
    const HDC dc = GetDC(label);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return label;
}

HWND TForm1::CreateField(HWND parent, int id, int left, int top, int width, int height, DWORD style) {
    const HWND field = CreateControl(L"EDIT", "", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | style, WS_EX_CLIENTEDGE,
                                     parent, id, left, top, width, height, windowFont_);
    // No length limit of the program's own: the largest the control takes.
    SendMessageW(field, EM_LIMITTEXT, 0, 0);
    return field;
}

void TForm1::UpdateScrollBars() {
    RECT client{};
    GetClientRect(Handle, &client);
    for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = (bar == SB_HORZ ? extent_.cx : extent_.cy) - 1;
        info.nPage = static_cast<UINT>(bar == SB_HORZ ? client.right : client.bottom);
        SetScrollInfo(Handle, bar, &info, TRUE);
        // A grown window may leave the controls scrolled further than its page allows.
        Scroll(bar, SB_ENDSCROLL);
    }
}

void TForm1::Scroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle, bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP: position -= scaled(16); break;
    case SB_LINEDOWN: position += scaled(16); break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: break;
    }
    const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    position = std::clamp(position, 0, last);
    LONG& current = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
    if (position == current) return;
    const int delta = current - position;
    current = position;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(Handle, bar, &info, TRUE);
    ScrollWindowEx(Handle, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TForm1*>(creation->lpCreateParams);
        form->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->Dispatch(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButton1) {
            Button1Click(reinterpret_cast<HWND>(lParam));
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButton2) {
            Button2Click(reinterpret_cast<HWND>(lParam));
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // A plain window forgets its focused control when it is deactivated: keep it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            focusBeforeDeactivation_ = GetFocus();
        } else if (focusBeforeDeactivation_ != nullptr && IsChild(Handle, focusBeforeDeactivation_)) {
            SetFocus(focusBeforeDeactivation_);
            return 0;
        }
        break;
    case WM_SIZE:
        UpdateScrollBars();
        break;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        // A running repair ends first; its pump discards the request, and one sent past it is
        // refused here.
        if (repairRunning_) {
            CloseRefused();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kStatusTimer && services_) {
            services_->RefreshStatus();
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        Handle = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quenlor
