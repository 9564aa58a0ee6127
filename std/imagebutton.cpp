/*
 * Turns mouse and key events into a state and draws the button from it. The mouse handlers go
 * through setState, which asks for a repaint when the state changes, and paintEvent then takes its
 * picture from currentPicture. A click comes from a left release inside the button or from a key,
 * and the key path leaves the state alone.
 */
#include "std/imagebutton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "std/titlepanel.h"

namespace orvo::ui {

ImageButton::ImageButton(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ImageButton::setPictures(const QPixmap& normal, const QPixmap& hover, const QPixmap& down) {
    normal_ = normal;
    hover_ = hover;
    down_ = down;
    update();
}

void ImageButton::setFallbackText(const QString& text) {
    fallbackText_ = text;
    update();
}

QPixmap ImageButton::currentPicture() const {
    // With a hover picture but no down picture, a pressed button shows the hover one.
    if (state_ == State::Down && !down_.isNull()) return down_;
    if (state_ != State::Normal && !hover_.isNull()) return hover_;
    return normal_;
}

void ImageButton::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap picture = currentPicture();
    if (!picture.isNull()) {
        DrawPicture(painter, rect(), picture, TitlePanel::BGMode::Center);
        return;
    }
    // Plain drawing: a frame that darkens with the state, and the text.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state_ == State::Down ? QColor(190, 200, 215)
                        : state_ == State::Hover ? QColor(220, 228, 240)
                                                 : QColor(240, 240, 240);
    painter.setPen(QColor(150, 160, 175));
    painter.setBrush(fill);
    // The half pixel inset centres the one pixel pen on the edge pixels, so the outline is not cut
    // off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, fallbackText_);
}

void ImageButton::enterEvent(QEnterEvent*) { setState(State::Hover); }

void ImageButton::leaveEvent(QEvent*) { setState(State::Normal); }

// QWidget passes a double click on to this handler, so the second press shows Down too and its
// release clicks again.
void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) setState(State::Down);
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The pressed widget keeps receiving the mouse, so the release may lie outside: at (90, 10) on
    // an 80 by 24 button it gives Normal and no click.
    const bool inside = rect().contains(event->position().toPoint());
    setState(inside ? State::Hover : State::Normal);
    // Emitted after the state has settled, so a slot finds Hover and not Down.
    if (inside) emit clicked();
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace orvo::ui
