#pragma once

// What the main window and its front are made of in Win32, where every control is a window of its
// own: the types that the shared shell (app/form_shell.h) and the shared front
// (app/dialog_front.h) take.

#include <windows.h>

namespace quenlor {

class ErrorDisplay;
class InformationDialog;
class OpenFileDialog;
class QuestionDialog;
class Win32FileSystem;
class Win32WindowFront;

struct Win32Toolkit {
    using Button = HWND__;
    using Field = HWND__;
    using Label = HWND__;
    using GroupBox = HWND__;
    using CheckBox = HWND__;
    using ProgressBar = HWND__;
    using Sender = HWND;
    using OpenFileDialog = quenlor::OpenFileDialog;
    using InformationDialog = quenlor::InformationDialog;
    using ErrorDisplay = quenlor::ErrorDisplay;
    using QuestionDialog = quenlor::QuestionDialog;
    using FileSystem = Win32FileSystem;
    using Front = Win32WindowFront;
};

}  // namespace quenlor
