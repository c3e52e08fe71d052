#pragma once

// What the main window and its front are made of in Qt: the types that the shared shell
// (app/form_shell.h) and the shared front (app/dialog_front.h) take.

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QProgressBar;

namespace quenlor {

class ClickButton;
class ErrorDisplay;
class InformationDialog;
class OpenFileDialog;
class PosixFileSystem;
class QtWindowFront;
class QuestionDialog;

struct QtToolkit {
    using Button = ClickButton;
    using Field = QLineEdit;
    using Label = QLabel;
    using GroupBox = QGroupBox;
    using CheckBox = QCheckBox;
    using ProgressBar = QProgressBar;
    using Sender = QObject*;
    using OpenFileDialog = quenlor::OpenFileDialog;
    using InformationDialog = quenlor::InformationDialog;
    using ErrorDisplay = quenlor::ErrorDisplay;
    using QuestionDialog = quenlor::QuestionDialog;
    using FileSystem = PosixFileSystem;
    using Front = QtWindowFront;
};

}  // namespace quenlor
