#pragma once

#include "platform/error_message.h"
#include "platform/shown_texts.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QMessageBox;

namespace quenlor {

// The default error display for an error that leaves a click handler: the standard message
// box with the stop icon, the application title as caption and one OK button, modal to the
// whole application. The program goes on afterwards.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;

    // Shows the message with the full-stop rule applied; returns when the box is closed.
    virtual void Show(const std::string& message);
    // Shows a text that is already finished, as it is.
    virtual void ShowAsWritten(const std::string& text);

    // The box as Show runs it for an already finished text, built but not shown.
    static std::unique_ptr<QMessageBox> Create(const QString& text, const QString& title);

    // Test hook: while answering, Show records the text it would show and returns at once.
    static ShownTexts& testHook();
};

}  // namespace quenlor
