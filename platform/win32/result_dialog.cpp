#include "platform/win32/result_dialog.h"

#include "platform/platform_texts.h"
#include "platform/win32/application_title.h"
#include "platform/win32/wide_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quenlor {

namespace {

// The layout at 96 dots per inch.
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kMinimumWidth = 300;
constexpr int kButtonHeight = 23;
constexpr int kOkWidth = 75;
constexpr int kDetailsButtonWidth = 110;
constexpr int kDetailsHeight = 200;

struct Content {
    std::wstring text;
    std::wstring note;
    std::wstring details;
    bool modal = false;
};

// What the open dialog keeps: its font, scale and whether the details are open.
struct State {
    Content content;
    HFONT font = nullptr;
    double scale = 1.0;
    int collapsedHeight = 0;  // of the client area
    bool expanded = false;

    int scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale)); }
};

HFONT MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    return nullptr;
}

// The text's size in the font: at most maxWidth wide, wrapped at words beyond it.
SIZE Measure(HWND window, HFONT font, const std::wstring& text, int maxWidth) {
    if (text.empty()) return {0, 0};
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, font);
    RECT r{0, 0, maxWidth, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return {r.right - r.left, r.bottom - r.top};
}

HWND AddControl(HWND dialog, const State& state, const wchar_t* kind, const std::wstring& text, DWORD style,
                DWORD extendedStyle, int id) {
    const HWND control = CreateWindowExW(extendedStyle, kind, text.c_str(), WS_CHILD | style, 0, 0, 1, 1, dialog,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                         nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    return control;
}

void Place(HWND control, int left, int top, int width, int height) {
    SetWindowPos(control, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sets the client area's size, keeping the dialog's top-left corner.
void SetClientSize(HWND dialog, int width, int height, bool centre) {
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    if (!centre) {
        SetWindowPos(dialog, nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + std::max(0, static_cast<int>(work.right - work.left) - outerWidth) / 2;
    const int top = work.top + std::max(0, static_cast<int>(work.bottom - work.top) - outerHeight) / 2;
    SetWindowPos(dialog, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Build(HWND dialog, State& state) {
    SetWindowTextW(dialog, Widen(ApplicationTitle()).c_str());
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int widest = std::max(state.scaled(kMinimumWidth), static_cast<int>(work.right - work.left) / 2);
    const SIZE text = Measure(dialog, state.font, state.content.text, widest);
    const SIZE note = Measure(dialog, state.font, state.content.note, widest);
    const int buttonsWidth = state.scaled(kDetailsButtonWidth + kGap + kOkWidth);
    const int width = std::max({static_cast<int>(text.cx), static_cast<int>(note.cx), buttonsWidth,
                                state.scaled(kMinimumWidth)});
    const int margin = state.scaled(kMargin);

    int top = margin;
    const HWND textLabel =
        AddControl(dialog, state, L"STATIC", state.content.text, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, ResultDialog::kText);
    Place(textLabel, margin, top, width, text.cy);
    top += text.cy;
    if (!state.content.note.empty()) top += state.scaled(kGap);
    const HWND noteLabel =
        AddControl(dialog, state, L"STATIC", state.content.note, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, ResultDialog::kNote);
    Place(noteLabel, margin, top, width, note.cy);
    top += note.cy + margin;

    const HWND detailsButton = AddControl(dialog, state, L"BUTTON", Widen(PlatformText::kShowDetails),
                                          BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, ResultDialog::kDetailsButton);
    Place(detailsButton, margin, top, state.scaled(kDetailsButtonWidth), state.scaled(kButtonHeight));
    const HWND ok = AddControl(dialog, state, L"BUTTON", Widen(PlatformText::kOk),
                               BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, IDOK);
    Place(ok, margin + width - state.scaled(kOkWidth), top, state.scaled(kOkWidth), state.scaled(kButtonHeight));
    top += state.scaled(kButtonHeight) + margin;
    state.collapsedHeight = top;

    // Read-only but enabled: the text can be selected and copied.
    const HWND details =
        AddControl(dialog, state, L"EDIT", WithControlLineEnds(state.content.details),
                   ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                   ResultDialog::kDetails);
    Place(details, margin, top, width, state.scaled(kDetailsHeight));

    SetClientSize(dialog, width + 2 * margin, state.collapsedHeight, true);
    SetFocus(ok);
}

void ToggleDetails(HWND dialog, State& state) {
    state.expanded = !state.expanded;
    ShowWindow(GetDlgItem(dialog, ResultDialog::kDetails), state.expanded ? SW_SHOW : SW_HIDE);
    SetWindowTextW(GetDlgItem(dialog, ResultDialog::kDetailsButton),
                   Widen(state.expanded ? PlatformText::kHideDetails : PlatformText::kShowDetails).c_str());
    RECT client{};
    GetClientRect(dialog, &client);
    const int height = state.collapsedHeight + (state.expanded ? state.scaled(kDetailsHeight + kMargin) : 0);
    SetClientSize(dialog, client.right, height, false);
}

void Close(HWND dialog, const State& state) {
    if (state.content.modal) {
        EndDialog(dialog, IDOK);
    } else {
        DestroyWindow(dialog);
    }
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = new State{*reinterpret_cast<const Content*>(lParam)};
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        state->font = MessageFont();
        if (state->font == nullptr) state->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        const HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        state->scale = dpi > 0 ? dpi / 96.0 : 1.0;
        Build(dialog, *state);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (state == nullptr) break;
        if (LOWORD(wParam) == ResultDialog::kDetailsButton && HIWORD(wParam) == BN_CLICKED) {
            ToggleDetails(dialog, *state);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            Close(dialog, *state);
            return TRUE;
        }
        break;
    case WM_NCDESTROY:
        if (state != nullptr) {
            DeleteObject(state->font);
            delete state;
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
        }
        break;
    default:
        break;
    }
    return FALSE;
}

// An empty dialog template: the controls are made when the dialog starts, sized to its texts.
struct Template {
    alignas(4) WORD words[12] = {};

    Template() {
        DLGTEMPLATE head{};
        head.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        head.cx = 200;
        head.cy = 100;
        static_assert(sizeof head == 9 * sizeof(WORD), "a dialog template's head is 18 bytes");
        std::memcpy(words, &head, sizeof head);
        // No menu, the standard dialog class, no title: the three words after the head stay 0.
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words); }
};

}  // namespace

void ResultDialog::Run(HWND owner, const std::string& text, const std::string& note, const std::string& details) {
    const Content content{Widen(text), Widen(note), Widen(details), true};
    const Template dialogTemplate;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate.get(), owner, &DialogProcedure,
                            reinterpret_cast<LPARAM>(&content));
}

HWND ResultDialog::Create(HWND owner, const std::string& text, const std::string& note, const std::string& details) {
    const Content content{Widen(text), Widen(note), Widen(details), false};
    const Template dialogTemplate;
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate.get(), owner, &DialogProcedure,
                                      reinterpret_cast<LPARAM>(&content));
}

std::wstring WithControlLineEnds(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) result += L'\r';
        result += text[i];
    }
    return result;
}

}  // namespace quenlor
