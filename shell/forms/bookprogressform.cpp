#include "shell/forms/bookprogressform.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "std/imagebutton.h"

namespace orvo::forms {

namespace {

constexpr int kBarSteps = 1000;

}  // namespace

BookProgressForm::BookProgressForm(QWidget* parent) : BaseForm(parent) {
    setWindowTitle(QStringLiteral("账簿升级"));
    setFixedSize(460, 140);
    setTitleDoubleClickEnabled(false);
    minButton()->hide();
    maxButton()->hide();
    closeButton()->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, titleHeight() + 12, 24, 18);
    column->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("正在把账簿升级到本程序的数据版本，请稍候，不要关闭程序..."), this);
    heading->setObjectName("lbl_heading");
    stage_ = new QLabel(this);
    stage_->setObjectName("lbl_stage");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("pb_progress");
    bar_->setRange(0, kBarSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    column->addWidget(heading);
    column->addWidget(stage_);
    column->addWidget(bar_);
}

void BookProgressForm::showProgress(const BookProgress& progress) {
    stage_->setText(QString::fromStdString(BookProgressText(progress)));
    std::uint64_t done = progress.done;
    // A step is shown as begun: the bar stands at the steps before it.
    if (progress.stage == BookProgress::Stage::Step && done > 0) --done;
    if (progress.stage == BookProgress::Stage::Finished) done = progress.total;
    const int value = progress.total == 0 ? kBarSteps
                                          : static_cast<int>(std::min<std::uint64_t>(done, progress.total) *
                                                             kBarSteps / progress.total);
    bar_->setValue(value);
}

}  // namespace orvo::forms
