// The run's front on the Qt window: the shared window front over TForm1's widgets.

#include "app/qt/window_front.h"

#include "app/qt/click_button.h"
#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/question_dialog.h"
#include "platform/text/secret_wipe.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace quenlor {

QtWindowFront::QtWindowFront(const FormControls<QtToolkit>& controls, InformationDialog& information,
                             ErrorDisplay& errors, std::shared_ptr<WaitPolicy> wait, const FrontClock& clock)
    : DialogFront(controls, information, errors, std::move(wait), clock) {
    statusTimer_ = new QTimer(controls_.StatusLine);
    statusTimer_->setInterval(kStatusRefresh);
    QObject::connect(statusTimer_, &QTimer::timeout, controls_.StatusLine, [this] { Tick(); });
}

QtWindowFront::~QtWindowFront() {
    statusTimer_->stop();
}

WindowFront::FieldTexts QtWindowFront::Fields() const {
    // The password goes through a named string so that this copy can be wiped once the SecretText
    // has been built from it.
    std::string typed = controls_.db_pwd->text().toStdString();
    FieldTexts fields{controls_.db_name->text().toStdString(), controls_.sv_name->text().toStdString(),
                      controls_.db_user->text().toStdString(), SecretText(typed)};
    WipeSecret(typed);
    return fields;
}

// Edit1 shows a path: it crosses in the file system's encoding.
void QtWindowFront::ShowChoice(const DataFileChoice& choice) {
    controls_.Edit1->setText(QFile::decodeName(QByteArray::fromStdString(choice.path)));
    controls_.db_name->setText(QString::fromStdString(choice.proposedName));
    controls_.FileLine->setText(QString::fromStdString(choice.fileLine));
}

void QtWindowFront::SetStatusLine(const std::string& text) {
    controls_.StatusLine->setText(QString::fromStdString(text));
}

void QtWindowFront::SetStatusTimer(bool running) {
    if (running) {
        // Starting an active QTimer begins its interval anew, so repeated calls with true would
        // keep putting off the next tick.
        if (!statusTimer_->isActive()) statusTimer_->start();
    } else {
        statusTimer_->stop();
    }
}

void QtWindowFront::SetProgress(std::optional<int> percent) {
    // No value hides the bar, while 0 shows it at its start. The old value stays in a hidden bar.
    controls_.ProgressBar1->setVisible(percent.has_value());
    if (percent) controls_.ProgressBar1->setValue(*percent);
}

void QtWindowFront::SetButton2(std::string_view caption, bool enabled) {
    // A string_view need not end in a zero character, so its length goes along with its data.
    controls_.Button2->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    controls_.Button2->setEnabled(enabled);
}

bool QtWindowFront::CheckBox1Checked() const {
    return controls_.CheckBox1->isChecked();
}

void QtWindowFront::SetCheckBox1(bool checked, bool enabled) {
    controls_.CheckBox1->setChecked(checked);
    controls_.CheckBox1->setEnabled(enabled);
}

}  // namespace quenlor
