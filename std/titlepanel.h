// The panel that forms the title strip of every native form and the client
// area of the main window: a container with an optional background picture
// (centred, stretched or tiled), an optional bevel and caption, and the
// mouse and paint notifications the forms hook into.
#pragma once

#include <QFrame>
#include <QPixmap>

class QPainter;

namespace orvo::ui {

class TitlePanel : public QFrame {
    Q_OBJECT
public:
    enum class BGMode { None, Center, Stretch, Tile };
    enum class Bevel { None, Lowered, Raised };

    explicit TitlePanel(QWidget* parent = nullptr);

    void setBackground(const QPixmap& picture);
    const QPixmap& background() const { return background_; }
    void setBGMode(BGMode mode);
    BGMode bgMode() const { return bgMode_; }

    void setBevelOuter(Bevel bevel);
    Bevel bevelOuter() const { return bevel_; }
    // The caption drawn centred when ShowCaption is on.
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setShowCaption(bool show);
    bool showCaption() const { return showCaption_; }
    // Kept for the forms' designs: a locked panel is not replaced by a
    // dropped control; it changes nothing at run time.
    void setLocked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }

signals:
    void doubleClicked(QMouseEvent* event);
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    // Raised on every paint, after the background, with the panel's canvas.
    void painted(QPainter& canvas, const QRect& clientRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap background_;
    BGMode bgMode_ = BGMode::Center;
    Bevel bevel_ = Bevel::None;
    QString caption_;
    bool showCaption_ = false;
    bool locked_ = false;
};

// Draws a picture over a rectangle in one of the background modes.
void DrawPicture(QPainter& painter, const QRect& area, const QPixmap& picture, TitlePanel::BGMode mode);

}  // namespace orvo::ui
