#include "platform/qt/error_display.h"

#include "platform/platform_texts.h"
#include "platform/qt/application_title.h"

#include <QMessageBox>
#include <QPushButton>

namespace quenlor {

std::unique_ptr<QMessageBox> ErrorDisplay::Create(const QString& text, const QString& title) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    box->button(QMessageBox::Ok)->setText(QString::fromStdString(PlatformText::kOk.str()));
    return box;
}

void ErrorDisplay::Show(const std::string& message) {
    ShowAsWritten(WithFullStop(message));
}

void ErrorDisplay::ShowAsWritten(const std::string& text) {
    if (testHook().answering()) {
        testHook().record(text);
        return;
    }
    Create(QString::fromStdString(text), ApplicationTitle())->exec();
}

ShownTexts& ErrorDisplay::testHook() {
    static ShownTexts hook;
    return hook;
}

}  // namespace quenlor
