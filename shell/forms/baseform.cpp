/*
 * Builds a frameless dialog that draws and runs its own title strip. The constructor creates the
 * strip and its buttons and connects their signals; from then on clicks, double clicks and drags
 * arrive as signals, while resize and show events lead back to layoutTitle. Maximising is tracked
 * in maximised_ and normalGeometry_ rather than in Qt's window state, and dragging consults the
 * same flag. Painting shows either the background picture or a plain band with the title. MakeCap
 * stands apart and draws a captcha picture into a label.
 */
#include "shell/forms/baseform.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>

#include "base/program/login.h"
#include "common/appdir.h"
#include "std/imagebutton.h"
#include "std/titlepanel.h"

namespace orvo::forms {

namespace {

ui::ImageButton* titleButton(QWidget* parent, const QString& normal, const QString& hover, const QString& glyph) {
    auto* button = new ui::ImageButton(parent);
    button->setFixedSize(25, 25);
    button->setPictures(BaseForm::LoadPicture(normal), BaseForm::LoadPicture(hover));
    button->setFallbackText(glyph);
    return button;
}

}  // namespace

QPixmap BaseForm::LoadPicture(const QString& name) {
    const auto path = ProgramDir() / "img" / name.toStdString();
    QPixmap picture;
    picture.load(QString::fromStdString(path.string()));
    return picture;
}

bool BaseForm::LoadPicFromFile(QLabel* image, const QString& file) {
    QPixmap picture;
    // The label is tested first, so a null label returns before any file is read.
    if (!image || !picture.load(file)) return false;
    image->setPixmap(picture);
    image->update();
    return true;
}

BaseForm::BaseForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    // paintEvent treats this exact title as "no title set", so the two texts must stay the same.
    setWindowTitle("frm_Base");
    resize(444, 277);

    title_ = new ui::TitlePanel(this);
    title_->setObjectName("orv_Title");
    title_->setBevelOuter(ui::TitlePanel::Bevel::None);
    title_->setBGMode(ui::TitlePanel::BGMode::Center);
    min_ = titleButton(title_, "appMin.png", "appMin_MouseOn.png", QStringLiteral("–"));
    min_->setObjectName("img_Min");
    max_ = titleButton(title_, "appMax.png", "appMax_MouseOn.png", QStringLiteral("□"));
    max_->setObjectName("img_Max");
    close_ = titleButton(title_, "Close_MouseLeave.png", "Close_MouseOn.png", QStringLiteral("×"));
    close_->setObjectName("img_Close");
    auto* row = new QHBoxLayout(title_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch takes all spare width and so keeps the buttons at the right end.
    row->addStretch(1);
    row->addWidget(min_);
    row->addWidget(max_);
    row->addWidget(close_);

    connect(close_, &ui::ImageButton::clicked, this, &QDialog::reject);
    connect(max_, &ui::ImageButton::clicked, this, &BaseForm::ChangeWindowStat);
    connect(min_, &ui::ImageButton::clicked, this, &QWidget::showMinimized);
    // The flag is read at each double click, so a derived form can change it after this
    // constructor has run.
    connect(title_, &ui::TitlePanel::doubleClicked, this, [this](QMouseEvent*) {
        if (titleDoubleClick_) ChangeWindowStat();
    });
    connect(title_, &ui::TitlePanel::mousePressed, this, &BaseForm::titlePressed);
    connect(title_, &ui::TitlePanel::mouseMoved, this, &BaseForm::titleMoved);
    connect(title_, &ui::TitlePanel::mouseReleased, this, [this](QMouseEvent*) { dragging_ = false; });
    layoutTitle();
}

BaseForm::~BaseForm() = default;

void BaseForm::setFormBackground(const QPixmap& picture) {
    background_ = picture;
    update();
}

void BaseForm::setTitleHeight(int height) {
    titleHeight_ = height;
    layoutTitle();
}

// The strip belongs to no layout, so its width has to be set again whenever the form's changes.
// Raising it keeps it above child widgets that a derived form creates later.
void BaseForm::layoutTitle() {
    title_->setGeometry(0, 0, width(), titleHeight_);
    title_->raise();
}

// Toggles between the two geometries. Without a screen it returns before touching any state, so
// maximised_ and normalGeometry_ always change together on the way up.
void BaseForm::ChangeWindowStat() {
    if (isMinimized()) return;
    if (maximised_) {
        maximised_ = false;
        setGeometry(normalGeometry_);
        return;
    }
    const QScreen* where = screen();
    if (!where) return;
    // Must be read before setGeometry below replaces it, or restoring would have no size to return
    // to.
    normalGeometry_ = geometry();
    maximised_ = true;
    setGeometry(where->availableGeometry());
}

void BaseForm::titlePressed(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || maximised_) return;
    // The window system moves the window where it can; elsewhere the form
    // follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // Reached only when the system move did not start. The offset from the frame's corner stays
    // fixed for the whole drag: a press at (150, 110) on a form at (100, 100) keeps (50, 10), so
    // moving the mouse to (170, 130) puts the form at (120, 120).
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void BaseForm::titleMoved(QMouseEvent* event) {
    // The button state is checked again, so a drag whose release never arrived does not go on
    // moving the form.
    if (!dragging_ || maximised_ || !(event->buttons() & Qt::LeftButton)) return;
    move(event->globalPosition().toPoint() - dragOffset_);
}

void BaseForm::setPlainBandHeight(int height) {
    bandHeight_ = height;
    update();
}

QColor BaseForm::plainBandColour() { return QColor(0x2b, 0x57, 0x97); }

void BaseForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The plain band shows the title.
    if (event->type() == QEvent::WindowTitleChange) update();
}

void BaseForm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    if (!background_.isNull()) {
        // The picture covers the whole form and ends the painting here, so neither band nor title
        // is drawn over it.
        painter.drawPixmap(rect(), background_);
        return;
    }
    const QRect band(0, 0, width(), plainBandHeight());
    painter.fillRect(band, plainBandColour());
    const QString title = windowTitle() == QLatin1String("frm_Base") ? QString() : windowTitle();
    if (title.isEmpty()) return;
    QFont font = painter.font();
    font.setBold(true);
    // A tall band holds a larger title, centred; the title strip's, at the left.
    const bool tall = band.height() > 2 * titleHeight_;
    // With the default strip of 25, a band of 100 exceeds 50 and gets letters 25 pixels high,
    // while a band of exactly 50 keeps the normal font size.
    if (tall) font.setPixelSize(band.height() / 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(12, 0, -12, 0), (tall ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter), title);
}

void BaseForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutTitle();
}

void BaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    layoutTitle();
}

// The letters are returned even when image is null; the caller needs them to compare with what the
// user types.
QString MakeCap(int count, QLabel* image) {
    const QString text = QString::fromStdString(MakeCaptchaText(count));
    auto* random = QRandomGenerator::global();
    QStringList fonts = QFontDatabase::families();
    // Limits the random choice to the first 15 families; an empty list leaves the painter's own
    // font in use.
    if (fonts.size() > 15) fonts = fonts.mid(0, 15);

    // At least one letter's width is used, so a count of zero still gives a valid pixmap. Four
    // letters give 120 by 50.
    QPixmap picture(std::max(count, 1) * 30, 50);
    picture.fill(Qt::white);
    {
        // The enclosing block ends the painter before setMask, which must not be called on a
        // pixmap still being painted.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        int x = 0;
        for (int i = 0; i < text.size(); ++i) {
            QFont font = painter.font();
            if (!fonts.isEmpty()) font.setFamily(fonts.at(random->bounded(static_cast<int>(fonts.size()))));
            font.setPixelSize(18 + random->bounded(5));
            font.setBold(random->bounded(2) == 1);
            painter.setFont(font);
            // Each channel is 0, 64, 128 or 192, so the pen is never the white that is masked out
            // below.
            painter.setPen(QColor(random->bounded(4) * 64, random->bounded(4) * 64, random->bounded(4) * 64));
            if (i > 0) x += random->bounded(5);
            const int y = random->bounded(5);
            const QString letter = text.mid(i, 1);
            // A y of at most 4 plus the height of 46 stays within the picture's 50 pixels.
            painter.drawText(QRect(x, y, 30, 46), Qt::AlignLeft | Qt::AlignTop, letter);
            x += QFontMetrics(font).horizontalAdvance(letter) + 8;
        }
    }
    // White pixels become transparent, so the label's own background shows between the letters.
    picture.setMask(picture.createMaskFromColor(Qt::white));
    if (image) {
        image->setScaledContents(true);
        image->setPixmap(picture);
    }
    return text;
}

}  // namespace orvo::forms
