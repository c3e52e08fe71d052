// The native Win32 main window TForm1: built from the form's table, with its click handlers and
// its window procedure.

#include "app/win32/main_window.h"

#include "app/form_controls.h"

#include "app/win32/resource.h"
#include "platform/win32/control_text.h"
#include "platform/win32/wide_text.h"
#include "platform/window_placement.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>

namespace quenlor {

// Neither the constructor nor the destructor touches this pointer; setting and clearing it falls
// to the code that owns the window.
TForm1* Form1 = nullptr;

namespace {

constexpr const wchar_t* kWindowClass = L"TForm1";

// The values count up from 101, so kButton2 is 102 and kFileLine 111. They stay clear of 1 and 2,
// IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc.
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

// The command identifier of a control: the buttons' clicks reach the window by it.
int IdentifierOf(std::string_view name) {
    static const std::map<std::string_view, int> identifiers = {
        {"Button1", kButton1},       {"Button2", kButton2},       {"Edit1", kEdit1},
        {"sv_name", kSvName},        {"db_name", kDbName},        {"db_user", kDbUser},
        {"db_pwd", kDbPwd},          {"CheckBox1", kCheckBox1},   {"StatusLine", kStatusLine},
        {"ProgressBar1", kProgressBar1}, {"FileLine", kFileLine}};
    const auto found = identifiers.find(name);
    // Names without an entry, such as those of the group boxes, give 0. A new button needs an
    // entry, or Dispatch cannot recognise its clicks.
    return found != identifiers.end() ? found->second : 0;
}

// The height is passed as a negative number because CreateFontW then takes it as the character
// height; a positive one would mean the cell height, which includes internal leading and gives
// smaller letters.
HFONT CreatePixelFont(const wchar_t* face, int pixels, BYTE charset) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

double ScreenScale() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 96 dots per inch count as unscaled, so 144 gives 1.5. A reading of 0 falls back to 1.0, as a
    // scale of 0 would shrink every control to nothing.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// A group box paints only its frame and caption; as the parent of controls it must paint its own
// background, or the parts between them stay unpainted.
LRESULT CALLBACK GroupBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // The replaced procedure is kept as a property of each box, so this one function can serve
    // several boxes.
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(box, L"QuenlorGroupBox"));
    if (message == WM_ERASEBKGND) {
        RECT client{};
        GetClientRect(box, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    // This is the last message a window receives, so the subclassing is undone here. The original
    // procedure was read above, before the property goes, and still gets the message below.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(box, L"QuenlorGroupBox");
    }
    return CallWindowProcW(original, box, message, wParam, lParam);
}

void PaintOwnBackground(HWND groupBox) {
    // SetWindowLongPtrW returns the procedure it replaces. The property must be stored before the
    // box gets its next message, because GroupBoxProcedure forwards through it.
    const auto original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(groupBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupBoxProcedure)));
    SetPropW(groupBox, L"QuenlorGroupBox", reinterpret_cast<HANDLE>(original));
}

void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    // A second window in the same process finds the class already there; registering the name
    // again would fail.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClass, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_QUENLOR));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Windows accepts a system colour index plus one in place of a brush; the one keeps index 0
    // distinct from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
}

}  // namespace

TForm1::TForm1(FormParts parts) : FormShell(parts), scale_(ScreenScale()) {
    windowFont_ = CreatePixelFont(Widen(form::kWindowFontFace).c_str(), scaled(form::PixelsOf(form::Font::Window)),
                                  DEFAULT_CHARSET);
    noteFont_ = CreatePixelFont(Widen(form::kNoteFontFace).c_str(), scaled(form::PixelsOf(form::Font::Note)),
                                ANSI_CHARSET);
    largeFont_ = CreatePixelFont(Widen(form::kNoteFontFace).c_str(), scaled(form::PixelsOf(form::Font::Large)),
                                 ANSI_CHARSET);
    extent_ = {scaled(form::kControlsExtent.width), scaled(form::kControlsExtent.height)};

    RegisterWindowClass(&WindowProcedure);
    const int width = scaled(form::kOuterSize.width);
    const int height = scaled(form::kOuterSize.height);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const ScreenPoint place = PlaceOnScreen({form::kWindowPosition.x, form::kWindowPosition.y}, width, height,
                                            {work.left, work.top, work.right - work.left, work.bottom - work.top});
    Handle = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, Widen(form::kTitle).c_str(),
                             WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN, place.x, place.y, width,
                             height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (Handle == nullptr) throw Exception("Could not create the main window.");
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);

    CreateControls();

    WireFront([this](std::shared_ptr<WaitPolicy> wait, const FrontClock& clock) {
        return std::make_unique<Win32WindowFront>(Handle, *this, *information_, *errors_, std::move(wait), clock);
    });
    UpdateScrollBars();
}

TForm1::~TForm1() {
    ReleaseFront();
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
    // The focus is set last because activation by ShowWindow gives the keyboard to the window
    // itself.
    SetFocus(Button1);
}

void TForm1::AfterRun() {
    // Disabling the button took the keyboard from it: the focus goes back to it.
    SetFocus(Button2);
}

// Gives true when the message is used up. Enter on an enabled button runs its click directly; on a
// disabled one it fails the first test and is swallowed by the second. VK_RETURN and VK_ESCAPE
// equal the character codes 13 and 27, so that second test fits WM_KEYDOWN and WM_CHAR alike.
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

// PreTranslate must come before IsDialogMessageW, which would act on Enter and Esc itself.
// IsDialogMessageW provides the Tab movement and dispatches what it takes, so such a message must
// not be dispatched again.
void TForm1::Process(MSG& message) {
    if (PreTranslate(message)) return;
    if (IsDialogMessageW(Handle, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int TForm1::scaled(int pixels) const {
    // Rounds to the nearest pixel, halves away from zero: at a scale of 1.25, 10 becomes 13 (from
    // 12.5) and 25 becomes 31 (from 31.25).
    return static_cast<int>(std::lround(pixels * scale_));
}

HWND TForm1::CreateControl(const wchar_t* kind, const char* text, DWORD style, DWORD extendedStyle, HWND parent,
                           int id, int left, int top, int width, int height, HFONT font) {
    // Position and size arrive in unscaled pixels relative to the parent and are scaled only here.
    // For a child window, the menu argument carries the control's identifier.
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
    // The label starts at 1 by 1 and gets its size below. SS_NOPREFIX draws an ampersand as it
    // stands, which matches the measuring, where it counts as an ordinary character.
    const HWND label = CreateControl(L"STATIC", text, SS_LEFT | SS_NOPREFIX, 0, parent, 0, left, top, 1, 1, font);
    const std::wstring wide = Widen(text);
    const HDC dc = GetDC(label);
    // A fresh device context holds the system font, so the label's own font must be selected
    // before measuring; the earlier one goes back before the context is released.
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    // The size was measured with an already scaled font, so it must not go through scaled() again.
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return label;
}

// Every control of the form's table, in its order: a later control lies on top of an earlier one,
// and the tab order follows it.
void TForm1::CreateControls() {
    const HFONT fonts[] = {windowFont_, noteFont_, largeFont_};
    std::map<std::string_view, HWND> made;
    for (const form::Control& control : form::kControls) {
        const HWND parent = control.parent.empty() ? Handle : made.at(control.parent);
        const HFONT font = fonts[static_cast<int>(control.font)];
        const std::string text(control.text);
        const int id = IdentifierOf(control.name);
        const DWORD tabStop = control.tab > 0 ? WS_TABSTOP : 0;
        const auto create = [&](const wchar_t* kind, DWORD style, DWORD extendedStyle) {
            return CreateControl(kind, text.c_str(), style | tabStop, extendedStyle, parent, id, control.left,
                                 control.top, control.width, control.height, font);
        };
        HWND created = nullptr;
        switch (control.kind) {
        case form::Kind::Label: created = CreateLabel(text.c_str(), parent, control.left, control.top, font); break;
        case form::Kind::TextLine: created = create(L"STATIC", SS_LEFT | SS_NOPREFIX, 0); break;
        case form::Kind::Button: created = create(L"BUTTON", BS_PUSHBUTTON, 0); break;
        case form::Kind::Field:
        case form::Kind::PasswordField:
        case form::Kind::PathField: {
            const DWORD style = control.kind == form::Kind::PasswordField ? ES_PASSWORD
                                : control.kind == form::Kind::PathField   ? ES_READONLY
                                                                          : 0;
            created = create(L"EDIT", ES_LEFT | ES_AUTOHSCROLL | style, WS_EX_CLIENTEDGE);
            // No length limit of the program's own: the largest the control takes.
            SendMessageW(created, EM_LIMITTEXT, 0, 0);
            if (control.kind == form::Kind::PathField) EnableWindow(created, FALSE);
            break;
        }
        case form::Kind::CheckBox:
            created = create(L"BUTTON", BS_AUTOCHECKBOX, 0);
            SendMessageW(created, BM_SETCHECK, BST_CHECKED, 0);
            break;
        case form::Kind::GroupBox:
            created = create(L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT);
            PaintOwnBackground(created);
            break;
        case form::Kind::ProgressBar: {
            const INITCOMMONCONTROLSEX progressClass{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
            InitCommonControlsEx(&progressClass);
            created = create(PROGRESS_CLASSW, 0, 0);
            SendMessageW(created, PBM_SETRANGE32, 0, 100);
            ShowWindow(created, SW_HIDE);
            break;
        }
        }
        made.emplace(control.name, created);
        // A substitute face may draw a label wider or taller than the original: the scrolled extent covers it.
        if (control.kind == form::Kind::Label) {
            RECT r{};
            GetWindowRect(created, &r);
            MapWindowPoints(nullptr, Handle, reinterpret_cast<POINT*>(&r), 2);
            extent_.cx = std::max<LONG>(extent_.cx, r.right);
            extent_.cy = std::max<LONG>(extent_.cy, r.bottom);
        }
    }
    TakeFrom([&made](std::string_view name) { return made.at(name); });
    // The status line is hidden while it is empty.
    ShowWindow(StatusLine, SW_HIDE);
}

void TForm1::UpdateScrollBars() {
    RECT client{};
    GetClientRect(Handle, &client);
    for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        // The maximum is inclusive: an extent of 800 gives the range 0 to 799, and with a page of
        // 600 the last position is 200.
        info.nMax = (bar == SB_HORZ ? extent_.cx : extent_.cy) - 1;
        info.nPage = static_cast<UINT>(bar == SB_HORZ ? client.right : client.bottom);
        SetScrollInfo(Handle, bar, &info, TRUE);
        // A grown window may leave the controls scrolled further than its page allows.
        Scroll(bar, SB_ENDSCROLL);
    }
}

// Brings the bar, scrolled_ and the controls to one new position. scrolled_ records how far the
// controls have really been moved, so it must change only together with ScrollWindowEx.
void TForm1::Scroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle, bar, &info);
    int position = info.nPos;
    // The horizontal requests have the same values as the vertical ones (SB_LINELEFT equals
    // SB_LINEUP), so these cases serve both bars.
    switch (request) {
    case SB_LINEUP: position -= scaled(16); break;
    case SB_LINEDOWN: position += scaled(16); break;
    case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
    // The position inside the scroll message has only 16 bits; nTrackPos gives the full one during
    // a drag.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: break;
    }
    // When everything fits, the result would be negative (799 - 1000 + 1 = -200), so 0 is the only
    // position left.
    const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    position = std::clamp(position, 0, last);
    LONG& current = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
    if (position == current) return;
    // The controls move against the scroll position: going from 0 to 48 gives -48, which shifts
    // them up or to the left.
    const int delta = current - position;
    current = position;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(Handle, bar, &info, TRUE);
    // SW_SCROLLCHILDREN moves the child windows along with the contents; the other two flags have
    // the uncovered strip erased and repainted.
    ScrollWindowEx(Handle, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the object passed to CreateWindowExW. Handle is set here because that
    // call has not returned yet, while Dispatch and the methods it calls already use it.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TForm1*>(creation->lpCreateParams);
        form->Handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is null for messages that come before WM_NCCREATE and for those after the
    // destructor has cleared it.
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
        if (RepairRunning()) {
            CloseRefused();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kStatusTimer && HasFront()) {
            front().Tick();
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
