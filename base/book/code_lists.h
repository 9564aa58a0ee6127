// Code lists: the codes of a customer or account and of everything below it
// in its tree, a code list as a bound SQL IN list, and the customer-category
// form of a filter value ("_" + the category's code).
//
// The look-ups work on the window thread's data module (ORVO_BaseDB) unless
// another connection is passed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/datamodule.h"

namespace orvo {

// Codes of the customer and of every customer below it in the customer tree
// (every row of t01a02 whose bh begins with its bh), in descending row order.
// Empty for an empty code, a code no customer has, or a failed look-up: an
// unknown customer or category selects nothing. A customer whose bh is empty
// gives its own code alone.
std::vector<std::string> GetSonKhdm(const std::string& khdm, TORVO_BaseDataModule* db = nullptr);
// The same over the chart of accounts (t01a08, kmdm).
std::vector<std::string> GetSubKmdmStr(const std::string& kmdm, TORVO_BaseDataModule* db = nullptr);

// A code list as a bound IN list: "(?,?,?)" and the codes. No codes give
// "(NULL)", which matches no row.
struct SqlInList {
    std::string sql;
    SqlParams params;
};
SqlInList MakeSqlInList(const std::vector<std::string>& codes);

// The text without its first character ("" for ""); a customer-category
// filter value "_<khdm>" gives the category's khdm.
std::string GetKhdmSubStr(std::string_view text);
// True when the text holds "_" (a customer filter naming a category).
bool IsContainUnderline(std::string_view text);

}  // namespace orvo
