#include "platform/qt/application_title.h"

#include "platform/application_title.h"

#include <QCoreApplication>

namespace quenlor {

QString ApplicationTitleFromPath(const QString& programPath, QChar separator) {
    const auto toLower = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
    };
    return QString::fromStdString(
        quenlor::ApplicationTitleFromPath(programPath.toStdString(), static_cast<char>(separator.unicode()), toLower));
}

QString ApplicationTitle() {
    return ApplicationTitleFromPath(QCoreApplication::applicationFilePath());
}

}  // namespace quenlor
