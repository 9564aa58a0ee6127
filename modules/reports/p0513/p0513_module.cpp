// The profit-and-loss statement and its chart series.
//
// GetList answers one tree of the income accounts (children of 4) and one
// of the expense accounts (children of 3), each row carrying the account's
// amount for the period. The amounts are the income and expense rows
// (pl_rows) summed per account, one statement per tree; the tree is then
// laid out from the chart: the fixed accounts 4001, 4002 (one row per
// rebate sub-account), 3001, 3002 (its children), 3003 (its children),
// 3004, and every other child of 3 or 4 with its direct sub-accounts.
//
// GetSingle answers the chart series: the monthly course of income, outgo
// and net profit, or the same months year by year, for the whole book or
// for one account's subtree, as a script array literal the page reads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "base/kit/period_analysis.h"
#include "base/kit/report_family.h"
#include "common/exact_sum.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"
#include "modules/reports/common/statement_rows.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using statementrows::TreeRow;

// ---------------------------------------------------------------- statement

// The period an amount counts: none (no amount at all), every date, or
// [first, last].
struct StatementPeriod {
    bool counts = false;
    bool bounded = false;
    std::string first, last;
};

StatementPeriod ReadStatementPeriod(const Json& request) {
    const std::string s = request.S("sdate"), e = request.S("edate");
    if (s.empty() || e.empty()) return {};
    // "0" drops both bounds; any other text must be a date, also beside a
    // "0".
    const auto first = DocumentDate(s), last = DocumentDate(e);
    if ((!first && s != "0") || (!last && e != "0")) throw BadRequest("sdate/edate is no date");
    if (s == "0" || e == "0") return {.counts = true, .bounded = false, .first = "", .last = ""};
    return {.counts = true, .bounded = true, .first = *first, .last = *last};
}

// The last day a request's period reads, "" when it is unbounded or not
// readable (the request's own answer then says what is wrong with it).
std::string LastDayRead(const std::string& json) {
    const auto request = DecodeJsonToObj(json);
    if (!request || !request->isObject()) return {};
    try {
        const StatementPeriod period = ReadStatementPeriod(*request);
        return period.bounded ? period.last : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// The period's amounts of one class, per account code: the sum and whether
// any row was read.
class ClassAmounts {
public:
    ClassAmounts(TORVO_BaseDataModule& db, const StatementPeriod& period, char klass) {
        if (!period.counts) return;
        // The class is a fixed literal so that the arms of the other class
        // fold away; whole months come from the stored totals, the days at
        // either end of the period from the rows.
        const std::string accounts = std::string("bh LIKE '") + klass + "%'";
        SqlParams params;
        const std::string source = period.bounded ? PlRowsOver(period.first, period.last, accounts, params)
                                                  : PlRowsOver("", "", accounts, params);
        const std::string sql = "SELECT bh, SUM(je) AS je FROM " + source + " GROUP BY bh";
        DataSet rows;
        analysis::QueryStored(db, rows, {LedgerTotals()}, sql, params);
        for (rows.first(); !rows.eof(); rows.next()) sums_[rows.field("bh").asString()] = rows.field("je").asFloat();
    }

    // The account's own amount.
    double own(const std::string& bh) const {
        const auto it = sums_.find(bh);
        return it == sums_.end() ? 0 : it->second;
    }
    bool any(const std::string& bh) const { return sums_.count(bh) != 0; }

    // The amount of the account and every account below it (their codes
    // begin with its code).
    double subtree(const std::string& bh) const {
        ExactSum sum;
        for (auto it = sums_.lower_bound(bh); it != sums_.end() && it->first.compare(0, bh.size(), bh) == 0; ++it)
            sum.add(it->second);
        return sum.value();
    }

private:
    std::map<std::string, double> sums_;
};

struct ChartAccount {
    std::string bh, name;
};

std::vector<ChartAccount> Children(TORVO_BaseDataModule& db, const std::string& parent) {
    DataSet rows;
    analysis::Query(db, rows, "SELECT bh, a3 AS kmmc FROM t01a08 WHERE parent = ? ORDER BY bh", {parent});
    std::vector<ChartAccount> out;
    for (rows.first(); !rows.eof(); rows.next())
        out.push_back({rows.field("bh").asString(), rows.field("kmmc").asString()});
    return out;
}

// An "other" account: one row per direct sub-account with its subtree's
// amount; the top row sums them and the account's own amount, whatever the
// sign of the latter.
double OtherAccount(TORVO_BaseDataModule& db, const ChartAccount& top, const ClassAmounts& amounts,
                    std::vector<TreeRow>& rows, bool& leaf) {
    ExactSum total;
    leaf = true;
    for (const auto& sub : Children(db, top.bh)) {
        const double money = amounts.subtree(sub.bh);
        rows.push_back(TreeRow::Sub(sub.bh, top.bh, sub.name, statementrows::Number(money)));
        total.add(money);
        leaf = false;
    }
    total.add(amounts.own(top.bh));
    return total.value();
}

std::vector<TreeRow> IncomeTree(TORVO_BaseDataModule& db, const ClassAmounts& amounts) {
    std::vector<TreeRow> rows;
    for (const auto& a : Children(db, "4")) {
        if (a.bh == "4001") {
            rows.push_back(TreeRow::Top(a.bh, a.name, true, statementrows::Number(amounts.own(a.bh))));
        } else if (a.bh == "4002") {
            // One row per rebate sub-account with its total; a sub-account
            // that no rebate maps to shows an empty amount.
            ExactSum total;
            DataSet subs;
            analysis::Query(db, subs, "SELECT bh, a3 AS kmmc FROM t01a08 WHERE bh LIKE '4002%' AND bh <> '4002'", {});
            for (subs.first(); !subs.eof(); subs.next()) {
                const std::string bh = subs.field("bh").asString();
                const bool any = amounts.any(bh);
                rows.push_back(TreeRow::Sub(bh, "4002", subs.field("kmmc").asString(),
                                            any ? statementrows::Number(amounts.own(bh)) : ""));
                total.add(amounts.own(bh));
            }
            rows.push_back(TreeRow::Top(a.bh, a.name, false, statementrows::Number(total.value())));
        } else {
            bool leaf = true;
            const double money = OtherAccount(db, a, amounts, rows, leaf);
            rows.push_back(TreeRow::Top(a.bh, a.name, leaf, statementrows::Number(money)));
        }
    }
    return rows;
}

bool FixedBusinessExpense(const std::string& bh) {
    return bh == "3002001" || bh == "3002002" || bh == "3002003" || bh == "3002004" || bh == "3002005";
}

std::vector<TreeRow> OutgoTree(TORVO_BaseDataModule& db, const ClassAmounts& amounts) {
    std::vector<TreeRow> rows;
    for (const auto& a : Children(db, "3")) {
        if (a.bh == "3001" || a.bh == "3004") {
            rows.push_back(TreeRow::Top(a.bh, a.name, true, statementrows::Number(amounts.own(a.bh))));
        } else if (a.bh == "3002" || a.bh == "3003") {
            // 3002: the five fixed children count their own rows (nothing
            // is booked below them), any other child its whole subtree.
            // 3003: each accrual account counts the accruals booked on it
            // and below it.
            ExactSum total;
            for (const auto& c : Children(db, a.bh)) {
                const double money = FixedBusinessExpense(c.bh) ? amounts.own(c.bh) : amounts.subtree(c.bh);
                rows.push_back(TreeRow::Sub(c.bh, a.bh, c.name, statementrows::Number(money)));
                total.add(money);
            }
            rows.push_back(TreeRow::Top(a.bh, a.name, false, statementrows::Number(total.value())));
        } else {
            bool leaf = true;
            const double money = OtherAccount(db, a, amounts, rows, leaf);
            rows.push_back(TreeRow::Top(a.bh, a.name, leaf, statementrows::Number(money)));
        }
    }
    return rows;
}

Json StatementFailure(std::string_view message) {
    Json reply = Reply(2, message);
    reply["Records1"] = "{}";
    reply["Records2"] = "{}";
    return reply;
}

// ---------------------------------------------------------------- series

// A failure of the series answers its message with the records "{}".
class SeriesFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 'yyyy-mm' as the number yyyymm.
int MonthNumber(const std::string& text) {
    std::int64_t y = 0, m = 0;
    if (text.size() != 7 || text[4] != '-' || !parseInt64Text(text.substr(0, 4), y) ||
        !parseInt64Text(text.substr(5, 2), m) || m < 1 || m > 12)
        throw SeriesFault("'" + text + "' is not a valid month");
    return static_cast<int>(y * 100 + m);
}

int NextMonth(int month) { return month % 100 == 12 ? month + 89 : month + 1; }

// The amounts per month of one source over [from, to]: those booked on an
// account of the chart (listed) and all of them. An account code limits the
// source to that account's subtree; `listing` reads whether a row's account
// is in the chart at all (an account code implies it).
struct MonthSums {
    std::map<std::int64_t, double> listed, all;
};
MonthSums MonthlyAmounts(TORVO_BaseDataModule& db, const std::string& source, std::int64_t from, std::int64_t to,
                         const std::string& account, bool listing) {
    std::string sql = "SELECT sy.months AS months, SUM(ifnull(sy.je, 0)) AS je";
    SqlParams params;
    if (listing || !account.empty()) {
        sql += ", COUNT(kjkm.bh) AS n, SUM(CASE WHEN kjkm.bh IS NULL THEN 0 ELSE ifnull(sy.je, 0) END) AS listed FROM " +
               source + " sy LEFT JOIN t01a08 kjkm ON kjkm.kmdm = sy.kmdm WHERE";
        if (!account.empty()) {
            sql += " substr(kjkm.bh, 1, length(?)) = ? AND";
            params = {account, account};
        }
    } else {
        sql += ", 0 AS n, 0 AS listed FROM " + source + " sy WHERE";
    }
    sql += " sy.months >= ? AND sy.months <= ?";
    params.push_back(from);
    params.push_back(to);
    sql += " GROUP BY sy.months";
    DataSet rows;
    analysis::QueryStored(db, rows, {LedgerTotals()}, sql, params);
    MonthSums out;
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::int64_t month = rows.field("months").asInteger();
        out.all[month] = rows.field("je").asFloat();
        if (rows.field("n").asInteger() > 0) out.listed[month] = rows.field("listed").asFloat();
    }
    return out;
}

// The series read the stored monthly totals of the income and expense rows
// (what ProfitLossIncome0513 and ProfitLossOutgo0513 hold, summed per month
// and account), the month as the number yyyymm.
constexpr char kIncomeSource[] =
    "(SELECT CAST(substr(months, 1, 4) || substr(months, 6, 2) AS INTEGER) AS months, kmdm, je "
    "FROM pl_month_totals WHERE bh LIKE '4%')";
constexpr char kOutgoSource[] =
    "(SELECT CAST(substr(months, 1, 4) || substr(months, 6, 2) AS INTEGER) AS months, kmdm, je "
    "FROM pl_month_totals WHERE bh LIKE '3%')";
// The income and the outgo negated: net profit.
constexpr char kNetSource[] =
    "(SELECT CAST(substr(months, 1, 4) || substr(months, 6, 2) AS INTEGER) AS months, kmdm, "
    "CASE WHEN bh LIKE '3%' THEN -je ELSE je END AS je "
    "FROM pl_month_totals WHERE bh LIKE '4%' OR bh LIKE '3%')";

std::string Value(const std::map<std::int64_t, double>& amounts, std::int64_t month) {
    const auto it = amounts.find(month);
    return it == amounts.end() ? "0" : statementrows::Number(it->second);
}

std::string Series(const std::string& name, const std::vector<std::string>& values) {
    std::string out = "{name:'" + name + "',data:[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
    return out + "]}";
}

std::string AccountName(TORVO_BaseDataModule& db, const std::string& bh) {
    DataSet rows;
    if (analysis::Query(db, rows, "SELECT a3 FROM t01a08 WHERE bh = ?", {bh}) == 0) return "";
    return rows.field("a3").asString();
}

std::string Tendency(TORVO_BaseDataModule& db, const Json& request) {
    const std::string sdate = request.S("sdate"), edate = request.S("edate");
    if (sdate > edate) return "[]";
    const int s = MonthNumber(sdate), e = MonthNumber(edate);
    const int n = (e / 100 - s / 100) * 12 + (e % 100 - s % 100) + 1;
    RequireShowableRange(PeriodKind::Month, n);
    const std::string id = request.S("id");
    // An account outside the income and expense classes has no series and
    // reads nothing.
    if (!id.empty() && id[0] != '3' && id[0] != '4') return "";

    auto values = [&](const std::map<std::int64_t, double>& amounts) {
        std::vector<std::string> out;
        for (int i = 0, m = s; i < n; ++i, m = NextMonth(m)) out.push_back(Value(amounts, m));
        return out;
    };
    if (id.empty()) {
        // Income and outgo count the rows booked on accounts of the chart;
        // net profit counts every row, from the same two readings.
        const auto income = MonthlyAmounts(db, kIncomeSource, s, e, id, true);
        const auto outgo = MonthlyAmounts(db, kOutgoSource, s, e, id, true);
        std::map<std::int64_t, double> net = income.all;
        for (const auto& [month, je] : outgo.all) net[month] -= je;
        return "[" + Series("收入", values(income.listed)) + "," + Series("支出", values(outgo.listed)) + "," +
               Series("净利润", values(net)) + "]";
    }
    const auto amounts =
        MonthlyAmounts(db, id[0] == '4' ? kIncomeSource : kOutgoSource, s, e, id, true).listed;
    return "[" + Series(statementrows::ScriptText(AccountName(db, id)), values(amounts)) + "]";
}

// A request number: missing or empty reads 0, anything else must be an
// integer.
std::int64_t RequestInteger(const Json& request, const char* key) {
    const std::string text = request.S(key);
    std::int64_t v = 0;
    if (!text.empty() && !parseInt64Text(text, v)) throw SeriesFault("'" + text + "' is not a valid integer value");
    return v;
}

std::string SameTime(TORVO_BaseDataModule& db, const Json& request) {
    const std::string syearText = request.S("syear"), smonthText = request.S("smonth"),
                      emonthText = request.S("emonth"), id = request.S("id");
    const std::int64_t syear = RequestInteger(request, "syear"), eyear = RequestInteger(request, "eyear");
    const std::int64_t smonth = RequestInteger(request, "smonth"), emonth = RequestInteger(request, "emonth");
    // A difference beyond any count of periods is as long a range as any.
    std::int64_t years = 0, months = 0;
    if (__builtin_sub_overflow(eyear, syear, &years)) years = eyear < syear ? -1 : INT64_MAX - 1;
    if (__builtin_sub_overflow(emonth, smonth, &months)) months = emonth < smonth ? -1 : INT64_MAX - 1;
    if (years < 0) return "[]";
    // At most 100 series, and no more values than 100 years of months.
    RequireShowableRange(PeriodKind::Year, years + 1);
    if (months >= 0) RequireShowableRange(PeriodKind::Month, (years + 1) * std::min<std::int64_t>(months + 1, 1201));

    std::map<std::int64_t, double> amounts;
    std::int64_t base = 0;
    if (months >= 0) {
        if (!parseInt64Text(syearText + smonthText, base))
            throw SeriesFault("'" + syearText + smonthText + "' is not a valid integer value");
        std::int64_t last = 0;
        if (!parseInt64Text(std::to_string(eyear) + emonthText, last))
            throw SeriesFault("'" + std::to_string(eyear) + emonthText + "' is not a valid integer value");
        const char* source = id.empty()    ? kNetSource
                             : id[0] == '4' ? kIncomeSource
                             : id[0] == '3' ? kOutgoSource
                                            : nullptr;
        if (source) amounts = MonthlyAmounts(db, source, base, last, id, false).all;
    }
    std::string out = "[";
    for (std::int64_t k = 0; k <= years; ++k) {
        std::vector<std::string> values;
        for (std::int64_t j = 0; j <= months; ++j) values.push_back(Value(amounts, base + j + 100 * k));
        out += (k ? "," : "") + Series(std::to_string(syear + k) + "年", values);
    }
    return out + "]";
}

class Tp0513_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        // The generated accrual and commission documents are brought up to
        // date first, those dated after a bounded period left to the
        // background; their answers do not matter here.
        ExeAllYTGZBothKindsUpTo(db(), LastDayRead(json));
        const ActionFrame frame{.badInput = StatementFailure(msg::kBadInput),
                                .failure = StatementFailure(analysis::kSqlFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const StatementPeriod period = ReadStatementPeriod(request);
            Json reply = Reply(0, msg::kGot);
            reply["Records1"] = statementrows::ToJson(IncomeTree(db(), ClassAmounts(db(), period, '4')));
            reply["Records2"] = statementrows::ToJson(OutgoTree(db(), ClassAmounts(db(), period, '3')));
            return reply;
        });
    }

    std::string GetSingle(const std::string& json) override {
        Json failure = Reply(2, msg::kBadInput);
        failure["Records"] = "{}";
        const ActionFrame frame{.badInput = failure, .failure = failure};
        return RunAction(json, frame, [&](const Json& request) {
            std::string series = "{}";
            try {
                const std::string flag = request.S("flag");
                if (flag == "1") series = Tendency(db(), request);
                if (flag == "2") series = SameTime(db(), request);
            } catch (const Refusal& e) {
                Json reply = e.reply();
                reply["Records"] = "{}";
                throw Refusal(reply);
            } catch (const SeriesFault& e) {
                Json reply = Reply(2, e.what());
                reply["Records"] = "{}";
                throw Refusal(reply);
            } catch (const analysis::StatementFailed&) {
                Json reply = Reply(2, analysis::kSqlFailed);
                reply["Records"] = "{}";
                throw Refusal(reply);
            }
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = series;
            return reply;
        });
    }
};

const reports::ReportRegistration kRegistration("p0513", [] { return std::make_unique<Tp0513_db>(); });

}  // namespace
