// The native forms the start-up sequence shows before the main window:
// the progress of bringing an older book forward, the first-run set-up
// wizard or the confirmation of a book set up elsewhere, the login form and
// the data upgrade. The last three run modally and answer whether they
// completed.
#pragma once

#include <string>

#include "data/datamodule.h"

namespace orvo::forms {

// Shows the set-up wizard for a new account book; true when it completed
// (the book is then set up and initinfo.lock exists).
bool RunSetupWizard();

// Shows the confirmation of a book set up elsewhere; true when the
// administrator's password was accepted (initinfo.lock then exists).
bool RunKeepSetUpForm();

// Shows the login form; true when an operator logged in (the globals of the
// logged-in operator are then filled).
bool RunLoginForm();

// Shows how an older book is brought forward (the start-up's
// bookProgress), or how a backup is restored (the main window's restore
// watch): the progress window opens at the first report and closes at
// Finished. Events are handled at each report, so the windows are drawn
// while the work goes on on this thread; the other windows take no input
// meanwhile.
void ShowBookProgress(const BookProgress& progress);

// Applies the data-upgrade file of the command line `update <file>`, shows
// its progress and the closing message; true when everything applied.
bool RunDataUpgrade(const std::string& file);

}  // namespace orvo::forms
