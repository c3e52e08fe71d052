/*
 * Gives the application its name and icon, then runs one main window from creation to destruction.
 * The caller's factory makes the window; Form1 points at it only while it exists. The source
 * globals are emptied after it is gone, so a later run in the same process starts without them.
 */
#include "app/start_up.h"

#include "platform/qt/application_error_box.h"
#include "platform/qt/application_title.h"
#include "repair/data_file_choice.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <exception>

#include "app/quenlor_icon.xpm"

namespace quenlor {

void PrepareApplication(QApplication& application) {
    // The application name, not the display name: Qt would append a display name to the
    // window's caption.
    QCoreApplication::setApplicationName(ApplicationTitle());
    application.setWindowIcon(QIcon(QPixmap(kQuenlorIconXpm)));
}

int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow) {
    std::unique_ptr<TForm1> window;
    try {
        window = createWindow();
    } catch (const std::exception& error) {
        ShowApplicationError(error);
        return 1;
    }
    Form1 = window.get();
    window->show();
    const int exitCode = QApplication::exec();

    Form1 = nullptr;
    window.reset();
    SourceDir.clear();
    SourceBaseName.clear();
    return exitCode;
}

}  // namespace quenlor
