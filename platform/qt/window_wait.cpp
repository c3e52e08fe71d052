#include "platform/qt/window_wait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <thread>

namespace quenlor {

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Swallows the application's input, and close requests, while it is installed.
class InputDiscarder : public QObject {
public:
    explicit InputDiscarder(const WaitPolicy& policy) : policy_(policy) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputDiscarder() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            if (policy_.closeRefused) policy_.closeRefused();
            return true;
        }
        return IsInput(event->type()) && !Allowed(target);
    }

private:
    // A window's input passes on to its widgets, which are judged one by one.
    bool Allowed(QObject* target) const {
        const QWidget* allowed = policy_.inputAllowedTo;
        if (allowed == nullptr) return false;
        if (target->isWindowType()) return true;
        const auto* widget = qobject_cast<const QWidget*>(target);
        if (widget == nullptr) return false;
        const QWidget* modal = QApplication::activeModalWidget();
        return widget == allowed || allowed->isAncestorOf(widget) || (modal != nullptr && widget->window() == modal);
    }

    const WaitPolicy& policy_;
};

}  // namespace

void RunWhileWindowWaits(const std::function<void()>& work, const WaitPolicy& policy,
                         const std::function<void()>& tick) {
    if (QCoreApplication::instance() == nullptr) {
        work();
        return;
    }
    InputDiscarder discarder(policy);
    QEventLoop loop;
    QTimer ticker;
    if (tick) {
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&tick] { tick(); });
        ticker.start(100);
    }
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so the quit is seen even when the work ends before the loop starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace quenlor
