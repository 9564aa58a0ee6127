#include "base/book/ledger_arms.h"

#include <stdexcept>

namespace orvo::ledger_arms {

namespace {

// The accounts the payables take the income and expense rows of.
constexpr char kTaxExpense[] = "3004";
constexpr char kWageExpense[] = "3002005";

// A chart account's key by its code.
std::string AccountKey(const std::string& code) { return "(SELECT kmdm FROM t01a08 WHERE bh = '" + code + "')"; }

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

}  // namespace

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
        const std::string first = "m.gzmonth || '-01'", last = "date(m.gzmonth || '-01', '+1 month', '-1 day')";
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

std::string Arm::column(std::string_view name, const std::string& amount) const {
    for (const Column& c : columns)
        if (name == c.name) return WithAmount(c.expression, amount);
    throw std::logic_error(std::string(view) + " has no column " + std::string(name));
}

const Arm& AccruedExpenses() {
    const Documents& d = Accruals();
    static const Arm arm{"pl_rows_fixed",
                         d.headsAndLines(),
                         d.head,
                         d.amount,
                         {{"djdate", d.date},
                          {"djbh", "h.djbh"},
                          {"djtypebh", "h.djtypebh"},
                          {"mxguid", "l.mxguid"},
                          {"bh", "k.bh"},
                          {"kmdm", "h.kmdm"},
                          {"khdm", "ifnull(l.khdm, '')"},
                          {"spdm", "ifnull(l.spdm, '')"},
                          {"zydm", "ifnull(l.zydm, '')"},
                          {"je", "{amount}"}},
                         "JOIN t01a08 k ON k.kmdm = h.kmdm",
                         ""};
    return arm;
}

const Arm& CommissionWages() {
    const Documents& d = Commissions();
    // Under the handler who earns them.
    static const Arm arm{"pl_rows_fixed",
                         d.headsAndLines(),
                         d.head,
                         d.amount,
                         {{"djdate", d.date},
                          {"djbh", "c.djbh"},
                          {"djtypebh", "c.djtypebh"},
                          {"mxguid", "cl.mxguid"},
                          {"bh", std::string("'") + kWageExpense + "'"},
                          {"kmdm", AccountKey(kWageExpense)},
                          {"khdm", "ifnull(cl.khdm, '')"},
                          {"spdm", "ifnull(cl.spdm, '')"},
                          {"zydm", "ifnull(c.jsrdm, '')"},
                          {"je", "{amount}"}},
                         "",
                         ""};
    return arm;
}

const Arm& AccrualsPayable() {
    const Documents& d = Accruals();
    static const Arm arm{"gl_bs_legs",
                         d.headsAndLines(),
                         d.head,
                         d.amount,
                         {{"djdate", d.date},
                          {"djbh", "h.djbh"},
                          {"djtypebh", "h.djtypebh"},
                          {"mxguid", "l.mxguid"},
                          {"bh", "p.bh"},
                          {"kmdm", "p.kmdm"},
                          {"qc", "0.0"},
                          {"dr", "0.0"},
                          {"cr", "{amount}"}},
                         "JOIN t01a08 k ON k.kmdm = h.kmdm JOIN acct_accrual_payable p ON p.rule_kmdm = h.kmdm",
                         "substr(k.bh, 1, 1) = '3'"};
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
    if (&payable == &TaxesPayable()) return kTaxExpense;
    if (&payable == &WagesPayable()) return kWageExpense;
    throw std::logic_error("not a payable of an account's rows");
}

std::vector<const Arm*> Arms() {
    return {&AccruedExpenses(), &CommissionWages(), &AccrualsPayable(), &TaxesPayable(), &WagesPayable(),
            &AccrualMovements()};
}

}  // namespace orvo::ledger_arms
