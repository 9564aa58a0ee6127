/*
 * Builds the SELECT texts of rows for pl_rows_fixed, gl_bs_legs and EstimateExtract0511, drawn
 * from accruals, commissions and the rows of pl_rows. A Documents value says how heads and lines
 * are joined, dated and valued; an Arm pairs a source with a list of named column expressions. The
 * mark {amount} in them is filled in only by text() or column(), so one declaration serves the
 * arm's own amount and any other a caller gives.
 */
#include "base/book/ledger_arms.h"

#include <stdexcept>
#include <utility>

namespace orvo::ledger_arms {

namespace {

// The accounts the payables take the income and expense rows of.
constexpr char kTaxExpense[] = "3004";
constexpr char kWageExpense[] = "3002005";

// A chart account's key by its code.
std::string AccountKey(const std::string& code) { return "(SELECT kmdm FROM t01a08 WHERE bh = '" + code + "')"; }

// Puts `amount` in for each {amount} mark (8 characters), resuming after the inserted text so that
// it is not searched again. No brackets are added: a compound amount needs its own, since
// -{amount} with a - b would read -a - b.
std::string WithAmount(std::string expression, const std::string& amount) {
    for (std::size_t at = expression.find("{amount}"); at != std::string::npos;
         at = expression.find("{amount}", at + amount.size()))
        expression.replace(at, 8, amount);
    return expression;
}

// The payable `payable` of every income and expense row of the account
// `expense`, read under `alias`.
Arm PayableOf(const char* alias, const std::string& payable, const std::string& expense) {
    const std::string a = alias;
    // The sign picks the side: a je of 80 gives dr 0.0 and cr 80, a je of -50 gives dr 50 and cr
    // 0.0.
    return {"gl_bs_legs",
            "pl_rows " + a,
            a,
            a + ".je",
            {{"djdate", a + ".djdate"},
             {"djbh", a + ".djbh"},
             {"djtypebh", a + ".djtypebh"},
             {"mxguid", a + ".mxguid"},
             {"bh", "'" + payable + "'"},
             {"kmdm", AccountKey(payable)},
             {"qc", "0.0"},
             {"dr", "CASE WHEN {amount} < 0 THEN -{amount} ELSE 0.0 END"},
             {"cr", "CASE WHEN {amount} < 0 THEN 0.0 ELSE {amount} END"}},
            "",
            a + ".bh = '" + expense + "'"};
}

// An arm of `view` over the lines of a kind of document: the rows' date,
// the head's number and type and the line's key, then `more`.
Arm OverLines(const char* view, const Documents& d, std::vector<Arm::Column> more, std::string joins = "",
              std::string where = "") {
    std::vector<Arm::Column> columns{{"djdate", d.date},
                                     {"djbh", d.head + ".djbh"},
                                     {"djtypebh", d.head + ".djtypebh"},
                                     {"mxguid", d.line + ".mxguid"}};
    // `more` keeps its given order after the shared four; text() writes no names, so this is the
    // order of the selected columns.
    columns.insert(columns.end(), more.begin(), more.end());
    return {view, d.headsAndLines(), d.head, d.amount, std::move(columns), std::move(joins), std::move(where)};
}

// An income or expense arm over a kind of document's lines: on the account
// (bh, kmdm), under the line's customer and product and the salesman
// `salesman`.
Arm IncomeOrExpense(const Documents& d, std::string bh, std::string kmdm, std::string salesman,
                    std::string joins = "") {
    return OverLines("pl_rows_fixed", d,
                     {{"bh", std::move(bh)},
                      {"kmdm", std::move(kmdm)},
                      {"khdm", "ifnull(" + d.line + ".khdm, '')"},
                      {"spdm", "ifnull(" + d.line + ".spdm, '')"},
                      {"zydm", std::move(salesman)},
                      {"je", "{amount}"}},
                     std::move(joins));
}

}  // namespace

// `dated` matters only together with `months`; without months the heads stand alone, as in t05a12
// h. A named index is binding: SQLite refuses the statement when it cannot use that index.
std::string Documents::heads(const std::string& index) const {
    const std::string own = table + " " + head + (index.empty() ? "" : " INDEXED BY " + index);
    return months.empty() ? own : months + " JOIN " + own + " ON " + dated;
}

std::string Documents::headsAndLines() const { return heads() + " JOIN " + lines + " " + line + " ON " + owned; }

const Documents& Accruals() {
    static const Documents documents{"", "t05a12", "h", "", "t05a13", "l", "l.djbh = h.djbh", "h.djdate",
                                     "ifnull(l.a4, 0)"};
    return documents;
}

const Documents& Commissions() {
    // A commission document counts in the wages of a month that has a
    // salary table, on the month's last day.
    static const Documents documents = [] {
        // gzmonth must read as YYYY-MM for date() to work: 2024-02 gives 2024-02-01 as first and,
        // a month on and a day back, 2024-02-29 as last.
        const std::string first = "m.gzmonth || '-01'", last = "date(m.gzmonth || '-01', '+1 month', '-1 day')";
        // Without DISTINCT, several t05a24 rows of one month would repeat each commission line of
        // that month.
        return Documents{"(SELECT DISTINCT gzmonth FROM t05a24) m",
                         "t05a21",
                         "c",
                         "c.djdate >= " + first + " AND c.djdate <= " + last,
                         "t05a22",
                         "cl",
                         "cl.djbh = c.djbh",
                         last,
                         "ifnull(cl.a4, 0)"};
    }();
    return documents;
}

std::string Arm::text() const {
    std::string list;
    for (const Column& c : columns) list += (list.empty() ? "" : ", ") + WithAmount(c.expression, amount);
    return "SELECT " + list + " FROM " + source + (joins.empty() ? "" : " " + joins) +
           (where.empty() ? "" : " WHERE " + where);
}

// Gives one column's expression over the caller's amount, where text() uses the arm's own; an
// unknown name throws.
std::string Arm::column(std::string_view name, const std::string& amount) const {
    for (const Column& c : columns)
        if (name == c.name) return WithAmount(c.expression, amount);
    throw std::logic_error(std::string(view) + " has no column " + std::string(name));
}

const Arm& AccruedExpenses() {
    static const Arm arm =
        IncomeOrExpense(Accruals(), "k.bh", "h.kmdm", "ifnull(l.zydm, '')", "JOIN t01a08 k ON k.kmdm = h.kmdm");
    return arm;
}

const Arm& CommissionWages() {
    // Under the handler who earns them.
    static const Arm arm = IncomeOrExpense(Commissions(), std::string("'") + kWageExpense + "'",
                                           AccountKey(kWageExpense), "ifnull(c.jsrdm, '')");
    return arm;
}

const Arm& AccrualsPayable() {
    // An accrual line gets a row for each acct_accrual_payable rule of its account, and none
    // without a rule or when the account's code does not start with 3. The amount is credited with
    // its sign, so a negative accrual stays a negative credit, unlike in PayableOf.
    static const Arm arm =
        OverLines("gl_bs_legs", Accruals(),
                  {{"bh", "p.bh"}, {"kmdm", "p.kmdm"}, {"qc", "0.0"}, {"dr", "0.0"}, {"cr", "{amount}"}},
                  "JOIN t01a08 k ON k.kmdm = h.kmdm JOIN acct_accrual_payable p ON p.rule_kmdm = h.kmdm",
                  "substr(k.bh, 1, 1) = '3'");
    return arm;
}

const Arm& TaxesPayable() {
    static const Arm arm = PayableOf("t", "2002", kTaxExpense);
    return arm;
}

const Arm& WagesPayable() {
    static const Arm arm = PayableOf("w", "2004", kWageExpense);
    return arm;
}

const Arm& AccrualMovements() {
    const Documents& d = Accruals();
    // The type's name comes from a subquery, not a join, so a head whose type is absent from
    // t01a24 keeps its row with a null djname.
    static const Arm arm{"EstimateExtract0511",
                         d.headsAndLines(),
                         d.head,
                         d.amount,
                         {{"djdate", d.date},
                          {"kmdm", "h.kmdm"},
                          {"ytdx", "ifnull(h.ytdx, '')"},
                          {"jsrdm", "ifnull(h.jsrdm, '')"},
                          {"qcje", "{amount}"},
                          {"ytje", "{amount}"},
                          {"zfje", "0.0"},
                          {"djbh", "h.djbh"},
                          {"djtypebh", "h.djtypebh"},
                          {"djname", "(SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh)"},
                          {"gzguid", "h.gzguid"},
                          {"mxguid", "l.mxguid"}},
                         "",
                         ""};
    return arm;
}

std::string ExpenseOf(const Arm& payable) {
    // Arms are told apart by address, so the argument must be the very object the accessor
    // returned; a copy would throw.
    if (&payable == &TaxesPayable()) return kTaxExpense;
    if (&payable == &WagesPayable()) return kWageExpense;
    throw std::logic_error("not a payable of an account's rows");
}

std::vector<const Arm*> Arms() {
    return {&AccruedExpenses(), &CommissionWages(), &AccrualsPayable(), &TaxesPayable(), &WagesPayable(),
            &AccrualMovements()};
}

}  // namespace orvo::ledger_arms
