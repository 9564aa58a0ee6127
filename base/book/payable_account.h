// The payable sub-account below "2003" that stands for an account of the
// chart of accounts and names it in glkm.
#pragma once

#include <string>

#include "data/datamodule.h"

namespace orvo {

// Adds the payable sub-account below "2003" for the account `kmdm` when no
// account names it in glkm yet: "应付" + the account's name, its pinyin
// initials, level 2, enabled, made by the logged-in operator, and counts the
// new child on "2003". Runs inside the caller's transaction. True unless a
// statement failed (a failure also marks the caller's transaction).
bool UpDateKjkmTable(const std::string& kmdm, TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
