#pragma once

#include <QString>

namespace quenlor {

// The application title by the shared rule (platform/application_title.h): the part after the last
// separator, cut before its first full stop, every character after the first in lower case.
// It captions the information dialog and the default error display.
QString ApplicationTitleFromPath(const QString& programPath, QChar separator = QChar('/'));

// The title of the running program, from its own file.
QString ApplicationTitle();

}  // namespace quenlor
