// The row sources of the profit analyses by customer, drug and salesman, and
// the stored monthly totals built from them (db/schema/totals_profit.sql).
//
// Each source is a statement over a range of dates giving rows (khdm, spdm,
// zydm, je[, bh]): the profit views of the fixed columns, other income and
// expense vouchers under their level-2 account, and the taxes, whose rows
// come untaxed with the rate (a distributor's or a product's purchase rate)
// they are taxed at at the end of a period. The analyses group them by
// entity (base/kit/profit.h); the monthly rebuild of the book's totals
// stores every entity's sums of a month (RebuildMonth).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/datamodule.h"

namespace orvo::profit {

// What a row of the analysis is: the entity code every source groups by.
enum class Entity {
    Customer,  // khdm
    Drug,      // spdm
    Salesman,  // zydm, an absent code read as ''
};

inline constexpr Entity kEntities[] = {Entity::Customer, Entity::Drug, Entity::Salesman};

// Which dates a source reads: every date, a closed range, the half-open
// range of a month's rebuild, or every date up to a last one.
struct DateRange {
    enum class Kind { Every, Closed, HalfOpen, UpTo } kind = Kind::Every;
    std::string first, last;

    static DateRange Between(const std::string& first, const std::string& last) {
        return {Kind::Closed, first, last};
    }
    // " AND <column> ..." and its values, or nothing.
    std::string clause(const std::string& column, SqlParams& params) const;
};

// What an entity form changes in the sources.
struct Form {
    const char* entity;        // the stored totals' name of the entity
    std::string code;          // the entity expression over a row source
    bool codeMustBeSet;        // the sources but the taxes keep only rows with an entity
    const char* businessView;  // the jyfy view
    bool wholeVoucherLines;    // expense vouchers: allocations plus what they leave
};

Form FormOf(Entity entity);

// A rate: the distributor's ('s') or the product's purchase rate ('p').
struct RateKind {
    const char* kind;
    // The latest keys 'date|...' (khdm, spdm, k) among the documents of a
    // range of dates; the period's rate is read from the latest.
    std::string (*keys)(const DateRange&, SqlParams&);
    const char* join;  // on the tax rows a and the rates r
};
extern const RateKind kDistributionRate;
extern const RateKind kPurchaseRate;

// A source's rows (khdm, spdm, zydm, je[, bh]) of `dates`, and the column it
// fills.
struct RowSource {
    std::string rows;
    SqlParams params;
    std::string key;      // empty: the rows' bh names the column
    bool entityRequired;  // with codeMustBeSet, only rows with an entity
};

// A taxed source: rows (khdm, spdm, zydm, je, pskhdm) of `dates` untaxed,
// each taxed at the rate its product (and distributor) has at the period's
// end.
struct TaxSource {
    std::string rows;
    SqlParams params;
    const RateKind* rate;
};

std::vector<TaxSource> TaxSources(const DateRange& dates);

// The views of the fixed columns (view, column key), in the stored table's
// column order.
std::vector<std::pair<std::string, std::string>> FixedViews(const Form& form);

std::vector<RowSource> FixedSources(const Form& form, const DateRange& dates);

// Other income and expense vouchers, under the level-2 account bh. With
// `remainderApart` what the allocations leave of the voucher lines is a
// source of its own, the last, whatever the form.
std::vector<RowSource> AccountSources(const Form& form, const DateRange& dates, bool remainderApart = false);

// The stored monthly totals the analyses read for whole months of an
// unfiltered period, keyed by 'yyyy-mm', each with every value the columns
// before months in its index (or primary key) hold, so that a month's rows
// are found through it (its rebuild deletes them) instead of by reading the
// table.
struct MonthTable {
    const char* table;
    const char* leading;
};
inline constexpr MonthTable kMonthTables[] = {
    {"profit_month_totals", "entity IN ('khdm', 'spdm', 'zydm')"},
    {"profit_account_month_totals", "entity IN ('khdm', 'spdm', 'zydm')"},
    {"profit_tax_month_totals", "entity IN ('khdm', 'spdm', 'zydm') AND kind IN ('s', 'p')"},
    {"profit_rate_months", "kind IN ('s', 'p')"},
};

// Rebuilds those totals of `month` from the sources, the rows dated in
// [firstDay, nextFirstDay). False when a statement fails. The monthly
// rebuild of the book's totals runs it.
bool RebuildMonth(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                  const std::string& nextFirstDay);

// Rebuilds only what purchase documents feed in those totals of `month`:
// the fixed columns of rebates and business expenses, and the rate keys.
// The taxes and accounts read no purchase, and a purchase's unit costs
// reach the cost of sales through the cost moves.
bool RebuildMonthPurchases(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                           const std::string& nextFirstDay);

// Rebuilds only the rate keys of `month` (profit_rate_months), which a
// period's taxes read for every month before its end.
bool RebuildMonthRates(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                       const std::string& nextFirstDay);

// Rebuilds only what a product's unit cost moves in those totals of
// `month`: the cost of sales column and the taxes at the purchase rates,
// whose base is the cost. The rest of the month is left as it is.
bool RebuildMonthCosts(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                       const std::string& nextFirstDay);

}  // namespace orvo::profit
