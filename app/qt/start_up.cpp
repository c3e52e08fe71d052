#include "app/qt/start_up.h"

#include "platform/qt/application_error_box.h"
#include "platform/qt/application_title.h"
#include "platform/qt/termination_signals.h"
#include "app/run_form.h"
#include "platform/text/language.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include <exception>

#include "app/qt/quenlor_icon.xpm"

namespace quenlor {

void PrepareApplication(QApplication& application) {
    // The application name, not the display name: Qt would append a display name to the
    // window's caption.
    QCoreApplication::setApplicationName(ApplicationTitle());
    application.setWindowIcon(QIcon(QPixmap(kQuenlorIconXpm)));
    // Qt's own texts are English; the Chinese ones are Qt's translations.
    if (RunLanguage() == Language::Chinese) LoadChineseQtTexts(application);
}

bool LoadChineseQtTexts(QApplication& application) {
    // The application is the parent: installing keeps only a pointer, so the translator must live
    // on after this function.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

int RunMainWindow(const std::function<std::unique_ptr<TForm1>()>& createWindow, int* endingSignal) {
    int received = 0;
    const int exitCode = RunForm(
        Form1, createWindow,
        [&received](TForm1& window) {
            const TerminationSignals terminationSignals([&](int signal) {
                received = signal;
                window.TerminationRequested();
            });
            window.show();
            return QApplication::exec();
        },
        [](const std::exception& error) { ShowApplicationError(error); });
    if (endingSignal) *endingSignal = received;
    return exitCode;
}

}  // namespace quenlor
