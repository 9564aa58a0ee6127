// vola: the book-keeping program. The main routine and everything it starts
// live in shell/app.h; the start-up forms in shell/forms/forms.h.
#include "common/util.h"
#include "shell/app.h"
#include "shell/forms/forms.h"

ORVO_DEFINE_FILE_VERSION("1.0.0.0");

int main(int argc, char** argv) {
    return orvo::shell::RunProgram(argc, argv,
                                   {&orvo::forms::RunSetupWizard, &orvo::forms::RunLoginForm,
                                    &orvo::forms::RunDataUpgrade, &orvo::forms::ShowBookProgress,
                                    &orvo::forms::RunKeepSetUpForm});
}
