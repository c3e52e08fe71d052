#pragma once

#include "platform/shown_texts.h"

#include <QString>

#include <memory>
#include <string>

class QDialog;
class QMessageBox;

namespace quenlor {

// The modal information dialog: the application title as caption, no icon, the text as
// given (wrapped at word boundaries to at most half the screen's width, tabs expanded),
// one PlatformText::kOk button that is both the default and the escape button; centred on the screen.
class InformationDialog {
public:
    virtual ~InformationDialog() = default;

    // Returns when the user has closed the dialog, whichever way.
    virtual void Show(const std::string& text);
    // The dialog of a run's end: the message box with the text, the note under it, and Qt's own
    // show-details button that expands the details (selectable, to copy).
    virtual void ShowResult(const std::string& text, const std::string& note, const std::string& details);

    // The dialog as Show runs it, built but not shown.
    static std::unique_ptr<QDialog> Create(const QString& text, const QString& title);
    static std::unique_ptr<QMessageBox> CreateResult(const QString& text, const QString& note, const QString& details,
                                                     const QString& title);

    // Test hook: while answering, Show records its text and returns at once.
    static ShownTexts& testHook();
};

// Every tab replaced by the blanks up to the next multiple of eight columns of its line.
QString ExpandTabs(const QString& text);

}  // namespace quenlor
