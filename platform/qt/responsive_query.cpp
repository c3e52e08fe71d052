#include "platform/qt/responsive_query.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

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
    InputDiscarder() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDiscarder() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return IsInput(event->type());
    }
};

}  // namespace

ResponsiveQuery::ResponsiveQuery(std::unique_ptr<Query> inner) : inner_(std::move(inner)) {}

void ResponsiveQuery::SetConnectionString(const std::string& connectionString) {
    inner_->SetConnectionString(connectionString);
}

void ResponsiveQuery::Open() {
    RunWhileWindowWaits([this] { inner_->Open(); });
}

void ResponsiveQuery::ClearLines() {
    inner_->ClearLines();
}

void ResponsiveQuery::AddLine(const std::string& line) {
    inner_->AddLine(line);
}

std::string ResponsiveQuery::Text() const {
    return inner_->Text();
}

void ResponsiveQuery::Execute() {
    RunWhileWindowWaits([this] { inner_->Execute(); });
}

void ResponsiveQuery::ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) {
    RunWhileWindowWaits([this, timeout] { inner_->ExecuteWithTimeout(timeout); });
}

const std::vector<ServerMessage>& ResponsiveQuery::Messages() const {
    return inner_->Messages();
}

const std::vector<ResultSet>& ResponsiveQuery::ResultSets() const {
    return inner_->ResultSets();
}

void ResponsiveQuery::RunWhileWindowWaits(const std::function<void()>& work) {
    if (QCoreApplication::instance() == nullptr) {
        work();
        return;
    }
    InputDiscarder discarder;
    QEventLoop loop;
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
