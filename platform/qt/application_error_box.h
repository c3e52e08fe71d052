#pragma once

#include "platform/shown_texts.h"

#include <QString>

#include <exception>
#include <memory>
#include <string>

class QMessageBox;

namespace quenlor {

// The last-resort box for an error that stops the program before its window is shown:
// the stop icon, the caption PlatformText::kApplicationError, and a text that names the program
// and the error's class, then the message (PlatformText::ExceptionInModule).
QString ApplicationErrorText(const QString& errorClass, const QString& program, const std::string& message);
std::unique_ptr<QMessageBox> CreateApplicationErrorBox(const std::exception& error);

// Shows the box modally and returns when it is closed.
void ShowApplicationError(const std::exception& error);

// Test hook: while answering, ShowApplicationError records the box's text and returns at once.
ShownTexts& ApplicationErrorTestHook();

}  // namespace quenlor
