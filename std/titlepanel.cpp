/*
 * Paints a panel in layers and passes its mouse events on as signals. The setters store their
 * value and cause a repaint, where paintEvent draws the frame, the picture, the caption and last
 * whatever the listeners of painted add. DrawPicture stands apart from the class so that
 * ImageButton can use it too.
 */
#include "std/titlepanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo::ui {

void DrawPicture(QPainter& painter, const QRect& area, const QPixmap& picture, TitlePanel::BGMode mode) {
    if (picture.isNull() || area.isEmpty()) return;
    switch (mode) {
        case TitlePanel::BGMode::None: break;
        case TitlePanel::BGMode::Center: {
            // Size in logical pixels: a 64 pixel wide picture with a device pixel ratio of 2
            // counts as 32.
            const QSize size = picture.deviceIndependentSize().toSize();
            // The picture is not scaled; one 32 wide in an area 20 wide starts 6 to the left of
            // it.
            painter.drawPixmap(area.x() + (area.width() - size.width()) / 2,
                               area.y() + (area.height() - size.height()) / 2, picture);
            break;
        }
        case TitlePanel::BGMode::Stretch: painter.drawPixmap(area, picture); break;
        case TitlePanel::BGMode::Tile: painter.drawTiledPixmap(area, picture); break;
    }
}

TitlePanel::TitlePanel(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(false);
    setBevelOuter(Bevel::None);
}

void TitlePanel::setBackground(const QPixmap& picture) {
    background_ = picture;
    update();
}

void TitlePanel::setBGMode(BGMode mode) {
    bgMode_ = mode;
    update();
}

void TitlePanel::setBevelOuter(Bevel bevel) {
    bevel_ = bevel;
    switch (bevel) {
        case Bevel::None: setFrameStyle(QFrame::NoFrame); break;
        case Bevel::Lowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
        case Bevel::Raised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    }
}

void TitlePanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TitlePanel::setShowCaption(bool show) {
    showCaption_ = show;
    update();
}

void TitlePanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Created after the base call, since QFrame paints with its own painter and a widget takes one
    // at a time.
    QPainter painter(this);
    const QRect area = contentsRect();
    DrawPicture(painter, area, background_, bgMode_);
    if (showCaption_ && !caption_.isEmpty()) painter.drawText(area, Qt::AlignCenter, caption_);
    // The painter ends with this method, so listeners must draw during the signal and not keep it.
    emit painted(painter, area);
}

void TitlePanel::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked(event);
    // The base handler calls mousePressEvent, so a double click raises doubleClicked and then
    // mousePressed.
    QFrame::mouseDoubleClickEvent(event);
}

void TitlePanel::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
    // Accepting keeps the press from going on to the parent widget, and coming after the signal it
    // overrides a slot's ignore().
    event->accept();
}

void TitlePanel::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event);
    event->accept();
}

void TitlePanel::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event);
    event->accept();
}

}  // namespace orvo::ui
