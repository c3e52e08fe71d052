#include "platform/qt/qt_window_services.h"

#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/open_file_dialog.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace quenlor {

namespace {

std::string TextOf(const QLineEdit* field) {
    return field->text().toStdString();
}

}  // namespace

std::string QtWindowServices::ServerName() const { return TextOf(controls_.sv_name); }
std::string QtWindowServices::UserName() const { return TextOf(controls_.db_user); }
std::string QtWindowServices::Password() const { return TextOf(controls_.db_pwd); }
std::string QtWindowServices::DatabaseName() const { return TextOf(controls_.db_name); }

// Edit1 shows a path: it crosses in the file system's encoding.
void QtWindowServices::SetEdit1Text(const std::string& text) {
    controls_.Edit1->setText(QFile::decodeName(QByteArray::fromStdString(text)));
}

void QtWindowServices::SetDatabaseName(const std::string& text) {
    controls_.db_name->setText(QString::fromStdString(text));
}

void QtWindowServices::SetButton2Caption(const std::string& caption) {
    controls_.Button2->setText(QString::fromStdString(caption));
}

void QtWindowServices::SetButton2Enabled(bool enabled) {
    controls_.Button2->setEnabled(enabled);
}

bool QtWindowServices::RunOpenDialog() {
    return controls_.OpenDialogFile->Execute();
}

std::string QtWindowServices::OpenDialogFileName() const {
    return controls_.OpenDialogFile->FileName();
}

void QtWindowServices::ShowInformation(const std::string& text) {
    controls_.information->Show(text);
}

void QtWindowServices::ShowError(const std::string& message) {
    controls_.errors->Show(message);
}

}  // namespace quenlor
