// Start-up forms for a build without the forms library: each form says it
// is missing and reports that it did not complete, so the program ends
// cleanly at the first form it needs.
#include <QString>

#include "shell/app.h"
#include "shell/forms/forms.h"

namespace orvo::forms {

namespace {
bool Missing(const char* form) {
    shell::ShowStartMessage(QStringLiteral("本程序构建时未包含%1，无法继续。").arg(QString::fromUtf8(form)));
    return false;
}
}  // namespace

bool RunSetupWizard() { return Missing("账簿导航"); }
bool RunLoginForm() { return Missing("登录窗体"); }
bool RunDataUpgrade(const std::string&) { return Missing("数据升级"); }

}  // namespace orvo::forms
