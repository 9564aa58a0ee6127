#include "base/book/profit_totals.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "base/book/month_totals.h"
#include "base/book/pure_sales.h"
#include "base/book/totals_internal.h"
#include "common/dataset.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "data/row_values.h"

namespace orvo::profit {

std::string DateRange::clause(const std::string& column, SqlParams& params) const {
    switch (kind) {
        case Kind::Every: return {};
        case Kind::UpTo: params.push_back(last); return " AND " + column + " <= ?";
        case Kind::Closed:
        case Kind::HalfOpen:
            params.push_back(first);
            params.push_back(last);
            return " AND " + column + " >= ? AND " + column + (kind == Kind::Closed ? " <= ?" : " < ?");
    }
    return {};
}

Form FormOf(Entity entity) {
    switch (entity) {
        case Entity::Customer:
            return {"khdm", "khdm", true, "Profit_BusinessCost_Out_ByKh", false};
        case Entity::Drug:
            return {"spdm", "spdm", true, "Profit_BusinessCost_Out_BySp", false};
        case Entity::Salesman:
            return {"zydm", "ifnull(zydm, '')", false, "Profit_BusinessCost_Out_ByZy", true};
    }
    throw std::logic_error("entity");
}

namespace {

// The rows (khdm, spdm, k) of the latest rate key 'date|rate' among the
// invoiced distribution sales of `dates`, per customer and product: the
// highest rate of the latest day a customer bought the product invoiced, so
// that a line counts its tax once however many rates that day has (the rate
// zero-padded to a fixed width sorts as a number).
std::string DistributionRateKeys(const DateRange& dates, SqlParams& params) {
    return "SELECT x.khdm AS khdm, y.spdm AS spdm, max(x.djdate || '|' || printf('%020.8f', ifnull(y.a6, 0))) AS k "
           "FROM t03a01 x JOIN t03a02 y ON y.djbh = x.djbh WHERE x.djtypebh = '202' AND y.a3 = 1" +
           dates.clause("x.djdate", params) + " GROUP BY x.khdm, y.spdm";
}

// The rows ('', spdm, k) of the latest key 'date|flag rate' among the
// purchases of `dates`, per product, where an invoiced line's flag 1 (and
// its input-tax rate) sorts after 0: the product's rate is that of the
// latest purchase day when that day has an invoiced line of it.
std::string PurchaseRateKeys(const DateRange& dates, SqlParams& params) {
    return "SELECT '' AS khdm, y.spdm AS spdm, max(x.djdate || '|' || CASE WHEN y.a3 = 1 THEN '1' || "
           "printf('%020.8f', ifnull(y.a8, 0)) ELSE '0' END) AS k FROM t02a01 x JOIN t02a02 y ON y.djbh = x.djbh "
           "WHERE x.djtypebh = '101'" +
           dates.clause("x.djdate", params) + " GROUP BY y.spdm";
}

// The month's unit cost of a product at a date; with `optional`, a line
// without one is kept (its cost NULL).
std::string MonthCost(const std::string& product, const std::string& date, bool optional = false) {
    return std::string(optional ? " LEFT" : "") + " JOIN t01a29 c ON c.spdm = " + product +
           " AND c.months = substr(" + date + ", 1, 4) || substr(" + date + ", 6, 2)";
}

// The products whose unit costs changed in a month (cost_stale_products of
// a family and the month), whose lines the taxes' sources can be read from
// by product rather than among the month's lines.
struct ChangedProducts {
    std::string family;
    std::string month;
    // Lines without the month's unit cost kept too (their cost NULL): the
    // lines whose stored rows the update replaces.
    bool uncosted = false;
    // The lines are the month's rows of a span (kSpannedMonth), the
    // changed products' alone.
    bool spanned = false;
};

// A month's rows of the changed products taken from a reader's span
// (totals_detail::CostSpan), in their own read's order: arm 'xs' a sales
// line of type t, 'lx' a terminal flow line; the customer, product and
// salesman (NOCASE, as the documents' columns compare), the quantity (0
// for none), the date the month bounds the row by and whether the row is
// a pure sale.
constexpr char kSpannedMonth[] = "profit_cost_rows";
constexpr char kSpannedMonthColumns[] =
    "arm, t COLLATE NOCASE, kh COLLATE NOCASE, sp COLLATE NOCASE, zy COLLATE NOCASE, sl, d, pure";

// The taxed sources of `dates`; with `changed`, only the lines of the
// changed products, each product's found by its index, or a span's month
// rows of them, which give the taxes at the purchase rates alone.
std::vector<TaxSource> TaxSourcesOf(const DateRange& dates, const ChangedProducts* changed) {
    std::vector<TaxSource> out;
    const bool uncosted = changed && changed->uncosted;
    const bool spanned = changed && changed->spanned;
    // `lines` the FROM of the rows, `where` their condition; the changed
    // products lead the lines, the first of the source's values. A span's
    // rows are taken in their order, each row's cost looked up after it.
    auto add = [&](const std::string& select, const std::string& lines, const std::string& byProduct,
                   const std::string& where, const std::string& dateColumn, const RateKind& rate) {
        TaxSource s;
        if (spanned) {
            s.rows = select + " FROM temp." + kSpannedMonth + " r" + byProduct + " WHERE " + where;
        } else if (changed) {
            s.rows = select + " FROM cost_stale_products p" + byProduct + " WHERE p.family = ? AND p.months = ? AND " +
                     where;
            s.params = {changed->family, changed->month};
        } else {
            s.rows = select + lines + " WHERE " + where;
        }
        if (!spanned) s.rows += dates.clause(dateColumn, s.params);
        s.rate = &rate;
        out.push_back(std::move(s));
    };
    // The columns the taxes read of a flow line (l, under its head h) and
    // of a sales line (y, under its head x), or of a span's row (r), which
    // stands for either.
    struct Line {
        std::string customer, product, salesman, quantity, type, date;
        std::string columns() const {
            return customer + " AS khdm, " + product + " AS spdm, " + salesman + " AS zydm";
        }
    };
    // The lines are the pure sales' (base/book/pure_sales.h), each arm's
    // read alone: its heads h and lines l.
    const pure_sales::Arm& flow = pure_sales::FlowArm();
    const pure_sales::Arm& sales = pure_sales::SalesArm();
    const auto lineOf = [](const pure_sales::Arm& arm) {
        return Line{arm.column("khdm"), arm.column("spdm"),     arm.column("zydm"),
                    arm.column("a1"),   arm.column("djtypebh"), arm.column("djdate")};
    };
    const Line spanRow{"r.kh", "r.sp", "r.zy", "r.sl", "r.t", "r.d"};
    const Line flowLine = spanned ? spanRow : lineOf(flow);
    const Line salesLine = spanned ? spanRow : lineOf(sales);
    // The unit cost joined after a span's row, never before it.
    const auto monthCost = [&](const Line& line) {
        return (spanned && !uncosted ? " CROSS" : "") + MonthCost(line.product, line.date, uncosted);
    };
    const std::string flowLines = " FROM " + flow.datedFirst();
    const std::string flowLinesByProduct = " CROSS JOIN " + flow.byProduct("p.spdm");
    const std::string flowWhere = spanned ? "r.arm = 'lx'" : flow.rows;
    // Output tax of the terminal flow lines at the distributor's rate (the
    // customer of the flow document's head).
    if (!spanned)
        add("SELECT " + flowLine.columns() + ", ifnull(" + flow.column("a1") + ", 0) * ifnull(" + flow.column("a2") +
                ", 0) AS je, h.khdm AS pskhdm",
            flowLines, flowLinesByProduct, flowWhere, flowLine.date, kDistributionRate);
    // Input tax of the terminal flow lines: their cost at the month's unit
    // cost, at the product's latest purchase rate.
    const std::string flowCost = monthCost(flowLine);
    add("SELECT " + flowLine.columns() + ", 0 - ifnull(" + flowLine.quantity + ", 0) * c.cb AS je, '' AS pskhdm",
        flowLines + flowCost, spanned ? flowCost : flowLinesByProduct + flowCost, flowWhere, flow.column("djdate"),
        kPurchaseRate);
    // Input tax of terminal sales and returns: a sale lowers the tax by its
    // cost, a return raises it.
    const std::string salesCost = monthCost(salesLine);
    add("SELECT " + salesLine.columns() + ", CASE WHEN " + salesLine.type + " = '" + pure_sales::kSale +
            "' THEN -1.0 ELSE 1.0 END * ifnull(" + salesLine.quantity + ", 0) * c.cb AS je, '' AS pskhdm",
        " FROM " + sales.datedFirst() + salesCost,
        spanned ? salesCost : " CROSS JOIN " + sales.byProduct("p.spdm") + salesCost,
        spanned ? "r.arm = 'xs' AND r.pure" : sales.rows, sales.column("djdate"), kPurchaseRate);
    return out;
}

}  // namespace

const RateKind kDistributionRate{"s", DistributionRateKeys, "r.khdm = a.pskhdm AND r.spdm = a.spdm"};
const RateKind kPurchaseRate{"p", PurchaseRateKeys, "r.spdm = a.spdm"};

std::vector<TaxSource> TaxSources(const DateRange& dates) { return TaxSourcesOf(dates, nullptr); }

std::vector<std::pair<std::string, std::string>> FixedViews(const Form& form) {
    return {{"Profit_Sales_In", "xssr"},         {"Profit_Rebate_In", "flsr"}, {"Profit_Other_In", "qtsr"},
            {"Profit_PurchaseCost_Out", "xscb"}, {form.businessView, "jyfy"},  {"Profit_Ytfy_Out", "ytfy"},
            {"Profit_Sales_Out", "yysj"}};
}

std::vector<RowSource> FixedSources(const Form& form, const DateRange& dates) {
    std::vector<RowSource> out;
    for (const auto& [view, key] : FixedViews(form)) {
        RowSource s;
        s.rows = "SELECT khdm, spdm, zydm, je FROM " + view + " WHERE 1 = 1" + dates.clause("djdate", s.params);
        s.key = key;
        // The output tax of sales keeps its rows without entity, as the
        // other taxes do.
        s.entityRequired = key != "yysj";
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<RowSource> AccountSources(const Form& form, const DateRange& dates, bool remainderApart) {
    std::vector<RowSource> out;
    // Other income on the accounts under 4 but 4001 to 4003, the partner
    // as customer, under the first four characters of the account.
    {
        RowSource s;
        s.rows =
            "SELECT ifnull(l.dwdm, '') AS khdm, l.spdm, ifnull(l.zydm, '') AS zydm, substr(k.bh, 1, 4) AS bh, "
            "l.a1 AS je FROM t05a07 l JOIN t05a06 h ON h.djbh = l.djbh JOIN t01a08 k ON k.kmdm = l.kmdm "
            "WHERE substr(k.bh, 1, 1) = '4' AND length(k.bh) >= 4 "
            "AND substr(k.bh, 1, 4) NOT IN ('4001', '4002', '4003')" +
            dates.clause("h.djdate", s.params);
        s.entityRequired = true;
        out.push_back(std::move(s));
    }
    // Expense vouchers on the accounts under 3 but 3001 to 3004: the
    // allocated parts under the line's account and salesman; by salesman
    // also what the allocations leave of each line (the whole line when
    // it has none), without customer or product.
    {
        RowSource s;
        const std::string voucherLines =
            " FROM t05a02 l JOIN t05a01 h ON h.djbh = l.djbh JOIN t01a08 k ON k.kmdm = l.kmdm "
            "WHERE substr(k.bh, 1, 1) = '3' AND length(k.bh) >= 4 "
            "AND substr(k.bh, 1, 4) NOT IN ('3001', '3002', '3003', '3004')";
        s.rows =
            "SELECT ifnull(s.khdm, '') AS khdm, ifnull(s.spdm, '') AS spdm, l.zydm, substr(k.bh, 1, 4) AS bh, "
            "ifnull(s.a1, 0) AS je FROM t05a03 s JOIN t05a02 l ON l.mxguid = s.zbmxguid "
            "JOIN t05a01 h ON h.djbh = l.djbh JOIN t01a08 k ON k.kmdm = l.kmdm "
            "WHERE substr(k.bh, 1, 1) = '3' AND length(k.bh) >= 4 "
            "AND substr(k.bh, 1, 4) NOT IN ('3001', '3002', '3003', '3004')" +
            dates.clause("h.djdate", s.params);
        const std::string allocated = "(SELECT total(s.a1) FROM t05a03 s WHERE s.zbmxguid = l.mxguid)";
        const std::string remainder = "SELECT '' AS khdm, '' AS spdm, l.zydm, substr(k.bh, 1, 4) AS bh, "
                                      "ifnull(l.a1, 0) - " + allocated + " AS je" + voucherLines +
                                      " AND ifnull(l.a1, 0) <> " + allocated;
        s.entityRequired = true;
        if (remainderApart) {
            out.push_back(std::move(s));
            RowSource r;
            r.rows = remainder + dates.clause("h.djdate", r.params);
            r.entityRequired = true;
            out.push_back(std::move(r));
        } else {
            if (form.wholeVoucherLines) s.rows += " UNION ALL " + remainder + dates.clause("h.djdate", s.params);
            out.push_back(std::move(s));
        }
    }
    return out;
}

namespace {

// The rows of r as each entity groups them: "SELECT '<entity>' AS entity,
// <code> AS code, <columns> FROM r WHERE ..." for each.
std::string PerEntity(const std::string& columns, const std::function<std::string(const Form&)>& condition) {
    std::string sql;
    for (Entity e : kEntities) {
        const Form f = FormOf(e);
        if (!sql.empty()) sql += " UNION ALL ";
        const std::string where = condition(f);
        sql += "SELECT '" + std::string(f.entity) + "' AS entity, ifnull(" + f.code + ", '') AS code, " + columns +
               " FROM r" + (where.empty() ? "" : " WHERE " + where);
    }
    return sql;
}

// The rows are those of the salesman form, whose business expenses and
// voucher remainders hold every row; the customer and drug forms keep those
// with their entity (but the taxes) and no remainder.
const Form& EveryRow() {
    static const Form every = FormOf(Entity::Salesman);
    return every;
}

// The condition on a stored month table's rows of one month (?).
std::string OfMonth(const MonthTable& t) { return std::string(t.leading) + " AND months = ?"; }

// The text codes at `codeColumns` of each row replaced by their keys in
// profit_codes (matched by their bytes), a code met for the first time
// written there first; a NULL code stays NULL. False when a statement fails.
bool KeyCodes(TORVO_BaseDataModule& db, std::vector<SqlParams>& rows, const std::vector<std::size_t>& codeColumns) {
    std::unordered_map<std::string, std::int64_t> keys;
    for (const SqlParams& values : rows)
        for (const std::size_t i : codeColumns)
            if (const auto* text = std::get_if<std::string>(&values[i])) keys.try_emplace(*text, 0);
    if (keys.empty()) return true;
    Json codes = Json::array();
    for (const auto& [code, key] : keys) codes.push_back(Json(code));
    const SqlParams list{codes.dump()};
    if (!db.ExeSQL("INSERT INTO profit_codes (code) SELECT value FROM json_each(?) WHERE true ON CONFLICT DO NOTHING",
                   list) ||
        !db.ExeSQLRows("SELECT c.code, c.id FROM json_each(?) j JOIN profit_codes c ON c.code = j.value", list,
                       [&](sqlite3_stmt* row) { keys[std::string(ColumnText(row, 0))] = sqlite3_column_int64(row, 1); }))
        return false;
    for (SqlParams& values : rows)
        for (const std::size_t i : codeColumns) {
            SqlValue& code = values[i];
            if (const auto* text = std::get_if<std::string>(&code)) code = SqlValue(keys.at(*text));
        }
    return true;
}

// The fixed columns' sums per entity and code of `month` (its days
// `dates`) and what the sums leave out (the rows summed with their sums
// taken off), as rows (months, entity, code, the sums, what they leave
// out) with the codes as text; `keys` gets the columns' keys in the rows'
// order. With `only`, the columns it names alone (in the table's order).
// The sources' rows are read once, each tagged with its column, and
// grouped here (codes by their bytes, as the rows' codes are expressions);
// grouping them in SQL sorted every row three times over. None when a
// statement fails.
std::optional<std::vector<SqlParams>> FixedColumnRows(TORVO_BaseDataModule& db, const std::string& month,
                                                      const DateRange& dates, std::vector<std::string>& keys,
                                                      const std::vector<std::string>* only = nullptr) {
    SqlParams params;
    std::string rows;
    keys.clear();
    for (const auto& s : FixedSources(EveryRow(), dates)) {
        if (only && std::find(only->begin(), only->end(), s.key) == only->end()) continue;
        if (!rows.empty()) rows += " UNION ALL ";
        rows += "SELECT khdm, spdm, zydm, " + std::to_string(keys.size()) + " AS key, je FROM (" + s.rows + ")";
        params.insert(params.end(), s.params.begin(), s.params.end());
        keys.push_back(s.key);
    }
    const auto outputTax = static_cast<std::uint32_t>(std::find(keys.begin(), keys.end(), "yysj") - keys.begin());
    std::vector<Form> forms;
    for (Entity e : kEntities) forms.push_back(FormOf(e));

    struct Group {
        std::size_t entity;
        SqlValue code;
        std::vector<ExactSum> sums;
    };
    struct Row {
        std::uint32_t group, key;
        double je;
    };
    std::vector<Group> groups;
    std::vector<Row> read;
    std::unordered_map<std::string, std::uint32_t> ids;
    std::string key;
    // The rows are (khdm, spdm, zydm, key, je): each entity's code in its
    // column of kEntities' order, the column's index in keys.
    if (!db.ExeSQLRows(rows, params, [&](sqlite3_stmt* row) {
            if (sqlite3_column_type(row, 4) == SQLITE_NULL) return;  // a NULL amount adds nothing
            const auto column = static_cast<std::uint32_t>(sqlite3_column_int64(row, 3));
            const double je = sqlite3_column_double(row, 4);
            for (std::size_t e = 0; e < forms.size(); ++e) {
                const int c = static_cast<int>(e);
                const int type = sqlite3_column_type(row, c);
                const bool empty = type == SQLITE_NULL || (type == SQLITE_TEXT && ColumnText(row, c).empty());
                // The customer and drug forms keep only the rows with their
                // entity, but the output tax of sales.
                if (forms[e].codeMustBeSet && column != outputTax && empty) continue;
                // A missing code is grouped as the empty one.
                key.assign(1, static_cast<char>('0' + e));
                if (type == SQLITE_NULL) {
                    key += 'T';
                    key.append(4, '\0');
                } else {
                    AppendValueKey(row, c, key);
                }
                const auto [group, added] = ids.try_emplace(key, static_cast<std::uint32_t>(groups.size()));
                if (added) {
                    // Kept as text, as the table's codes are (a number's
                    // text as SQLite gives it).
                    SqlValue code(type == SQLITE_NULL ? std::string() : std::string(ColumnText(row, c)));
                    groups.push_back({e, std::move(code), std::vector<ExactSum>(keys.size())});
                }
                groups[group->second].sums[column].add(je);
                read.push_back({group->second, column, je});
            }
        }))
        return std::nullopt;

    std::vector<std::vector<ExactSum>> lows(groups.size(), std::vector<ExactSum>(keys.size()));
    for (const Row& r : read) lows[r.group][r.key].add(r.je);
    std::vector<SqlParams> out;
    out.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        SqlParams values;
        values.reserve(3 + 2 * keys.size());
        values.emplace_back(month);
        values.emplace_back(std::string(forms[g.entity].entity));
        values.push_back(g.code);
        for (const ExactSum& sum : g.sums) values.push_back(sum.value());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            lows[i][k].add(-g.sums[k].value());
            values.push_back(lows[i][k].value());
        }
        out.push_back(std::move(values));
    }
    return out;
}

// The fixed columns of `month` (its days `dates`) made the month's rows of
// profit_month_totals.
bool RebuildFixedColumns(TORVO_BaseDataModule& db, const std::string& month, const DateRange& dates) {
    std::vector<std::string> keys;
    auto out = FixedColumnRows(db, month, dates, keys);
    if (!out) return false;
    std::vector<std::string> columns{"months", "entity", "code"};
    for (const std::string& k : keys) columns.push_back(k);
    for (const std::string& k : keys) columns.push_back(k + "_low");
    // The codes are kept by their keys in profit_codes, as the stored taxes
    // keep theirs. A month's rows by the months index: the primary key
    // leads with the code, and SQLite walked every month of each entity for
    // them.
    return KeyCodes(db, *out, {2}) && ReplaceRows(db, "profit_month_totals", columns, OfMonth(kMonthTables[0]),
                                                  SqlParams{month}, *out, {"entity", "code", "months"},
                                                  "profit_month_totals_months");
}

// The fixed columns purchase documents feed: the rebates (goods and cash
// rebates) and the business expenses (a rebate's invoicing fee, a
// purchase's or a supplier payment's discount). Their input tax is not
// an output tax of sales, and their unit costs reach the cost of sales
// through the cost moves.
const std::vector<std::string> kPurchaseColumns{"flsr", "jyfy"};

// Only the columns purchases feed of `month`'s fixed totals rebuilt: each
// stored row's sums in them made the rebuilt ones, a code met for the
// first time given a row of its own. A stored row none of those columns'
// rows reach any more whose other columns are all 0 may hold no row at
// all now, which only a rebuild of every column tells: the month's fixed
// columns are then rebuilt whole.
bool RebuildPurchaseColumns(TORVO_BaseDataModule& db, const std::string& month, const DateRange& dates) {
    std::vector<std::string> keys;
    auto rebuilt = FixedColumnRows(db, month, dates, keys, &kPurchaseColumns);
    if (!rebuilt) return false;
    // The rebuilt rows by entity and code: (months, entity, code, sums...,
    // lows...), each column's sum at 3 + k and what it leaves out after.
    const std::size_t width = keys.size();
    std::map<std::pair<std::string, std::string>, const SqlParams*> byGroup;
    for (const SqlParams& row : *rebuilt)
        byGroup.emplace(std::pair{std::get<std::string>(row[1]), std::get<std::string>(row[2])}, &row);
    std::string columns, others;
    for (const std::string& k : keys) columns += ", t." + k;
    for (const std::string& k : keys) columns += ", t." + k + "_low";
    for (const auto& [view, k] : FixedViews(EveryRow()))
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            others += (others.empty() ? "" : " AND ") + ("t." + k + " = 0 AND t." + k + "_low = 0");
    // A column without rows, as the rebuild of every column gives it: the
    // sum of none and what that sum leaves out.
    const double none = ExactSum().value();
    const double noneLeft = [&] {
        ExactSum left;
        left.add(-none);
        return left.value();
    }();
    std::vector<SqlParams> updates;
    bool ambiguous = false;
    // The month's stored rows by the months index, as the rebuild reads them.
    if (!db.ExeSQLRows("SELECT t.entity, c.code, t.code, " + others + columns +
                           " FROM profit_month_totals t INDEXED BY profit_month_totals_months "
                           "JOIN profit_codes c ON c.id = t.code WHERE t." + kMonthTables[0].leading + " AND t.months = ?",
                       SqlParams{month}, [&](sqlite3_stmt* row) {
                           const auto found = byGroup.find({std::string(ColumnText(row, 0)),
                                                            std::string(ColumnText(row, 1))});
                           const SqlParams* now = nullptr;
                           if (found != byGroup.end()) {
                               now = found->second;
                               byGroup.erase(found);
                           } else if (sqlite3_column_int(row, 3) != 0) {
                               ambiguous = true;
                           }
                           SqlParams values;
                           bool changed = false;
                           for (std::size_t i = 0; i < 2 * width; ++i) {
                               const double stored = sqlite3_column_double(row, static_cast<int>(4 + i));
                               const double value = now ? std::get<double>((*now)[3 + i]) : i < width ? none : noneLeft;
                               changed = changed || std::memcmp(&stored, &value, sizeof value) != 0;
                               values.emplace_back(value);
                           }
                           if (!changed) return;
                           values.emplace_back(std::string(ColumnText(row, 0)));
                           values.emplace_back(sqlite3_column_int64(row, 2));
                           values.emplace_back(month);
                           updates.push_back(std::move(values));
                       }))
        return false;
    if (ambiguous) return RebuildFixedColumns(db, month, dates);
    std::string set;
    for (const std::string& k : keys) set += (set.empty() ? "" : ", ") + k + " = ?";
    for (const std::string& k : keys) set += ", " + k + "_low = ?";
    for (const SqlParams& values : updates)
        if (!db.ExeSQL("UPDATE profit_month_totals SET " + set + " WHERE entity = ? AND code = ? AND months = ?",
                       values))
            return false;
    // The codes with no stored row: their other columns hold no row.
    std::vector<SqlParams> added;
    std::vector<std::string> every{"months", "entity", "code"};
    for (const bool low : {false, true})
        for (const auto& [view, k] : FixedViews(EveryRow())) every.push_back(low ? k + "_low" : k);
    for (const auto& [group, row] : byGroup) {
        SqlParams values{month, group.first, group.second};
        for (const bool low : {false, true})
            for (const auto& [view, k] : FixedViews(EveryRow())) {
                const auto at = std::find(keys.begin(), keys.end(), k);
                values.push_back(at == keys.end() ? SqlValue(low ? noneLeft : none)
                                                  : (*row)[3 + (low ? width : 0) + (at - keys.begin())]);
            }
        added.push_back(std::move(values));
    }
    if (!KeyCodes(db, added, {2})) return false;
    for (const SqlParams& values : added)
        if (!db.ExeSQL(totals_detail::InsertRowStatement("profit_month_totals", every), values)) return false;
    return true;
}

// The columns of the stored taxes, in the order TaxRows gives them, and
// those of the table's primary key, the order the analyses read them in.
const std::vector<std::string> kTaxColumns{"months", "entity", "code", "kind", "pskhdm", "spdm", "je", "je_low"};
const std::vector<std::string> kTaxKey{"entity", "kind", "months", "code", "pskhdm", "spdm"};

// The taxes of the month's `sources` whose rate kind `wanted` accepts,
// untaxed, per rate kind, distributor and product, as rows of kTaxColumns
// (a statement whose values are appended to `params`); with `products` (a
// condition on spdm and its values), only the rows of those products. A
// row without a product or distributor is taxed at no rate (the analyses
// pass it by) and is left out.
std::string TaxRows(const std::string& month, const std::vector<TaxSource>& sources,
                    const std::function<bool(const RateKind&)>& wanted, SqlParams& params,
                    const std::string& products = "", const SqlParams& productParams = {}) {
    params.push_back(month);
    std::string rows;
    for (const auto& s : sources) {
        if (!wanted(*s.rate)) continue;
        if (!rows.empty()) rows += " UNION ALL ";
        rows += "SELECT khdm, spdm, zydm, '" + std::string(s.rate->kind) + "' AS kind, " +
                (s.rate == &kDistributionRate ? "pskhdm" : "''") + " AS pskhdm, je FROM (" + s.rows +
                ") WHERE spdm IS NOT NULL AND pskhdm IS NOT NULL" + (products.empty() ? "" : " AND spdm " + products);
        params.insert(params.end(), s.params.begin(), s.params.end());
        params.insert(params.end(), productParams.begin(), productParams.end());
    }
    const std::string entities = PerEntity("kind, pskhdm, spdm, je", [](const Form&) { return std::string(); });
    // Each group's sum and what it leaves out in one grouping of the rows.
    return "WITH p AS (SELECT ? AS months), r AS MATERIALIZED (" + rows + "), e AS MATERIALIZED (" + entities +
           ") SELECT p.months, entity, code, kind, pskhdm, spdm, total(je), total_low(je) FROM p, e "
           "GROUP BY entity, code, kind, pskhdm, spdm";
}

// The tax kind of the purchase rate, which a product's unit cost moves (the
// input tax of sales and flow lines is their cost).
bool IsCostTax(const RateKind& rate) { return &rate == &kPurchaseRate; }

// The rows of `columns` columns that `sql` gives, as the stored profit
// tables hold them: the columns at `codeColumns` each by its key in
// profit_codes (KeyCodes). None when a statement fails.
std::optional<std::vector<SqlParams>> KeyedRows(TORVO_BaseDataModule& db, const std::string& sql,
                                                const SqlParams& params, std::size_t columns,
                                                const std::vector<std::size_t>& codeColumns) {
    std::vector<SqlParams> rows;
    if (!db.ExeSQLRows(sql, params, [&](sqlite3_stmt* row) {
            SqlParams values;
            values.reserve(columns);
            for (std::size_t i = 0; i < columns; ++i) {
                const int column = static_cast<int>(i);
                const bool code = std::find(codeColumns.begin(), codeColumns.end(), i) != codeColumns.end();
                if (code && sqlite3_column_type(row, column) != SQLITE_NULL)
                    values.emplace_back(std::string(ColumnText(row, column)));
                else
                    values.push_back(sqlValueOf(ColumnCell(row, column)));
            }
            rows.push_back(std::move(values));
        }) ||
        !KeyCodes(db, rows, codeColumns))
        return std::nullopt;
    return rows;
}

// The rows of kTaxColumns `taxes` gives, as the stored taxes hold them: the
// code, distributor and product each by its key.
std::optional<std::vector<SqlParams>> KeyedTaxRows(TORVO_BaseDataModule& db, const std::string& taxes,
                                                   const SqlParams& params) {
    return KeyedRows(db, taxes, params, kTaxColumns.size(), {2, 4, 5});
}

// The taxes at the purchase rates of the month's `sources`, of some
// products (`products`, a condition on spdm with `productParams`, or the
// sources' own), inserted. A product the documents spell in another case
// than the changed costs is taken by the condition here but not by the
// deletion before, which compares the stored codes as they are: its row is
// replaced.
bool InsertTaxRows(TORVO_BaseDataModule& db, const std::string& month, const std::vector<TaxSource>& sources,
                   const std::string& products = "", const SqlParams& productParams = {}) {
    SqlParams params;
    const auto rows = KeyedTaxRows(db, TaxRows(month, sources, IsCostTax, params, products, productParams), params);
    if (!rows) return false;
    std::string list, marks;
    for (const std::string& column : kTaxColumns) {
        list += (list.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string insert = "INSERT OR REPLACE INTO profit_tax_month_totals (" + list + ") VALUES (" + marks + ")";
    for (const SqlParams& row : *rows)
        if (!db.ExeSQL(insert, row)) return false;
    return true;
}

// Every entity's stored totals of the month `dates`. Each source's rows are
// read once, tagged with their column, and grouped per entity and code into
// sums and what the sums leave out (the rows summed with their sums taken
// off).
bool RebuildSources(TORVO_BaseDataModule& db, const std::string& month, const DateRange& dates) {
    // The fixed columns, one amount column each.
    if (!RebuildFixedColumns(db, month, dates)) return false;
    // The accounts; the remainders of voucher lines by salesman only.
    {
        SqlParams params{month};
        std::string rows;
        const auto sources = AccountSources(EveryRow(), dates, true);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!rows.empty()) rows += " UNION ALL ";
            rows += "SELECT khdm, spdm, zydm, bh, je, " + std::string(i + 1 == sources.size() ? "1" : "0") +
                    " AS remainder FROM (" + sources[i].rows + ")";
            params.insert(params.end(), sources[i].params.begin(), sources[i].params.end());
        }
        const std::string entities = PerEntity("bh, je", [](const Form& f) {
            std::string where = f.wholeVoucherLines ? "" : "remainder = 0";
            if (f.codeMustBeSet) where += (where.empty() ? "" : " AND ") + f.code + " <> ''";
            return where;
        });
        const std::string sql =
            "WITH p AS (SELECT ? AS months), r AS MATERIALIZED (" + rows + "), e AS MATERIALIZED (" + entities +
            ") SELECT p.months, entity, code, bh, total(je), total_low(je) FROM p, e GROUP BY entity, code, bh";
        if (!ReplaceRowsBySelect(db, "profit_account_month_totals", {"months", "entity", "code", "bh", "je", "je_low"},
                                 OfMonth(kMonthTables[1]), SqlParams{month}, sql, params))
            return false;
    }
    // The taxes, untaxed, per rate kind, distributor and product.
    SqlParams params;
    const auto taxes =
        KeyedTaxRows(db, TaxRows(month, TaxSources(dates), [](const RateKind&) { return true; }, params), params);
    return taxes && ReplaceRows(db, "profit_tax_month_totals", kTaxColumns, OfMonth(kMonthTables[2]),
                                SqlParams{month}, *taxes, kTaxKey);
}

}  // namespace

bool RebuildMonth(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                  const std::string& nextFirstDay) {
    const DateRange dates{DateRange::Kind::HalfOpen, firstDay, nextFirstDay};
    return RebuildSources(db, month, dates) && RebuildMonthRates(db, month, firstDay, nextFirstDay);
}

bool RebuildMonthPurchases(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                           const std::string& nextFirstDay) {
    const DateRange dates{DateRange::Kind::HalfOpen, firstDay, nextFirstDay};
    return RebuildPurchaseColumns(db, month, dates) && RebuildMonthRates(db, month, firstDay, nextFirstDay);
}

bool RebuildMonthRates(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                       const std::string& nextFirstDay) {
    const DateRange dates{DateRange::Kind::HalfOpen, firstDay, nextFirstDay};
    for (const RateKind* rate : {&kDistributionRate, &kPurchaseRate}) {
        // The distributor and product are kept by their keys in
        // profit_codes, as the stored taxes keep them.
        SqlParams params{month, std::string(rate->kind)};
        const std::string keys = rate->keys(dates, params);
        const std::vector<std::string> columns{"months", "kind", "khdm", "spdm", "k"};
        const auto rows = KeyedRows(db, "SELECT ?, ?, khdm, spdm, k FROM (" + keys + ")", params, columns.size(), {2, 3});
        // The month's stored keys by the months index: SQLite would rather
        // walk every key of the kind along the keys' index, which holds them.
        if (!rows || !ReplaceRows(db, "profit_rate_months", columns, "kind = ? AND months = ?",
                                  SqlParams{std::string(rate->kind), month}, *rows, {}, "profit_rate_months_months"))
            return false;
    }
    return true;
}

bool RebuildMonthCosts(TORVO_BaseDataModule& db, const std::string& month, const std::string& firstDay,
                       const std::string& nextFirstDay) {
    // ?4 is the family, ?5 the month's key in the unit costs ('yyyymm').
    const SqlParams params{month, firstDay, nextFirstDay, std::string("profit"), UnitCostMonth(month)};
    // A few changed products' sales lines are found by product (each has a
    // few hundred lines in all the book's years), many products' among the
    // month's sales.
    std::int64_t changed = 0;
    if (!totals_detail::CountChangedProducts(db, "profit", month, changed)) return false;
    const bool byProduct = totals_detail::FewProducts(changed);
    // A reader's span gives the month's rows of the changed products, taken
    // once into a scratch table in their own read's order, which every
    // read below takes them from.
    using totals_detail::CostSpan;
    const bool spanned = CostSpan::Covers(db, "profit", month);
    if (spanned &&
        (!CostSpan::Fill(db) || !EmptyScratchTable(db, kSpannedMonth, kSpannedMonthColumns) ||
         !db.ExeSQL(std::string("INSERT INTO temp.") + kSpannedMonth + " (arm, t, kh, sp, zy, sl, d, pure) " +
                        CostSpan::RowsOf("arm, t, kh, sp, zy, sl, d, pure", "arm IN ('xs', 'lx')",
                                         "IN (SELECT spdm FROM cost_stale_products WHERE family = ?4 AND months = ?1)",
                                         byProduct),
                    SqlParams(params.begin(), params.begin() + 4))))
        return false;
    // The sales lines' columns, of the documents (h the head, l the line)
    // or of the span's rows (r), which are the month's already.
    const char* const customer = spanned ? "r.kh" : "h.khdm";
    const char* const product = spanned ? "r.sp" : "l.spdm";
    const char* const salesman = spanned ? "r.zy" : "l.zydm";
    const char* const type = spanned ? "r.t" : "h.djtypebh";
    const char* const quantity = spanned ? "r.sl" : "l.a1";
    const std::string lines =
        spanned     ? std::string("FROM temp.") + kSpannedMonth + " r CROSS JOIN cost_stale_products p ON p.spdm = r.sp "
        : byProduct ? "FROM cost_stale_products p CROSS JOIN t03a02 l ON l.spdm = p.spdm "
                      "CROSS JOIN t03a01 h ON h.djbh = l.djbh "
                    : "FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh JOIN cost_stale_products p ON p.spdm = l.spdm ";
    // The cost of sales of every code moves by its sales lines of the
    // changed products: each line's cost at the unit cost the totals were
    // built with (kept with the mark) is taken out and its cost at the one
    // of now put in, each as the month's rebuild costs the line (no cost
    // row, no cost), and the stored sum with what it leaves out is summed
    // again with them, so that it is the month's rebuild's however the cost
    // changes were split between rebuilds. The lines without the code's
    // entity are left out by the customer and drug forms, as the month's
    // rebuild leaves them out.
    struct Moves {
        std::vector<double> out, in;
    };
    std::map<std::pair<std::string, std::string>, Moves> moves;  // by (entity, code)
    if (!db.ExeSQLRows(std::string("SELECT ifnull(") + customer + ", ''), ifnull(" + product + ", ''), ifnull(" +
                           salesman + ", ''), (CASE " + type + " WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(" +
                           quantity + ", 0), c.cb, p.old_cb " + lines + "LEFT JOIN t01a29 c ON c.spdm = " + product +
                           " AND c.months = ?5 WHERE p.family = ?4 AND p.months = ?1 AND " +
                           (spanned ? "r.arm = 'xs'"
                                    : "h.djtypebh IN ('201', '202', '203') AND h.djdate >= ?2 AND h.djdate < ?3"),
                       params, [&](sqlite3_stmt* row) {
                           const double quantity = sqlite3_column_double(row, 3);
                           const double before = quantity * sqlite3_column_double(row, 5);
                           const double now = quantity * sqlite3_column_double(row, 4);
                           static const char* const kEntities[] = {"khdm", "spdm", "zydm"};
                           for (int e = 0; e < 3; ++e) {
                               std::string code(ColumnText(row, e));
                               if (e < 2 && code.empty()) continue;
                               Moves& m = moves[{kEntities[e], std::move(code)}];
                               m.out.push_back(before);
                               m.in.push_back(now);
                           }
                       }))
        return false;
    // The sum of the stored cost and what it leaves out with the moves, and
    // what that sum leaves out.
    const auto moved = [](double xscb, double low, const Moves& m) {
        return SumAgainWith(xscb, low, [&](ExactSum& s) {
            for (const double x : m.out) s.add(-x);
            for (const double x : m.in) s.add(x);
        });
    };
    // The stored rows of the moved codes alone, each sought by its key: a
    // few products' sales reach a small part of the month's customers,
    // products and salesmen.
    std::vector<SqlParams> updates, added;
    for (const auto& moving : moves) {
        // Named apart: a lambda may not capture a structured binding here.
        const std::pair<std::string, std::string>& group = moving.first;
        const Moves& m = moving.second;
        bool stored = false;
        if (!db.ExeSQLRows("SELECT t.xscb, t.xscb_low, t.code FROM profit_codes c CROSS JOIN profit_month_totals t "
                           "ON t.entity = ?1 AND t.code = c.id AND t.months = ?3 WHERE c.code = ?2",
                           SqlParams{group.first, group.second, month}, [&](sqlite3_stmt* row) {
                               stored = true;
                               const double xscb = sqlite3_column_double(row, 0), low = sqlite3_column_double(row, 1);
                               const auto [value, left] = moved(xscb, low, m);
                               if (std::memcmp(&value, &xscb, sizeof xscb) != 0 ||
                                   std::memcmp(&left, &low, sizeof low) != 0)
                                   updates.push_back({value, left, group.first, sqlite3_column_int64(row, 2), month});
                           }))
            return false;
        // A code costed for the first time gets a row of its own (its sales
        // income row is there already, as the cost rows are sales lines).
        if (!stored) {
            const auto [value, left] = moved(0.0, 0.0, m);
            added.push_back({month, group.first, group.second, value, left});
        }
    }
    for (const SqlParams& values : updates)
        if (!db.ExeSQL("UPDATE profit_month_totals SET xscb = ?, xscb_low = ? WHERE entity = ? AND code = ? AND months = ?",
                       values))
            return false;
    if (!KeyCodes(db, added, {2})) return false;
    for (const SqlParams& values : added)
        if (!db.ExeSQL("INSERT INTO profit_month_totals (months, entity, code, xssr, flsr, qtsr, xscb, jyfy, ytfy, "
                       "yysj, xssr_low, flsr_low, qtsr_low, xscb_low, jyfy_low, ytfy_low, yysj_low) "
                       "VALUES (?, ?, ?, 0.0, 0.0, 0.0, ?, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, ?, 0.0, 0.0, 0.0)",
                       values))
            return false;
    // The taxes at the products' purchase rates, whose base is the cost,
    // kept per product: only the changed products' rows.
    const DateRange dates{DateRange::Kind::HalfOpen, firstDay, nextFirstDay};
    if (byProduct || spanned) {
        // Each stored row of a changed product comes from its lines of the
        // month, those with a unit cost or not (a cost row added or gone
        // adds or takes rows): the rows of those lines' codes are deleted,
        // each found by its key, and the lines' taxes written again. A
        // span's rows are those lines of any number of products, at hand:
        // seeking their codes' rows costs less than reading every row of
        // the month for the products'.
        const ChangedProducts lines{"profit", month, true, spanned};
        std::string keys;
        SqlParams params;
        for (const TaxSource& s : TaxSourcesOf(dates, &lines)) {
            if (!IsCostTax(*s.rate)) continue;
            keys += (keys.empty() ? "" : " UNION ALL ") + std::string("SELECT khdm, spdm, zydm FROM (") + s.rows + ")";
            params.insert(params.end(), s.params.begin(), s.params.end());
        }
        params.emplace_back(std::string(kPurchaseRate.kind));
        params.emplace_back(month);
        const ChangedProducts costed{"profit", month, false, spanned};
        return db.ExeSQL("WITH k AS MATERIALIZED (" + keys +
                             ") DELETE FROM profit_tax_month_totals WHERE entity IN ('khdm', 'spdm', 'zydm') AND "
                             "kind = ? AND months = ? AND code IN (SELECT id FROM profit_codes WHERE code IN "
                             "(SELECT khdm FROM k UNION SELECT spdm FROM k UNION SELECT ifnull(zydm, '') FROM k)) "
                             "AND spdm IN (SELECT id FROM profit_codes WHERE code IN (SELECT spdm FROM k))",
                         params) &&
               InsertTaxRows(db, month, TaxSourcesOf(dates, &costed));
    }
    const std::string taxProducts = "IN (SELECT spdm FROM cost_stale_products WHERE family = ? AND months = ?)";
    const SqlParams taxParams{std::string("profit"), month};
    SqlParams deleteParams{std::string(kPurchaseRate.kind), month};
    deleteParams.insert(deleteParams.end(), taxParams.begin(), taxParams.end());
    return db.ExeSQL("DELETE FROM profit_tax_month_totals WHERE entity IN ('khdm', 'spdm', 'zydm') AND kind = ? "
                     "AND months = ? AND spdm IN (SELECT id FROM profit_codes WHERE code " + taxProducts + ")",
                     deleteParams) &&
           InsertTaxRows(db, month, TaxSources(dates), taxProducts, taxParams);
}

}  // namespace orvo::profit
