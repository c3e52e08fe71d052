#pragma once

// The Qt main window TForm1: its controls built from the form's table (app/form_controls.h), its
// two click handlers, and its life around a running repair.

#include "app/front_clock.h"
#include "app/qt/window_front.h"
#include "platform/file_system.h"
#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/open_file_dialog.h"
#include "platform/query.h"

#include <QScrollArea>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace quenlor {

class ClickButton;

// The main window's outside pieces. A part left empty takes its default.
struct FormParts {
    std::unique_ptr<OpenFileDialog> openDialog;
    std::unique_ptr<InformationDialog> information;
    std::unique_ptr<ErrorDisplay> errors;
    std::unique_ptr<Query> query;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<FrontClock> clock;
};

// The parts the program runs with.
FormParts DefaultFormParts();
// Fills each part left empty with the one the program runs with.
void CompleteWithDefaults(FormParts& parts);

// The one window of the program: the data file field, the parameter fields, the two buttons,
// the safety-copy check box and the status line with its progress bar, the notes, laid out at fixed places scaled to the screen (scroll bars appear when
// the window is smaller than its controls). Its controls are public for the tests.
class TForm1 : public QScrollArea {
    Q_OBJECT

public:
    explicit TForm1(FormParts parts = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    ClickButton* Button1 = nullptr;
    std::unique_ptr<OpenFileDialog> OpenDialogFile;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* sv_name = nullptr;
    QLineEdit* db_name = nullptr;
    QLineEdit* db_user = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* db_pwd = nullptr;
    ClickButton* Button2 = nullptr;
    std::unique_ptr<Query> ADOQuery1;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* CheckBox1 = nullptr;        // "修复前复制数据文件（推荐）"
    QLabel* StatusLine = nullptr;          // the current step of a run
    QProgressBar* ProgressBar1 = nullptr;  // the safety copy's progress
    QLabel* FileLine = nullptr;            // under Edit1: what the chosen file is

    // Fills sv_name and db_user from the command line; an empty text leaves the field as it is.
    void FillConnectionFields(const std::string& server, const std::string& login);

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);

    // A request to end the program from outside the window (a termination signal): the window
    // closes now, or, while a repair runs, as soon as the run has ended.
    void TerminationRequested();
    // A close request that a running repair discarded: the status line says so for a while.
    void CloseRefused();
    bool RepairRunning() const { return repairRunning_; }
    // True while a close request waits for the running repair to end.
    bool CloseHeld() const { return closeAfterRun_; }

    // The ratio by which every position, size and font is scaled: logical DPI / 96.
    double scale() const { return scale_; }
    // The widget that holds the controls; its size is the controls' extent.
    QWidget* clientArea() const { return clientArea_; }
    QtWindowFront& front() { return *front_; }
    InformationDialog& information() { return *information_; }
    ErrorDisplay& errors() { return *errors_; }
    FileSystem& fileSystem() { return *fileSystem_; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    int scaled(int pixels) const;
    void place(QWidget* control, int left, int top, int width, int height) const;
    void placeLabel(QLabel* label, int left, int top) const;
    void createControls();
    QSize outerSize() const;
    void placeOnScreen();
    void fitOuterSize();

    template <typename Work>
    void handle(Work&& work);

    double scale_ = 1.0;
    bool outerSizeFitted_ = false;
    bool repairRunning_ = false;
    bool closeAfterRun_ = false;
    QWidget* clientArea_ = nullptr;
    std::unique_ptr<InformationDialog> information_;
    std::unique_ptr<ErrorDisplay> errors_;
    std::unique_ptr<FileSystem> fileSystem_;
    std::unique_ptr<FrontClock> clock_;
    std::shared_ptr<WaitPolicy> waitPolicy_;
    std::unique_ptr<QtWindowFront> front_;
};

// The one instance of the main window, from its creation until the program ends.
extern TForm1* Form1;

}  // namespace quenlor
