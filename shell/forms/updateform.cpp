/*
 * Builds a two-page upgrade dialog and runs the update from it. The constructor reads the settings
 * from the shared data module, prepares the query and fills env_ with callbacks; runUpdate()
 * passes both to update::RunUpdate and shows the outcome. The run happens inside the button's
 * click handler, so the pump callback lets the window repaint and take clicks meanwhile. Such a
 * click can re-enter this object, and the running_ and cancelled_ flags connect those nested calls
 * with the run in progress.
 */
#include "shell/forms/updateform.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QStackedWidget>

#include "base/module/orvo_global.h"
#include "common/appdir.h"
#include "common/ui_services.h"
#include "common/util.h"
#include "data/datamodule.h"
#include "std/imagebutton.h"
#include "std/titlepanel.h"

namespace orvo::forms {

namespace {

// The parent owns the label. No layout manages these pages, so adjustSize() has to fit the label
// to its text.
QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, bool red = false) {
    auto* label = new QLabel(text, parent);
    if (red) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(p);
    }
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

UpdateForm::UpdateForm(QWidget* parent) : BaseForm(parent) {
    setWindowTitle(QString());
    setFixedSize(507, 254);
    setTitleHeight(42);
    setTitleDoubleClickEnabled(false);
    minButton()->hide();
    maxButton()->hide();
    const QPixmap x = LoadPicture("x.png");
    if (!x.isNull()) closeButton()->setPictures(x, x);
    auto* title = new QLabel(QStringLiteral("产品升级"), titlePanel());
    title->setObjectName("lbl_title");
    title->move(12, 13);
    title->adjustSize();
    setFormBackground(LoadPicture("bj.png"));

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("pgc_update");
    // The 42 pixels of the title strip are left free: 254 - 42 = 212.
    pages_->setGeometry(0, 42, 507, 212);

    auto* confirm = new QWidget(pages_);
    confirm->setObjectName("ts_confirm");
    AddLabel(confirm, QStringLiteral("软件序号："), 40, 30);
    productId_ = new QLineEdit(confirm);
    productId_->setObjectName("edt_productID");
    productId_->setReadOnly(true);
    productId_->setGeometry(120, 26, 320, 22);
    AddLabel(confirm, QStringLiteral("提示："), 40, 70, true);
    AddLabel(confirm, QStringLiteral("产品升级需要连接网络，请首先连接网络然后点击升级按钮！"), 90, 70);
    AddLabel(confirm, QStringLiteral("升级完成后程序会自动重启，请在升级前先关闭所有单据页面！"), 90, 92);
    update_ = new ui::ImageButton(confirm);
    update_->setObjectName("img_Update");
    update_->setPictures(LoadPicture("btn_sj.png"), LoadPicture("btn_sj_a.png"), LoadPicture("btn_sj_avstrr.png"));
    update_->setFallbackText(QStringLiteral("升级"));
    update_->setGeometry(200, 140, 107, 36);
    pages_->addWidget(confirm);

    auto* download = new QWidget(pages_);
    download->setObjectName("ts_download");
    AddLabel(download, QStringLiteral("下载进度："), 40, 30);
    pb1_ = new QProgressBar(download);
    pb1_->setObjectName("pb1");
    pb1_->setGeometry(120, 28, 320, 18);
    // The range is 0 to 1 because QProgressBar shows a moving busy indicator when minimum and
    // maximum are both 0.
    pb1_->setRange(0, 1);
    pb1_->setValue(0);
    AddLabel(download, QStringLiteral("提示："), 40, 70, true);
    AddLabel(download, QStringLiteral("升级程序正在下载升级包，请稍候。"), 90, 70);
    cancel_ = new ui::ImageButton(download);
    cancel_->setObjectName("img_Complate");
    cancel_->setPictures(LoadPicture("btn_qx.png"), LoadPicture("btn_qx_a.png"), LoadPicture("btn_qx_avstrr.png"));
    cancel_->setFallbackText(QStringLiteral("取消"));
    cancel_->setGeometry(200, 140, 107, 36);
    pages_->addWidget(download);
    pages_->setCurrentIndex(0);

    // An existing module is kept, since other code shares it; the calls below dereference the
    // pointer.
    if (!ORVO_BaseDB) ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    update::LoadSettings(*ORVO_BaseDB, env_);
    // The query is made once, here. A later setQuery() changes the run but not the number shown in
    // productId_.
    query_ = update::MakeQuery(ORVO_BaseDB->GetConfigValue("SoftID"), GetFileVersion(""),
                               update::EnabledFunctionIds(*ORVO_BaseDB));
    productId_->setText(QString::fromStdString(query_.productId));
    env_.programDir = ProgramDir();
    // Each call spends at most about 5 ms on pending events, so the download is hardly held up.
    env_.pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
    env_.downloadStarting = [this] {
        pb1_->setRange(0, 1);
        pb1_->setValue(0);
        pages_->setCurrentIndex(1);
    };
    // With a total of 10485760 bytes the maximum is 10240, and 5242880 received bytes put the bar
    // at 5120, the middle. The value is capped because QProgressBar ignores one outside its range.
    env_.progress = [this](std::int64_t received, std::int64_t total) {
        // The bar counts kilobytes so large installers stay within int.
        const int max = static_cast<int>(std::max<std::int64_t>(total / 1024, 1));
        if (pb1_->maximum() != max) pb1_->setMaximum(max);
        pb1_->setValue(static_cast<int>(std::min<std::int64_t>(received / 1024, max)));
    };
    env_.cancelled = [this] { return cancelled_; };
    // exit() only asks the event loop to end and then returns, so the rest of runUpdate() still
    // executes.
    env_.quit = [] { QCoreApplication::exit(0); };

    connect(update_, &ui::ImageButton::clicked, this, &UpdateForm::runUpdate);
    connect(cancel_, &ui::ImageButton::clicked, this, &UpdateForm::cancelDownload);
    connect(closeButton(), &ui::ImageButton::clicked, this, &UpdateForm::cancelDownload);
}

void UpdateForm::runUpdate() {
    // Pumped events, or a direct call, could start a second run inside the first.
    if (running_) return;
    running_ = true;
    // Otherwise a cancel from before would end the new run too.
    cancelled_ = false;
    update_->setEnabled(false);
    outcome_ = update::RunUpdate(query_, env_);
    const update::Message message = update::OutcomeMessage(outcome_);
    if (!message.text.empty())
        Ui().ShowMessage(message.text, message.caption,
                         message.error ? UiServices::Icon::Error : UiServices::Icon::Information);
    if (outcome_ == update::Outcome::Cancelled) pages_->setCurrentIndex(0);
    update_->setEnabled(true);
    running_ = false;
}

// The flag is set before the form closes, and the run sees it through env_.cancelled. When the
// click arrived through the pump, runUpdate() is still on the stack, so the form must outlive it.
void UpdateForm::cancelDownload() {
    cancelled_ = true;
    reject();
}

}  // namespace orvo::forms
