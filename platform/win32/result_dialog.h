#pragma once

#include <windows.h>

#include <string>

namespace quenlor {

// The dialog of a run's end: the text, the note under it, PlatformText::kOk, and
// PlatformText::kShowDetails, which opens the details under the buttons in a read-only multi-line
// field whose text can be selected and copied. The application title as caption, the system's
// message font, centred on the screen.
class ResultDialog {
public:
    enum ControlId : int { kText = 3001, kNote, kDetailsButton, kDetails };

    // Runs the dialog modally over the owner; returns when the user has closed it.
    static void Run(HWND owner, const std::string& text, const std::string& note, const std::string& details);

    // The same dialog, modeless and hidden; it destroys itself when closed.
    static HWND Create(HWND owner, const std::string& text, const std::string& note, const std::string& details);
};

// The text with each line ending as a multi-line edit control wants it ("\r\n").
std::wstring WithControlLineEnds(const std::wstring& text);

}  // namespace quenlor
