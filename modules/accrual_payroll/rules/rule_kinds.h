// The two kinds of rule the rule modules keep.
#pragma once

#include "modules/accrual_payroll/rules/rule_maintenance.h"

namespace orvo::rules {

// Accrual rules: in use once documents were generated from them, or a
// payment, an opening or a balance transfer names them; payments and
// balance transfers keep them from being deleted (their generated documents
// go with them).
inline const RuleKind& AccrualRules() {
    static const RuleKind kind{
        .engineType = "1",
        .rules = "t05a10",
        .tiers = "t05a11",
        .heads = "t05a12",
        .lines = "t05a13",
        .usedBy = {{"t05a12", "gzguid"},
                   {"t05a15", "gzguid"},
                   {"t05a16", "gzguid"},
                   {"t05a17", "oldgzguid"},
                   {"t05a17", "newgzguid"}},
        .keepsFromDelete = {{"t05a15", "gzguid"}, {"t05a17", "oldgzguid"}, {"t05a17", "newgzguid"}},
        .withAccount = true,
        .emptyColumn = "ytgz",
    };
    return kind;
}

// Commission rules: in use once documents were generated from them or a
// commission opening names them; the opening keeps them from being deleted.
inline const RuleKind& CommissionRules() {
    static const RuleKind kind{
        .engineType = "2",
        .rules = "t05a19",
        .tiers = "t05a20",
        .heads = "t05a21",
        .lines = "t05a22",
        .usedBy = {{"t05a21", "gzguid"}, {"t05a29", "gzguid"}},
        .keepsFromDelete = {{"t05a29", "gzguid"}},
        .withAccount = false,
        .emptyColumn = "gz",
    };
    return kind;
}

}  // namespace orvo::rules
