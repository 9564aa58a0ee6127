#include "shell/forms/forms.h"

#include <QCoreApplication>
#include <memory>

#include "base/program/dataupgrade.h"
#include "common/ui_services.h"
#include "shell/forms/bookprogressform.h"
#include "shell/forms/dataupdateform.h"
#include "shell/forms/loginform.h"
#include "shell/forms/wizardform.h"

namespace orvo::forms {

void ShowBookProgress(const BookProgress& progress) {
    // Not a static object: one left open must not outlive the application
    // object at exit.
    static BookProgressForm* window = nullptr;
    if (progress.stage == BookProgress::Stage::Finished) {
        delete window;
        window = nullptr;
        return;
    }
    if (!window) {
        window = new BookProgressForm();
        // The other windows take no input meanwhile: the main window is
        // not closed, nor a page used, halfway through a restore.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    window->showProgress(progress);
    // The work runs on this thread: the window is drawn between its reports.
    QCoreApplication::processEvents();
}

bool RunSetupWizard() {
    WizardForm wizard;
    wizard.exec();
    return wizard.wizardComplete();
}

bool RunKeepSetUpForm() {
    KeepSetUpForm form;
    form.exec();
    return form.confirmed();
}

bool RunLoginForm() {
    LoginForm form;
    form.exec();
    return form.loggedIn();
}

bool RunDataUpgrade(const std::string& file) {
    std::unique_ptr<DataUpdateForm> window;
    const UpgradeResult result = ApplyUpdateFile(file, [&](int done, int total) {
        if (!window) {
            window = std::make_unique<DataUpdateForm>();
            window->show();
        }
        window->setProgress(done, total);
        QCoreApplication::processEvents();
    });
    window.reset();
    if (const auto warning = result.fileMessage(); !warning.empty())
        Ui().ShowMessage(warning, "警告", UiServices::Icon::Warning);
    Ui().ShowMessage(result.closingMessage(), "提示", UiServices::Icon::Information);
    return result.ok();
}

}  // namespace orvo::forms
