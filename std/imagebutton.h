// A picture that works as a button: its normal picture, another while the
// mouse is over it and another while it is pressed. A picture that could not
// be loaded leaves the button drawn plainly with its fallback text, so a
// missing file never breaks a form.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace orvo::ui {

class ImageButton : public QWidget {
    Q_OBJECT
public:
    enum class State { Normal, Hover, Down };

    explicit ImageButton(QWidget* parent = nullptr);

    // Pictures of the three states; a null picture falls back to the normal
    // one, a null normal picture to the plain drawing.
    void setPictures(const QPixmap& normal, const QPixmap& hover = {}, const QPixmap& down = {});
    void setFallbackText(const QString& text);
    QString fallbackText() const { return fallbackText_; }
    State state() const { return state_; }
    // The picture drawn now (null when the button is drawn plainly).
    QPixmap currentPicture() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setState(State state);
    QPixmap normal_, hover_, down_;
    QString fallbackText_;
    State state_ = State::Normal;
};

}  // namespace orvo::ui
