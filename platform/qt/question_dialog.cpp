#include "platform/qt/question_dialog.h"

#include "platform/platform_texts.h"
#include "platform/qt/application_title.h"

#include <QMessageBox>
#include <QPushButton>

namespace quenlor {

std::unique_ptr<QMessageBox> QuestionDialog::Create(const QString& question, const QString& title) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, question);
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton* yes = box->addButton(QString::fromStdString(PlatformText::kYes.str()), QMessageBox::YesRole);
    QPushButton* no = box->addButton(QString::fromStdString(PlatformText::kNo.str()), QMessageBox::NoRole);
    yes->setObjectName("yes");
    no->setObjectName("no");
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    return box;
}

bool QuestionDialog::Ask(const std::string& question) {
    if (testHook().answering) {
        testHook().asked.push_back(question);
        return testHook().answer;
    }
    const auto box = Create(QString::fromStdString(question), ApplicationTitle());
    box->exec();
    return box->clickedButton() != nullptr && box->clickedButton()->objectName() == "yes";
}

QuestionDialog::TestHook& QuestionDialog::testHook() {
    static TestHook hook;
    return hook;
}

}  // namespace quenlor
