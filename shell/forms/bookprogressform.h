// The window shown while an older book is brought forward at start-up, or a
// backup is restored from the settings page: what it does (the backup's
// copy and compression in bytes of the book's size, the backup file's
// unpacking and check, each upgrade step by name), with a bar. It has no
// close button: the work cannot be stopped halfway. Its texts are shown
// whole: the window is as wide as its heading and grows for a longer stage
// text, up to the screen's width, past which the text wraps.
#pragma once

#include "data/datamodule.h"
#include "shell/forms/baseform.h"

class QLabel;
class QProgressBar;

namespace orvo::forms {

class BookProgressForm : public BaseForm {
    Q_OBJECT
public:
    explicit BookProgressForm(QWidget* parent = nullptr);
    // Shows one report: the heading of its work, its text, and the bar at
    // its share of its stage (bytes done of the book's size, or the steps
    // begun before this one; moving to and fro while a check runs).
    void showProgress(const BookProgress& progress);

private:
    // Widens the window for texts that do not fit it (never narrows it, so
    // it does not jump while the bytes count up) and fits its height.
    void fitText();

    QLabel* heading_ = nullptr;
    QLabel* stage_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace orvo::forms
