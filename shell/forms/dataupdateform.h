// The progress window of the data upgrade: a line of text and a bar.
#pragma once

#include "shell/forms/baseform.h"

class QProgressBar;

namespace orvo::forms {

class DataUpdateForm : public BaseForm {
    Q_OBJECT
public:
    explicit DataUpdateForm(QWidget* parent = nullptr);
    void setProgress(int done, int total);
    QProgressBar* progressBar() const { return bar_; }

private:
    QProgressBar* bar_ = nullptr;
};

}  // namespace orvo::forms
