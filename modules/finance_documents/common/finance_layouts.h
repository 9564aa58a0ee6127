// How the finance documents are stored, shared by each document's form and
// its list (which deletes whole documents): other income (type "903"),
// expense vouchers (type "901") with their allocation rows, and accounting
// vouchers (type "904").
#pragma once

#include <cmath>
#include <string>

#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "common/json.h"

namespace orvo::finance {

inline constexpr char kOtherIncome[] = "903";
inline constexpr char kExpenseVoucher[] = "901";
inline constexpr char kAccountingVoucher[] = "904";

// Other income: head t05a06 with the lines' staff, partner and product codes
// joined in line order and the total of the lines; lines t05a07.
inline const DocumentLayout& OtherIncomeLayout() {
    static const DocumentLayout layout{
        .headTable = "t05a06",
        .lineTable = "t05a07",
        .types = {kOtherIncome},
        .headColumns = {{"kmdm", "kmdm"}, {"a4", "bz"}},
        .encrypted = {"a4"},
        .lineFlag = "flag",
        .unknownFlagFails = true,
        .totals = {{"a5", "total(a1)"}},
        .joinedLists = {{"a1", "zydm"}, {"a2", "dwdm"}, {"a3", "spdm"}},
        .lineFields = {{"kmdm", "srxmdm"}, {"a1", "je"}, {"dwdm", "dwdm"}, {"zydm", "zydm"}, {"spdm", "spdm"}},
    };
    return layout;
}

// Expense voucher: head t05a01, expense lines t05a02, and under each line
// its shares per customer and product in t05a03. A line sent unchanged
// (flag 0 or none) keeps its values while its shares are edited.
inline const DocumentLayout& ExpenseVoucherLayout() {
    static const DocumentLayout layout{
        .headTable = "t05a01",
        .lineTable = "t05a02",
        .types = {kExpenseVoucher},
        .headColumns = {{"kmdm", "zhdm"}, {"a4", "bz"}},
        .encrypted = {"a4"},
        .lineFlag = "flag",
        .unknownFlagFails = true,
        .lineFields = {{"kmdm", "kmdm"}, {"a1", "je"}, {"zydm", "zydm"}},
        .keptFlags = {"", "0"},
        .subLines = {.table = "t05a03",
                     .parent = "zbmxguid",
                     .fields = {{"khdm", "khdm"}, {"spdm", "spdm"}, {"a1", "je"}}},
    };
    return layout;
}

// Accounting voucher: head t05a08 with the total of the lines' debits;
// lines t05a09, one posting each.
inline const DocumentLayout& AccountingVoucherLayout() {
    static const DocumentLayout layout{
        .headTable = "t05a08",
        .lineTable = "t05a09",
        .types = {kAccountingVoucher},
        .headColumns = {{"a2", "bz"}},
        .lineFlag = "flag",
        .unknownFlagFails = true,
        .totals = {{"a1", "total(a1)"}},
        .lineFields = {{"kmdm", "kmdm"}, {"a1", "jfje"}, {"a2", "dfje"}},
    };
    return layout;
}

// A sum shown as a whole number: the nearest one, a half going to the even.
inline double WholeAmount(double amount) { return std::nearbyint(amount); }

}  // namespace orvo::finance
