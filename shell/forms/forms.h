// The native forms the start-up sequence shows before the main window:
// the first-run set-up wizard or the confirmation of a book set up
// elsewhere, the login form and the data upgrade. Each
// runs modally and answers whether it completed.
#pragma once

#include <string>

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

// Applies the data-upgrade file of the command line `update <file>`, shows
// its progress and the closing message; true when everything applied.
bool RunDataUpgrade(const std::string& file);

}  // namespace orvo::forms
