// The main window: a borderless window whose title strip shows the
// logged-in operator and a link that switches the operator, and whose client
// area is one browser view showing the program's pages (html/views/p00.html
// first). Every page of our origin gets the page bridge (shell/bridge.h).
#pragma once

#include <QWebEnginePage>
#include <QWidget>

#include <filesystem>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;

namespace orvo::shell {

class PageSchemeHandler;

// Swallows the F5 key (press, release and shortcut look-up), so the user
// never reloads a page; every other event passes.
class ReloadKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The page of the main view: script dialogs go to the log when there is no
// screen to show them on; the main frame shows only our own pages;
// console errors are logged and announced.
class BridgePage : public QWebEnginePage {
    Q_OBJECT
public:
    BridgePage(QWebEngineProfile* profile, QObject* parent);

signals:
    void consoleMessage(int level, const QString& message, int line, const QString& source);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const std::filesystem::path& programDir, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWebEngineView* view() const { return view_; }
    BridgePage* page() const { return page_; }
    PageSchemeHandler* schemeHandler() const { return handler_; }

    // Opens html/views/p00.html; the constructor queues it for the message
    // loop, so no page runs before the module packages are loaded. When the
    // file is missing, the window says which file it looked for (label
    // lbl_MissingStartPage) instead of showing a blank page.
    void openStartPage();

private:
    QWidget* makeTitleBar(const std::filesystem::path& programDir);
    void switchOperator();
    void showMissingStartPage();
    // The monthly cost thread is started with the window and stopped (and
    // awaited) when it is destroyed, before the shut-down frees the globals
    // the thread uses.
    void startCostThread();
    void stopCostThread();

    QWebEngineProfile* profile_ = nullptr;
    PageSchemeHandler* handler_ = nullptr;
    QWebEngineView* view_ = nullptr;
    BridgePage* page_ = nullptr;
    ReloadKeyFilter* keyFilter_ = nullptr;
    QLabel* missingPage_ = nullptr;
    std::filesystem::path startPage_;
};

}  // namespace orvo::shell
