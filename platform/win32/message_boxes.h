#pragma once

#include "platform/shown_texts.h"

#include <exception>
#include <string>
#include <vector>

namespace quenlor {

// The modal information dialog: the system's message box with the application title as
// caption, no icon and one OK button; the text as given. Modal to the active window.
class InformationDialog {
public:
    virtual ~InformationDialog() = default;

    // Returns when the user has closed the dialog, whichever way.
    virtual void Show(const std::string& text);
    // The dialog of a run's end (ResultDialog): the text, the note under it, and a button that
    // opens the details, read-only, to select and copy.
    virtual void ShowResult(const std::string& text, const std::string& note, const std::string& details);

    // Test hook: while answering, Show records its text and returns at once.
    static ShownTexts& testHook();
};

// A modal yes-or-no question: the system's message box with the application title as caption,
// the question icon, Yes and No with No the default, so that Enter alone never says yes.
class QuestionDialog {
public:
    // True when the user answered yes.
    static bool Ask(const std::string& question);

    // Test hook: while answering, Ask records the question and gives the answer set here.
    struct TestHook {
        bool answering = false;
        bool answer = false;
        std::vector<std::string> asked;
    };
    static TestHook& testHook();
};

// The default error display for an error that leaves a click handler: the system's message box
// with the stop icon, the application title as caption, one OK button, modal to all windows of
// the application; a full stop appended by the shared rule. The program goes on afterwards.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;

    virtual void Show(const std::string& message);
    // Shows a text that is already finished, as it is.
    virtual void ShowAsWritten(const std::string& text);

    // Test hook: while answering, Show records the text it would show and returns at once.
    static ShownTexts& testHook();
};

// The last-resort box for an error that stops the program before its window is shown: the
// stop icon, the caption "Application Error", and a text that names the error's class, the
// program module and the code address, then the message.
std::string ApplicationErrorText(const std::string& errorClass, const std::string& program, const void* address,
                                 const std::string& message);
void ShowApplicationError(const std::exception& error);

// Test hook: while answering, ShowApplicationError records the box's text and returns at once.
ShownTexts& ApplicationErrorTestHook();

}  // namespace quenlor
