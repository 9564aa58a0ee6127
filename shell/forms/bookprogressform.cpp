/*
 * Shows the progress of a book upgrade or data restore in a small form without title buttons. The
 * constructor stacks a heading, a stage text and a bar below the title strip; each showProgress
 * call then rewrites both texts, refits the window to them and sets the bar. The form keeps no
 * progress of its own, so every call must carry the complete state.
 */
#include "shell/forms/bookprogressform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "std/imagebutton.h"

namespace orvo::forms {

namespace {

constexpr int kBarSteps = 1000;
constexpr int kMinimumWidth = 460;
constexpr int kMinimumHeight = 140;
constexpr int kSideMargin = 24;

QString HeadingOf(BookProgress::Work work) {
    return work == BookProgress::Work::Restore ? QStringLiteral("正在恢复数据，请稍候，不要关闭程序...")
                                               : QStringLiteral("正在把账簿升级到本程序的数据版本，请稍候，不要关闭程序...");
}

// The widest a window may be on the screen it is shown on.
int ScreenWidth(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Nine tenths of the available width, such as 1728 of 1920; 1024 stands in when there is no
    // screen at all.
    return screen ? screen->availableGeometry().width() * 9 / 10 : 1024;
}

}  // namespace

BookProgressForm::BookProgressForm(QWidget* parent) : BaseForm(parent) {
    setWindowTitle(QStringLiteral("账簿升级"));
    setTitleDoubleClickEnabled(false);
    minButton()->hide();
    maxButton()->hide();
    closeButton()->hide();
    auto* column = new QVBoxLayout(this);
    // The title strip is not part of this layout, so the top margin has to clear its height.
    column->setContentsMargins(kSideMargin, titleHeight() + 12, kSideMargin, 18);
    column->setSpacing(8);
    heading_ = new QLabel(HeadingOf(BookProgress::Work::Upgrade), this);
    heading_->setObjectName("lbl_heading");
    heading_->setWordWrap(true);
    stage_ = new QLabel(this);
    stage_->setObjectName("lbl_stage");
    stage_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("pb_progress");
    bar_->setRange(0, kBarSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    column->addWidget(heading_);
    column->addWidget(stage_);
    column->addWidget(bar_);
    column->addStretch(1);
    // Has to come before fitText, which takes the current width as its lower limit.
    setFixedSize(kMinimumWidth, kMinimumHeight);
    fitText();
}

void BookProgressForm::showProgress(const BookProgress& progress) {
    const bool restore = progress.work == BookProgress::Work::Restore;
    setWindowTitle(restore ? QStringLiteral("数据恢复") : QStringLiteral("账簿升级"));
    heading_->setText(HeadingOf(progress.work));
    stage_->setText(QString::fromStdString(BookProgressText(progress)));
    fitText();
    // A check has no measure of its own: the bar moves to and fro.
    if (progress.stage == BookProgress::Stage::Check) {
        bar_->setRange(0, 0);
        return;
    }
    // Needed on every call, since an earlier check may have left the range at 0 to 0.
    bar_->setRange(0, kBarSteps);
    std::uint64_t done = progress.done;
    // A step is shown as begun: the bar stands at the steps before it.
    if (progress.stage == BookProgress::Stage::Step && done > 0) --done;
    if (progress.stage == BookProgress::Stage::Finished) done = progress.total;
    // An empty total shows a full bar and avoids dividing by zero. Otherwise done is capped at
    // total, so the value stays within 0 to 1000: beginning step 3 of 10 counts 2 finished steps
    // and gives 200.
    const int value = progress.total == 0 ? kBarSteps
                                          : static_cast<int>(std::min<std::uint64_t>(done, progress.total) *
                                                             kBarSteps / progress.total);
    bar_->setValue(value);
}

// The width only ever grows, so the window does not jump narrower between stages; the height
// follows the text both ways, down to its minimum.
void BookProgressForm::fitText() {
    // Each text on one line where the screen allows it.
    const auto lineWidth = [](const QLabel* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() + 2;
    };
    const int wanted = std::max(lineWidth(heading_), lineWidth(stage_)) + 2 * kSideMargin;
    // Text wanting more than the screen's limit gets the limit and wraps.
    const int width = std::max(this->width(), std::min(wanted, ScreenWidth(*this)));
    // The height the wrapped texts take at that width.
    QLayout* column = layout();
    // Wrapped labels get taller as they get narrower, so the height must be asked for at the new
    // width.
    const int height = std::max(kMinimumHeight, column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                                            : column->totalSizeHint().height());
    if (width != this->width() || height != this->height()) setFixedSize(width, height);
}

}  // namespace orvo::forms
