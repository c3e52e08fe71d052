#include "platform/qt/qt_window_services.h"

#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/open_file_dialog.h"

#include "platform/qt/question_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace quenlor {

namespace {

std::string TextOf(const QLineEdit* field) {
    return field->text().toStdString();
}

}  // namespace

QtWindowServices::QtWindowServices(const WindowControls& controls) : controls_(controls) {
    if (controls_.status != nullptr) {
        statusTimer_ = new QTimer(controls_.status);
        statusTimer_->setInterval(250);
        QObject::connect(statusTimer_, &QTimer::timeout, controls_.status, [this] { RefreshStatus(); });
    }
}

QtWindowServices::~QtWindowServices() {
    if (controls_.wait) controls_.wait->inputAllowedTo = nullptr;
}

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

void QtWindowServices::SetFileLine(const std::string& text) {
    if (controls_.fileLine != nullptr) controls_.fileLine->setText(QString::fromStdString(text));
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

void QtWindowServices::ShowStop(const std::string& text) {
    controls_.errors->ShowAsWritten(text);
}

}  // namespace quenlor

namespace quenlor {

bool QtWindowServices::SafetyCopyWanted() const {
    return controls_.safetyCopy != nullptr && controls_.safetyCopy->isChecked();
}

void QtWindowServices::RequireSafetyCopy(bool required) {
    if (controls_.safetyCopy == nullptr) return;
    if (required) {
        if (!choiceBeforeRequired_) choiceBeforeRequired_ = controls_.safetyCopy->isChecked();
        controls_.safetyCopy->setChecked(true);
        controls_.safetyCopy->setEnabled(false);
    } else if (choiceBeforeRequired_) {
        controls_.safetyCopy->setChecked(*choiceBeforeRequired_);
        controls_.safetyCopy->setEnabled(true);
        choiceBeforeRequired_.reset();
    }
}

void QtWindowServices::ShowStatus(std::function<std::string(std::chrono::seconds)> text) {
    status_ = std::move(text);
    statusSince_ = std::chrono::steady_clock::now();
    const bool empty = !status_ || status_(std::chrono::seconds(0)).empty();
    // A notice is about the running repair: the end of the run ends it.
    if (empty) noticeUntil_ = {};
    RefreshStatus();
    if (statusTimer_ == nullptr) return;
    if (empty) {
        statusTimer_->stop();
    } else {
        statusTimer_->start();
    }
}

void QtWindowServices::ShowNotice(const std::string& notice, std::chrono::milliseconds duration) {
    if (controls_.status == nullptr) return;
    noticeUntil_ = std::chrono::steady_clock::now() + duration;
    controls_.status->setText(QString::fromStdString(notice));
    if (statusTimer_ != nullptr) statusTimer_->start();
}

void QtWindowServices::RefreshStatus() {
    if (controls_.status == nullptr || std::chrono::steady_clock::now() < noticeUntil_) return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - statusSince_);
    controls_.status->setText(status_ ? QString::fromStdString(status_(elapsed)) : QString());
}

void QtWindowServices::ShowProgress(std::optional<int> percent) {
    if (controls_.progress == nullptr) return;
    controls_.progress->setVisible(percent.has_value());
    if (percent) controls_.progress->setValue(*percent);
}

void QtWindowServices::OfferStop(const std::string& question, std::function<void()> stop) {
    stopQuestion_ = question;
    stop_ = std::move(stop);
    if (controls_.wait) controls_.wait->inputAllowedTo = stop_ ? controls_.Button2 : nullptr;
}

bool QtWindowServices::Ask(Question, const std::string& question) {
    return QuestionDialog::Ask(question);
}

bool QtWindowServices::RequestStop() {
    if (!stop_) return false;
    if (QuestionDialog::Ask(stopQuestion_) && stop_) stop_();
    return true;
}

void QtWindowServices::ShowResult(const std::string& text, const std::string& note, const std::string& details) {
    controls_.information->ShowResult(text, note, details);
}

}  // namespace quenlor
