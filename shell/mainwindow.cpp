/*
 * Builds the frameless main window: a title strip drawn by the program above one web view, whose
 * pages come from the html folder through a URL scheme of the program's own. The constructor makes
 * profile, scheme handler and bridge script first, then the page on that profile, then starts the
 * cost thread, registers the restart, database and restore handlers and queues the start page.
 * BridgePage keeps the main frame on that scheme and replaces script dialogs when no screen is
 * visible. The destructor takes the handlers out first and deletes the view before the profile.
 * Operator switch and restart after a restore both end in switchOperator.
 */
#include "shell/mainwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

#include "base/module/orvo_global.h"
#include "base/program/cost_thread.h"
#include "base/program/maintenance_hooks.h"
#include "common/log.h"
#include "common/ui_services.h"
#include "common/util.h"
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/forms/forms.h"
#include "std/imagebutton.h"
#include "std/titlepanel.h"

namespace orvo::shell {

namespace fs = std::filesystem;

namespace {

constexpr int kClientWidth = 960;
constexpr int kClientHeight = 720;
constexpr int kTitleHeight = 25;
const QColor kLightGrey(216, 216, 216);

// QColor::name() gives the #rrggbb form a style sheet expects: kLightGrey (216, 216, 216) becomes
// #d8d8d8.
QString LinkStyle(const QColor& colour) {
    return QStringLiteral("QLabel { color: %1; font-family: '宋体'; font-size: 12px; }").arg(colour.name());
}

// A missing or unreadable file gives a null pixmap and no error. makeTitleBar tests for that, and
// TitleButton supplies a text to fall back on.
QPixmap Picture(const fs::path& programDir, const char* name) {
    return QPixmap(QString::fromStdString((programDir / "img" / name).string()));
}

// The "切换" link: light grey, white while the mouse is over it.
class SwitchLink : public QLabel {
public:
    // The class declares no signal of its own, so the click goes to the function stored here.
    SwitchLink(QWidget* parent, std::function<void()> onClick)
        : QLabel(QStringLiteral("切换"), parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(LinkStyle(kLightGrey));
    }

protected:
    void enterEvent(QEnterEvent*) override { setStyleSheet(LinkStyle(Qt::white)); }
    void leaveEvent(QEvent*) override { setStyleSheet(LinkStyle(kLightGrey)); }
    // Acts on release, not on press. Qt sends the release to the label that took the press even
    // when the mouse has left it, so the rect test lets the user cancel by dragging away.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
    }

private:
    // Called without a test, so it must hold a function; an empty one would throw.
    std::function<void()> onClick_;
};

// The button is 25 pixels square to fill the height of the strip (kTitleHeight); change both
// together. The parent owns it.
ui::ImageButton* TitleButton(QWidget* parent, const fs::path& programDir, const char* normal, const char* hover,
                             const QString& glyph) {
    auto* button = new ui::ImageButton(parent);
    button->setFixedSize(25, 25);
    button->setPictures(Picture(programDir, normal), Picture(programDir, hover));
    button->setFallbackText(glyph);
    return button;
}

}  // namespace

// ------------------------------------------------------------ keys

bool ReloadKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // These three event types are all QKeyEvent, which makes the cast valid. Modifiers are not
    // looked at, so Ctrl+F5 and Shift+F5 are swallowed as well. Returning true ends the delivery
    // of the event.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------ page

BridgePage::BridgePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

// Only the main frame is held to our scheme; a navigation inside a sub-frame goes straight to Qt's
// own decision. A refused address is logged and the current page stays.
bool BridgePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame && url.scheme() != QLatin1String(kPageScheme)) {
        TLog::Warn("主窗口只显示本程序的页面，未打开：" + url.toDisplayString().toStdString());
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

// A modal box with no screen to show it on would wait for a click that cannot come, so the text
// goes to the log and the script runs on.
void BridgePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    if (HasVisibleScreen()) return QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    TLog::Warn("页面提示：" + msg.toStdString());
}

// Without a screen the answer is no, so a script that asks before it acts takes its cancel branch.
bool BridgePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    if (HasVisibleScreen()) return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
    TLog::Warn("页面询问（无屏幕，按否处理）：" + msg.toStdString());
    return false;
}

// Returning false counts as cancelled: the script gets null, not the default value, and result
// stays untouched.
bool BridgePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result) {
    if (HasVisibleScreen()) return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    return false;
}

void BridgePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                          int lineNumber, const QString& sourceID) {
    // Only errors reach the log, but the signal below goes out for messages of every level.
    if (level == ErrorMessageLevel)
        TLog::Warn("页面脚本错误：" + message.toStdString() + "（" + sourceID.toStdString() + "：" +
                   std::to_string(lineNumber) + "）");
    emit consoleMessage(static_cast<int>(level), message, lineNumber, sourceID);
}

// ------------------------------------------------------------ window

MainWindow::MainWindow(const fs::path& programDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), startPage_(programDir / "html" / "views" / "p00.html") {
    setWindowTitle(QStringLiteral("沃岚账本"));

    // Pages live in memory only: no disk cache, no stored cookies.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    handler_ = new PageSchemeHandler(programDir / "html", this);
    // The profile does not own the handler. The handler is a child of the window, so it is deleted
    // only after the destructor has deleted the profile that uses it.
    profile_->installUrlSchemeHandler(kPageScheme, handler_);
    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("orvo-bridge"));
    bridge.setSourceCode(BridgeScript());
    // Runs before the page's own scripts, which can then use the bridge from their first line.
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Objects made in any other script world would be invisible to the page's scripts.
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(true);
    // Inserted into the profile, not into one page, and before any page loads, so the first
    // document already has it.
    profile_->scripts()->insert(bridge);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBar(programDir));

    auto* client = new ui::TitlePanel(this);
    client->setObjectName(QStringLiteral("pnl_Client"));
    client->setBevelOuter(ui::TitlePanel::Bevel::Lowered);
    auto* clientLayout = new QVBoxLayout(client);
    // One pixel stays free at the left, right and bottom; none at the top, where the panel meets
    // the title strip.
    clientLayout->setContentsMargins(1, 0, 1, 1);
    view_ = new QWebEngineView(client);
    // The view is the page's parent, so deleting the view deletes the page too; the destructor
    // relies on this.
    page_ = new BridgePage(profile_, view_);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    // A web view would otherwise try to open a file or link dropped on it.
    view_->setAcceptDrops(false);
    page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    clientLayout->addWidget(view_);
    layout->addWidget(client, 1);

    keyFilter_ = new ReloadKeyFilter(this);
    // Installed on the application because the web view passes keyboard input to an inner widget
    // of its own, which a filter on the view would not see.
    qApp->installEventFilter(keyFilter_);

    // The size includes the title strip: of the 720 pixels in height, 25 go to the strip and 695
    // are left for the client panel.
    resize(kClientWidth, kClientHeight);
    // With an available area of 1920 by 1040 at the origin, the centres are (959, 519) and (479,
    // 359), so the window moves to (480, 160).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    startCostThread();
    // A restore or an initialisation of the book restarts the program once
    // the page has its reply; a restore first needs the cost thread to let
    // go of the database.
    SetRestartHandler([this] { QTimer::singleShot(0, this, &MainWindow::switchOperator); });
    // The order of the arguments matters: the first function lets go of the database, the second
    // starts the thread again after the swap.
    SetDatabaseSwapHandlers([this] { stopCostThread(); }, [this] { startCostThread(); });
    // A restore shows what it does in the progress window, then its outcome
    // in a box the user closes before the program restarts (or goes on,
    // when it failed). Without a screen the log, which holds the outcome,
    // is all there is.
    SetRestoreWatch({&forms::ShowBookProgress, [](const std::string& outcome, bool restored) {
                         if (!HasVisibleScreen()) return;
                         Ui().ShowMessage(restored ? outcome + "\n程序将重新启动。" : outcome, "数据恢复",
                                          restored ? UiServices::Icon::Information : UiServices::Icon::Error);
                     }});
    // The start page opens once the message loop runs, after the packages
    // are loaded.
    QTimer::singleShot(0, this, &MainWindow::openStartPage);
}

MainWindow::~MainWindow() {
    // The registered functions capture this window, so they are withdrawn before anything they use
    // is taken down.
    SetRestartHandler({});
    SetDatabaseSwapHandlers({}, {});
    SetRestoreWatch({});
    stopCostThread();
    qApp->removeEventFilter(keyFilter_);
    // The page goes before the profile it was made from.
    delete view_;
    // The page went with the view as its child; both pointers are only cleared here.
    view_ = nullptr;
    page_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

QWidget* MainWindow::makeTitleBar(const fs::path& programDir) {
    // The title picture tiles the strip; dragging the strip moves the
    // window, a double click maximises or restores it.
    auto* title = new ui::TitlePanel(this);
    title->setObjectName(QStringLiteral("orv_Title"));
    title->setFixedHeight(kTitleHeight);
    title->setLocked(true);
    const QPixmap background = Picture(programDir, "top_bg.png");
    if (background.isNull()) {
        title->setStyleSheet(QStringLiteral("background-color: #2b5797;"));
    } else {
        title->setBackground(background);
        title->setBGMode(ui::TitlePanel::BGMode::Tile);
    }
    connect(title, &ui::TitlePanel::mousePressed, this, [this](QMouseEvent* event) {
        // windowHandle() is null until the native window exists. A frameless window has no system
        // title bar, so the move is handed to the window system from here.
        if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
    });
    connect(title, &ui::TitlePanel::doubleClicked, this, [this](QMouseEvent*) {
        isMaximized() ? showNormal() : showMaximized();
    });

    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(6);
    // The stretch comes first and pushes everything after it to the right edge.
    row->addStretch(1);
    // The name is read once, so the operator must be logged in before the window is made. It needs
    // no refresh, since a switch of operator restarts the program.
    auto* user = new QLabel(QStringLiteral("用户：") + QString::fromStdString(USERINFO.Name), title);
    user->setObjectName(QStringLiteral("lbl_CurrentUser"));
    user->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    user->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-family: '宋体'; font-size: 13px; }").arg(kLightGrey.name()));
    row->addWidget(user);
    auto* change = new SwitchLink(title, [this] { switchOperator(); });
    change->setObjectName(QStringLiteral("lbl_changeUser"));
    row->addWidget(change);
    row->addSpacing(40);
    auto* minimise = TitleButton(title, programDir, "appMin.png", "appMin_MouseOn.png", QStringLiteral("–"));
    auto* maximise = TitleButton(title, programDir, "appMax.png", "appMax_MouseOn.png", QStringLiteral("□"));
    auto* close = TitleButton(title, programDir, "Close_MouseLeave.png", "Close_MouseOn.png", QStringLiteral("×"));
    connect(minimise, &ui::ImageButton::clicked, this, &QWidget::showMinimized);
    connect(maximise, &ui::ImageButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(close, &ui::ImageButton::clicked, this, &QWidget::close);
    row->addWidget(minimise);
    row->addWidget(maximise);
    row->addWidget(close);
    return title;
}

// The file is looked for on each call, so a later call can swap the notice for the view once the
// file is there. The path serves only this test and the messages; the page itself is loaded
// through the scheme.
void MainWindow::openStartPage() {
    if (!fs::is_regular_file(startPage_)) {
        TLog::Error("找不到首页：" + startPage_.string());
        showMissingStartPage();
        return;
    }
    if (missingPage_) {
        missingPage_->hide();
        view_->show();
    }
    view_->load(StartPageUrl());
}

// In place of a blank page: which file the window looked for.
void MainWindow::showMissingStartPage() {
    // The label is made on first need and reused. It shares the client panel's layout with the
    // view, and one of the two is hidden whenever the other is shown.
    if (!missingPage_) {
        QWidget* client = view_->parentWidget();
        missingPage_ = new QLabel(client);
        missingPage_->setObjectName(QStringLiteral("lbl_MissingStartPage"));
        missingPage_->setAlignment(Qt::AlignCenter);
        missingPage_->setWordWrap(true);
        // Lets the user select and copy the path.
        missingPage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        missingPage_->setStyleSheet(QStringLiteral("QLabel { background: white; font-size: 14px; padding: 24px; }"));
        client->layout()->addWidget(missingPage_);
    }
    missingPage_->setText(QStringLiteral("找不到首页文件：\n%1\n\n请确认程序文件夹中有这个文件，然后重新启动本程序。")
                              .arg(QString::fromStdString(startPage_.string())));
    view_->hide();
    missingPage_->show();
}

// Serves both the link in the title strip and the restart handler set in the constructor.
void MainWindow::switchOperator() {
    // The new instance shows the login; this one ends.
    RestartApp([] { ReleaseInstanceLock(); }, [this] { close(); });
}

namespace {
// The monthly cost thread of the running program (one main window at a time).
std::unique_ptr<CostThread> costThread;
}  // namespace

// The thread object is made on the first call and kept, so a start after a stop uses the same
// object again.
void MainWindow::startCostThread() {
    if (!costThread) costThread = std::make_unique<CostThread>();
    costThread->start();
}

void MainWindow::stopCostThread() {
    // A run under way, and a request still pending, are finished first; the
    // thread's connection is closed with it.
    if (costThread) costThread->stop();
}

}  // namespace orvo::shell
