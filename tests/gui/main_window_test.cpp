// The main window: its start state, layout, focus and keys, and the two click handlers.

#include "app/qt/click_button.h"
#include "app/qt/command_line.h"
#include "app/qt/main_window.h"
#include "app/qt/start_up.h"
#include "platform/errors.h"
#include "platform/qt/application_error_box.h"
#include "platform/qt/question_dialog.h"
#include "platform/query.h"
#include "platform/window_placement.h"
#include "app/window_core.h"
#include "platform/text/language.h"
#include "tests/repair/composed_text.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QProgressBar>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace quenlor {
namespace {

// An open-file dialog that fails the way a window system error would.
class FailingOpenDialog : public OpenFileDialog {
public:
    explicit FailingOpenDialog(std::function<void()> fail) : fail_(std::move(fail)) {}
    bool Execute() override {
        fail_();
        return false;
    }

private:
    std::function<void()> fail_;
};

// A query component whose Open() runs the given work and then fails as a refused login does.
class FailingLoginQuery : public Query {
public:
    explicit FailingLoginQuery(std::function<void()> duringOpen = {}) : duringOpen_(std::move(duringOpen)) {}
    void SetConnectionString(const std::string&) override {}
    void Open() override {
        if (duringOpen_) duringOpen_();
        throw DatabaseError("Login failed for user 'sa'.");
    }
    void ClearLines() override {}
    void AddLine(const std::string&) override {}
    std::string Text() const override { return {}; }
    void Execute() override { throw DatabaseError("no connection"); }
    void ExecuteWithTimeout(std::optional<std::chrono::milliseconds>) override { Execute(); }
    void Cancel() override {}
    const std::vector<ServerMessage>& Messages() const override { return messages_; }
    const std::vector<ResultSet>& ResultSets() const override { return resultSets_; }

private:
    std::function<void()> duringOpen_;
    std::vector<ServerMessage> messages_;
    std::vector<ResultSet> resultSets_;
};

QStringList NamesOf(const QObjectList& objects) {
    QStringList names;
    for (const QObject* object : objects) {
        if (object->isWidgetType()) names << object->objectName();
    }
    return names;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void showForm(FormParts parts = {}) {
        form = std::make_unique<TForm1>(std::move(parts));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QString focusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    std::vector<std::string> errorsShown() const { return ErrorDisplay::testHook().texts(); }

private slots:
    void init() {
        ErrorDisplay::testHook().setAnswering(true);
        InformationDialog::testHook().setAnswering(true);
        OpenFileDialog::testHook() = {};
    }

    void cleanup() {
        form.reset();
        QVERIFY(OpenFileDialog::testHook().nextAnswers.empty());
    }

    void startState() {
        showForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Quenlor"));
        for (QLineEdit* field : {form->Edit1, form->sv_name, form->db_user, form->db_pwd, form->db_name}) {
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
            QCOMPARE(field->maxLength(), std::numeric_limits<int>::max());
        }
        QVERIFY(form->Button2->isEnabled());
        QCOMPARE(form->Button2->text(), QStringLiteral("点击修复"));
        QCOMPARE(form->Button1->text(), QStringLiteral("打开MDF文件"));
        QCOMPARE(focusName(), QStringLiteral("Button1"));
        QVERIFY(!form->Edit1->isEnabled());
        QVERIFY(form->Edit1->isReadOnly());
        QCOMPARE(form->db_pwd->echoMode(), QLineEdit::Password);
        for (QPushButton* button : {static_cast<QPushButton*>(form->Button1), static_cast<QPushButton*>(form->Button2)}) {
            QVERIFY(!button->isDefault());
        }
        for (QLabel* label : form->findChildren<QLabel*>()) {
            QVERIFY(!label->buddy());
            QVERIFY(!label->wordWrap());
        }
    }

    void programIconIs32By32() {
        PrepareApplication(*qApp);
        QCOMPARE(QApplication::windowIcon().availableSizes(), QList<QSize>({QSize(32, 32)}));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("gui_main_window_test"));
    }

    void layoutScaledToTheScreen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");  // a label without a size takes its text's
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixels");

        const QString window = "clientArea", windowFace = "MS Sans Serif", noteFace = "宋体";
        QTest::newRow("Label5") << "Label5" << window << QRect(24, 360, 0, 0) << noteFace << 13;
        QTest::newRow("Button1") << "Button1" << window << QRect(440, 14, 113, 25) << noteFace << 13;
        QTest::newRow("Edit1") << "Edit1" << window << QRect(16, 16, 409, 21) << windowFace << 11;
        // The line that says what the chosen file is, and under it everything one row lower.
        QTest::newRow("FileLine") << "FileLine" << window << QRect(16, 42, 545, 17) << noteFace << 13;
        QTest::newRow("Button2") << "Button2" << window << QRect(192, 180, 185, 33) << noteFace << 16;
        QTest::newRow("GroupBox1") << "GroupBox1" << window << QRect(24, 68, 537, 105) << windowFace << 11;
        QTest::newRow("Label1") << "Label1" << "GroupBox1" << QRect(16, 34, 0, 0) << noteFace << 13;
        QTest::newRow("Label2") << "Label2" << "GroupBox1" << QRect(16, 66, 0, 0) << noteFace << 13;
        QTest::newRow("Label4") << "Label4" << "GroupBox1" << QRect(272, 34, 0, 0) << noteFace << 13;
        QTest::newRow("Label3") << "Label3" << "GroupBox1" << QRect(272, 66, 0, 0) << noteFace << 13;
        QTest::newRow("db_name") << "db_name" << "GroupBox1" << QRect(368, 32, 137, 21) << windowFace << 11;
        QTest::newRow("db_user") << "db_user" << "GroupBox1" << QRect(112, 64, 137, 21) << windowFace << 11;
        QTest::newRow("sv_name") << "sv_name" << "GroupBox1" << QRect(112, 32, 137, 21) << windowFace << 11;
        QTest::newRow("db_pwd") << "db_pwd" << "GroupBox1" << QRect(368, 64, 137, 21) << windowFace << 11;
        QTest::newRow("CheckBox1") << "CheckBox1" << window << QRect(24, 220, 200, 21) << noteFace << 13;
        QTest::newRow("ProgressBar1") << "ProgressBar1" << window << QRect(385, 190, 168, 14) << windowFace << 11;
        QTest::newRow("GroupBox2") << "GroupBox2" << window << QRect(24, 248, 537, 105) << noteFace << 13;
        QTest::newRow("Label6") << "Label6" << "GroupBox2" << QRect(8, 24, 0, 0) << noteFace << 13;
        QTest::newRow("Label7") << "Label7" << "GroupBox2" << QRect(8, 48, 0, 0) << noteFace << 13;
        QTest::newRow("Label8") << "Label8" << "GroupBox2" << QRect(8, 72, 0, 0) << noteFace << 13;
    }

    void layoutScaledToTheScreen() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, face);
        QFETCH(int, pixels);
        showForm();
        const auto scaled = [this](int pixels) { return qRound(pixels * form->scale()); };
        geometry = QRect(scaled(geometry.x()), scaled(geometry.y()), scaled(geometry.width()), scaled(geometry.height()));
        pixels = scaled(pixels);

        auto* control = form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        if (auto* label = qobject_cast<QLabel*>(control); label && geometry.size().isEmpty()) {
            QCOMPARE(control->pos(), geometry.topLeft());
            QCOMPARE(control->size(), label->sizeHint());
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        QCOMPARE(control->font().families().value(0), face);
        QCOMPARE(control->font().pixelSize(), pixels);
        QVERIFY(!control->font().bold() && !control->font().italic() && !control->font().underline());
        QCOMPARE(QFontInfo(control->font()).pixelSize(), pixels);
    }

    // In either language, at the scale of the run (96, 144 and 192 dots per inch), every text fits
    // its control and every control its parent, the window fits a 1024 x 768 screen at 100 %, and
    // an English window shows no Chinese character of its own.
    void everyTextFitsItsControl_data() {
        QTest::addColumn<QString>("named");
        QTest::newRow("Chinese") << "zh";
        QTest::newRow("English") << "en";
    }

    void everyTextFitsItsControl() {
        QFETCH(QString, named);
        const Language language = *LanguageNamed(named.toStdString());
        SetRunLanguage(language);
        const auto chinese = qScopeGuard([] { SetRunLanguage(Language::Chinese); });
        showForm();
        for (QWidget* control : form->clientArea()->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty()) continue;  // the parts Qt builds a control of
            const QString name = control->objectName();
            QString text;
            int needed = 0;
            if (auto* label = qobject_cast<QLabel*>(control)) {
                text = label->text();
                needed = label->sizeHint().width();
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                text = button->text();
                needed = button->sizeHint().width();
            } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
                text = box->title();
                needed = box->fontMetrics().horizontalAdvance(text);
            }
            QVERIFY2(needed <= control->width(), qPrintable(name + ": " + text));
            QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(name + ": " + text));
            if (language == Language::English)
                QVERIFY2(testing::FirstChineseCharacter(text.toStdString()).empty(), qPrintable(name + ": " + text));
        }
        const QSize atHundredPercent = form->frameGeometry().size() / form->scale();
        QVERIFY2(atHundredPercent.width() <= 1024 && atHundredPercent.height() <= 768,
                 qPrintable(QString("%1 x %2").arg(atHundredPercent.width()).arg(atHundredPercent.height())));
        QCOMPARE(form->windowTitle(), QStringLiteral("Quenlor"));
    }

    // Run once at 96 and once at 144 dots per inch (the scale the test run asks for).
    void scaleFollowsTheScreen() {
        showForm();
        const QByteArray expected = qgetenv("QUENLOR_EXPECTED_SCALE");
        QCOMPARE(form->scale(), expected.isEmpty() ? 1.0 : expected.toDouble());
    }

    void creationOrderAndWindowPlacement() {
        showForm();
        QCOMPARE(NamesOf(form->clientArea()->children()),
                 QStringList({"Label5", "Button1", "Edit1", "FileLine", "Button2", "GroupBox1", "CheckBox1",
                              "StatusLine", "ProgressBar1", "GroupBox2"}));
        QCOMPARE(NamesOf(form->GroupBox1->children()),
                 QStringList({"Label1", "Label2", "Label4", "Label3", "db_name", "db_user", "sv_name", "db_pwd"}));
        QCOMPARE(NamesOf(form->GroupBox2->children()), QStringList({"Label6", "Label7", "Label8"}));
        QCOMPARE(form->GroupBox2->font(), form->Label6->font());
        // No window manager frames the window here: it has exactly the outer size.
        // Taller than the original 376 by a row for the safety copy and the status line, and by one
        // for the line about the chosen file.
        const QSize outer(qRound(589 * form->scale()), qRound(424 * form->scale()));
        QCOMPARE(form->frameGeometry().size(), outer);
        const QRect area = form->screen()->availableGeometry();
        const ScreenPoint place =
            PlaceOnScreen({806, 295}, outer.width(), outer.height(), {area.x(), area.y(), area.width(), area.height()});
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(place.x, place.y));
        QVERIFY(area.contains(form->frameGeometry()));
        QVERIFY(form->clientArea()->width() >= qRound(561 * form->scale()));
        QVERIFY(form->clientArea()->height() >= qRound(373 * form->scale()));
    }

    void safetyCopyCheckBoxIsCheckedAndAnswersTheRun() {
        showForm();
        QCOMPARE(form->CheckBox1->text(), QStringLiteral("修复前复制数据文件（推荐）"));
        QVERIFY(form->CheckBox1->isChecked());
        QVERIFY(form->front().Request("").safetyCopy);
        QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(8, form->CheckBox1->height() / 2));
        QVERIFY(!form->CheckBox1->isChecked());
        QVERIFY(!form->front().Request("").safetyCopy);
        form->db_pwd->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->db_pwd, Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("CheckBox1"));
    }

    // The status line shows the step and counts its time on the window's timer, gives way to the
    // close notice for a while, and empties with the run's end; the progress bar shows only with a
    // value. The window's clock is advanced, not waited for.
    void statusLineAndProgressBar() {
        FormParts parts;
        auto clock = std::make_unique<ManualFrontClock>();
        ManualFrontClock& time = *clock;
        parts.clock = std::move(clock);
        showForm(std::move(parts));
        const auto scaledRect = [this](int x, int y, int w, int h) {
            return QRect(qRound(x * form->scale()), qRound(y * form->scale()), qRound(w * form->scale()),
                         qRound(h * form->scale()));
        };
        QCOMPARE(form->StatusLine->geometry(), scaledRect(232, 220, 329, 21));
        QVERIFY(form->StatusLine->text().isEmpty());
        QVERIFY(form->ProgressBar1->isHidden());
        auto* timer = form->StatusLine->findChild<QTimer*>();
        QVERIFY(timer && !timer->isActive());

        QtWindowFront& front = form->front();
        front.ShowStatus([](std::chrono::seconds elapsed) { return "第 " + std::to_string(elapsed.count()) + " 秒"; });
        QCOMPARE(form->StatusLine->text(), QStringLiteral("第 0 秒"));
        QVERIFY(timer->isActive());
        time.Advance(std::chrono::seconds(1));
        // The timer's tick, as it comes every quarter of a second.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
        QCOMPARE(form->StatusLine->text(), QStringLiteral("第 1 秒"));

        form->CloseRefused();
        QCOMPARE(form->StatusLine->text(), QStringLiteral("修复进行中，请等待完成"));
        time.Advance(kCloseNoticeTime);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
        QCOMPARE(form->StatusLine->text(), QStringLiteral("第 5 秒"));

        front.ShowProgress(40);
        QVERIFY(form->ProgressBar1->isVisible());
        QCOMPARE(form->ProgressBar1->value(), 40);
        front.RunEnded({});
        QVERIFY(form->StatusLine->text().isEmpty());
        QVERIFY(form->ProgressBar1->isHidden());
        QVERIFY(!timer->isActive());
    }

    // While a stop is offered, Button2 says so and a click on it asks, and stops only on yes.
    void offeredStopAsksFirst() {
        showForm();
        QtWindowFront& front = form->front();
        front.RunStarted();
        QCOMPARE(form->Button2->text(), QStringLiteral("正在修复中..."));
        QVERIFY(!form->Button2->isEnabled());
        QVERIFY(!front.RequestStop());
        int stops = 0;
        front.OfferStop("要停止吗？", [&] { ++stops; });
        QCOMPARE(form->Button2->text(), QStringLiteral("停止检查"));
        QVERIFY(form->Button2->isEnabled());
        QuestionDialog::testHook() = {true, false, {}};
        QVERIFY(front.RequestStop());
        QCOMPARE(stops, 0);
        QuestionDialog::testHook().answer = true;
        QVERIFY(front.RequestStop());
        QCOMPARE(stops, 1);
        QCOMPARE(QuestionDialog::testHook().asked, std::vector<std::string>({"要停止吗？", "要停止吗？"}));
        front.WithdrawStop();
        QCOMPARE(form->Button2->text(), QStringLiteral("正在修复中..."));
        QVERIFY(!form->Button2->isEnabled());
        QVERIFY(!front.RequestStop());
        front.RunEnded({});
        QCOMPARE(form->Button2->text(), QStringLiteral("点击修复"));
        QVERIFY(form->Button2->isEnabled());
        QuestionDialog::testHook() = {};
    }

    // The window asks for 806,295 with an outer size of 589 x 404 at 96 dots per inch.
    void placementOnScreens_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("1920x1080: fits") << QRect(0, 0, 1920, 1040) << 1.0 << QPoint(806, 295);
        QTest::newRow("1920x1080 at 150 %: fits") << QRect(0, 0, 1920, 1040) << 1.5 << QPoint(806, 295);
        QTest::newRow("1280x800: moved left") << QRect(0, 0, 1280, 770) << 1.0 << QPoint(691, 295);
        QTest::newRow("1600x900 at 150 %: moved left and up") << QRect(0, 0, 1600, 860) << 1.5 << QPoint(716, 254);
        QTest::newRow("1024x600: moved left and up") << QRect(0, 0, 1024, 570) << 1.0 << QPoint(435, 166);
        QTest::newRow("1920x1080 at 150 %, Qt's scaling: moved left and up")
            << QRect(0, 0, 1280, 693) << 1.0 << QPoint(691, 289);
        QTest::newRow("area not at the origin") << QRect(1920, 40, 1280, 984) << 1.0 << QPoint(1920, 295);
        QTest::newRow("smaller than the window: top-left kept on it") << QRect(0, 0, 500, 300) << 1.0 << QPoint(0, 0);
    }

    void placementOnScreens() {
        QFETCH(QRect, available);
        QFETCH(double, scale);
        QFETCH(QPoint, placed);
        const ScreenPoint place = PlaceOnScreen({806, 295}, qRound(589 * scale), qRound(404 * scale),
                                                {available.x(), available.y(), available.width(), available.height()});
        QCOMPARE(QPoint(place.x, place.y), placed);
    }

    // After a run the focus is back on Button2, and no field is left with its text selected.
    void focusReturnsToButton2AfterARun() {
        QTemporaryFile dataFile;
        QVERIFY(dataFile.open());
        FormParts parts;
        parts.query = std::make_unique<FailingLoginQuery>();
        showForm(std::move(parts));
        OpenFileDialog::setNextFileName(dataFile.fileName().toStdString());
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->db_name->setText("sales");
        form->Button2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Button2, Qt::Key_Space);

        QCOMPARE(errorsShown(), std::vector<std::string>{"Login failed for user 'sa'."});
        QCOMPARE(focusName(), QStringLiteral("Button2"));
        for (QLineEdit* field : {form->sv_name, form->db_user, form->db_pwd, form->db_name})
            QVERIFY2(!field->hasSelectedText(), qPrintable(field->objectName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QCOMPARE(form->db_name->text(), QStringLiteral("sales"));
    }

    // A termination signal during a run is held until the run has ended; then the window closes.
    // Outside a run it closes the window at once.
    void terminationSignalsWaitForTheRun() {
        struct sigaction before = {};
        sigaction(SIGTERM, nullptr, &before);
        QTemporaryFile dataFile;
        QVERIFY(dataFile.open());
        OpenFileDialog::setNextFileName(dataFile.fileName().toStdString());
        bool visibleAfterSignal = false;
        int endingSignal = 0;
        const int exitCode = RunMainWindow(
            [&] {
                FormParts parts;
                parts.query = std::make_unique<FailingLoginQuery>([&] {
                    std::raise(SIGTERM);
                    // The window keeps serving events while the server works: the signal arrives now.
                    QTRY_VERIFY(Form1->CloseHeld());
                    visibleAfterSignal = Form1->isVisible();
                });
                auto window = std::make_unique<TForm1>(std::move(parts));
                QMetaObject::invokeMethod(
                    window.get(),
                    [w = window.get()] {
                        w->Button1Click(w->Button1);
                        w->Button2Click(w->Button2);
                    },
                    Qt::QueuedConnection);
                return window;
            },
            &endingSignal);
        QCOMPARE(exitCode, 0);
        QVERIFY(visibleAfterSignal);
        QCOMPARE(endingSignal, SIGTERM);
        QCOMPARE(errorsShown(), std::vector<std::string>{"Login failed for user 'sa'."});

        const int idleExitCode = RunMainWindow(
            [] {
                auto window = std::make_unique<TForm1>();
                QMetaObject::invokeMethod(window.get(), [] { std::raise(SIGHUP); }, Qt::QueuedConnection);
                return window;
            },
            &endingSignal);
        QCOMPARE(idleExitCode, 0);
        QCOMPARE(endingSignal, SIGHUP);
        // Outside the window's life the signals have their earlier handlers again.
        struct sigaction after = {};
        sigaction(SIGTERM, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");  // -1: the window opens
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("login");
        const QString version = QString::fromStdString("Quenlor " + ProgramVersion() + "\n");
        QTest::newRow("none") << QStringList{"quenlor"} << -1 << "" << "" << "" << "";
        QTest::newRow("--version") << QStringList{"quenlor", "--version"} << 0 << version << "" << "" << "";
        QTest::newRow("-v") << QStringList{"quenlor", "-v"} << 0 << version << "" << "" << "";
        QTest::newRow("--help") << QStringList{"quenlor", "--help"} << 0 << "用法：quenlor [-S 服务器[,端口]] [-U 登录名]"
                                << "" << "" << "";
        QTest::newRow("-h beside an unknown option") << QStringList{"quenlor", "--x", "-h"} << 0 << "用法：" << ""
                                                     << "" << "";
        QTest::newRow("unknown option") << QStringList{"quenlor", "--geometry=1x1"} << -1 << "" << "" << "" << "";
        QTest::newRow("a file name") << QStringList{"quenlor", "sales_Data.mdf"} << -1 << "" << "" << "" << "";
        QTest::newRow("server and login") << QStringList{"quenlor", "--server", "127.0.0.1,41234", "--login", "演示"}
                                          << -1 << "" << "" << "127.0.0.1,41234" << "演示";
        QTest::newRow("-S and -U") << QStringList{"quenlor", "-S", "db1", "-U=sa"} << -1 << "" << "" << "db1" << "sa";
        QTest::newRow("a value missing") << QStringList{"quenlor", "-S"} << 2 << "" << "quenlor：命令行有误" << ""
                                         << "";
        for (const QStringList& password : {QStringList{"quenlor", "-P", "s3cret"},
                                            QStringList{"quenlor", "-S", "db1", "--password=s3cret"}}) {
            QTest::newRow(qPrintable(password.join(' '))) << password << 2 << "" << "quenlor：不从命令行读取密码" << ""
                                                          << "";
        }
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(QString, refusal);
        QFETCH(QString, server);
        QFETCH(QString, login);
        std::vector<std::string> argv;
        for (const QString& argument : arguments) argv.push_back(argument.toStdString());
        std::ostringstream out;
        std::ostringstream errors;
        const CommandLine line = ReadCommandLine(argv, out, errors);
        QCOMPARE(line.exitCode.value_or(-1), exitCode);
        QVERIFY2(QString::fromStdString(out.str()).startsWith(printed), out.str().c_str());
        QCOMPARE(out.str().empty(), printed.isEmpty());
        QVERIFY2(QString::fromStdString(errors.str()).startsWith(refusal), errors.str().c_str());
        QCOMPARE(errors.str().empty(), refusal.isEmpty());
        // A password given on the command line is never repeated.
        QVERIFY(errors.str().find("s3cret") == std::string::npos);
        QCOMPARE(QString::fromStdString(line.server), server);
        QCOMPARE(QString::fromStdString(line.login), login);
        QVERIFY(!ProgramVersion().empty());
    }

    void commandLineFillsTheConnectionFields() {
        showForm();
        form->sv_name->setText("earlier");
        form->FillConnectionFields("127.0.0.1,41234", "");
        QCOMPARE(form->sv_name->text(), QString("127.0.0.1,41234"));
        QCOMPARE(form->db_user->text(), QString());
        form->FillConnectionFields("", "demo");
        QCOMPARE(form->sv_name->text(), QString("127.0.0.1,41234"));
        QCOMPARE(form->db_user->text(), QString("demo"));
        QCOMPARE(form->db_pwd->text(), QString());
    }

    void qtTextsAreChinese() {
        QVERIFY(LoadChineseQtTexts(*qApp));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
    }

    void scrollBarsWhenSmallerAndControlsKeepTheirPlace() {
        showForm();
        const QPoint button2At = form->Button2->mapTo(form.get(), QPoint());
        QVERIFY(!form->horizontalScrollBar()->isVisible());
        QVERIFY(!form->verticalScrollBar()->isVisible());

        form->resize(form->size() + QSize(200, 150));
        QCOMPARE(form->Button2->mapTo(form.get(), QPoint()), button2At);

        form->resize(300, 200);
        QTRY_VERIFY(form->horizontalScrollBar()->isVisible());
        QVERIFY(form->verticalScrollBar()->isVisible());
        QCOMPARE(form->Button2->mapTo(form.get(), QPoint()), button2At);
    }

    void tabCycle_data() {
        QTest::addColumn<bool>("button2Enabled");
        QTest::addColumn<QStringList>("forward");
        QTest::newRow("Button2 enabled")
            << true << QStringList{"Button2", "db_name", "db_user", "sv_name", "db_pwd", "CheckBox1", "Button1"};
        QTest::newRow("Button2 disabled")
            << false << QStringList{"db_name", "db_user", "sv_name", "db_pwd", "CheckBox1", "Button1"};
    }

    void tabCycle() {
        QFETCH(bool, button2Enabled);
        QFETCH(QStringList, forward);
        showForm();
        form->Button2->setEnabled(button2Enabled);

        QStringList visited;
        for (int i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focusName();
        }
        QCOMPARE(visited, forward);

        QStringList backward;
        for (int i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << focusName();
        }
        QStringList expectedBackward(forward.rbegin() + 1, forward.rend());
        expectedBackward << "Button1";
        QCOMPARE(backward, expectedBackward);
    }

    void fieldSelectsAllWhenTabbedInto() {
        showForm();
        form->db_user->setText("sa");
        QTest::keyClick(form->Button1, Qt::Key_Tab);
        QTest::keyClick(form->Button2, Qt::Key_Tab);
        QTest::keyClick(form->db_name, Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("db_user"));
        QCOMPARE(form->db_user->selectedText(), QStringLiteral("sa"));
    }

    void keysOnAFocusedButtonClickIt_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter (Return)") << int(Qt::Key_Return);
        QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void keysOnAFocusedButtonClickIt() {
        QFETCH(int, key);
        showForm();
        OpenFileDialog::setNextFileName("/data/sales_Data.mdf");
        QTest::keyClick(form->Button1, Qt::Key(key));
        QCOMPARE(OpenFileDialog::testHook().offeredFileNames.size(), std::size_t{1});
        QCOMPARE(form->Edit1->text(), QStringLiteral("/data/sales_Data.mdf"));
    }

    void enterOrEscInAFieldRunsNothing() {
        showForm();
        OpenFileDialog::setNextFileName("/data/never_Data.mdf");
        form->db_name->setFocus();
        QTest::keyClicks(form->db_name, "sales");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(form->db_name, key);
        QVERIFY(form->isVisible());
        QCOMPARE(form->db_name->text(), QStringLiteral("sales"));
        QCOMPARE(OpenFileDialog::testHook().nextAnswers.size(), std::size_t{1});
        QVERIFY(form->Edit1->text().isEmpty());
        OpenFileDialog::testHook().nextAnswers.clear();
    }

    void passwordIsMaskedAndReadAsTyped() {
        showForm();
        form->db_pwd->setFocus();
        QTest::keyClicks(form->db_pwd, "p;w} x");
        QCOMPARE(form->front().Request("").password.Reveal(), std::string("p;w} x"));
        const QString shown = form->db_pwd->displayText();
        QCOMPARE(shown.size(), 6);
        QVERIFY(!shown.contains('p') && !shown.contains('w'));
        QCOMPARE(shown, QString(6, shown.at(0)));
    }

    // The request is the fields as typed; the run's texts reach the window's dialogs.
    void theFrontReadsTheFieldsAndShowsTheRunsTexts() {
        showForm();
        form->sv_name->setText(" srv\\inst ");
        form->db_user->setText("sa");
        form->db_name->setText("销售");
        QtWindowFront& front = form->front();
        const RunRequest request = front.Request("/data/x.mdf");
        QCOMPARE(request.dataFilePath, std::string("/data/x.mdf"));
        QCOMPARE(request.serverName, std::string(" srv\\inst "));
        QCOMPARE(request.login, std::string("sa"));
        QCOMPARE(request.databaseName, std::string("销售"));
        QVERIFY(request.plan == PlanReview::NotShown);
        QVERIFY(request.answeredYes.empty());
        front.FileChosen({"/data/x.mdf", "x", "数据文件"});
        QCOMPARE(form->Edit1->text(), QStringLiteral("/data/x.mdf"));
        QCOMPARE(form->db_name->text(), QStringLiteral("x"));
        QCOMPARE(form->FileLine->text(), QStringLiteral("数据文件"));
        front.Tell("文件已放回");
        front.RunEnded({RunOutcome::Untouched,
                        {{EndNotice::Kind::Information, "修复完成", {}, {}, true},
                         {EndNotice::Kind::Error, "登录失败", {}, {}, true},
                         {EndNotice::Kind::Result, "完成", "报告", "步骤", true}},
                        false});
        QCOMPARE(InformationDialog::testHook().texts(), std::vector<std::string>({"文件已放回", "修复完成", "完成"}));
        QCOMPARE(InformationDialog::testHook().results().size(), std::size_t{1});
        QCOMPARE(InformationDialog::testHook().results()[0].details, std::string("步骤"));
        QCOMPARE(errorsShown(), std::vector<std::string>{"登录失败."});
    }

    void button1ClickFillsTheFields_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("underscore") << "/data/sales_Data.MDF" << "sales";
        QTest::newRow("dot") << "/data/sales.mdf" << "sales";
        QTest::newRow("underscore after a dot") << "/data/my.shop_Data.mdf" << "my.shop";
        QTest::newRow("no name follows") << "/data/stock" << "";
        QTest::newRow("Chinese") << "/数据/销售_Data.mdf" << "销售";
        QTest::newRow("backslash is no separator") << "/srv/a\\b_Data.mdf" << "a\\b";
        QTest::newRow("long path") << "/" + QString(300, 'd') + "/x_Data.mdf" << "x";
    }

    void button1ClickFillsTheFields() {
        QFETCH(QString, path);
        QFETCH(QString, baseName);
        showForm();
        form->db_name->setText("typed");
        OpenFileDialog::setNextFileName(path.toStdString());
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->Edit1->text(), path);
        QCOMPARE(form->db_name->text(), baseName);
        QCOMPARE(form->OpenDialogFile->FileName(), path.toStdString());
        QVERIFY(errorsShown().empty());
        QVERIFY(InformationDialog::testHook().texts().empty());
    }

    void cancelAfterAChoiceChangesNothingAndTheNameIsOfferedAgain() {
        showForm();
        OpenFileDialog::setNextFileName("/data/sales_Data.mdf");
        OpenFileDialog::setNextCancel();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->db_name->setText("sales_restored");
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(form->Edit1->text(), QStringLiteral("/data/sales_Data.mdf"));
        QCOMPARE(form->db_name->text(), QStringLiteral("sales_restored"));
        QCOMPARE(form->OpenDialogFile->FileName(), std::string("/data/sales_Data.mdf"));
        QCOMPARE(OpenFileDialog::testHook().offeredFileNames,
                 std::vector<std::string>({"", "/data/sales_Data.mdf"}));
    }

    void choosingTheSameFileAgainProposesTheNameOverAnEdit() {
        showForm();
        OpenFileDialog::setNextFileName("/data/sales_Data.mdf");
        OpenFileDialog::setNextFileName("/data/sales_Data.mdf");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        form->db_name->setText("edited");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->db_name->text(), QStringLiteral("sales"));
    }

    void anErrorLeavingAHandlerIsShownAndTheProgramGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("general error") << 0 << "对象名无效";
        QTest::newRow("database error") << 1 << "Login failed!";
        QTest::newRow("run-time error") << 2 << "bad allocation.";
    }

    void anErrorLeavingAHandlerIsShownAndTheProgramGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        FormParts parts;
        parts.openDialog = std::make_unique<FailingOpenDialog>([kind] {
            if (kind == 0) throw Exception("对象名无效");
            if (kind == 1) throw DatabaseError("Login failed!");
            throw std::runtime_error("bad allocation");
        });
        showForm(std::move(parts));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTest::keyClick(form->Button1, Qt::Key_Space);
        const std::string expected = kind == 0 ? shown.toStdString() + "." : shown.toStdString();
        QCOMPARE(errorsShown(), std::vector<std::string>({expected, expected}));
        QVERIFY(form->isVisible());
        QCOMPARE(focusName(), QStringLiteral("Button1"));
    }

    void closingTheWindowEndsTheLoop() {
        const int exitCode = RunMainWindow([] {
            auto window = std::make_unique<TForm1>();
            QMetaObject::invokeMethod(window.get(), &QWidget::close, Qt::QueuedConnection);
            return window;
        });
        QCOMPARE(exitCode, 0);
        QCOMPARE(Form1, nullptr);
    }

    void anErrorCreatingTheWindowEndsTheProgramBeforeItIsShown() {
        ApplicationErrorTestHook().setAnswering(true);
        const std::string message =
            "Error creating object.  Please verify that the Microsoft Data Access Components 2.1 (or later) have "
            "been properly installed";
        const int exitCode = RunMainWindow([&]() -> std::unique_ptr<TForm1> { throw Exception(message); });
        QCOMPARE(exitCode, 1);
        QCOMPARE(Form1, nullptr);
        for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
        QCOMPARE(ApplicationErrorTestHook().texts(),
                 std::vector<std::string>({"模块 gui_main_window_test 中发生异常 quenlor::Exception。\n" + message +
                                           "."}));
        ApplicationErrorTestHook().setAnswering(false);
    }
};

}  // namespace quenlor

QTEST_MAIN(quenlor::MainWindowTest)
#include "main_window_test.moc"
