/*
 * Builds the SQL text that reads two kinds of document lines as rows of one shape; no statement is
 * run here. A static list gives each arm its tables, its row condition and one expression per
 * column, and the select, join and view builders all draw on it. The alias at the front of an
 * expression, h or l, decides which table a join starts from. An unknown column name throws
 * std::logic_error.
 */
#include "base/book/pure_sales.h"

#include <stdexcept>

namespace orvo::pure_sales {

namespace {

// The alias an expression "x.column" reads, "h" or "l".
std::string AliasOf(const std::string& expression) {
    // Without a '.', substr returns the whole expression, so a literal such as 'xs' fails the
    // check below, as does "strftime('%Y%m', h" cut from the month expression.
    const std::string alias = expression.substr(0, expression.find('.'));
    if (alias != "h" && alias != "l") throw std::logic_error("not a column of h or l: " + expression);
    return alias;
}

// An arm's table under its alias, "t03a01 h".
std::string TableOf(const Arm& arm, const std::string& alias) {
    return (alias == "h" ? arm.head : arm.lines) + (" " + alias);
}

std::string OtherAlias(const std::string& alias) { return alias == "h" ? "l" : "h"; }

// The table of `first` joined by the other table's key.
std::string JoinedFrom(const Arm& arm, const std::string& first) {
    // The text starts at the second table, so the caller writes JOIN or CROSS JOIN before it: from
    // "l" the sales arm gives "t03a01 h ON h.djbh = l.djbh".
    const std::string second = OtherAlias(first);
    return TableOf(arm, second) + " ON " + second + ".djbh = " + first + ".djbh";
}

std::string TypeList() { return std::string("('") + kSale + "', '" + kReturn + "')"; }

}  // namespace

const std::string& Arm::column(std::string_view name) const {
    for (const Column& c : columns)
        if (name == c.name) return c.expression;
    throw std::logic_error("pure_sales_rows has no column " + std::string(name));
}

std::string Arm::select(const std::vector<std::string_view>& names) const {
    std::string list;
    for (const std::string_view name : names) {
        // The size test below comes first so that neither the suffix offset nor the index of the
        // '.' can wrap below zero. h.djbh read as djbh stays bare, while h.a7 becomes "h.a7 AS
        // bz".
        const std::string expression = column(name);
        // A column read as it is named keeps its own name.
        const bool named = expression.size() > name.size() &&
                           expression.compare(expression.size() - name.size(), name.size(), name) == 0 &&
                           expression[expression.size() - name.size() - 1] == '.';
        list += (list.empty() ? "" : ", ") + expression + (named ? "" : " AS " + std::string(name));
    }
    return "SELECT " + list + " FROM " + TableOf(*this, "h") + " JOIN " + JoinedFrom(*this, "h") + " WHERE " + rows;
}

std::string Arm::datedFirst() const {
    // The sales arm starts from its heads (h.djdate), the flow arm from its lines (l.psdate). The
    // arm's `rows` condition is not in the text, so the caller's WHERE has to add it.
    const std::string dated = AliasOf(column("djdate"));
    return TableOf(*this, dated) + " JOIN " + JoinedFrom(*this, dated);
}

std::string Arm::byProduct(const std::string& product) const {
    // SQLite keeps the table order of a CROSS JOIN, so the product's holder is read first: l for
    // sales, h for flow. Here too `rows` is left to the caller.
    const std::string expression = column("spdm"), holder = AliasOf(expression);
    return TableOf(*this, holder) + " ON " + expression + " = " + product + " CROSS JOIN " + JoinedFrom(*this, holder);
}

std::string Arm::anyDated(const std::string& bounds) const {
    const std::string date = column("djdate"), dated = AliasOf(date);
    // The select names a single table, so a condition using the other alias could not be resolved.
    if (rows.find(OtherAlias(dated) + ".") != std::string::npos)
        throw std::logic_error("the condition reads more than the dated table: " + rows);
    std::string condition = bounds;
    for (std::size_t at = condition.find("{date}"); at != std::string::npos; at = condition.find("{date}", at))
        condition.replace(at, 6, date);
    return "SELECT 1 FROM " + TableOf(*this, dated) + " WHERE " + condition + " AND " + rows;
}

const std::vector<Arm>& Arms() {
    // SalesArm and FlowArm index this list, so the order of the arms is fixed. Both column lists
    // need the same order too, because UNION ALL pairs columns by position.
    static const std::vector<Arm> arms{
        // The terminal sales and returns of the business.
        Arm{"t03a01",
            "t03a02",
            "h.djtypebh IN " + TypeList(),
            {{"src", "'xs'"},
             {"djtypebh", "h.djtypebh"},
             {"djbh", "h.djbh"},
             {"mxguid", "l.mxguid"},
             {"djdate", "h.djdate"},
             {"month", "strftime('%Y%m', h.djdate)"},
             {"khdm", "h.khdm"},
             {"spdm", "l.spdm"},
             {"zydm", "l.zydm"},
             {"a1", "l.a1"},
             {"a2", "l.a2"},
             {"bz", "h.a7"}}},
        // The flow documents' lines delivered to terminal buyers.
        Arm{"t03a08",
            "t03a09",
            "l.lx = '0'",
            {{"src", "'lx'"},
             {"djtypebh", "h.djtypebh"},
             {"djbh", "h.djbh"},
             {"mxguid", "l.mxguid"},
             {"djdate", "l.psdate"},
             {"month", "strftime('%Y%m', h.djdate)"},
             {"khdm", "l.khdm"},
             {"spdm", "h.spdm"},
             {"zydm", "l.zydm"},
             {"a1", "l.a1"},
             {"a2", "l.a2"},
             {"bz", "h.a1"}}}};
    return arms;
}

const Arm& SalesArm() { return Arms()[0]; }
const Arm& FlowArm() { return Arms()[1]; }

std::string ViewSql() {
    std::string sql = "CREATE VIEW pure_sales_rows AS";
    for (const Arm& arm : Arms()) {
        std::vector<std::string_view> names;
        for (const Arm::Column& c : arm.columns) names.push_back(c.name);
        sql += (&arm == &Arms().front() ? "\n" : "\nUNION ALL\n") + arm.select(names);
    }
    return sql;
}

std::string IsReturn(const std::string& alias) {
    // Testing src as well keeps a flow row from counting as a return, whatever its document type.
    return alias + ".src = " + SalesArm().column("src") + " AND " + alias + ".djtypebh = '" + kReturn + "'";
}

std::string Counted(const std::string& alias, bool withReturns) {
    // The OR stands without parentheses, so a caller joining it to other conditions with AND must
    // wrap it. Flow rows pass whatever `withReturns` says.
    return alias + ".src = " + FlowArm().column("src") + " OR " + alias + ".djtypebh " +
           (withReturns ? "IN " + TypeList() : std::string("= '") + kSale + "'");
}

}  // namespace orvo::pure_sales
