// The trend analyses and same-period comparisons of sales and pure sales:
// per customer, product or salesman, the amount (or with flag "2" the
// quantity) of each month, quarter or year, shaped by the period kit
// (period_analysis.h) into row pairs with ratios against the period before
// (trends) or into one row per year with ratios against the year before
// (same-period comparisons).
//
// The rows summed: sales lines of terminal and distribution sales (201,
// 202); or pure sales: terminal sales (201) and the terminal lines (lx '0')
// of flow documents of type 401, a flow line ranged and bucketed by its
// delivery date. Returns (203) count, negated, when bhth is "true" in any
// letter case. The filters: khdm one customer or "_" + a category's code
// for its subtree, spdm, zydm ("-1" the lines without a salesman).
#pragma once

#include <string>

#include "data/datamodule.h"

namespace orvo::analysis {

enum class RowSource { Sales, PureSales };
enum class Entity { Customer, Product, Salesman };

// How a trend module reads its request.
struct TrendModule {
    RowSource source = RowSource::Sales;
    Entity entity = Entity::Customer;
    // An empty sjtype is bad input ("传入数据格式错误"); without it an empty
    // sjtype means months.
    bool kindRequired = true;
    // An empty sdate or edate is bad input too; without it the empty list
    // reply.
    bool boundsRequired = false;
};

// A trend: sjtype "2" quarters, "3" years, anything else months; sdate and
// edate 'yyyy-mm', 'yyyy~q' or 'yyyy'. The reply's rows per entity: a data
// row (name, for customers bh, parent and isLeaf, the periods, "xh", "id")
// and its ratio row "环比→" (a previous 0 gives 1, a negative previous value
// is divided by its absolute value). Customers are rolled up along the
// customer tree; the salesman without a code, "其他销售员", comes last.
std::string SalesTrendList(TORVO_BaseDataModule& db, const std::string& json, const TrendModule& module);

// How a same-period module answers the sales without a salesman.
enum class OtherSalesman {
    Last,        // ordered after the named ones, answered with the code "-1"
    FirstMonths  // ordered first; answered "-1" by month, with the empty code by quarter
};

struct ComparisonModule {
    RowSource source = RowSource::Sales;
    Entity entity = Entity::Customer;
    OtherSalesman other = OtherSalesman::Last;
};

// A same-period comparison: sjtype "2" quarters ('1' to '4'), anything
// else months ('1' to '12'); sdate and edate whole years; compare "true" in
// any letter case adds the ratio rows "同比→" (no ratio against a previous
// 0; a negative previous value divided by its absolute value). Every entity
// has one row per year of the range. Customers are rolled up along the
// customer tree per year. An empty sjtype is bad input, as an empty sdate
// or edate is for pure sales (sales answer the empty list).
std::string SamePeriodList(TORVO_BaseDataModule& db, const std::string& json, const ComparisonModule& module);

}  // namespace orvo::analysis
