// The three dialogs, the last-resort box and the rules of their texts.

#include "platform/qt/application_error_box.h"
#include "platform/qt/application_title.h"
#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/open_file_dialog.h"
#include "platform/qt/question_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>

namespace quenlor {

// Builds the application's message boxes and its open dialog, reads their widgets back, and runs
// some of them modally while a queued action plays the user. Qt Test calls the private slots as
// tests, initTestCase first, and runs a slot once per row of the slot that has its name plus
// _data. Create is enough where a dialog only has to be inspected. Ask, Execute and an unanswered
// Show block until the dialog closes, so whenModalOpens has to be called before them. The
// answering mode set through testHook outlives the object that shows the text, so it carries over
// from one test to the next.
class DialogsTest : public QObject {
    Q_OBJECT

private:
    // Runs action inside the event loop of the modal dialog that the next call opens.
    static void whenModalOpens(std::function<void(QWidget*)> action) {
        // The queued connection only posts the action, and it runs once an event loop turns, which
        // here is the one the modal dialog starts. That is also why activeModalWidget is asked
        // inside the lambda: at the time of posting there is no dialog yet. A direct call would
        // hand the action a null widget.
        QMetaObject::invokeMethod(
            qApp, [action] { action(QApplication::activeModalWidget()); }, Qt::QueuedConnection);
    }

private slots:
    // Qt's file dialog keeps its history in the user's settings: a test's go elsewhere.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The rows fit one boundary in character order: a last character up to U+002E, the full stop
    // itself, stays as it is, and one from U+002F, the slash, upwards gets a full stop. So "a-" is
    // unchanged while "a/" becomes "a/.", and the ideographic full stop counts as an ordinary
    // character. Empty text stays empty.
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Login failed" << "Login failed.";
        QTest::newRow("digit") << "Error 5" << "Error 5.";
        QTest::newRow("colon") << "Path:" << "Path:.";
        QTest::newRow("Chinese character") << "登录失败" << "登录失败.";
        QTest::newRow("ideographic full stop") << "失败。" << "失败。.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("closing parenthesis") << "(x)" << "(x)";
        QTest::newRow("hyphen-minus") << "a-" << "a-";
        QTest::newRow("slash") << "a/" << "a/.";
        QTest::newRow("space") << "a " << "a ";
        QTest::newRow("line break") << "a\n" << "a\n";
        QTest::newRow("empty") << "" << "";
    }

    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(WithFullStop(message.toStdString())), shown);

        // In answering mode Show returns without a user and its text can be read back from the
        // hook. The comparison expects exactly one text per row, so the record must not carry over
        // from the row before.
        ErrorDisplay::testHook().setAnswering(true);
        ErrorDisplay().Show(message.toStdString());
        QCOMPARE(ErrorDisplay::testHook().texts(), std::vector<std::string>{shown.toStdString()});
        ErrorDisplay::testHook().setAnswering(false);
    }

    // The title is the part after the last slash, cut at its first full stop, with everything
    // after the first letter in lower case: MdfFix.Setup.exe gives MdfFix, then Mdffix. The first
    // letter is not raised, so quenlor stays as it is, and a name that starts with a full stop
    // leaves an empty title.
    void applicationTitle_data() {
        QTest::addColumn<QString>("programPath");
        QTest::addColumn<QString>("title");
        QTest::newRow("extension") << "/opt/tools/RepairTool.EXE" << "Repairtool";
        QTest::newRow("first full stop") << "/opt/tools/MdfFix.Setup.exe" << "Mdffix";
        QTest::newRow("no full stop") << "/usr/bin/QUENLOR" << "Quenlor";
        QTest::newRow("first letter keeps its case") << "/usr/bin/quenlor" << "quenlor";
        QTest::newRow("no folder") << "ABC.x" << "Abc";
        QTest::newRow("dot in a folder") << "/opt/v1.2/Tool" << "Tool";
        QTest::newRow("backslash is no separator") << "/opt/A\\B.exe" << "A\\b";
        QTest::newRow("non-ASCII") << "/opt/ÄRGER.bin" << "Ärger";
        QTest::newRow("starts with a full stop") << "/opt/.hidden" << "";
    }

    void applicationTitle() {
        QFETCH(QString, programPath);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFromPath(programPath), title);
    }

    // A tab fills up to the next multiple of eight and a line break restarts the count. In the
    // last row the tab after abcdefgh stands at column 8 and becomes eight spaces, while the one
    // after ab stands at column 2 and becomes six.
    void tabsExpandToEightColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("leading") << "\tx" << "        x";
        QTest::newRow("inside") << "abc\tx" << "abc     x";
        QTest::newRow("each line anew") << "abcdefgh\t\nab\tx" << "abcdefgh        \nab      x";
    }

    void tabsExpandToEightColumns() {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(ExpandTabs(text), expanded);
    }

    void informationDialogShowsTheTextAsGiven() {
        const QString text = "修复完成";
        const auto dialog = InformationDialog::Create(text, "Quenlor");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Quenlor"));
        QVERIFY(dialog->isModal());
        // findChildren searches the whole tree of children, so an icon held in a label of its own
        // would raise the count to two.
        const auto labels = dialog->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);  // the text only: no icon
        QCOMPARE(labels.first()->text(), text);
        const auto buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("确定"));
        QVERIFY(buttons.first()->isDefault());

        // The dialog is not shown in this test, so Create itself has to size and centre it. The
        // available geometry leaves out panels and task bars.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(dialog->geometry().center(), screen.center());
    }

    // The end of a run: the text, the report's place under it, and the report as details that
    // open on demand and can be selected but not edited.
    void resultDialogCarriesTheDetails() {
        const QString details = "Quenlor 修复报告\n\n数据库：sales\n";
        const auto box = InformationDialog::CreateResult("修复完成", "运行报告已保存到：/srv/a.txt", details, "Quenlor");
        QCOMPARE(box->windowTitle(), QStringLiteral("Quenlor"));
        QCOMPARE(box->text(), QStringLiteral("修复完成"));
        QCOMPARE(box->informativeText(), QStringLiteral("运行报告已保存到：/srv/a.txt"));
        QCOMPARE(box->detailedText(), details);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("确定"));
        // Esc and Enter lead to the same button, so both simply close the box.
        QCOMPARE(box->escapeButton(), box->defaultButton());
        box->show();
        // findChild also finds hidden widgets, so the details need not be unfolded first.
        auto* edit = box->findChild<QTextEdit*>();
        QVERIFY(edit);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->toPlainText(), details);
        QVERIFY(edit->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void questionDefaultsToNo() {
        const auto box = QuestionDialog::Create("要停止吗？", "Quenlor");
        QCOMPARE(box->windowTitle(), QStringLiteral("Quenlor"));
        QCOMPARE(box->text(), QStringLiteral("要停止吗？"));
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("否"));
        // Esc must mean no as well, so that yes takes a deliberate choice.
        QCOMPARE(box->escapeButton(), box->defaultButton());
        QCOMPARE(box->buttons().size(), 2);

        // Enter alone answers no; a click on 是 answers yes.
        whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
        QVERIFY(!QuestionDialog::Ask("要停止吗？"));
        // The button is looked up by its object name, not its caption, so QuestionDialog has to
        // keep the name "yes".
        whenModalOpens([](QWidget* modal) { modal->findChild<QPushButton*>("yes")->click(); });
        QVERIFY(QuestionDialog::Ask("要停止吗？"));
    }

    void informationDialogWrapsAtHalfTheScreen() {
        const QString words = QString("数据文件现在位于 ").repeated(200);
        const auto dialog = InformationDialog::Create(words, "Quenlor");
        auto* label = dialog->findChild<QLabel*>();
        const int halfScreen = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
        QVERIFY(label->wordWrap());
        QVERIFY(label->width() <= halfScreen);
        // The lower bound keeps the label from wrapping too early: it may fall short of half the
        // screen by less than one phrase. With a half of 960 and a phrase 130 wide, the width must
        // lie from 831 to 960.
        QVERIFY(label->width() > halfScreen - label->fontMetrics().horizontalAdvance(QString("数据文件现在位于 ")));
        QVERIFY(label->height() > 3 * label->fontMetrics().height());
    }

    void informationDialogCloses_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Enter") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("its button") << 2;
        QTest::newRow("close box") << 3;
    }

    void informationDialogCloses() {
        QFETCH(int, way);
        const auto dialog = InformationDialog::Create("请先选择文件", "Quenlor");
        dialog->show();
        // The dialog is opened with show, not modally, so the test keeps control and has to wait
        // until the window is active before it sends keys.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        switch (way) {
            case 0: QTest::keyClick(dialog.get(), Qt::Key_Return); break;
            case 1: QTest::keyClick(dialog.get(), Qt::Key_Escape); break;
            case 2: QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton); break;
            case 3: dialog->close(); break;
        }
        QVERIFY(!dialog->isVisible());
    }

    void informationDialogShowReturnsWhenClosed() {
        // Show must open a real dialog here, otherwise the queued action would have none to close.
        InformationDialog::testHook().setAnswering(false);
        whenModalOpens([](QWidget* dialog) {
            QVERIFY(dialog);
            // Show expands tabs before it builds the dialog: the tab at column 1 becomes seven
            // spaces.
            QCOMPARE(dialog->findChild<QLabel*>()->text(), QStringLiteral("a       b"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // No check follows, because returning at all is the result: Show comes back only after the
        // action has closed the dialog.
        InformationDialog().Show("a\tb");
    }

    void errorDisplayIsTheStandardBoxWithTheStopIcon() {
        const auto box = ErrorDisplay::Create("登录失败.", "Quenlor");
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), QStringLiteral("Quenlor"));
        QCOMPARE(box->text(), QStringLiteral("登录失败."));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }

    void lastResortBox() {
        // The message gets its full stop by the same rule as other errors: "no driver" gains one,
        // "x!" below does not. The test does not pass the module name in, so the expected
        // gui_dialogs_test has to match what CreateApplicationErrorBox finds for itself.
        const auto box = CreateApplicationErrorBox(std::runtime_error("no driver"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), QStringLiteral("应用程序错误"));
        QCOMPARE(box->text(), QStringLiteral("模块 gui_dialogs_test 中发生异常 std::runtime_error。\nno driver."));
        QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(ApplicationErrorText("quenlor::DatabaseError", "quenlor", "x!"),
                 QStringLiteral("模块 quenlor 中发生异常 quenlor::DatabaseError。\nx!"));
    }

    void openDialogSettings() {
        OpenFileDialog openDialog;
        const auto dialog = openDialog.Create();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // AnyFile lets a name be accepted that does not exist, which openDialogRoundTrip relies
        // on. Qt's own dialog, asked for in the next check, is what gives that test a fileNameEdit
        // to type into.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
        QVERIFY(dialog->defaultSuffix().isEmpty());
        QCOMPARE(dialog->nameFilters(), QStringList({"All Files (*)"}));
        QVERIFY(dialog->isSizeGripEnabled());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open"));
        QCOMPARE(openDialog.FileName(), std::string());
    }

    // The dialog is centred across and has a third of the spare height above it, counted from the
    // screen's own corner. On the second monitor x is 1920 + (1280 - 600) / 2 = 2260 and y is
    // (1024 - 424) / 3 = 200. A dialog larger than the screen is not clamped: (600 - 630) / 3
    // gives -10.
    void openDialogPlacement_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QSize(820, 480) << QPoint(550, 200);
        QTest::newRow("second monitor") << QRect(1920, 0, 1280, 1024) << QSize(600, 424) << QPoint(2260, 200);
        QTest::newRow("taller than the screen") << QRect(0, 0, 800, 600) << QSize(900, 630) << QPoint(-50, -10);
    }

    void openDialogPlacement() {
        QFETCH(QRect, screen);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        QCOMPARE(OpenFileDialog::PlacementFor(screen, size), placed);
    }

    // The real dialog: a typed name that does not exist comes back as a full path; a cancel
    // keeps it; the dialog offers it again.
    void openDialogRoundTrip() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // filePath only joins the names; nothing is created on disk.
        const QString missing = QDir(folder.path()).filePath("missing_Data.mdf");
        OpenFileDialog openDialog;

        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText("missing_Data.mdf");
            // QFileDialog declares accept as protected, so the call goes through QDialog, where it
            // is public. Being virtual, it still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(openDialog.Execute());
        QCOMPARE(QString::fromStdString(openDialog.FileName()), missing);

        QString offered;
        whenModalOpens([&](QWidget* modal) {
            // The field offers the bare file name, although FileName holds the full path. The text
            // is copied out here because the dialog is open only while Execute runs.
            offered = modal->findChild<QLineEdit*>("fileNameEdit")->text();
            static_cast<QDialog*>(modal)->reject();
        });
        QVERIFY(!openDialog.Execute());
        QCOMPARE(offered, QStringLiteral("missing_Data.mdf"));
        QCOMPARE(QString::fromStdString(openDialog.FileName()), missing);
    }
};

}  // namespace quenlor

// Creates the QApplication that the widgets need and runs the slots. As the Q_OBJECT class is
// defined in a source file, its generated moc code has to be included below it.
QTEST_MAIN(quenlor::DialogsTest)
#include "dialogs_test.moc"
