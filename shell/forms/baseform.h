// The borderless form every native window of the program derives from: no
// system frame, a title strip of its own (a TitlePanel) with minimise,
// maximise and close picture buttons at its right end, dragging by the
// strip, and maximise and restore within the screen's available area, so a
// maximised form leaves the task bar visible.
//
// Pictures come from the img/ folder of the program's folder. A missing
// picture leaves a plainly drawn button or background: a form never fails
// for a picture. A form without its background picture draws a plain band
// across its top instead, with the form's title in it.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QLabel;

namespace orvo::ui {
class ImageButton;
class TitlePanel;
}  // namespace orvo::ui

namespace orvo::forms {

class BaseForm : public QDialog {
    Q_OBJECT
public:
    explicit BaseForm(QWidget* parent = nullptr);
    ~BaseForm() override;

    ui::TitlePanel* titlePanel() const { return title_; }
    ui::ImageButton* minButton() const { return min_; }
    ui::ImageButton* maxButton() const { return max_; }
    ui::ImageButton* closeButton() const { return close_; }

    // The picture painted stretched over the whole form.
    void setFormBackground(const QPixmap& picture);
    const QPixmap& formBackground() const { return background_; }
    void setTitleHeight(int height);
    int titleHeight() const { return titleHeight_; }
    // The height of the band drawn without a background picture: the title
    // strip's unless set (a form whose picture has a header sets its height).
    void setPlainBandHeight(int height);
    int plainBandHeight() const { return bandHeight_ > 0 ? bandHeight_ : titleHeight_; }
    static QColor plainBandColour();

    // Normal -> maximised over the available screen area -> normal; a
    // minimised form is left alone.
    void ChangeWindowStat();
    bool isFormMaximised() const { return maximised_; }
    // Whether a double click on the title strip maximises and restores.
    void setTitleDoubleClickEnabled(bool on) { titleDoubleClick_ = on; }

    // A picture of the program's img/ folder; null when it cannot be read.
    static QPixmap LoadPicture(const QString& name);
    // Loads a picture file into an image label; false (the label unchanged)
    // when it cannot be read.
    static bool LoadPicFromFile(QLabel* image, const QString& file);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void titlePressed(QMouseEvent* event);
    void titleMoved(QMouseEvent* event);
    void layoutTitle();

    ui::TitlePanel* title_ = nullptr;
    ui::ImageButton* min_ = nullptr;
    ui::ImageButton* max_ = nullptr;
    ui::ImageButton* close_ = nullptr;
    QPixmap background_;
    int titleHeight_ = 25;
    int bandHeight_ = 0;
    bool maximised_ = false;
    bool titleDoubleClick_ = true;
    QRect normalGeometry_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

// Draws a captcha of `count` letters into the image label (count x 30 by 50
// pixels, scaled into the label) and answers the letters.
QString MakeCap(int count, QLabel* image);

}  // namespace orvo::forms
