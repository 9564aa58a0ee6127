// What the accrual and commission document modules share: the names of an
// accrual object, and the opening amounts per rule that the accrual and the
// commission openings keep (one row per rule, the whole set replaced by
// every save, the chart's opening balances following).
#pragma once

#include <functional>
#include <string>

#include "base/kit/kit.h"
#include "base/module/dbaccess.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::accruals {

// Fills the name column of every row from the accrual object in the code
// column: the object's codes are joined by "|"; each is looked up among the
// customers, then the products, then the staff, and the names found are
// joined by "-" (a code found nowhere adds nothing). The page is left on
// its first row.
void FillObjectNames(DataSet& rows, const std::string& codeColumn = "ytdx", const std::string& nameColumn = "ytdxmc");

// The body of a pick-list option: the rows of the query with their names
// filled by `names`, {0, 取得成功！, "Records"}; no row, the empty list.
std::function<Json(const Json&)> PickList(TORVO_DbAccess_Custom& owner, std::string sql,
                                          std::function<void(DataSet&)> names);

// The lists of generated documents: a page with the count of the whole
// selection ("total") and its sum ("je", as text), and the same keys at 0
// for a list without rows.
Json SummedPage(const TORVO_DbAccess_Custom& owner, PagedResult& result);
Json EmptySummedList(int code, std::string_view message);

// Deletes the rows of every table (in order) whose djbh is the number, in
// one transaction: {0, 删除成功！}, also when no row has it. A statement
// that fails rolls all of it back and throws.
Json DeleteByNumber(TORVO_BaseDataModule& db, const std::string& djbh, const std::vector<std::string>& tables);

// The openings of one kind of rule.
struct RuleOpenings {
    std::string rules;     // t05a10 / t05a19
    std::string openings;  // t05a16 / t05a29
    // Every rule with its opening: gzguid, kmdm, kmmc, ytdx, ytdxmc, jsrdm,
    // jsrmc, je, flag.
    std::string listSql;
    // Rewrites the chart's opening balances from the stored openings, inside
    // the save's transaction; throws when it cannot.
    std::function<void(TORVO_BaseDataModule& db)> recalculate;
};

// Every rule with its opening amount and names.
std::string ListRuleOpenings(TORVO_DbAccess_Custom& owner, const RuleOpenings& kind, const std::string& json);
// Replaces the whole set of openings by the request's "Records" ({"gzguid",
// "je"} each, every gzguid a rule of the kind, je a number) and rewrites
// the chart. A request without elements changes nothing.
std::string ReplaceRuleOpenings(TORVO_DbAccess_Custom& owner, const RuleOpenings& kind, const std::string& json);

// The opening amount of a rule as the request holds it; BadRequest when it
// is no number.
double OpeningAmount(const Json& element);

// Sets the opening balance of the chart account `kmdm` (below liabilities)
// to `total` and carries the change into total liabilities and, negated,
// into equity and paid-in capital, so that assets = liabilities + equity
// keeps holding. Throws when the chart cannot be moved.
void MoveLiabilityOpening(TORVO_BaseDataModule& db, const std::string& kmdm, double total);

// One number a query answers in its first column (0 when it answers no row);
// throws when the query fails.
double QueryNumber(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params = {});

}  // namespace orvo::accruals
