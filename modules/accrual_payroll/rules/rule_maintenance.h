// What the accrual rule and commission rule modules share: the two kinds of
// rule are stored alike (a rule row with its rate tiers) and kept by twin
// modules, a rule form (Add, Edit, in-use check) and a rule list (page,
// switch on or off, delete). Each module states its kind as a RuleKind and
// forwards its actions here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/module/dbaccess.h"

namespace orvo::rules {

// A column of another table that names a rule by its gzguid.
struct RuleReference {
    std::string table;
    std::string column;
};

struct RuleKind {
    std::string engineType;  // "1" accruals, "2" commissions
    std::string rules;       // t05a10 / t05a19
    std::string tiers;       // t05a11 / t05a20
    std::string heads;       // generated documents t05a12 / t05a21
    std::string lines;       // their lines t05a13 / t05a22
    // What makes the rule form report a rule as in use.
    std::vector<RuleReference> usedBy;
    // What keeps the list from deleting a rule.
    std::vector<RuleReference> keepsFromDelete;
    // Whether the list shows the rule's account and filters by it and by
    // the accrual object.
    bool withAccount = false;
    // The reply key of the list's always-empty column ("ytgz" or "gz").
    std::string emptyColumn;
};

// ---- the rule form ----
// A new rule with its tiers; an enabled rule is generated at once.
std::string AddRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json);
// The rule "gzguid" changed; a non-empty "Records" replaces its tiers.
std::string EditRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json);
// {"flag": 4} when the rule is in use, 3 when not.
std::string RuleInUse(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json);

// ---- the rule list ----
std::string ListRules(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json);
// Switches the rule "gzguid" on or off ("zt"); switched on it is generated
// again from its start.
std::string SwitchRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json);
// Deletes the rule with its tiers and generated documents, unless a
// reference keeps it.
std::string DeleteRule(TORVO_DbAccess_Custom& owner, const RuleKind& kind, const std::string& json);

}  // namespace orvo::rules
