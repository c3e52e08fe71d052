#include "platform/qt/application_error_box.h"

#include "platform/platform_texts.h"
#include "platform/qt/error_display.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace quenlor {

namespace {

QString ClassName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString ProgramName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

}  // namespace

QString ApplicationErrorText(const QString& errorClass, const QString& program, const std::string& message) {
    return QString::fromStdString(
        PlatformText::ExceptionInModule(program.toStdString(), errorClass.toStdString(), WithFullStop(message)));
}

std::unique_ptr<QMessageBox> CreateApplicationErrorBox(const std::exception& error) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QString::fromStdString(PlatformText::kApplicationError.str()),
        ApplicationErrorText(ClassName(error), ProgramName(), error.what()), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Ok)->setText(QString::fromStdString(PlatformText::kOk.str()));
    return box;
}

void ShowApplicationError(const std::exception& error) {
    const auto box = CreateApplicationErrorBox(error);
    if (ApplicationErrorTestHook().answering()) {
        ApplicationErrorTestHook().record(box->text().toStdString());
        return;
    }
    box->exec();
}

ShownTexts& ApplicationErrorTestHook() {
    static ShownTexts hook;
    return hook;
}

}  // namespace quenlor
