/*
 * Builds a fixed-size window without title buttons, holding a wait text and a bar that the upgrade
 * run moves through setProgress.
 */
#include "shell/forms/dataupdateform.h"

#include <QLabel>
#include <QProgressBar>

#include "std/imagebutton.h"
#include "std/titlepanel.h"

namespace orvo::forms {

DataUpdateForm::DataUpdateForm(QWidget* parent) : BaseForm(parent) {
    setWindowTitle(QString());
    setFixedSize(343, 121);
    setTitleDoubleClickEnabled(false);
    minButton()->hide();
    maxButton()->hide();
    closeButton()->hide();
    auto* text = new QLabel(QStringLiteral("数据升级中请稍候..."), this);
    text->setObjectName("lbl_wait");
    text->move(115, 41);
    text->adjustSize();
    bar_ = new QProgressBar(this);
    bar_->setObjectName("pb_progress");
    bar_->setGeometry(53, 64, 237, 17);
    bar_->setRange(0, 2);
    bar_->setValue(0);
    bar_->setTextVisible(false);
}

void DataUpdateForm::setProgress(int done, int total) {
    // The maximum goes first because the value is clamped to it. A total of 0 becomes 1, as Qt
    // draws a 0 to 0 range as busy.
    bar_->setMaximum(std::max(total, 1));
    bar_->setValue(std::clamp(done, 0, bar_->maximum()));
}

}  // namespace orvo::forms
