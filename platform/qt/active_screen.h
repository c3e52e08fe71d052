#pragma once

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace quenlor {

// The screen on which a dialog opens: that of the active window, else the primary one.
inline QScreen* ScreenOfActiveWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace quenlor
