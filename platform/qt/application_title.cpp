#include "platform/qt/application_title.h"

#include <QCoreApplication>

namespace quenlor {

QString ApplicationTitleFromPath(const QString& programPath, QChar separator) {
    QString title = programPath.mid(programPath.lastIndexOf(separator) + 1);
    if (const qsizetype dot = title.indexOf(QChar('.')); dot >= 0) title.truncate(dot);
    if (title.isEmpty()) return title;
    return title.left(1) + title.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitleFromPath(QCoreApplication::applicationFilePath());
}

}  // namespace quenlor
