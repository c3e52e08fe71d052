#pragma once

// The main window's form as both windows build it: each control with its given name, kind,
// parent, place at 96 dots per inch, text, font and place in the tab order, in creation order.

#include "platform/errors.h"
#include "platform/text/text.h"
#include "repair/telling/repair_texts.h"
#include "texts/en/form_texts.h"
#include "texts/zh/form_texts.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace quenlor::FormText {

QUENLOR_TEXT(FormText, kAbout);
QUENLOR_TEXT(FormText, kOpenFile);
QUENLOR_TEXT(FormText, kParameters);
QUENLOR_TEXT(FormText, kServerName);
QUENLOR_TEXT(FormText, kUserName);
QUENLOR_TEXT(FormText, kDatabaseName);
QUENLOR_TEXT(FormText, kPassword);
QUENLOR_TEXT(FormText, kCopyFirst);
QUENLOR_TEXT(FormText, kNotes);
QUENLOR_TEXT(FormText, kNoteBackUp);
QUENLOR_TEXT(FormText, kNoteCare);
QUENLOR_TEXT(FormText, kNoteWhat);
QUENLOR_COMPOSED_TEXT(FormText, LanguageRefused)

}  // namespace quenlor::FormText

namespace quenlor::form {

enum class Kind {
    Label,          // sized to its text, never wrapped
    TextLine,       // a line of text of a fixed size, plain (the file line, the status line)
    Button,
    Field,
    PasswordField,  // masked
    PathField,      // Edit1: read-only and disabled
    CheckBox,       // checked at the start
    GroupBox,       // holds the controls that name it as their parent
    ProgressBar,    // 0 to 100, hidden at the start
};

enum class Font { Window, Note, Large };

inline constexpr Text kNoText = Text::Same("");

struct Control {
    std::string_view name;
    Kind kind;
    std::string_view parent;  // empty: the window's client area
    int left, top, width, height;  // a label's size is its text's: 0, 0
    Text text;
    Font font;
    int tab;  // the place in the tab cycle, from 1; 0: not a tab stop
};

struct Point {
    int x, y;
};
struct Size {
    int width, height;
};

inline constexpr std::string_view kTitle = "Quenlor";
inline constexpr Point kWindowPosition{806, 295};
// One row more than the original window's, for the safety copy and the status line, and one under
// Edit1 for the line about the chosen file: the controls below Edit1 move down by it.
inline constexpr int kAddedRow = 28;
inline constexpr int kFileRow = 20;
inline constexpr Size kOuterSize{589, 376 + kAddedRow + kFileRow};
inline constexpr Size kControlsExtent{561, 325 + kAddedRow + kFileRow};

inline constexpr std::string_view kWindowFontFace = "MS Sans Serif";
// The notes' face: Windows' Chinese face for Chinese texts, its interface face for English ones.
inline constexpr Text kNoteFontFace{"宋体", "Tahoma"};
inline constexpr int PixelsOf(Font font) {
    return font == Font::Window ? 11 : font == Font::Note ? 13 : 16;
}

inline constexpr std::array kControls = {
    Control{"Label5", Kind::Label, "", 24, 312 + kAddedRow + kFileRow, 0, 0,
            FormText::kAbout, Font::Note, 0},
    Control{"Button1", Kind::Button, "", 440, 14, 113, 25, FormText::kOpenFile, Font::Note, 1},
    Control{"Edit1", Kind::PathField, "", 16, 16, 409, 21, kNoText, Font::Window, 0},
    Control{"FileLine", Kind::TextLine, "", 16, 42, 545, 17, kNoText, Font::Note, 0},
    Control{"Button2", Kind::Button, "", 192, 160 + kFileRow, 185, 33, RepairText::kIdleCaption, Font::Large, 2},
    Control{"GroupBox1", Kind::GroupBox, "", 24, 48 + kFileRow, 537, 105, FormText::kParameters, Font::Window, 0},
    Control{"Label1", Kind::Label, "GroupBox1", 16, 34, 0, 0, FormText::kServerName, Font::Note, 0},
    Control{"Label2", Kind::Label, "GroupBox1", 16, 66, 0, 0, FormText::kUserName, Font::Note, 0},
    Control{"Label4", Kind::Label, "GroupBox1", 272, 34, 0, 0, FormText::kDatabaseName, Font::Note, 0},
    Control{"Label3", Kind::Label, "GroupBox1", 272, 66, 0, 0, FormText::kPassword, Font::Note, 0},
    Control{"db_name", Kind::Field, "GroupBox1", 368, 32, 137, 21, kNoText, Font::Window, 3},
    Control{"db_user", Kind::Field, "GroupBox1", 112, 64, 137, 21, kNoText, Font::Window, 4},
    Control{"sv_name", Kind::Field, "GroupBox1", 112, 32, 137, 21, kNoText, Font::Window, 5},
    Control{"db_pwd", Kind::PasswordField, "GroupBox1", 368, 64, 137, 21, kNoText, Font::Window, 6},
    Control{"CheckBox1", Kind::CheckBox, "", 24, 200 + kFileRow, 200, 21, FormText::kCopyFirst, Font::Note, 7},
    Control{"StatusLine", Kind::TextLine, "", 232, 200 + kFileRow, 329, 21, kNoText, Font::Note, 0},
    Control{"ProgressBar1", Kind::ProgressBar, "", 385, 170 + kFileRow, 168, 14, kNoText, Font::Window, 0},
    Control{"GroupBox2", Kind::GroupBox, "", 24, 200 + kAddedRow + kFileRow, 537, 105, FormText::kNotes, Font::Note, 0},
    Control{"Label6", Kind::Label, "GroupBox2", 8, 24, 0, 0,
            FormText::kNoteBackUp, Font::Note, 0},
    Control{"Label7", Kind::Label, "GroupBox2", 8, 48, 0, 0, FormText::kNoteCare, Font::Note, 0},
    Control{"Label8", Kind::Label, "GroupBox2", 8, 72, 0, 0,
            FormText::kNoteWhat, Font::Note, 0},
};

// The names of the tab stops in the order of the tab cycle.
inline std::array<std::string_view, 7> TabOrder() {
    std::array<std::string_view, 7> names{};
    for (const Control& control : kControls) {
        if (control.tab > 0) names.at(static_cast<std::size_t>(control.tab - 1)) = control.name;
    }
    return names;
}

// The control of that name; Exception when the form has none.
inline const Control& ControlNamed(std::string_view name) {
    const auto* found = std::find_if(kControls.begin(), kControls.end(),
                                     [name](const Control& control) { return control.name == name; });
    if (found == kControls.end()) throw Exception("The form has no control named " + std::string(name) + ".");
    return *found;
}

}  // namespace quenlor::form
