#include "platform/qt/information_dialog.h"

#include "platform/platform_texts.h"
#include "platform/qt/active_screen.h"
#include "platform/qt/application_title.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace quenlor {

namespace {

constexpr int kTabColumns = 8;

// The width the text needs without wrapping, but no more than half the screen.
int TextWidth(const QString& text, const QFontMetrics& metrics, int screenWidth) {
    int widest = 0;
    for (const QString& line : text.split(QChar('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return std::min(widest + 1, std::max(1, screenWidth / 2));
}

}  // namespace

QString ExpandTabs(const QString& text) {
    QString expanded;
    qsizetype column = 0;
    for (const QChar c : text) {
        if (c == QChar('\t')) {
            const qsizetype blanks = kTabColumns - column % kTabColumns;
            expanded.append(QString(blanks, QChar(' ')));
            column += blanks;
        } else {
            expanded.append(c);
            column = (c == QChar('\n')) ? 0 : column + 1;
        }
    }
    return expanded;
}

std::unique_ptr<QDialog> InformationDialog::Create(const QString& text, const QString& title) {
    auto dialog = std::make_unique<QDialog>(
        nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);

    QScreen* screen = ScreenOfActiveWindow();
    auto* label = new QLabel(dialog.get());
    label->setObjectName("text");
    label->setTextFormat(Qt::PlainText);
    label->setText(ExpandTabs(text));
    label->setWordWrap(true);
    label->setFont(QApplication::font("QMessageBoxLabel"));
    label->setFixedWidth(TextWidth(label->text(), label->fontMetrics(), screen->availableGeometry().width()));
    label->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* ok = new QPushButton(QString::fromStdString(PlatformText::kOk.str()), dialog.get());
    ok->setObjectName("ok");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(dialog.get());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);
    layout->addLayout(buttons);

    dialog->adjustSize();
    dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    return dialog;
}

void InformationDialog::Show(const std::string& text) {
    if (testHook().answering()) {
        testHook().record(text);
        return;
    }
    const auto dialog = Create(QString::fromStdString(text), ApplicationTitle());
    dialog->exec();
}

std::unique_ptr<QMessageBox> InformationDialog::CreateResult(const QString& text, const QString& note,
                                                            const QString& details, const QString& title) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(note);
    box->setDetailedText(details);
    QPushButton* ok = box->addButton(QString::fromStdString(PlatformText::kOk.str()), QMessageBox::AcceptRole);
    ok->setObjectName("ok");
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

void InformationDialog::ShowResult(const std::string& text, const std::string& note, const std::string& details) {
    if (testHook().answering()) {
        testHook().record(ShownTexts::Result{text, note, details});
        return;
    }
    const auto box = CreateResult(QString::fromStdString(text), QString::fromStdString(note),
                                  QString::fromStdString(details), ApplicationTitle());
    box->exec();
}

ShownTexts& InformationDialog::testHook() {
    static ShownTexts hook;
    return hook;
}

}  // namespace quenlor
