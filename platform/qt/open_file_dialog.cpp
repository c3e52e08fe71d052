#include "platform/qt/open_file_dialog.h"

#include "platform/qt/active_screen.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QScreen>

namespace quenlor {

QPoint OpenFileDialog::PlacementFor(const QRect& screenArea, const QSize& size) {
    const ScreenPoint place = PlaceDialog(size.width(), size.height(),
                                          {screenArea.x(), screenArea.y(), screenArea.width(), screenArea.height()});
    return {place.x, place.y};
}

std::unique_ptr<QFileDialog> OpenFileDialog::Create() const {
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setSizeGripEnabled(true);
    if (!fileName_.empty()) dialog->selectFile(QFile::decodeName(QByteArray::fromStdString(fileName_)));

    dialog->adjustSize();
    dialog->move(PlacementFor(ScreenOfActiveWindow()->availableGeometry(), dialog->frameGeometry().size()));
    return dialog;
}

bool OpenFileDialog::Execute() {
    if (auto& hook = testHook(); !hook.nextAnswers.empty()) {
        hook.offeredFileNames.push_back(fileName_);
        const std::optional<std::string> answer = hook.nextAnswers.front();
        hook.nextAnswers.pop_front();
        if (!answer) return false;
        fileName_ = *answer;
        return true;
    }

    const auto dialog = Create();
    if (dialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
    fileName_ = QFile::encodeName(chosen.first()).toStdString();
    return true;
}

OpenFileDialog::TestHook& OpenFileDialog::testHook() {
    static TestHook hook;
    return hook;
}

}  // namespace quenlor
