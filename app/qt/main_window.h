#pragma once

// The Qt main window TForm1: the shared shell (app/form_shell.h) with its controls made by Qt from
// the form's table (app/form_controls.h), its place on the screen, and its close around a run.

#include "app/form_shell.h"
#include "app/qt/window_front.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/open_file_dialog.h"

#include <QScrollArea>

#include <memory>

namespace quenlor {

using FormParts = BasicFormParts<QtToolkit>;

// The parts the program runs with.
FormParts DefaultFormParts();

// The one window of the program: the data file field, the parameter fields, the two buttons,
// the safety-copy check box and the status line with its progress bar, the notes, laid out at fixed places scaled to the screen (scroll bars appear when
// the window is smaller than its controls). Its controls are public for the tests.
class TForm1 : public QScrollArea, public FormShell<QtToolkit> {
    Q_OBJECT

public:
    explicit TForm1(FormParts parts = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Fills sv_name and db_user from the command line; an empty text leaves the field as it is.
    void FillConnectionFields(const std::string& server, const std::string& login);

    // A request to end the program from outside the window (a termination signal): the window
    // closes now, or, while a repair runs, as soon as the run has ended.
    void TerminationRequested();
    // True while a close request waits for the running repair to end.
    bool CloseHeld() const { return closeAfterRun_; }

    // The ratio by which every position, size and font is scaled: logical DPI / 96.
    double scale() const { return scale_; }
    // The widget that holds the controls; its size is the controls' extent.
    QWidget* clientArea() const { return clientArea_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void AfterRun() override;

private:
    int scaled(int pixels) const;
    void place(QWidget* control, int left, int top, int width, int height) const;
    void placeLabel(QLabel* label, int left, int top) const;
    void createControls();
    QSize outerSize() const;
    void placeOnScreen();
    void fitOuterSize();

    double scale_ = 1.0;
    bool outerSizeFitted_ = false;
    bool closeAfterRun_ = false;
    QWidget* clientArea_ = nullptr;
};

// The one instance of the main window, from its creation until the program ends.
extern TForm1* Form1;

}  // namespace quenlor
