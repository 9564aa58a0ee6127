// The sales family: the sales and pure-sales totals of a month per
// customer, product and salesman with their costs, and what changed unit
// costs alone move in them.
#include "base/book/totals_internal.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/book/pure_sales.h"
#include "base/book/totals_families.h"
#include "common/ascii_case.h"
#include "common/dataset.h"
#include "common/exact_sum.h"
#include "data/row_values.h"

namespace orvo {

using namespace totals_detail;

namespace {

// The sales lines of the month [?2, ?3) and the pure-sales rows, as (src,
// t, kh, sp, zy, sl, je, cm), cm the month 'yyyyMM' whose unit cost applies
// (?4 the month's own).
struct SalesTotals {
    const char* table;
    const char* kind;  // its name in uncosted_month_totals
    std::string rows;
    // The same rows of the products whose unit costs changed in the month
    // (cost_stale_products of the family ?6 and the month ?1), found by
    // product.
    std::string rowsOfChangedProducts;
};

// The changed products' pure-sales rows: each arm of the view alone, each
// product's lines found by its index (among the month's rows SQLite reads
// them by date, every product's).
std::string PureRowsOfChangedProducts() {
    std::string rows;
    for (const pure_sales::Arm& arm : pure_sales::Arms()) {
        const std::string date = arm.column("djdate");
        rows += (rows.empty() ? "SELECT " : " UNION ALL SELECT ") +
                PureRowColumns([&](std::string_view name) { return arm.column(name); }) +
                " FROM cost_stale_products p CROSS JOIN " + arm.byProduct("p.spdm") +
                " WHERE p.family = ?6 AND p.months = ?1 AND " + arm.rows + " AND " + date + " >= ?2 AND " + date +
                " < ?3";
    }
    return rows;
}

const std::vector<SalesTotals>& SalesTotalsTables() {
    static const std::vector<SalesTotals> tables = {
        {"sales_month_totals", "sales",
         "SELECT 'xs' AS src, a.djtypebh AS t, a.khdm AS kh, b.spdm AS sp, b.zydm AS zy, "
         "ifnull(b.a1, 0) AS sl, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, ?4 AS cm "
         "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
         "WHERE a.djtypebh IN ('201', '202', '203') AND a.djdate >= ?2 AND a.djdate < ?3",
         "SELECT 'xs' AS src, a.djtypebh AS t, a.khdm AS kh, b.spdm AS sp, b.zydm AS zy, "
         "ifnull(b.a1, 0) AS sl, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS je, ?4 AS cm "
         "FROM cost_stale_products p CROSS JOIN t03a02 b ON b.spdm = p.spdm CROSS JOIN t03a01 a ON a.djbh = b.djbh "
         "WHERE p.family = ?6 AND p.months = ?1 AND a.djtypebh IN ('201', '202', '203') "
         "AND a.djdate >= ?2 AND a.djdate < ?3"},
        {"pure_month_totals", "pure",
         "SELECT " + PureRowColumns([](std::string_view name) { return std::string(name); }) +
             " FROM pure_sales_rows WHERE djdate >= ?2 AND djdate < ?3",
         PureRowsOfChangedProducts()},
    };
    return tables;
}

// The rows of each entity ('khdm' the customer, 'spdm' the product, 'zydm'
// the salesman), over `rows`.
constexpr char kSalesKeyed[] =
    "keyed AS MATERIALIZED (SELECT 'khdm' AS entity, src, t, kh AS code, sp, cm, sl, je FROM rows"
    " UNION ALL SELECT 'spdm', src, t, sp, sp, cm, sl, je FROM rows"
    " UNION ALL SELECT 'zydm', src, t, zy, sp, cm, sl, je FROM rows)";
// The month's rows of a sales totals table whose product has no cost row of
// the month they are stored under, into uncosted_month_totals (the rows of
// the month there first deleted). `rows` is the statement of the month's
// rows; `products`, when given, a condition on spdm (sp in the rows) that
// narrows both to some products, `fewProducts` when they are few.
bool RebuildUncosted(TORVO_BaseDataModule& db, const SalesTotals& totals, const std::string& rows,
                     const SqlParams& params, const std::string& products = "", bool fewProducts = false) {
    // The table's name is ?5; values after it are the caller's.
    SqlParams withKind = params;
    if (withKind.size() < 5) withKind.resize(5);
    withKind[4] = std::string(totals.kind);
    return db.ExeSQL("DELETE FROM uncosted_month_totals WHERE totals = ?5 AND entity IN ('khdm', 'spdm', 'zydm') "
                     "AND months = ?1" + (products.empty() ? "" : " AND spdm " + products),
                     withKind) &&
           // A few products' rows look their costs up in the cost table
           // itself: the month's costs read whole would outweigh them.
           db.ExeSQL("INSERT INTO uncosted_month_totals "
                     "(totals, months, entity, src, djtypebh, code, spdm, cm, sl) "
                     "WITH " + (fewProducts ? std::string() : std::string(kMonthCosts) + ", ") +
                         "rows AS MATERIALIZED (SELECT * FROM (" + rows +
                         ") r WHERE (r.cm IS NOT ?4 OR NOT EXISTS (SELECT 1 FROM " +
                         (fewProducts ? "t01a29 c WHERE c.months = ?4 AND" : "month_costs c WHERE") +
                         " c.spdm = r.sp))" + (products.empty() ? "" : " AND r.sp " + products) + "), " + kSalesKeyed +
                         " SELECT ?5, ?1, entity, src, t, code, sp, cm, total(sl) FROM keyed "
                         "GROUP BY entity, src, t, code, sp, cm",
                     withKind);
}

// The month ?1 with its days [?2, ?3) and its unit costs' month ?4.
SqlParams SalesMonth(const std::string& month) {
    return {month, month + "-01", NextMonth(month) + "-01", UnitCostMonth(month)};
}

// A column of a row as a part of a group's key, as AppendValueKey gives
// it, but a NOCASE column's text with its ASCII letters folded, as SQLite's
// NOCASE compares them.
void AppendGroupKey(sqlite3_stmt* row, int column, bool noCase, std::string& key) {
    const std::size_t start = key.size();
    AppendValueKey(row, column, key);
    if (!noCase || sqlite3_column_type(row, column) != SQLITE_TEXT) return;
    // The tag and the length come before the text.
    for (std::size_t i = start + 1 + sizeof(std::uint32_t); i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
}

// The entities the sales totals keep rows under, in the order of their
// columns in the rows (kh, sp, zy).
const char* const kSalesEntities[] = {"khdm", "spdm", "zydm"};

// The groups a rebuild of some of a month's rows is narrowed to: each
// entity's marked codes, folded as the codes compare (NOCASE folds
// ASCII letters only).
class SalesGroups {
public:
    explicit SalesGroups(const std::vector<MarkedGroup>& groups) {
        for (const MarkedGroup& group : groups)
            for (int e = 0; e < 3; ++e)
                if (group.entity == kSalesEntities[e]) codes_[e].insert(LowerAscii(group.code));
    }
    // Whether the row's code of entity `e` (its column `column`) is marked.
    bool has(int e, sqlite3_stmt* row, int column) const {
        return sqlite3_column_type(row, column) == SQLITE_TEXT && codes_[e].count(LowerAscii(ColumnText(row, column)));
    }
    // Whether a row is of a marked group: `arm(e, list)` the condition
    // that entity e's code is one of `list` (parameters bound from `first`
    // on, as params() appends them).
    std::string condition(const std::function<std::string(int, const std::string&)>& arm, int first) const {
        std::string any;
        for (int e = 0; e < 3; ++e) {
            if (codes_[e].empty()) continue;
            std::string list;
            for (std::size_t i = 0; i < codes_[e].size(); ++i) list += (i ? ", ?" : "?") + std::to_string(first++);
            any += (any.empty() ? "" : " OR ") + arm(e, list);
        }
        return any.empty() ? "0" : "(" + any + ")";
    }
    SqlParams params(SqlParams before) const {
        for (int e = 0; e < 3; ++e) before.insert(before.end(), codes_[e].begin(), codes_[e].end());
        return before;
    }

private:
    std::set<std::string> codes_[3];
};

// The stored rows of the marked groups (their codes compare without case).
std::string StoredOf(const SalesGroups& groups, int first) {
    return groups.condition(
        [](int e, const std::string& list) {
            return "(entity = '" + std::string(kSalesEntities[e]) + "' AND code IN (" + list + "))";
        },
        first);
}

// One month's sales totals (or pure-sales totals) per customer, product
// and salesman, grouped as the codes compare (without case), with what the
// sums leave out (lows), and their cost: each (code, product, cost month)
// group's quantity at the product's own unit cost of the month, the groups
// of another cost month or without a cost row kept apart in
// uncosted_month_totals. The month's lines are read once and grouped here:
// grouping them in SQL sorted them five times over. Only the stored rows
// that changed are written. With `only`, only the rows of its groups are
// rebuilt: the month's rows read are those of a marked code, and each
// counts only in the groups it shares with the marks.
bool RebuildSalesTotals(TORVO_BaseDataModule& db, const SalesTotals& totals, const std::string& month,
                        const SalesGroups* only = nullptr) {
    const SqlParams params = SalesMonth(month);
    const std::string costMonth = UnitCostMonth(month);
    const bool pure = std::string(totals.kind) == "pure";

    // The month's unit costs by product, as the products compare.
    std::unordered_map<std::string, std::optional<double>> costs;
    std::string key;
    if (!db.ExeSQLRows("SELECT spdm, cb FROM t01a29 WHERE months = ?", SqlParams{costMonth}, [&](sqlite3_stmt* row) {
            key.clear();
            AppendGroupKey(row, 0, true, key);
            costs[key] = sqlite3_column_type(row, 1) == SQLITE_NULL
                             ? std::nullopt
                             : std::optional<double>(sqlite3_column_double(row, 1));
        }))
        return false;

    struct Group {
        SqlValue entity, src, t, code;  // as the group's last row gives them
        ExactSum sl, je;
        std::int64_t n = 0;
        std::vector<std::uint32_t> costGroups;
    };
    struct CostGroup {
        SqlValue t, code, sp, cm;
        ExactSum sl;
        bool costed = false;  // the month's own cost month, and a cost row
        double unitCost = 0;
    };
    struct Keyed {
        std::uint32_t group;
        double sl, je;
    };
    std::vector<Group> groups;
    std::vector<CostGroup> costGroups;
    std::vector<Keyed> keyed;
    std::unordered_map<std::string, std::uint32_t> groupIds, costGroupIds;
    std::string productKey;
    // The rows are (src, t, kh, sp, zy, sl, je, cm); the pure-sales rows
    // take their cost month from their own documents, not from ?4.
    const SqlParams rowParams(params.begin(), params.begin() + (pure ? 3 : 4));
    const std::string rows =
        !only ? std::string(totals.rows)
              : "SELECT * FROM (" + std::string(totals.rows) + ") r WHERE " +
                    only->condition(
                        [](int e, const std::string& list) {
                            static const char* const kColumns[] = {"r.kh", "r.sp", "r.zy"};
                            return std::string(kColumns[e]) + " COLLATE NOCASE IN (" + list + ")";
                        },
                        static_cast<int>(rowParams.size()) + 1);
    if (!db.ExeSQLRows(rows, only ? only->params(rowParams) : rowParams, [&](sqlite3_stmt* row) {
            const double sl = sqlite3_column_double(row, 5), je = sqlite3_column_double(row, 6);
            productKey.clear();
            AppendGroupKey(row, 3, true, productKey);
            for (int e = 0; e < 3; ++e) {
                if (only && !only->has(e, row, 2 + e)) continue;
                key.assign(1, static_cast<char>('0' + e));
                AppendGroupKey(row, 0, false, key);
                AppendGroupKey(row, 1, true, key);
                AppendGroupKey(row, 2 + e, true, key);
                auto [group, newGroup] = groupIds.try_emplace(key, static_cast<std::uint32_t>(groups.size()));
                if (newGroup) groups.emplace_back();
                Group& g = groups[group->second];
                g.entity = std::string(kSalesEntities[e]);
                g.src = sqlValueOf(ColumnCell(row, 0));
                g.t = sqlValueOf(ColumnCell(row, 1));
                g.code = sqlValueOf(ColumnCell(row, 2 + e));
                g.sl.add(sl);
                g.je.add(je);
                ++g.n;
                keyed.push_back({group->second, sl, je});

                key += productKey;
                AppendGroupKey(row, 7, false, key);
                auto [cost, newCost] = costGroupIds.try_emplace(key, static_cast<std::uint32_t>(costGroups.size()));
                if (newCost) {
                    costGroups.emplace_back();
                    g.costGroups.push_back(cost->second);
                    CostGroup& c = costGroups.back();
                    const auto unit = costs.find(productKey);
                    const bool ownMonth = sqlite3_column_type(row, 7) != SQLITE_NULL && ColumnText(row, 7) == costMonth;
                    c.costed = ownMonth && sqlite3_column_type(row, 3) != SQLITE_NULL && unit != costs.end();
                    c.unitCost = c.costed ? unit->second.value_or(0.0) : 0.0;
                }
                CostGroup& c = costGroups[cost->second];
                c.t = sqlValueOf(ColumnCell(row, 1));
                c.code = sqlValueOf(ColumnCell(row, 2 + e));
                c.sp = sqlValueOf(ColumnCell(row, 3));
                c.cm = sqlValueOf(ColumnCell(row, 7));
                c.sl.add(sl);
            }
        }))
        return false;

    // What each group's sums leave out: its rows with its sum taken off.
    std::vector<ExactSum> slLows(groups.size()), jeLows(groups.size());
    for (const Keyed& k : keyed) {
        slLows[k.group].add(k.sl);
        jeLows[k.group].add(k.je);
    }
    std::vector<SqlParams> stored, uncosted;
    stored.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        const double sl = g.sl.value(), je = g.je.value();
        slLows[i].add(-sl);
        jeLows[i].add(-je);
        ExactSum cost, costLow;
        for (const std::uint32_t id : g.costGroups) {
            const CostGroup& c = costGroups[id];
            const double quantity = c.sl.value();
            cost.add(quantity * c.unitCost);
            costLow.add(quantity * c.unitCost);
            if (!c.costed)
                uncosted.push_back({std::string(totals.kind), month, g.entity, g.src, c.t, c.code, c.sp, c.cm, quantity});
        }
        costLow.add(-cost.value());
        SqlParams out{month, g.entity};
        if (pure) out.push_back(g.src);
        out.insert(out.end(), {g.t, g.code, sl, je, slLows[i].value(), jeLows[i].value(), g.n, cost.value(),
                               costLow.value()});
        stored.push_back(std::move(out));
    }

    std::vector<std::string> columns{"months", "entity"};
    if (pure) columns.push_back("src");
    columns.insert(columns.end(), {"djtypebh", "code", "sl", "je", "sl_low", "je_low", "n", "cb", "cb_low"});
    // Every entity named, so the month's rows are found through the index
    // led by the entity.
    const std::string ofGroups = only ? " AND " + StoredOf(*only, 2) : "";
    const std::string uncostedOfGroups = only ? " AND " + StoredOf(*only, 3) : "";
    const auto withCodes = [&](SqlParams params) { return only ? only->params(std::move(params)) : params; };
    return ReplaceRows(db, totals.table, columns, "entity IN ('khdm', 'spdm', 'zydm') AND months = ?1" + ofGroups,
                       withCodes({month}), stored) &&
           ReplaceRows(db, "uncosted_month_totals",
                       {"totals", "months", "entity", "src", "djtypebh", "code", "spdm", "cm", "sl"},
                       "totals = ?1 AND entity IN ('khdm', 'spdm', 'zydm') AND months = ?2" + uncostedOfGroups,
                       withCodes({std::string(totals.kind), month}), uncosted);
}

// A row's column as a bound value of its own type.
SqlValue CodeValue(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return sqlite3_column_int64(row, column);
        case SQLITE_FLOAT: return sqlite3_column_double(row, column);
        default: return std::string(ColumnText(row, column));
    }
}

// What the changed unit costs move in a month's stored cost sums, from the
// changed products' rows in temp.cost_moved_rows (under the parameters of
// RebuildSalesCosts). Each (code, product) group's quantity is costed at
// the unit cost the totals were built with (kept with the mark) and at the
// one of now, as the month's rebuild costs it, and each stored sum, with
// what it left out, takes the second for the first: the sum and its
// remainder stay those of the month's terms however the cost changes were
// split between rebuilds, and those the month's rebuild gives. Only the rows
// costed at the month's own unit costs carry a cost.
bool MoveCosts(TORVO_BaseDataModule& db, const SalesTotals& totals, const SqlParams& params) {
    const bool pure = std::string(totals.kind) == "pure";
    struct Moved {
        std::vector<std::uint32_t> costGroups;
    };
    struct CostGroup {
        ExactSum sl;
        double oldCost = 0, newCost = 0;
    };
    std::unordered_map<std::string, Moved> moved;
    std::unordered_map<std::string, std::uint32_t> costGroupIds;
    std::vector<CostGroup> costGroups;
    // Each entity's moved codes, folded as they compare, with the value
    // that seeks their stored rows.
    std::unordered_map<std::string, std::pair<int, SqlValue>> codes;
    std::string key, costKey, codeKey;
    // The rows are (src, t, kh, sp, zy, sl, new unit cost, old unit cost).
    if (!db.ExeSQLRows("SELECT r.src, r.t, r.kh, r.sp, r.zy, r.sl, c.cb, p.old_cb FROM temp.cost_moved_rows r "
                       "JOIN cost_stale_products p ON p.family = ?6 AND p.months = ?1 AND p.spdm = r.sp "
                       "LEFT JOIN t01a29 c ON c.spdm = r.sp AND c.months = ?4 WHERE r.cm IS ?4",
                       params, [&](sqlite3_stmt* row) {
                           const double sl = sqlite3_column_double(row, 5);
                           for (int e = 0; e < 3; ++e) {
                               key.assign(1, static_cast<char>('0' + e));
                               if (pure) AppendGroupKey(row, 0, false, key);
                               AppendGroupKey(row, 1, true, key);
                               AppendGroupKey(row, 2 + e, true, key);
                               costKey = key;
                               AppendGroupKey(row, 3, true, costKey);
                               auto [cost, added] =
                                   costGroupIds.try_emplace(costKey, static_cast<std::uint32_t>(costGroups.size()));
                               if (added) {
                                   costGroups.push_back({{}, sqlite3_column_double(row, 7),
                                                         sqlite3_column_double(row, 6)});
                                   moved[key].costGroups.push_back(cost->second);
                               }
                               costGroups[cost->second].sl.add(sl);
                               codeKey.assign(1, static_cast<char>('0' + e));
                               AppendGroupKey(row, 2 + e, true, codeKey);
                               if (!codes.count(codeKey)) codes.emplace(codeKey, std::pair{e, CodeValue(row, 2 + e)});
                           }
                       }))
        return false;
    if (moved.empty()) return true;

    // The month's stored rows of the moved codes, each code's sought by the
    // index led by the entity and the code (which holds every column read),
    // and each matched to its group as the rows are: a few products' sales
    // reach a small part of the month's customers, products and salesmen.
    const std::string stored = std::string("SELECT rowid, entity, ") + (pure ? "src" : "NULL") +
                               ", djtypebh, code, cb, cb_low FROM " + totals.table + " INDEXED BY " + totals.table +
                               "_code WHERE entity = ? AND code IS ? AND months = ?";
    std::vector<SqlParams> updates;
    std::set<std::int64_t> seen;  // a code sought as text and as a number finds the same rows
    for (const auto& [folded, code] : codes) {
        if (!db.ExeSQLRows(stored, SqlParams{std::string(kSalesEntities[code.first]), code.second, params[0]},
                           [&](sqlite3_stmt* row) {
                               const std::string_view entity = ColumnText(row, 1);
                               int e = 0;
                               while (e < 3 && entity != kSalesEntities[e]) ++e;
                               if (e == 3) return;
                               key.assign(1, static_cast<char>('0' + e));
                               if (pure) AppendGroupKey(row, 2, false, key);
                               AppendGroupKey(row, 3, true, key);
                               AppendGroupKey(row, 4, true, key);
                               const auto found = moved.find(key);
                               if (found == moved.end() || !seen.insert(sqlite3_column_int64(row, 0)).second) return;
                               const double cb = sqlite3_column_double(row, 5), low = sqlite3_column_double(row, 6);
                               const auto [newCb, newLow] = SumAgainWith(cb, low, [&](ExactSum& sum) {
                                   for (const std::uint32_t id : found->second.costGroups) {
                                       const CostGroup& c = costGroups[id];
                                       const double quantity = c.sl.value();
                                       sum.add(-(quantity * c.oldCost));
                                       sum.add(quantity * c.newCost);
                                   }
                               });
                               if (std::memcmp(&newCb, &cb, sizeof cb) != 0 ||
                                   std::memcmp(&newLow, &low, sizeof low) != 0)
                                   updates.push_back({newCb, newLow, sqlite3_column_int64(row, 0)});
                           }))
            return false;
    }
    const std::string update = "UPDATE " + std::string(totals.table) + " SET cb = ?, cb_low = ? WHERE rowid = ?";
    for (const SqlParams& values : updates)
        if (!db.ExeSQL(update, values)) return false;
    return true;
}

}  // namespace

namespace totals_detail {

std::string PureRowColumns(const std::function<std::string(std::string_view)>& column) {
    const std::string a1 = column("a1"), a2 = column("a2");
    return column("src") + " AS src, " + column("djtypebh") + " AS t, " + column("khdm") + " AS kh, " +
           column("spdm") + " AS sp, " + column("zydm") + " AS zy, ifnull(" + a1 + ", 0) AS sl, ifnull(" + a1 +
           ", 0) * ifnull(" + a2 + ", 0) AS je, " + column("month") + " AS cm";
}

bool RebuildSales(TORVO_BaseDataModule& db, const std::string& month) {
    for (const SalesTotals& totals : SalesTotalsTables())
        if (!RebuildSalesTotals(db, totals, month)) return false;
    return true;
}

// Only the rows of some groups (customers, products, salesmen) in a
// month's sales and pure-sales totals. The month's rows of their codes are
// read where the month's rows are (by date): a salesman's rows through the
// lines' index on the salesman would be every line of theirs over the
// years, more than the month holds.
bool RebuildSalesGroups(TORVO_BaseDataModule& db, const std::string& month, const std::vector<MarkedGroup>& groups) {
    const SalesGroups only(groups);
    for (const SalesTotals& totals : SalesTotalsTables())
        if (!RebuildSalesTotals(db, totals, month, &only)) return false;
    return true;
}

// Only what the unit costs of some products (cost_stale_products) move in a
// month's sales and pure-sales totals: each code's cost moves by its rows'
// quantities of those products times the change of their unit cost, from
// the cost the totals were built with (kept with the mark) to the one of
// now, and the quantities of those products left uncosted are written
// again. Only the month's rows of those products are read.
bool RebuildSalesCosts(TORVO_BaseDataModule& db, const std::string& month) {
    // ?5 is the table's name in uncosted_month_totals, ?6 the family's.
    SqlParams params = SalesMonth(month);
    params.emplace_back(std::string());
    params.emplace_back(FamilyOf(AnalysisTotals::Sales).name);
    const std::string products = "IN (SELECT spdm FROM cost_stale_products WHERE family = ?6 AND months = ?1)";
    std::int64_t changed = 0;
    if (!CountChangedProducts(db, FamilyOf(AnalysisTotals::Sales).name, month, changed)) return false;
    const bool fewProducts = FewProducts(changed);
    const bool spanned = CostSpan::Covers(db, FamilyOf(AnalysisTotals::Sales).name, month);
    if (spanned && !CostSpan::Fill(db)) return false;
    for (const SalesTotals& totals : SalesTotalsTables()) {
        const bool pure = std::string(totals.kind) == "pure";
        // The rows of the changed products, read once for both writes: from
        // a span, the sales totals' lines of every type costed at the
        // month's own costs (?4); the pure-sales rows' terminal sales and
        // returns and flow lines, at their documents' months.
        const std::string rows = spanned ? CostSpan::RowsOf(std::string("src, t, kh, sp, zy, sl, je, ") +
                                                                (pure ? "cm" : "?4"),
                                                            pure ? "pure" : "arm = 'xs'",
                                                            products, fewProducts)
                                 : fewProducts ? std::string(totals.rowsOfChangedProducts)
                                               : "SELECT * FROM (" + std::string(totals.rows) + ") r WHERE r.sp " +
                                                     products;
        if (!EmptyScratchTable(db, "cost_moved_rows", "src, t, kh, sp, zy, sl, je, cm") ||
            !db.ExeSQL("INSERT INTO temp.cost_moved_rows (src, t, kh, sp, zy, sl, je, cm) " + rows, params) ||
            !RebuildUncosted(db, totals, "SELECT * FROM temp.cost_moved_rows", params, products, fewProducts))
            return false;
        if (!MoveCosts(db, totals, params) || !db.ExeSQL("DELETE FROM temp.cost_moved_rows")) return false;
    }
    return true;
}

}  // namespace totals_detail

}  // namespace orvo
