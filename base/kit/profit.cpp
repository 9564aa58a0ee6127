#include "base/kit/profit.h"

#include <map>
#include <set>
#include <utility>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"

namespace orvo::profit {

namespace {

using analysis::Query;

// The period: both bounds, or none when either is "0".
struct Bounds {
    bool bounded = false;
    std::string first, last;

    // " AND <column> >= ? AND <column> <= ?" and its values, or nothing.
    std::string range(const std::string& column, SqlParams& params) const {
        if (!bounded) return {};
        params.push_back(first);
        params.push_back(last);
        return " AND " + column + " >= ? AND " + column + " <= ?";
    }
    // " AND <column> <= ?" (documents up to the end), or nothing.
    std::string upTo(const std::string& column, SqlParams& params) const {
        if (!bounded) return {};
        params.push_back(last);
        return " AND " + column + " <= ?";
    }
};

std::string BoundOrZero(const Json& request, const char* key) {
    const std::string text = request.S(key);
    if (text == "0") return text;
    const auto date = DocumentDate(text);
    if (!date) throw MalformedRequest(std::string(key) + " is neither a date nor 0: " + text);
    return *date;
}

// What an entity form changes in the sources.
struct Form {
    std::string code;          // the entity expression over a row source
    bool codeMustBeSet;        // the sources but the taxes keep only rows with an entity
    const char* businessView;  // the jyfy view
    bool wholeVoucherLines;    // expense vouchers: allocations plus what they leave
};

Form FormOf(Entity entity) {
    switch (entity) {
        case Entity::Customer:
            return {"khdm", true, "Profit_BusinessCost_Out_ByKh", false};
        case Entity::Drug:
            return {"spdm", true, "Profit_BusinessCost_Out_BySp", false};
        case Entity::Salesman:
            return {"ifnull(zydm, '')", false, "Profit_BusinessCost_Out_ByZy", true};
    }
    throw std::logic_error("entity");
}

// The request's filters over a row source's khdm, spdm and zydm. A category
// ("_" + a customer's code) selects that customer and every customer below
// it in the tree; an unknown code selects none. "-1" selects the amounts
// without a salesman, whether the code is NULL or empty.
Filters RequestFilters(const Json& request) {
    Filters f;
    const std::string khdm = request.S("khdm");
    if (khdm.find('_') != std::string::npos) {
        f.add(
            "khdm IN (SELECT c.khdm FROM t01a02 c JOIN t01a02 p ON p.khdm = ? "
            "WHERE c.khdm = p.khdm OR (p.bh <> '' AND substr(c.bh, 1, length(p.bh)) = p.bh))",
            {khdm.substr(1)});
    } else {
        f.equals("khdm", khdm);
    }
    f.equals("spdm", request.S("spdm")).salesman("zydm", request.S("zydm"));
    return f;
}

struct Statement {
    std::string sql;
    SqlParams params;
    std::string key;  // the column it fills; empty: the row's bh names it
};

// The latest invoiced distribution-sale rate per customer and product: the
// highest rate among the invoiced lines of the latest day a customer
// bought the product invoiced, so that a line counts its tax once however
// many rates that day has. One grouped pass: the largest key "date|rate"
// (the rate zero-padded to a fixed width) is the latest day's highest rate.
std::string DistributionRate(const Bounds& b, SqlParams& params) {
    const std::string upTo = b.upTo("x.djdate", params);
    return "(SELECT khdm, spdm, CAST(substr(k, 12) AS REAL) AS sl FROM "
           "(SELECT x.khdm, y.spdm, max(x.djdate || '|' || printf('%020.8f', ifnull(y.a6, 0))) AS k "
           "FROM t03a01 x JOIN t03a02 y ON y.djbh = x.djbh WHERE x.djtypebh = '202' AND y.a3 = 1" +
           upTo + " GROUP BY x.khdm, y.spdm))";
}

// The latest purchase rate per product: the highest input-tax rate among
// the invoiced lines of the product on the day of its latest purchase;
// none when that day has no invoiced line of it. One grouped pass over the
// key "date|flag rate", where an invoiced line's flag 1 sorts after 0.
std::string PurchaseRate(const Bounds& b, SqlParams& params) {
    const std::string upTo = b.upTo("x.djdate", params);
    return "(SELECT spdm, CAST(substr(k, 13) AS REAL) AS sl FROM "
           "(SELECT y.spdm, max(x.djdate || '|' || CASE WHEN y.a3 = 1 THEN '1' || printf('%020.8f', ifnull(y.a8, 0)) "
           "ELSE '0' END) AS k FROM t02a01 x JOIN t02a02 y ON y.djbh = x.djbh WHERE x.djtypebh = '101'" +
           upTo + " GROUP BY y.spdm) WHERE substr(k, 12, 1) = '1')";
}

// Every source as one grouped statement: the taxes of flow lines and of
// sales, the accounts' views, other income and expense vouchers.
std::vector<Statement> Sources(const Form& form, const Bounds& b, const Filters& f) {
    std::vector<Statement> out;
    const std::string entityCondition = form.codeMustBeSet ? " AND " + form.code + " <> ''" : "";

    // Wraps a row source (khdm, spdm, zydm, je[, bh]) into its grouped form.
    auto grouped = [&](std::string rows, SqlParams params, const std::string& key, bool byAccount,
                       bool entityRequired) {
        Statement s;
        s.sql = "SELECT " + form.code + " AS code" + (byAccount ? ", bh" : "") + ", total(je) AS je FROM (" + rows +
                ") WHERE 1 = 1" + (entityRequired ? entityCondition : "") + f.andClause() + " GROUP BY " + form.code +
                (byAccount ? ", bh" : "");
        s.params = std::move(params);
        s.params.insert(s.params.end(), f.params().begin(), f.params().end());
        s.key = key;
        out.push_back(std::move(s));
    };

    // A tax source: rows (khdm, spdm, zydm, je) of a period, each taxed at
    // the rate its product (and distributor) had last.
    using Rate = std::string (*)(const Bounds&, SqlParams&);
    auto taxed = [&](const std::string& rows, const std::string& dateColumn, Rate rate, const std::string& join) {
        SqlParams p;
        const std::string range = b.range(dateColumn, p);
        const std::string rates = rate(b, p);
        grouped("SELECT a.khdm, a.spdm, a.zydm, a.je * r.sl AS je FROM (" + rows + range + ") a JOIN " + rates +
                    " r ON " + join,
                std::move(p), "yysj", false, false);
    };
    // The month's unit cost of a product at a date.
    auto monthCost = [](const std::string& product, const std::string& date) {
        return " JOIN t01a29 c ON c.spdm = " + product + " AND c.months = substr(" + date + ", 1, 4) || substr(" +
               date + ", 6, 2)";
    };
    const std::string flowLines = " FROM t03a09 l JOIN t03a08 h ON h.djbh = l.djbh";
    // Output tax of the terminal flow lines at the distributor's rate.
    taxed("SELECT l.khdm, h.spdm, l.zydm, ifnull(l.a1, 0) * ifnull(l.a2, 0) AS je, h.khdm AS pskhdm" + flowLines +
              " WHERE l.lx = '0'",
          "l.psdate", DistributionRate, "r.khdm = a.pskhdm AND r.spdm = a.spdm");
    // Input tax of the terminal flow lines: their cost at the month's unit
    // cost, at the product's latest purchase rate.
    taxed("SELECT l.khdm, h.spdm, l.zydm, 0 - ifnull(l.a1, 0) * c.cb AS je" + flowLines +
              monthCost("h.spdm", "l.psdate") + " WHERE l.lx = '0'",
          "l.psdate", PurchaseRate, "r.spdm = a.spdm");
    // Input tax of terminal sales and returns: a sale lowers the tax by its
    // cost, a return raises it.
    taxed("SELECT x.khdm, y.spdm, y.zydm, CASE WHEN x.djtypebh = '201' THEN -1.0 ELSE 1.0 END * ifnull(y.a1, 0) * "
          "c.cb AS je FROM t03a01 x JOIN t03a02 y ON y.djbh = x.djbh" +
              monthCost("y.spdm", "x.djdate") + " WHERE x.djtypebh IN ('201', '203')",
          "x.djdate", PurchaseRate, "r.spdm = a.spdm");
    // The views of the accounts (the output tax of sales first).
    const std::pair<const char*, const char*> views[] = {
        {"Profit_Sales_Out", "yysj"}, {"Profit_Sales_In", "xssr"},         {"Profit_Rebate_In", "flsr"},
        {"Profit_Other_In", "qtsr"},  {"Profit_PurchaseCost_Out", "xscb"}, {form.businessView, "jyfy"},
        {"Profit_Ytfy_Out", "ytfy"},
    };
    for (const auto& [view, key] : views) {
        SqlParams p;
        const std::string range = b.range("djdate", p);
        const bool tax = std::string(key) == "yysj";
        grouped("SELECT khdm, spdm, zydm, je FROM " + std::string(view) + " WHERE 1 = 1" + range, std::move(p), key,
                false, !tax);
    }
    // Other income on the accounts under 4 but 4001 to 4003, the partner
    // as customer, under the first four characters of the account.
    {
        SqlParams p;
        const std::string range = b.range("h.djdate", p);
        grouped(
            "SELECT ifnull(l.dwdm, '') AS khdm, l.spdm, ifnull(l.zydm, '') AS zydm, substr(k.bh, 1, 4) AS bh, "
            "l.a1 AS je FROM t05a07 l JOIN t05a06 h ON h.djbh = l.djbh JOIN t01a08 k ON k.kmdm = l.kmdm "
            "WHERE substr(k.bh, 1, 1) = '4' AND length(k.bh) >= 4 "
            "AND substr(k.bh, 1, 4) NOT IN ('4001', '4002', '4003')" +
                range,
            std::move(p), "", true, true);
    }
    // Expense vouchers on the accounts under 3 but 3001 to 3004: the
    // allocated parts under the line's account and salesman; by salesman
    // also what the allocations leave of each line (the whole line when
    // it has none), without customer or product.
    {
        SqlParams p;
        const std::string voucherLines =
            " FROM t05a02 l JOIN t05a01 h ON h.djbh = l.djbh JOIN t01a08 k ON k.kmdm = l.kmdm "
            "WHERE substr(k.bh, 1, 1) = '3' AND length(k.bh) >= 4 "
            "AND substr(k.bh, 1, 4) NOT IN ('3001', '3002', '3003', '3004')";
        std::string rows =
            "SELECT ifnull(s.khdm, '') AS khdm, ifnull(s.spdm, '') AS spdm, l.zydm, substr(k.bh, 1, 4) AS bh, "
            "ifnull(s.a1, 0) AS je FROM t05a03 s JOIN t05a02 l ON l.mxguid = s.zbmxguid "
            "JOIN t05a01 h ON h.djbh = l.djbh JOIN t01a08 k ON k.kmdm = l.kmdm "
            "WHERE substr(k.bh, 1, 1) = '3' AND length(k.bh) >= 4 "
            "AND substr(k.bh, 1, 4) NOT IN ('3001', '3002', '3003', '3004')" +
            b.range("h.djdate", p);
        if (form.wholeVoucherLines) {
            const std::string allocated = "(SELECT total(s.a1) FROM t05a03 s WHERE s.zbmxguid = l.mxguid)";
            rows += " UNION ALL SELECT '', '', l.zydm, substr(k.bh, 1, 4), ifnull(l.a1, 0) - " + allocated +
                    voucherLines + " AND ifnull(l.a1, 0) <> " + allocated + b.range("h.djdate", p);
        }
        grouped(rows, std::move(p), "", true, true);
    }
    return out;
}

// Fields of the reply rows that an account key must not shadow.
const std::set<std::string> kReplyFields = {"khdm", "level", "bh",   "parent", "isleaf", "xh",   "khmc", "sortindex",
                                            "spdm", "spmc",  "zydm", "zymc",   "srje",   "zcje", "lrje", "szbl"};
const char* const kFixedKeys[] = {"xssr", "flsr", "qtsr", "xscb", "jyfy", "ytfy", "yysj"};

// The account columns, checked: a chart that breaks them answers ReturnCode
// 2 naming the account rather than a report that drops or mixes amounts.
std::vector<Account> ReadAccounts(TORVO_BaseDataModule& db) {
    DataSet rows;
    Query(db, rows, "SELECT bh, parent, a4 FROM t01a08 WHERE parent IN ('3', '4') ORDER BY bh", {});
    std::vector<Account> accounts;
    std::set<std::string> keys;
    for (rows.first(); !rows.eof(); rows.next()) {
        Account a{rows.field("bh").asString(), LowerAscii(rows.field("a4").asString())};
        const std::string parent = rows.field("parent").asString();
        const char* fault = nullptr;
        if (a.bh.size() != 4 || a.bh.substr(0, 1) != parent)
            fault = "科目编号不是四位";
        else if (a.key.empty())
            fault = "列名为空";
        else if (!keys.insert(a.key).second)
            fault = "列名重复";
        else if (kReplyFields.count(a.key))
            fault = "列名与报表字段相同";
        if (fault) throw Refusal(2, std::string(kChartBroken) + a.bh + " " + fault);
        accounts.push_back(std::move(a));
    }
    if (accounts.empty()) return accounts;
    for (const char* key : kFixedKeys)
        if (!keys.count(key)) throw Refusal(2, std::string(kChartBroken) + "缺少列 " + key);
    return accounts;
}

double Rounded15(double v) { return std::stod(formatNumber15(v)); }

}  // namespace

std::string RunProfit(const TORVO_DbAccess_Custom& owner, const std::string& json, Entity entity,
                      const std::function<Json(const ProfitTable& table, const Json& request)>& shape) {
    const ActionFrame frame{.badInput = Reply(2, msg::kBadInput), .failure = Reply(2, analysis::kSqlFailed)};
    return RunAction(json, frame, [&](const Json& request) -> Json {
        if (request.S("sdate").empty() || request.S("edate").empty()) return EmptyListReply();
        const std::string first = BoundOrZero(request, "sdate"), last = BoundOrZero(request, "edate");
        TORVO_BaseDataModule& db = owner.db();
        // The generated accrual and commission documents are brought up to
        // date before any amount is read; their answers do not matter here.
        ExeAllYTGZ("1", &db);
        ExeAllYTGZ("2", &db);

        const Bounds bounds{first != "0" && last != "0", first, last};
        const Filters filters = RequestFilters(request);

        ProfitTable table;
        table.accounts = ReadAccounts(db);
        if (table.accounts.empty()) return EmptyListReply();
        std::map<std::string, std::size_t> columnOfKey, columnOfBh;
        for (std::size_t i = 0; i < table.accounts.size(); ++i) {
            columnOfKey[table.accounts[i].key] = i;
            columnOfBh[table.accounts[i].bh] = i;
        }

        std::map<std::string, std::vector<ExactSum>> amounts;  // by entity code
        for (const Statement& s : Sources(FormOf(entity), bounds, filters)) {
            DataSet rows;
            if (Query(db, rows, s.sql, s.params) == 0) continue;
            const bool byAccount = s.key.empty();
            for (rows.first(); !rows.eof(); rows.next()) {
                std::size_t column;
                if (byAccount) {
                    const std::string bh = rows.field("bh").asString();
                    const auto it = columnOfBh.find(bh);
                    if (it == columnOfBh.end()) throw Refusal(2, std::string(kChartBroken) + bh + " 不是二级科目");
                    column = it->second;
                } else {
                    column = columnOfKey.at(s.key);
                }
                auto& row = amounts[rows.field("code").asString()];
                if (row.empty()) row.resize(table.accounts.size());
                row[column].add(rows.field("je").asFloat());
            }
        }

        ExactSum total;
        for (auto& [code, sums] : amounts) {
            EntityRow r;
            r.code = code;
            ExactSum income, expense;
            for (std::size_t i = 0; i < sums.size(); ++i) {
                r.amounts.push_back(sums[i].value());
                (table.accounts[i].income() ? income : expense).add(r.amounts.back());
            }
            r.income = income.value();
            r.expense = expense.value();
            r.profit = r.income - r.expense;
            total.add(r.profit);
            table.rows.push_back(std::move(r));
        }
        table.total = total.value();
        // A total profit of 0 gives every share 0 rather than failing.
        for (auto& r : table.rows) r.share = table.total == 0 ? 0 : Rounded15(r.profit / table.total);
        return shape(table, request);
    });
}

std::vector<SourceStatement> SourceStatements(Entity entity, const std::string& first, const std::string& last) {
    std::vector<SourceStatement> out;
    for (auto& s : Sources(FormOf(entity), Bounds{first != "0" && last != "0", first, last}, Filters{}))
        out.push_back({std::move(s.sql), std::move(s.params)});
    return out;
}

std::string AccountGridConfig(TORVO_BaseDataModule& db, const std::vector<GridColumn>& leading) {
    DataSet rows;
    if (db.ExeSQL(rows,
                  "SELECT bh, a3 AS lm, a4 AS kmmc FROM t01a08 WHERE parent = '4' OR parent = '3' "
                  "ORDER BY parent DESC, bh") < 0)
        return ReplyText(2, analysis::kSqlFailed);
    Json names = Json::array(), models = Json::array();
    auto add = [&](const GridColumn& c) {
        names.push_back(c.caption);
        Json m = Json::object();
        m["name"] = c.name;
        m["index"] = c.name;
        m["width"] = c.width;
        m["edittype"] = "text";
        m["editable"] = false;
        m["align"] = c.align;
        m["sortable"] = c.sortable;
        m["sorttype"] = c.sorttype;
        m["hidden"] = c.hidden;
        if (c.key) m["key"] = true;
        m["Formatter"] = Json::object();
        models.push_back(std::move(m));
    };
    if (!rows.isEmpty()) {
        for (const auto& c : leading) add(c);
        for (rows.first(); !rows.eof(); rows.next())
            add({.caption = rows.field("lm").asString(),
                 .name = LowerAscii(rows.field("kmmc").asString()),
                 .align = "right",
                 .sorttype = "float"});
        add({.caption = "利润", .name = "lrje", .align = "right", .sorttype = "float"});
        add({.caption = "比例", .name = "szbl", .align = "right", .sorttype = "float"});
    }
    Json config = Json::object();
    config["colNames"] = std::move(names);
    config["colModel"] = std::move(models);
    config["pageHeader"] = Json::array();
    config["pageFooter"] = Json::array();
    return config.dump();
}

}  // namespace orvo::profit
