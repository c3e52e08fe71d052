#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace quenlor {

// A push button that is clicked by the mouse, by Space, and by Enter while it has the focus
// (a plain QPushButton outside a dialog ignores Enter). It is never a default button.
class ClickButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace quenlor
