#include "app/qt/main_window.h"

#include "app/qt/click_button.h"
#include "platform/odbc/odbc_query.h"
#include "platform/posix/posix_file_system.h"
#include "platform/handler_boundary.h"
#include "platform/responsive_file_system.h"
#include "platform/responsive_query.h"
#include "platform/window_placement.h"
#include "repair/data_file_choice.h"
#include "repair/repair_procedure.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStringList>

#include <limits>
#include <utility>

namespace quenlor {

TForm1* Form1 = nullptr;

namespace {

// The window at 96 dots per inch.
constexpr QPoint kWindowPosition(806, 295);
// One row more than the original window's, for the safety copy and the status line, and one
// under Edit1 for the line about the chosen file: the controls below Edit1 move down by it.
constexpr int kAddedRow = 28;
constexpr int kFileRow = 20;
constexpr QSize kOuterSize(589, 376 + kAddedRow + kFileRow);
constexpr QSize kControlsExtent(561, 325 + kAddedRow + kFileRow);
constexpr auto kCloseNoticeTime = std::chrono::seconds(4);

constexpr int kWindowFontPixels = 11;
constexpr int kNoteFontPixels = 13;
constexpr int kLargeFontPixels = 16;

const QStringList kWindowFontFaces = {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"};
const QStringList kNoteFontFaces = {"宋体", "SimSun", "NSimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
                                    "Noto Serif CJK SC", "AR PL UMing CN", "Droid Sans Fallback"};

const char* const kCreditLine = "Quenlor: 从主数据文件恢复丢失日志的 SQL Server 数据库";

QFont FontOf(const QStringList& faces, int pixels) {
    QFont font;
    font.setFamilies(faces);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

double ScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
}

}  // namespace

FormParts DefaultFormParts() {
    FormParts parts;
    CompleteWithDefaults(parts);
    return parts;
}

void CompleteWithDefaults(FormParts& parts) {
    if (!parts.openDialog) parts.openDialog = std::make_unique<OpenFileDialog>();
    if (!parts.information) parts.information = std::make_unique<InformationDialog>();
    if (!parts.errors) parts.errors = std::make_unique<ErrorDisplay>();
    if (!parts.query) parts.query = std::make_unique<ResponsiveQuery>(std::make_unique<OdbcQuery>());
    if (!parts.fileSystem) parts.fileSystem = std::make_unique<PosixFileSystem>();
}

TForm1::TForm1(FormParts parts, QWidget* parent) : QScrollArea(parent), scale_(ScreenScale()) {
    CompleteWithDefaults(parts);
    OpenDialogFile = std::move(parts.openDialog);
    information_ = std::move(parts.information);
    errors_ = std::move(parts.errors);
    ADOQuery1 = std::move(parts.query);
    fileSystem_ = std::move(parts.fileSystem);

    setWindowTitle(QStringLiteral("Quenlor"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);

    const QFont windowFont = FontOf(kWindowFontFaces, scaled(kWindowFontPixels));
    const QFont noteFont = FontOf(kNoteFontFaces, scaled(kNoteFontPixels));
    const QFont largeFont = FontOf(kNoteFontFaces, scaled(kLargeFontPixels));
    setFont(windowFont);

    clientArea_ = new QWidget;
    clientArea_->setObjectName("clientArea");
    clientArea_->setFocusPolicy(Qt::NoFocus);
    clientArea_->resize(scaled(kControlsExtent.width()), scaled(kControlsExtent.height()));

    // In creation order: a later control lies on top of an earlier one.
    Label5 = new QLabel(QString::fromUtf8(kCreditLine), clientArea_);
    Label5->setFont(noteFont);
    placeLabel(Label5, 24, 312 + kAddedRow + kFileRow);

    Button1 = new ClickButton(QStringLiteral("打开MDF文件"), clientArea_);
    Button1->setFont(noteFont);
    place(Button1, 440, 14, 113, 25);

    Edit1 = createField(clientArea_, 16, 16, 409, 21);
    Edit1->setReadOnly(true);
    Edit1->setEnabled(false);

    FileLine = new QLabel(clientArea_);
    FileLine->setFont(noteFont);
    FileLine->setTextFormat(Qt::PlainText);
    place(FileLine, 16, 42, 545, 17);

    Button2 = new ClickButton(QStringLiteral("点击修复"), clientArea_);
    Button2->setFont(largeFont);
    place(Button2, 192, 160 + kFileRow, 185, 33);

    GroupBox1 = new QGroupBox(QStringLiteral("填写参数"), clientArea_);
    GroupBox1->setFont(windowFont);
    place(GroupBox1, 24, 48 + kFileRow, 537, 105);

    Label1 = new QLabel(QStringLiteral("服务器名称"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("用户名"), GroupBox1);
    Label4 = new QLabel(QStringLiteral("数据库名称"), GroupBox1);
    Label3 = new QLabel(QStringLiteral("密码"), GroupBox1);
    for (QLabel* label : {Label1, Label2, Label4, Label3}) label->setFont(noteFont);
    placeLabel(Label1, 16, 34);
    placeLabel(Label2, 16, 66);
    placeLabel(Label4, 272, 34);
    placeLabel(Label3, 272, 66);

    db_name = createField(GroupBox1, 368, 32, 137, 21);
    db_user = createField(GroupBox1, 112, 64, 137, 21);
    sv_name = createField(GroupBox1, 112, 32, 137, 21);
    db_pwd = createField(GroupBox1, 368, 64, 137, 21);
    db_pwd->setEchoMode(QLineEdit::Password);

    CheckBox1 = new QCheckBox(QString::fromUtf8("修复前复制数据文件（推荐）"), clientArea_);
    CheckBox1->setFont(noteFont);
    CheckBox1->setChecked(true);
    place(CheckBox1, 24, 200 + kFileRow, 200, 21);

    StatusLine = new QLabel(clientArea_);
    StatusLine->setFont(noteFont);
    StatusLine->setTextFormat(Qt::PlainText);
    place(StatusLine, 232, 200 + kFileRow, 329, 21);

    ProgressBar1 = new QProgressBar(clientArea_);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 385, 170 + kFileRow, 168, 14);
    ProgressBar1->hide();

    GroupBox2 = new QGroupBox(QStringLiteral("软件说明"), clientArea_);
    GroupBox2->setFont(noteFont);
    place(GroupBox2, 24, 200 + kAddedRow + kFileRow, 537, 105);

    Label6 = new QLabel(QStringLiteral("1.使用软件前,请备份数据,使用本软件导致的数据丢失则由使用者自行承担后果。"), GroupBox2);
    Label7 = new QLabel(QStringLiteral("2.请慎重使用"), GroupBox2);
    Label8 = new QLabel(QStringLiteral("软件可以附加无日志、日志损坏、并对其进行修复,当中可能会造成记录丢失"), GroupBox2);
    placeLabel(Label6, 8, 24);
    placeLabel(Label7, 8, 48);
    placeLabel(Label8, 8, 72);

    const std::pair<QWidget*, const char*> names[] = {
        {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label4, "Label4"},
        {Label5, "Label5"}, {Label6, "Label6"}, {Label7, "Label7"}, {Label8, "Label8"},
        {Button1, "Button1"}, {Button2, "Button2"}, {Edit1, "Edit1"}, {sv_name, "sv_name"},
        {db_name, "db_name"}, {db_user, "db_user"}, {db_pwd, "db_pwd"}, {GroupBox1, "GroupBox1"},
        {GroupBox2, "GroupBox2"}, {CheckBox1, "CheckBox1"}, {StatusLine, "StatusLine"},
        {ProgressBar1, "ProgressBar1"}, {FileLine, "FileLine"}};
    for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));

    // A substitute face may draw a label taller than the original: the scrolled extent covers it.
    const QRect used = clientArea_->childrenRect();
    clientArea_->resize(clientArea_->size().expandedTo(QSize(used.right() + 1, used.bottom() + 1)));
    setWidget(clientArea_);

    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, db_name);
    QWidget::setTabOrder(db_name, db_user);
    QWidget::setTabOrder(db_user, sv_name);
    QWidget::setTabOrder(sv_name, db_pwd);
    QWidget::setTabOrder(db_pwd, CheckBox1);
    Button1->setFocus(Qt::OtherFocusReason);

    // The runs' waits for the server and for the safety copy let clicks through to Button2 while it
    // offers the stop, and say why a close request goes unanswered.
    waitPolicy_ = std::make_shared<WaitPolicy>();
    waitPolicy_->closeRefused = [this] { CloseRefused(); };
    if (auto* responsive = dynamic_cast<ResponsiveQuery*>(ADOQuery1.get())) responsive->SetWaitPolicy(waitPolicy_);
    fileSystem_ = std::make_unique<ResponsiveFileSystem>(std::move(fileSystem_), waitPolicy_);

    services_ = std::make_unique<QtWindowServices>(
        WindowControls{Edit1, sv_name, db_user, db_pwd, db_name, Button2, OpenDialogFile.get(), information_.get(),
                       errors_.get(), CheckBox1, StatusLine, ProgressBar1, waitPolicy_, FileLine});

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });

    // Without a window manager there is no frame: the window itself has the outer size. A window
    // manager's frame, once known, is taken off again (fitOuterSize).
    resize(outerSize());
    placeOnScreen();
}

TForm1::~TForm1() = default;

void TForm1::FillConnectionFields(const std::string& server, const std::string& login) {
    if (!server.empty()) sv_name->setText(QString::fromStdString(server));
    if (!login.empty()) db_user->setText(QString::fromStdString(login));
}

void TForm1::Button1Click(QObject*) {
    handle([this] { ChooseDataFile(*services_, *fileSystem_); });
}

void TForm1::Button2Click(QObject*) {
    // During a run, Button2 is clickable only while it offers to stop the repair checks.
    if (repairRunning_) {
        handle([this] { services_->RequestStop(); });
        return;
    }
    repairRunning_ = true;
    handle([this] { RunRepair(*services_, *ADOQuery1, *fileSystem_, SourceDir); });
    repairRunning_ = false;

    // Disabling the button moved the focus on to db_name, selecting its text: the next key
    // would replace the database name.
    Button2->setFocus(Qt::OtherFocusReason);
    for (QLineEdit* field : {sv_name, db_user, db_pwd, db_name}) field->deselect();

    if (closeAfterRun_) close();
}

void TForm1::TerminationRequested() {
    if (repairRunning_) {
        closeAfterRun_ = true;
        return;
    }
    close();
}

void TForm1::CloseRefused() {
    services_->ShowNotice(std::string(RepairText::kStatusCloseRefused), kCloseNoticeTime);
}

template <typename Work>
void TForm1::handle(Work&& work) {
    RunAtHandlerBoundary(*errors_, std::forward<Work>(work));
}

int TForm1::scaled(int pixels) const {
    return qRound(pixels * scale_);
}

void TForm1::place(QWidget* control, int left, int top, int width, int height) const {
    control->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
}

void TForm1::placeLabel(QLabel* label, int left, int top) const {
    label->setWordWrap(false);
    label->move(scaled(left), scaled(top));
    label->adjustSize();
}

QLineEdit* TForm1::createField(QWidget* parent, int left, int top, int width, int height) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(std::numeric_limits<int>::max());
    place(field, left, top, width, height);
    return field;
}

QSize TForm1::outerSize() const {
    return {scaled(kOuterSize.width()), scaled(kOuterSize.height())};
}

// The window opens at its own place when it fits there on the screen it opens on; otherwise it
// moves the least needed to fit.
void TForm1::placeOnScreen() {
    const QScreen* screen = QGuiApplication::screenAt(kWindowPosition);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(kWindowPosition);
        return;
    }
    const QRect area = screen->availableGeometry();
    const ScreenPoint place = PlaceOnScreen({kWindowPosition.x(), kWindowPosition.y()}, outerSize().width(),
                                            outerSize().height(), {area.x(), area.y(), area.width(), area.height()});
    move(place.x, place.y);
}

// Once the window manager has framed the window, its outer size is set to the given one.
void TForm1::moveEvent(QMoveEvent* event) {
    QScrollArea::moveEvent(event);
    if (!outerSizeFitted_) fitOuterSize();
}

void TForm1::fitOuterSize() {
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull()) return;
    outerSizeFitted_ = true;
    resize(outerSize().shrunkBy(frame));
}

}  // namespace quenlor
