// The allocation aid of an expense line: the shares a line already has, and
// a proposal of new ones from one salesman's sales. A salesman's expense is
// divided among the customer-and-product pairs he sold in the sales window,
// in proportion to what each pair sold. The module only reads; the page
// writes the shares through the expense voucher.
//
// Sales window: with M the months of the setting "countmonth", from the
// first day of the month M - 1 months before the current one to the last
// day of the current month (M = 0: no day at all). Sales of a salesman in
// it: his lines of terminal sales (type 201, kind "0"), pair (customer of
// the sale, product of the line), and his terminal lines of flow documents
// (kind "0", by delivery date), pair (customer delivered to, product of the
// flow document); the amount is quantity x price, 0 when either is missing.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "base/book/clock.h"
#include "base/book/code_lists.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kSqlFailed[] = "SQL语句执行失败！";

// The rows (khdm, spdm, je) of the salesman ?1 from ?2 to before ?3.
constexpr char kSales[] =
    "SELECT xs.khdm AS khdm, xsmx.spdm AS spdm, ifnull(xsmx.a1 * xsmx.a2, 0) AS je "
    "FROM t03a01 xs JOIN t03a02 xsmx ON xsmx.djbh = xs.djbh "
    "WHERE xs.djtypebh = '201' AND xs.xslx = '0' AND xsmx.zydm = ?1 AND xs.djdate >= ?2 AND xs.djdate < ?3 "
    "UNION ALL "
    "SELECT lxmx.khdm, lxd.spdm, ifnull(lxmx.a1 * lxmx.a2, 0) "
    "FROM t03a09 lxmx JOIN t03a08 lxd ON lxd.djbh = lxmx.djbh "
    "WHERE lxmx.lx = '0' AND lxmx.zydm = ?1 AND lxmx.psdate >= ?2 AND lxmx.psdate < ?3";

// 'yyyy-mm-01' of the month `shift` months from the month of `day`.
std::string MonthStart(const std::string& day, int shift) {
    int year = std::stoi(day.substr(0, 4)), month = std::stoi(day.substr(5, 2));
    int index = year * 12 + (month - 1) + shift;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-01", index / 12, index % 12 + 1);
    return text;
}

// The salesman's sales query over the window, with its parameters.
struct SalesQuery {
    std::string sql;
    SqlParams params;
};

SalesQuery SalesOf(TORVO_BaseDataModule& db, const std::string& zydm) {
    DataSet setting;
    const int found = db.ExeSQL(setting, "SELECT ifnull(a3, '') AS months FROM t01a11 WHERE a1 = '1' AND a2 = 'countmonth'");
    if (found < 0) throw std::runtime_error("cannot read the sales window");
    if (found == 0) throw Refusal(NoRecordsReply(2, kSqlFailed));
    const std::string text = setting.field("months").asString();
    int months = 0;
    if (!text.empty()) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), months);
        if (ec != std::errc() || end != text.data() + text.size() || months < 0 || months > 1200)
            throw std::runtime_error("the sales window is no whole number of months: " + text);
    }
    const std::string today = Today();
    // From the first day of the window's first month to before the month
    // after the current one.
    return {kSales, SqlParams{zydm, MonthStart(today, 1 - months), MonthStart(today, 1)}};
}

// The codes a request lists under "Records", each a text; none is bad.
std::vector<std::string> CodesOf(const Json& request) {
    const auto* items = LinesOf(request);
    if (!items || items->empty()) throw std::runtime_error("no customers chosen");
    std::vector<std::string> codes;
    for (const Json& item : *items) codes.push_back(item.asText());
    return codes;
}

class Tp050102_db : public TORVO_DbAccess_Custom {
public:
    // "flag" 1: the shares of the line "zbmxguid"; 2: the pairs the
    // salesman "zydm" sold in the window to the customers of "Records",
    // each a new share without an amount.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = NoRecordsReply(2, kSqlFailed)}, [&](const Json& request) {
            DataSet rows;
            int found = -1;
            const std::string flag = request.S("flag");
            if (flag == "1") {
                found = db().ExeSQL(rows,
                                    "SELECT mxguid, khdm, spdm, a1 AS je, '' AS cz, '' AS khmc, '' AS spmc, "
                                    "'2' AS flag FROM t05a03 WHERE zbmxguid = ? ORDER BY id",
                                    SqlParams{request.S("zbmxguid")});
            } else if (flag == "2") {
                const SqlInList customers = MakeSqlInList(CodesOf(request));
                SalesQuery sales = SalesOf(db(), request.S("zydm"));
                for (const auto& p : customers.params) sales.params.push_back(p);
                found = db().ExeSQL(rows,
                                    "SELECT khdm, spdm, '1' AS flag, '' AS mxguid, '' AS je, '' AS cz, '' AS khmc, "
                                    "'' AS spmc FROM (" + sales.sql + ") WHERE khdm IN " + customers.sql +
                                        " GROUP BY khdm, spdm ORDER BY khdm, spdm",
                                    sales.params);
            } else {
                throw std::runtime_error("no list for flag " + flag);
            }
            return NamedRows(rows, found);
        });
    }

    // "flag" 1: every customer, marked whether the salesman sold to it in
    // the window; any other flag: the share of each chosen pair in the
    // salesman's sales of the chosen pairs.
    std::string DoOthers(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const SalesQuery sales = SalesOf(db(), request.S("zydm"));
            return request.S("flag") == "1" ? Customers(sales) : Shares(sales, request);
        });
    }

private:
    Json Customers(const SalesQuery& sales) {
        DataSet rows;
        const int found = db().ExeSQL(rows,
                                      "SELECT kh.khdm, '' AS khmc, CASE WHEN s.khdm IS NULL THEN 'false' ELSE 'true' "
                                      "END AS flag FROM t01a02 kh LEFT JOIN (SELECT DISTINCT khdm FROM (" +
                                          sales.sql + ")) s ON s.khdm = kh.khdm ORDER BY kh.id",
                                      sales.params);
        return NamedRows(rows, found);
    }

    // The rows a query found, with their names; `found` as ExeSQL answered.
    Json NamedRows(DataSet& rows, int found) {
        if (found < 0) throw std::runtime_error("the list failed");
        if (found == 0) return EmptyListReply();
        NameFiller().fill(rows);
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = DataSetToJsonForGrid(rows);
        return reply;
    }

    Json Shares(SalesQuery sales, const Json& request) {
        const auto* chosen = LinesOf(request);
        if (!chosen || chosen->empty()) throw std::runtime_error("no pairs chosen");
        // The chosen pairs as one list of rows, which the query looks up
        // rather than trying each pair in turn.
        std::string pairs;
        for (const Json& pair : *chosen) {
            pairs += pairs.empty() ? "(?, ?)" : ", (?, ?)";
            sales.params.emplace_back(pair.S("khdm"));
            sales.params.emplace_back(pair.S("spdm"));
        }
        DataSet rows;
        const int found = db().ExeSQL(rows,
                                      "SELECT khdm, spdm, total(je) AS xsje FROM (" + sales.sql +
                                          ") WHERE (khdm, spdm) IN (VALUES " + pairs +
                                          ") GROUP BY khdm, spdm ORDER BY khdm, spdm",
                                      sales.params);
        if (found < 0) throw std::runtime_error("the shares failed");
        if (found == 0) return EmptyListReply();
        ExactSum sum;
        for (rows.first(); !rows.eof(); rows.next()) sum.add(rows.field("xsje").asFloat());
        const double all = sum.value();
        if (all == 0) throw std::runtime_error("the chosen pairs sold nothing to divide by");

        DataSet shares;
        shares.addField("szbl", FieldType::String);
        shares.addField("id", FieldType::String);
        for (rows.first(); !rows.eof(); rows.next()) {
            const std::string khdm = rows.field("khdm").asString(), spdm = rows.field("spdm").asString();
            std::string id;
            for (const Json& pair : *chosen)
                if (SameText(pair.S("khdm"), khdm) && SameText(pair.S("spdm"), spdm)) id = pair.S("id");
            shares.appendRow({formatNumber15(rows.field("xsje").asFloat() / all), id});
        }
        shares.first();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = DataSetToJsonForGrid(shares);
        return reply;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050102",
    .title = "费用支出单-费用分配",
    .serves = {"GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp050102_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
