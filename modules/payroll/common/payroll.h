// What the payroll modules share: the preset commission item, the test for
// an item in use and the salary month.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::payroll {

// The salary item whose amounts the salary table takes from the commission
// documents instead of from typing; delivered with the book.
inline constexpr char kCommissionItem[] = "c2d8aaed-f7bb-4b3e-90ae-1aff05077215";

// True when a salary table line holds an amount of the item.
bool ItemInUse(TORVO_BaseDataModule& db, const std::string& lmguid);

// A salary month as pages send it ('yyyy-MM', also 'yyyy-M' or a whole date
// 'yyyy-MM-dd') in the two forms the book keeps: 'yyyy-MM' (salary table
// heads) and 'yyyyMM' (the month a commission counts for). Nothing when the
// text is no month.
struct SalaryMonth {
    std::string dashed;   // 2015-03
    std::string compact;  // 201503
};
std::optional<SalaryMonth> ReadSalaryMonth(const std::string& text);

// The reply of a saved salary table or payment: {"id", "djbh", 0 "保存成功！"}.
Json SavedReply(std::int64_t id, const std::string& number);

}  // namespace orvo::payroll
