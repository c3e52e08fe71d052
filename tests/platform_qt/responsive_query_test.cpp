/*
 * Checks that a blocking query can run on a worker thread while the user-interface thread goes on
 * handling events, and that its result or error comes back to the caller. A scripted inner query
 * runs a lambda as its work; each test keeps what it needs of it before ownership moves into the
 * ResponsiveQuery. Tests about input post events from the worker and wait until they were handled,
 * so that they surely arrive during the execution. Flags shared by two running threads are atomic,
 * and waits end after ten seconds so that a failure cannot hang the run.
 */
#include "platform/responsive_query.h"

#include "platform/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quenlor {
namespace {

// Runs a given piece of work as its execution, on whatever thread calls it.
class ScriptedQuery : public Query {
public:
    // Set before the query starts, since the worker reads it without a lock.
    std::function<void()> work = [] {};
    // Starts at -1 ms, a value no test passes, so that an empty timeout seen later must have come
    // from the call.
    std::optional<std::chrono::milliseconds> lastTimeout{std::chrono::milliseconds(-1)};
    std::thread::id ranOn;

    void SetConnectionString(const std::string&) override {}
    void Open() override { Run(); }
    void ClearLines() override {}
    void AddLine(const std::string&) override {}
    std::string Text() const override { return {}; }
    void Execute() override { Run(); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) override {
        lastTimeout = timeout;
        Run();
    }
    // Can be called while work is still running on the other thread, so whatever the two lambdas
    // share has to be atomic.
    std::function<void()> cancel = [] {};
    void Cancel() override { cancel(); }
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return results_; }

private:
    void Run() {
        // Noted before the work runs, so it is set even when the work throws.
        ranOn = std::this_thread::get_id();
        work();
    }
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> results_;
};

// Waits on the worker until the user-interface thread has handled everything posted before.
void WaitForUiThread(QObject* context) {
    std::mutex mutex;
    std::condition_variable done;
    bool handled = false;
    // Events of equal priority posted to one thread are handled in the order of posting, so once
    // this call runs, those posted earlier have had their turn.
    QMetaObject::invokeMethod(context, [&] {
        std::lock_guard lock(mutex);
        handled = true;
        done.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    // The predicate covers a call handled before the wait began, whose notification would
    // otherwise be missed.
    if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return handled; })) {
        throw Exception("the user-interface thread did not handle its events");
    }
}

class ResponsiveQueryTest : public QObject {
    Q_OBJECT

private slots:
    // The flag is read right after Execute returns, with no further waiting: the call must block
    // its caller until the work is done, though the work runs on another thread.
    void runsTheWorkOffTheUiThreadAndReturnsWhenItEnds() {
        auto inner = std::make_unique<ScriptedQuery>();
        ScriptedQuery& scripted = *inner;
        std::atomic<bool> finished = false;
        scripted.work = [&] { finished = true; };
        ResponsiveQuery query(std::move(inner));

        query.Execute();
        QVERIFY(finished);
        QVERIFY(scripted.ranOn != std::this_thread::get_id());

        query.ExecuteWithTimeout(std::nullopt);
        // No timeout must arrive as an empty optional, not as zero or some default number.
        QVERIFY(!scripted.lastTimeout.has_value());
        query.ExecuteWithTimeout(std::chrono::milliseconds(250));
        QCOMPARE(scripted.lastTimeout, std::optional(std::chrono::milliseconds(250)));
    }

    // An exception does not cross threads by itself: it has to be caught on the worker and thrown
    // again in the waiting call. Catching DatabaseError here shows that the type is kept as well
    // as the text.
    void raisesTheWorkersErrorOnTheCallersThread() {
        auto inner = std::make_unique<ScriptedQuery>();
        inner->work = [] { throw DatabaseError("Login failed for user 'sa'."); };
        ResponsiveQuery query(std::move(inner));
        try {
            query.Open();
            QFAIL("no error raised");
        } catch (const DatabaseError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Login failed for user 'sa'."));
        }
    }

    void discardsInputAndCloseRequestsWhileWorking() {
        QWidget window;
        auto* button = new QPushButton("点击修复", &window);
        button->resize(100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });

        // Input events belong to the user-interface thread's devices: made here, posted by the worker.
        const QPointF centre(50, 15);
        // Allocated with new because postEvent takes ownership and deletes each event after
        // delivery. Let through, the mouse pair and the space key pair would make one click each,
        // and the close event would hide the window.
        std::vector<std::pair<QObject*, QEvent*>> input = {
            {button, new QMouseEvent(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton, Qt::LeftButton,
                                     Qt::NoModifier)},
            {button, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre, Qt::LeftButton, Qt::NoButton,
                                     Qt::NoModifier)},
            {button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ")},
            {button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ")},
            {&window, new QCloseEvent},
        };
        auto inner = std::make_unique<ScriptedQuery>();
        inner->work = [&] {
            for (auto [receiver, event] : input) QCoreApplication::postEvent(receiver, event);
            // Keeps the execution going until the events were handled. Without it the work could
            // end first, and the events would reach a window that takes input again.
            WaitForUiThread(&window);
        };
        ResponsiveQuery query(std::move(inner));
        query.Execute();
        // Delivers whatever is still queued, so that input merely put off until after the query
        // would show as a click or a closed window.
        QCoreApplication::processEvents();

        QCOMPARE(clicks, 0);
        QVERIFY(window.isVisible());

        // Afterwards the window takes input again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The policy lets clicks reach one widget while the rest of the window stays deaf, and hears
    // of each close request refused.
    void letsInputThroughToTheAllowedWidgetOnly() {
        QWidget window;
        auto* allowed = new QPushButton("停止检查", &window);
        auto* other = new QPushButton("打开MDF文件", &window);
        allowed->setGeometry(0, 0, 100, 30);
        other->setGeometry(0, 40, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int allowedClicks = 0, otherClicks = 0;
        connect(allowed, &QPushButton::clicked, [&] { ++allowedClicks; });
        connect(other, &QPushButton::clicked, [&] { ++otherClicks; });

        const QPointF centre(50, 15);
        std::vector<std::pair<QObject*, QEvent*>> input;
        // Events are posted straight to their receiver, so one local point inside a 100 by 30
        // button serves for both.
        for (QPushButton* button : {allowed, other}) {
            input.emplace_back(button, new QMouseEvent(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
            input.emplace_back(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
        }
        input.emplace_back(&window, new QCloseEvent);
        auto policy = std::make_shared<WaitPolicy>();
        // The policy is shared with the query, which has to be told of the widget before the
        // execution starts.
        policy->inputAllowedTo = allowed;
        int refusedCloses = 0;
        policy->closeRefused = [&] { ++refusedCloses; };
        auto inner = std::make_unique<ScriptedQuery>();
        inner->work = [&] {
            for (auto [receiver, event] : input) QCoreApplication::postEvent(receiver, event);
            WaitForUiThread(&window);
        };
        ResponsiveQuery query(std::move(inner), policy);
        query.Execute();
        QCoreApplication::processEvents();

        QCOMPARE(allowedClicks, 1);
        QCOMPARE(otherClicks, 0);
        // One close event was posted, so one refusal is reported; the refused clicks on the other
        // button do not count.
        QCOMPARE(refusedCloses, 1);
        QVERIFY(window.isVisible());
    }

    // A cancel reaches the other component at once, while its execution runs on the worker.
    void cancelReachesTheRunningExecution() {
        auto inner = std::make_unique<ScriptedQuery>();
        ScriptedQuery& scripted = *inner;
        std::atomic<bool> cancelled = false;
        scripted.cancel = [&] { cancelled = true; };
        scripted.work = [&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!cancelled && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            // Without a cancel the work ends normally at the deadline, no error is raised and the
            // test fails.
            if (cancelled) throw DatabaseError("Operation canceled");
        };
        ResponsiveQuery query(std::move(inner));
        // Fires once events are handled, which first happens inside ExecuteWithTimeout. The cancel
        // therefore comes from the user-interface thread while that same thread is waiting in the
        // call.
        QTimer::singleShot(0, [&] { query.Cancel(); });
        try {
            query.ExecuteWithTimeout(std::nullopt);
            QFAIL("no error raised");
        } catch (const DatabaseError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Operation canceled"));
        }
    }

    // The user's cancel may come before the worker has started the execution, when the other
    // component has nothing yet to stop: it is asked again until it takes.
    void aCancelBeforeTheExecutionStartsStillReachesIt() {
        auto inner = std::make_unique<ScriptedQuery>();
        ScriptedQuery& scripted = *inner;
        std::atomic<bool> started = false;
        std::atomic<int> cancelsBeforeStart = 0;
        std::atomic<bool> cancelled = false;
        // Behaves like a component with nothing to stop: a cancel before the start is counted and
        // otherwise lost.
        scripted.cancel = [&] {
            if (started) {
                cancelled = true;
            } else {
                ++cancelsBeforeStart;
            }
        };
        // Fixes the order of events: the start is held back until one cancel was lost, and then
        // only a further cancel can end the work early. The test itself calls Cancel once, so that
        // further one must come from the ResponsiveQuery.
        scripted.work = [&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (cancelsBeforeStart == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            started = true;
            while (!cancelled && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            if (cancelled) throw DatabaseError("Operation canceled");
        };
        ResponsiveQuery query(std::move(inner));
        QTimer::singleShot(0, [&] { query.Cancel(); });
        try {
            query.ExecuteWithTimeout(std::nullopt);
            QFAIL("no error raised");
        } catch (const DatabaseError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Operation canceled"));
        }
        // The worker marks the start as soon as it sees the first cancel, so the repeated one
        // already finds the execution running.
        QCOMPARE(cancelsBeforeStart.load(), 1);
    }
};

}  // namespace
}  // namespace quenlor

// The generated main creates the application object before it runs the slots; the widgets and the
// posted events depend on it. The .moc include is needed because a class with Q_OBJECT is declared
// in a .cpp file.
QTEST_MAIN(quenlor::ResponsiveQueryTest)
#include "responsive_query_test.moc"
