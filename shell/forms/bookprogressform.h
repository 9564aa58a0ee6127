// The window shown while an older book is brought forward at start-up,
// before any other window: the backup's copy and compression of the book
// (bytes done of its size) and then each upgrade step by name, with a bar.
// It has no close button: the work cannot be stopped halfway.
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
    // Shows one report: its text, and the bar at its share of its stage
    // (bytes done of the book's size, or the steps begun before this one).
    void showProgress(const BookProgress& progress);

private:
    QLabel* stage_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace orvo::forms
