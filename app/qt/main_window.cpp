// The Qt main window TForm1: built from the form's table, with its click handlers.

#include "app/qt/main_window.h"

#include "app/form_controls.h"

#include "app/qt/click_button.h"
#include "platform/window_placement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStringList>

#include <limits>
#include <map>
#include <utility>

namespace quenlor {

TForm1* Form1 = nullptr;

namespace {

// The Qt faces after the form's own, for a system that lacks it.
const QStringList kWindowFontFaces = {QString::fromUtf8(form::kWindowFontFace.data()), "Liberation Sans",
                                      "DejaVu Sans"};
// The notes' faces: Chinese ones for a Chinese run, the interface's for an English one.
QStringList NoteFontFaces() {
    if (RunLanguage() == Language::English)
        return {QString::fromUtf8(form::kNoteFontFace.data()), "Liberation Sans", "DejaVu Sans"};
    return {QString::fromUtf8(form::kNoteFontFace.data()),
            "SimSun",
            "NSimSun",
            "WenQuanYi Zen Hei",
            "Noto Sans CJK SC",
            "Noto Serif CJK SC",
            "AR PL UMing CN",
            "Droid Sans Fallback"};
}

QString TextOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
    parts.CompleteWithDefaults();
    return parts;
}

TForm1::TForm1(FormParts parts, QWidget* parent) : QScrollArea(parent), FormShell(parts), scale_(ScreenScale()) {
    setWindowTitle(TextOf(form::kTitle));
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

    setFont(FontOf(kWindowFontFaces, scaled(form::PixelsOf(form::Font::Window))));

    clientArea_ = new QWidget;
    clientArea_->setObjectName("clientArea");
    clientArea_->setFocusPolicy(Qt::NoFocus);
    clientArea_->resize(scaled(form::kControlsExtent.width), scaled(form::kControlsExtent.height));
    createControls();

    // A substitute face may draw a label taller than the original: the scrolled extent covers it.
    const QRect used = clientArea_->childrenRect();
    clientArea_->resize(clientArea_->size().expandedTo(QSize(used.right() + 1, used.bottom() + 1)));
    setWidget(clientArea_);

    const auto tabOrder = form::TabOrder();
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        QWidget::setTabOrder(clientArea_->findChild<QWidget*>(TextOf(tabOrder[i])),
                             clientArea_->findChild<QWidget*>(TextOf(tabOrder[i + 1])));
    Button1->setFocus(Qt::OtherFocusReason);

    WireFront([this](std::shared_ptr<WaitPolicy> wait, const FrontClock& clock) {
        return std::make_unique<QtWindowFront>(*this, *information_, *errors_, std::move(wait), clock);
    });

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

void TForm1::AfterRun() {
    // Disabling the button moved the focus on to db_name, selecting its text: the next key
    // would replace the database name.
    Button2->setFocus(Qt::OtherFocusReason);
    for (QLineEdit* field : {sv_name, db_user, db_pwd, db_name}) field->deselect();

    if (closeAfterRun_) close();
}

void TForm1::TerminationRequested() {
    if (RepairRunning()) {
        closeAfterRun_ = true;
        return;
    }
    close();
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

// Every control of the form's table, in its order: a later control lies on top of an earlier one.
void TForm1::createControls() {
    const QStringList noteFaces = NoteFontFaces();
    const QFont fonts[] = {FontOf(kWindowFontFaces, scaled(form::PixelsOf(form::Font::Window))),
                           FontOf(noteFaces, scaled(form::PixelsOf(form::Font::Note))),
                           FontOf(noteFaces, scaled(form::PixelsOf(form::Font::Large)))};
    std::map<std::string_view, QWidget*> made;
    for (const form::Control& control : form::kControls) {
        QWidget* parent = control.parent.empty() ? clientArea_ : made.at(control.parent);
        const QString text = TextOf(control.text);
        QWidget* widget = nullptr;
        switch (control.kind) {
        case form::Kind::Label:
        case form::Kind::TextLine: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            widget = label;
            break;
        }
        case form::Kind::Button: widget = new ClickButton(text, parent); break;
        case form::Kind::Field:
        case form::Kind::PasswordField:
        case form::Kind::PathField: {
            auto* field = new QLineEdit(parent);
            field->setMaxLength(std::numeric_limits<int>::max());
            if (control.kind == form::Kind::PasswordField) field->setEchoMode(QLineEdit::Password);
            if (control.kind == form::Kind::PathField) {
                field->setReadOnly(true);
                field->setEnabled(false);
            }
            widget = field;
            break;
        }
        case form::Kind::CheckBox: {
            auto* box = new QCheckBox(text, parent);
            box->setChecked(true);
            widget = box;
            break;
        }
        case form::Kind::GroupBox: widget = new QGroupBox(text, parent); break;
        case form::Kind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            bar->hide();
            widget = bar;
            break;
        }
        }
        widget->setObjectName(TextOf(control.name));
        widget->setFont(fonts[static_cast<int>(control.font)]);
        if (control.kind == form::Kind::Label) {
            placeLabel(static_cast<QLabel*>(widget), control.left, control.top);
        } else {
            place(widget, control.left, control.top, control.width, control.height);
        }
        made.emplace(control.name, widget);
    }
    TakeFrom([&made](std::string_view name) { return made.at(name); });
}

QSize TForm1::outerSize() const {
    return {scaled(form::kOuterSize.width), scaled(form::kOuterSize.height)};
}

// The window opens at its own place when it fits there on the screen it opens on; otherwise it
// moves the least needed to fit.
void TForm1::placeOnScreen() {
    const QPoint position(form::kWindowPosition.x, form::kWindowPosition.y);
    const QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(position);
        return;
    }
    const QRect area = screen->availableGeometry();
    const ScreenPoint place = PlaceOnScreen({position.x(), position.y()}, outerSize().width(),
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
