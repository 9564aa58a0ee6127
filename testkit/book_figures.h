// The figures of a book that must agree with each other, each as read by a
// page (a report through the dispatch) or by a stored view, beside the
// figure it must equal: the balance sheet against itself and against the
// profit statement, the statement against its rows and its chart series,
// the fund, ledger, accrual, expense and profit reports against the sheet
// and the statement, and the receivable, payable, stock, wage and money
// balances against the documents that move them.
//
// Reads the program's connection (ORVO_BaseDB) and calls the dispatch, so
// a test on a fresh book and a benchmark on a generated one share it. The
// first call of a report runs the accrual and commission rules up to today.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/book/month_totals.h"
#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::bookfigures {

// One figure beside the one it must equal.
struct Figure {
    // Says which two readings are compared, with the day, account or year where there is one, so
    // that a failing figure can be traced from its text alone.
    std::string what;
    double got = 0, expected = 0;
    // Amounts agree when they differ by no more than 0.005: 100.004 against 100 holds, 100.01 does
    // not. A NAN on either side makes the comparison false, so the readers below return NAN to
    // make a figure fail.
    bool holds() const { return std::fabs(got - expected) <= 0.005; }
};

// One object covers one period. The check methods are private because they lean on state that
// all() prepares: before_ for opening balances, statement_ for the profit statement, and plRows_
// as a cache. Each check appends to out_ and none stops the run when a figure differs. The dates
// are pasted into JSON text, so they must be plain dates without quotes.
class BookFigures {
public:
    // The period [first, last] ('yyyy-mm-dd', whole months) the period
    // figures cover; `today` the book's clock.
    BookFigures(std::string first, std::string last, std::string today)
        : s_(std::move(first)), e_(std::move(last)), today_(std::move(today)) {}

    // Runs each check once and returns the figures in that order. It can be called again on the
    // same object, as the results and the cached amounts are dropped first. Clearing out_ has to
    // come before the statement is read, because report() may already add a failing figure there.
    std::vector<Figure> all() {
        out_.clear();
        plRows_.clear();
        // An opening balance is the balance up to the day before the period: for '2024-01-01' this
        // gives '2023-12-31'. The change over the period is then balance(e_) - balance(before_).
        before_ = text("SELECT date(?, '-1 day')", {s_});
        // Read once and kept, since most checks below compare with it. It also comes before the
        // first view is read, so the rows that a first report call generates are in the book for
        // the views as well.
        statement_ = report("Tp0513", "GetList", R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"("})");
        sheet();
        documentsBalance();
        statementRows();
        series();
        funds();
        ledgers();
        accruals();
        expenses();
        profitAnalyses();
        receivables();
        wages();
        stock();
        payables();
        money();
        return out_;
    }

private:
    // before_ and statement_ are set by all(); the checks must not run before it has filled them.
    std::string s_, e_, today_, before_;
    Json statement_;
    std::vector<Figure> out_;

    void add(const std::string& what, double got, double expected) { out_.push_back({what, got, expected}); }

    // ---- reading ----
    static double number(const std::string& sql, const SqlParams& params = {}) {
        // First column of the first row. A failed query gives NAN, which makes the figure fail,
        // while a result without rows counts as 0.
        DataSet rows;
        if (ORVO_BaseDB->ExeSQL(rows, sql, params) < 0) return NAN;
        rows.first();
        return rows.eof() ? 0 : rows.field(0).asFloat();
    }
    // Gives an empty string both for a failed query and for no row, so callers test for empty
    // where it matters.
    static std::string text(const std::string& sql, const SqlParams& params = {}) {
        DataSet rows;
        if (ORVO_BaseDB->ExeSQL(rows, sql, params) < 0) return "";
        rows.first();
        return rows.eof() ? "" : rows.field(0).asString();
    }
    // The first column of each row, in the order of the query. A failed query gives an empty list,
    // just as one without rows does.
    static std::vector<std::string> texts(const std::string& sql, const SqlParams& params = {}) {
        DataSet rows;
        std::vector<std::string> out;
        if (ORVO_BaseDB->ExeSQL(rows, sql, params) < 0) return out;
        for (rows.first(); !rows.eof(); rows.next()) out.push_back(rows.field(0).asString());
        return out;
    }
    // A reply; one that is no JSON reads as an empty object. A reply that
    // is not a success (ReturnCode 0) is a figure that fails, as its empty
    // rows and zero totals would pass for figures.
    Json report(const std::string& model, const std::string& action, const std::string& param) {
        // A reply that cannot be parsed gets the code -1, so it fails the success figure in the
        // same way as a reply with an error code.
        auto reply = Json::parse(DoOptions(model, action, param));
        const int code = reply ? static_cast<int>(reply->I("ReturnCode")) : -1;
        // The code itself is the figure, beside 0. Any other whole number is at least 1 away, far
        // beyond the tolerance, and the text carries the full request so that it can be repeated.
        if (code != 0) add(model + "." + action + " " + param + " answers success", code, 0);
        return reply ? *reply : Json::object();
    }
    // A missing key, or one that holds no array, reads as no rows. The rows are copied, so they
    // stay valid after the reply is gone.
    static std::vector<Json> rowsOf(const Json& reply, const char* key = "Records") {
        const Json* found = reply.find(key);
        return found && found->isArray() ? found->items() : std::vector<Json>{};
    }
    static double sumOf(const std::vector<Json>& rows, const char* field) {
        double s = 0;
        for (const Json& r : rows) s += r.D(field);
        return s;
    }
    // Adds only the rows whose parent is "0". Their money already includes the accounts below
    // them, so adding the lower rows too would count amounts twice.
    static double topSum(const Json& reply, const char* key) {
        double s = 0;
        for (const Json& r : rowsOf(reply, key))
            if (r.S("parent") == "0") s += r.D("money");
        return s;
    }
    // The money of the first row with this id, or 0 when the tree has no such row. An account the
    // report leaves out is therefore compared as zero.
    static double money(const Json& reply, const char* key, const std::string& id) {
        for (const Json& r : rowsOf(reply, key))
            if (r.S("id") == id) return r.D("money");
        return 0;
    }
    // Accounts that start with 3 are looked up in Records2 with outgo(), those that start with 4
    // in Records1 with income(). Asking the wrong one gives 0, not an error.
    double outgo(const std::string& id) const { return money(statement_, "Records2", id); }
    double income(const std::string& id) const { return money(statement_, "Records1", id); }

    // The balance of a balance-sheet view up to a day.
    static double balance(const std::string& view, const std::string& end) {
        // These two views carry one signed amount, je. The others carry three columns, and their
        // balance is qcje + zjje - jsje.
        const bool equity = view == "Sszb_Zcfz" || view == "Wfplr_Zcfz";
        // SQLite's total() gives 0.0 where sum() would give null, so a view without rows up to the
        // day has balance 0. The view name is pasted into the SQL and must be a fixed name; only
        // the day is bound.
        return number(std::string("SELECT total(") + (equity ? "je" : "qcje + zjje - jsje") + ") FROM " + view +
                          " WHERE djdate <= ?",
                      {end});
    }
    // The balances of a balance-sheet view at each of the days, in one
    // pass over the view.
    static std::vector<double> balances(const std::string& view, const std::vector<std::string>& ends) {
        // Builds one total() column for each day, so a view is scanned once however many days are
        // asked. `ends` must hold at least one day, since the latest one is taken from it further
        // down.
        const bool equity = view == "Sszb_Zcfz" || view == "Wfplr_Zcfz";
        std::string sql = "SELECT ";
        SqlParams params;
        for (const std::string& end : ends) {
            // params is still empty only at the first column, which decides whether a comma is
            // needed. A row after the column's day yields null in the CASE, and total() skips
            // nulls.
            sql += std::string(params.empty() ? "" : ", ") + "total(CASE WHEN djdate <= ? THEN " +
                   (equity ? "je" : "qcje + zjje - jsje") + " END)";
            params.push_back(end);
        }
        // Leaves out rows later than the latest day, which no column would count. Comparing the
        // days as text works because 'yyyy-mm-dd' sorts in date order.
        sql += " FROM " + view + " WHERE djdate <= ?";
        params.push_back(*std::max_element(ends.begin(), ends.end()));
        // Starts as NAN so that a failed query spoils the sum for each day instead of adding
        // nothing to it.
        std::vector<double> out(ends.size(), NAN);
        DataSet rows;
        if (ORVO_BaseDB->ExeSQL(rows, sql, params) < 0) return out;
        rows.first();
        for (std::size_t i = 0; i < ends.size() && !rows.eof(); ++i) out[i] = rows.field(static_cast<int>(i)).asFloat();
        return out;
    }
    // Adds position by position, so both vectors must follow the same list of days. One NAN makes
    // the sum for that day NAN.
    static void add(std::vector<double>& sums, const std::vector<double>& values) {
        for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += values[i];
    }

    // The income and expense rows of [S, E] per account, read once: the
    // statement's amount table.
    std::map<std::string, double> plRows_;
    // The amount of one account, or with `subtree` of each account whose code starts with bh:
    // "3002" then takes in "3002005" as well. The map is filled on first use; for a period without
    // rows it stays empty and the query runs again, with the same result.
    double plRows(const std::string& bh, bool subtree) {
        if (plRows_.empty()) {
            DataSet rows;
            ORVO_BaseDB->ExeSQL(rows,
                                "SELECT bh, total(je) AS je FROM pl_rows WHERE djdate >= ? AND djdate <= ? GROUP BY bh",
                                SqlParams{s_, e_});
            for (rows.first(); !rows.eof(); rows.next())
                plRows_[rows.field("bh").asString()] = rows.field("je").asFloat();
        }
        double sum = 0;
        for (const auto& [account, je] : plRows_)
            if (subtree ? account.rfind(bh, 0) == 0 : account == bh) sum += je;
        return sum;
    }
    // The account tree and the statement go by bh, while document lines and some report parameters
    // go by kmdm. This turns the first into the second, and gives an empty string when the account
    // does not exist.
    std::string kmdm(const std::string& bh) const { return text("SELECT kmdm FROM t01a08 WHERE bh = ?", {bh}); }

    // ---- the balance sheet balances, by the views and by the report ----
    void sheet() {
        // The two lists together must cover the whole sheet: a view missing from one of them would
        // show as a difference on each day.
        static const char* kAssets[] = {"Cash_Zcfz", "BankStore_Zcfz", "Depot_Zcfz",     "Yszk_Zcfz",
                                        "Gdzc_Zcfz", "Zyjk_Zcfz",      "CustomerZC_Zcfz"};
        static const char* kClaims[] = {"Yfzk_Zcfz",       "Yfytk_Zcfz", "Yjsj_Zcfz", "Yfgz_Zcfz",
                                        "CustomerFZ_Zcfz", "Sszb_Zcfz",  "Wfplr_Zcfz"};
        // The days checked are the day before the period, the end of each full quarter counted
        // from its start, and its last day. For 2024-01-01 to 2024-08-31 they are 2023-12-31,
        // 2024-03-31, 2024-06-30 and 2024-08-31.
        std::vector<std::string> ends = {before_};
        for (int q = 3;; q += 3) {
            // The months are added before the day is taken off. The other way round, 2023-12-31
            // plus six months would be 2024-06-31, which SQLite turns into 2024-07-01 instead of
            // 2024-06-30.
            const std::string end = text("SELECT date(?, '+' || ? || ' months', '-1 day')", {s_, std::to_string(q)});
            // The test for empty ends the loop when the date cannot be computed; an empty text is
            // never greater than e_, so without it the loop would not stop.
            if (end.empty() || end > e_) break;
            ends.push_back(end);
        }
        // A period that ends on a quarter already has its last day in the list, and a second entry
        // would only repeat the same figures.
        if (ends.back() != e_) ends.push_back(e_);
        std::vector<double> assetsAt(ends.size()), claimsAt(ends.size());
        // Each view is read once for all the days, and its balances are added at the same
        // positions in the sums.
        for (const char* v : kAssets) add(assetsAt, balances(v, ends));
        for (const char* v : kClaims) add(claimsAt, balances(v, ends));
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const std::string& end = ends[i];
            const double assets = assetsAt[i], claims = claimsAt[i];
            // Three figures for each day: the views balance, the report balances, and the two
            // agree on assets. When the last one fails alone, the report and the views each
            // balance but at different amounts.
            add("sheet views at " + end + ": assets = liabilities + equity", assets, claims);
            const Json reply = report("Tp0512", "GetList", R"({"edate":")" + end + R"("})");
            const double zc = topSum(reply, "RecordsZC");
            add("balance sheet at " + end + ": assets = liabilities + equity", zc,
                topSum(reply, "RecordsFZ") + topSum(reply, "RecordsJZC"));
            add("balance sheet at " + end + ": assets = the asset views", zc, assets);
        }
        // Only rows whose isLeaf is zero or null are added, as these are the ones without accounts
        // below them here. Codes that start with 1 stand against those that start with 2 or 5.
        add("openings: asset leaves = liability leaves + equity leaves",
            number("SELECT total(a16) FROM t01a08 WHERE level >= 1 AND ifnull(isLeaf, 0) = 0 AND bh LIKE '1%'"),
            number("SELECT total(a16) FROM t01a08 WHERE level >= 1 AND ifnull(isLeaf, 0) = 0 AND "
                   "(bh LIKE '2%' OR bh LIKE '5%')"));
    }

    // ---- every document's legs balance; lines only on accounts that post ----
    void documentsBalance() {
        // Figures of this kind count the offending rows and expect 0. Rows with an empty djbh
        // belong to no document and are left out. The tolerance applies to each document, so two
        // that are off in opposite directions are both counted.
        add("documents whose balance legs and income/expense amounts do not balance",
            number("SELECT count(*) FROM (SELECT djbh FROM gl_bs WHERE djbh <> '' GROUP BY djbh "
                   "HAVING abs(total(dr) - total(cr)) > 0.005)"),
            0);
        // The left join keeps a line whose kmdm has no account at all. Its bh becomes an empty
        // text, which is none of '1', '2' or '5', so such a line is counted too.
        add("expense voucher lines on accounts that neither the statement nor the sheet reads",
            number("SELECT count(*) FROM t05a02 l LEFT JOIN t01a08 k ON k.kmdm = l.kmdm "
                   "WHERE l.kmdm NOT IN (SELECT kmdm FROM acct_pl_voucher) AND substr(ifnull(k.bh, ''), 1, 1) NOT IN "
                   "('1', '2', '5')"),
            0);
        add("other-income lines on accounts the statement does not read",
            number("SELECT count(*) FROM t05a07 l WHERE l.kmdm NOT IN (SELECT kmdm FROM acct_pl_income)"), 0);
    }

    // ---- the statement: profit, its rows, and undistributed profit ----
    void statementRows() {
        // Taken from the top rows of both trees and compared with what the Wfplr_Zcfz view gained
        // over the period, so the statement and the sheet meet in this figure.
        const double profit = topSum(statement_, "Records1") - topSum(statement_, "Records2");
        add("statement profit = change of undistributed profit", profit,
            balance("Wfplr_Zcfz", e_) - balance("Wfplr_Zcfz", before_));
        for (const char* tree : {"Records1", "Records2"})
            for (const Json& r : rowsOf(statement_, tree)) {
                const std::string id = r.S("id");
                // Only a row below the top of 3002 or 4002 is compared with its exact code. The
                // other rows take in the codes that start with theirs. So "3002005" is matched
                // with the rows on 3002005 alone, and "3002" with everything under it.
                const bool fixedLeaf = id.rfind("3002", 0) == 0 || id.rfind("4002", 0) == 0;
                const bool subtree = r.S("parent") == "0" || id.rfind("3003", 0) == 0 || !fixedLeaf;
                add("statement row " + id + " = its income and expense rows", r.D("money"), plRows(id, subtree));
            }
    }

    // The values of a chart series text "[{name:'..',data:[1,2]},...]", one
    // vector per series.
    static std::vector<std::vector<double>> seriesValues(const std::string& series) {
        // The keys in this text are not quoted, so it is searched for "data:[" rather than parsed
        // as JSON. "[{name:'a',data:[1,2]},{name:'b',data:[]}]" gives {1,2} and an empty vector; a
        // series without values still keeps its place.
        std::vector<std::vector<double>> out;
        for (std::size_t at = series.find("data:["); at != std::string::npos; at = series.find("data:[", at)) {
            // Skips the six characters of "data:[" to stand on the first value.
            at += 6;
            const std::size_t end = series.find(']', at);
            std::vector<double> values;
            std::string list = series.substr(at, end - at);
            for (std::size_t p = 0; p < list.size();) {
                std::size_t comma = list.find(',', p);
                if (comma == std::string::npos) comma = list.size();
                // An empty item is passed over, so "1,,2" gives 1 and 2. The items must be
                // numbers, because std::stod throws on text that does not start with one.
                if (comma > p) values.push_back(std::stod(list.substr(p, comma - p)));
                p = comma + 1;
            }
            out.push_back(values);
            at = end;
        }
        return out;
    }
    static double total(const std::vector<double>& values) {
        double s = 0;
        for (double v : values) s += v;
        return s;
    }

    // ---- the chart series sum to the statement; years repeat months ----
    void series() {
        // The monthly series takes months, 'yyyy-mm', so the day is cut off. This matches the
        // statement only because the period consists of whole months.
        const std::string m1 = s_.substr(0, 7), m2 = e_.substr(0, 7);
        const auto months = seriesValues(
            report("Tp0513", "GetSingle", R"({"flag":"1","sdate":")" + m1 + R"(","edate":")" + m2 + R"("})")
                .S("Records"));
        // The code below reads positions 0, 1 and 2 as income, outgo and net. With any other
        // number of series that would be out of range or mixed up, so the count itself becomes a
        // failing figure and the rest of the check is left out.
        if (months.size() != 3) {
            add("month series: income, outgo and net", static_cast<double>(months.size()), 3);
            return;
        }
        const double in = topSum(statement_, "Records1"), out = topSum(statement_, "Records2");
        add("month series: income = statement income", total(months[0]), in);
        add("month series: outgo = statement outgo", total(months[1]), out);
        add("month series: net = income - outgo", total(months[2]), total(months[0]) - total(months[1]));
        // With an id the report is asked for one account, and only the first series is used. No
        // series at all gives NAN and fails, even when the statement row is zero.
        for (const char* id : {"4001", "3002", "3003"}) {
            const auto one = seriesValues(
                report("Tp0513", "GetSingle",
                       R"({"flag":"1","sdate":")" + m1 + R"(","edate":")" + m2 + R"(","id":")" + id + R"("})")
                    .S("Records"));
            add(std::string("month series of ") + id + " = its statement row", one.empty() ? NAN : total(one[0]),
                id[0] == '4' ? income(id) : outgo(id));
        }
        // Each year of the period by its months, value by value.
        for (std::string year = s_.substr(0, 4); year <= e_.substr(0, 4); year = std::to_string(std::stoi(year) + 1)) {
            // The first and last year are cut to the months of the period, and years between run
            // from 01 to 12. For 2023-07-01 to 2024-03-31, 2023 covers 07 to 12 and 2024 covers 01
            // to 03.
            const std::string a = year == s_.substr(0, 4) ? s_.substr(5, 2) : "01";
            const std::string b = year == e_.substr(0, 4) ? e_.substr(5, 2) : "12";
            const auto byYear = seriesValues(report("Tp0513", "GetSingle",
                                                    R"({"flag":"2","syear":")" + year + R"(","eyear":")" + year +
                                                        R"(","smonth":")" + a + R"(","emonth":")" + b + R"("})")
                                                 .S("Records"));
            const auto byMonth = seriesValues(
                report("Tp0513", "GetSingle",
                       R"({"flag":"1","sdate":")" + year + "-" + a + R"(","edate":")" + year + "-" + b + R"("})")
                    .S("Records"));
            // Absolute differences are added so that errors cannot cancel: 5 too much in one month
            // and 5 too little in the next give 10, not 0. If the two replies differ in shape
            // there is nothing to pair, and NAN makes the figure fail.
            double apart = 0;
            if (byYear.size() != 1 || byMonth.size() != 3 || byYear[0].size() != byMonth[2].size())
                apart = NAN;
            else
                for (std::size_t i = 0; i < byYear[0].size(); ++i) apart += std::fabs(byYear[0][i] - byMonth[2][i]);
            add("year series " + year + " = its month series, value by value (sum of differences)", apart, 0);
        }
    }

    // The fund report's rows that are not below another of its rows.
    static std::vector<Json> fundTops(const Json& reply) {
        // The codes are collected first because a row may come before its parent. A parent's code
        // is the child's without its last three characters: 1002001 is dropped when 1002 is listed
        // and kept when it is not. Without this, the sums in funds() would count the child twice.
        std::set<std::string> listed;
        for (const Json& r : rowsOf(reply)) listed.insert(r.S("bh"));
        std::vector<Json> out;
        for (const Json& r : rowsOf(reply)) {
            const std::string bh = r.S("bh");
            if (!(bh.size() > 4 && listed.count(bh.substr(0, bh.size() - 3)))) out.push_back(r);
        }
        return out;
    }

    // ---- fund report and fund detail against the sheet's cash and bank ----
    void funds() {
        // The local variable hides the method of the same name, which is why the calls here are
        // written with BookFigures:: in front.
        const Json report =
            BookFigures::report("Tp0516", "GetList", R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"("})");
        const auto tops = fundTops(report);
        add("fund report closing = cash + bank on the sheet", sumOf(tops, "qcye"),
            balance("Cash_Zcfz", e_) + balance("BankStore_Zcfz", e_));
        add("fund report opening = cash + bank the day before", sumOf(tops, "qcs"),
            balance("Cash_Zcfz", before_) + balance("BankStore_Zcfz", before_));
        // "0" for both dates asks for the report without a period. Its opening is compared with
        // the views' rows dated up to 1900-01-01, which serve here as the opening items.
        const auto everything = fundTops(BookFigures::report("Tp0516", "GetList", R"({"sdate":"0","edate":"0"})"));
        add("fund report over everything: opening = the opening items", sumOf(everything, "qcs"),
            balance("Cash_Zcfz", "1900-01-01") + balance("BankStore_Zcfz", "1900-01-01"));
        // One page of a million rows is asked for so that the last row is the end of the whole
        // detail and not of a first page.
        const Json detail = BookFigures::report(
            "Tp051601", "GetList", R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"(","page":1,"Rows":1000000})");
        const auto lines = rowsOf(detail);
        // ye is a running balance, so the last line carries the closing one. A detail without
        // lines gives NAN and fails.
        add("fund detail ends on the fund report's closing", lines.empty() ? NAN : lines.back().D("ye"),
            sumOf(tops, "qcye"));
        add("fund detail money in = the fund report's", detail.D("zjje"), sumOf(tops, "zjfse"));
        add("fund detail money out = the fund report's", detail.D("jsje"), sumOf(tops, "jsfse"));
    }

    // The closing balance of the subject ledger of one account over [S, E].
    double ledgerClosing(const std::string& account, const std::string& bh, Json* reply = nullptr) {
        // Asks for the ledger on a single large page and takes the running balance yuje of its
        // last line. The account is passed both as kmdm and as bh. An empty ledger gives NAN, so
        // the figure fails rather than passing as a zero balance. The whole reply is handed back
        // when the caller gives a place for it.
        Json r = report("Tp0517", "GetList",
                        R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"(","kmdm":")" + account + R"(","bh":")" + bh +
                            R"(","page":1,"Rows":1000000})");
        const auto lines = rowsOf(r);
        if (reply) *reply = r;
        return lines.empty() ? NAN : lines.back().D("yuje");
    }

    // ---- subject ledgers against the balance sheet; the tax ledger ----
    void ledgers() {
        const Json sheet = report("Tp0512", "GetList", R"({"edate":")" + e_ + R"("})");
        std::vector<std::string> accounts = {"5001", "1006", "1005"};
        // the first user-defined asset and liability account of the book
        for (const char* sql : {"SELECT bh FROM t01a08 WHERE level = 1 AND bh LIKE '1%' AND bh > '1006' ORDER BY bh",
                                "SELECT bh FROM t01a08 WHERE level = 1 AND bh LIKE '2%' AND bh > '2004' ORDER BY bh"}) {
            // text() reads only the first row, so the ORDER BY makes this the lowest matching
            // code. A book without such an account gives an empty text and adds no figure.
            const std::string bh = text(sql);
            if (!bh.empty()) accounts.push_back(bh);
        }
        for (const std::string& bh : accounts) {
            // The first digit of the code decides in which tree of the sheet the line is looked
            // for: 1 in RecordsZC, 2 in RecordsFZ, anything else in RecordsJZC.
            const char* section = bh[0] == '1' ? "RecordsZC" : bh[0] == '2' ? "RecordsFZ" : "RecordsJZC";
            add("subject ledger of " + bh + " closes on its balance sheet line", ledgerClosing(kmdm(bh), bh),
                money(sheet, section, bh));
        }
        Json taxes;
        add("tax ledger closes on taxes payable", ledgerClosing(kmdm("2002"), "2002", &taxes),
            balance("Yjsj_Zcfz", e_));
        // Compares movements instead of balances: with taxes of 50 on the statement and 30 paid in
        // the period, the payable must have grown by 20.
        add("taxes payable moved by the statement's taxes less the tax paid",
            balance("Yjsj_Zcfz", e_) - balance("Yjsj_Zcfz", before_),
            outgo("3004") - number("SELECT total(a1) FROM t04a15 WHERE djdate >= ? AND djdate <= ?", {s_, e_}));
    }

    // ---- accruals: the statistics, the rows and the payable ----
    void accruals() {
        // The three columns of EstimateExtract0511 are used in different ways: qcje is added up to
        // a day as the open balance, while ytje and zfje are added within the period as accrued
        // and paid.
        add("accrual payable = the accrual rows' balance", balance("Yfytk_Zcfz", e_),
            number("SELECT total(qcje) FROM EstimateExtract0511 WHERE djdate <= ?", {e_}));
        add("accrued in the period = statement's accrued expenses",
            number("SELECT total(ytje) FROM EstimateExtract0511 WHERE djdate >= ? AND djdate <= ?", {s_, e_}),
            outgo("3003"));
        add("accruals paid in the period = accrual payment lines",
            number("SELECT total(zfje) FROM EstimateExtract0511 WHERE djdate >= ? AND djdate <= ?", {s_, e_}),
            number("SELECT total(l.a1) FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh WHERE h.djdate >= ? AND "
                   "h.djdate <= ?",
                   {s_, e_}));
        // Adds only rows of level "0", which the figures below take as holding the full amounts,
        // so that rows of deeper levels are not added on top of them.
        auto accountRows = [](const Json& reply, const char* field) {
            double s = 0;
            for (const Json& r : rowsOf(reply))
                if (r.S("level") == "0") s += r.D(field);
            return s;
        };
        // Without a period the report runs up to the book's clock, so its total is compared with
        // the payable at today_ and not at e_.
        add("accrual statistics over everything = accrual payable today",
            accountRows(report("Tp0511", "GetList", R"({"sdate":"0","edate":"0"})"), "syje"),
            balance("Yfytk_Zcfz", today_));
        add("accrual statistics: accrued = statement's accrued expenses",
            accountRows(report("Tp0511", "GetList", R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"("})"), "ytje"),
            outgo("3003"));
        // The label shortens the rule's id to eight characters, but the queries use all of it. A
        // rule without rows on either side compares 0 with 0. Neither side is limited to the
        // period.
        for (const std::string& rule : texts("SELECT gzguid FROM t05a10 ORDER BY gzguid"))
            add("what rule " + rule.substr(0, 8) + " owes = its accrual rows' balance",
                number("SELECT total(je) FROM MayCurrency WHERE gzguid = ?", {rule}),
                number("SELECT total(qcje) FROM EstimateExtract0511 WHERE gzguid = ?", {rule}));
    }

    // ---- the expense detail against the statement ----
    void expenses() {
        // Left without braces so that a kmdm can be added to the same text for the figures of
        // single accounts.
        const std::string period = R"("sdate":")" + s_ + R"(","edate":")" + e_ + "\"";
        // The detail leaves out accounts 3001 and 3004, so they are taken off the statement's
        // total: of 1000 in all, with 600 on 3001 and 50 on 3004, the detail must show 350.
        add("expense detail total = statement's expenses but cost and taxes",
            report("Tp051504", "GetList", "{" + period + "}").D("hjje"),
            topSum(statement_, "Records2") - outgo("3001") - outgo("3004"));
        // At most twelve accounts are tried, in code order, as each one costs a report call. An
        // account the statement has no row for is expected to be 0 in the detail.
        for (const std::string& bh :
             texts("SELECT k.bh FROM t01a08 k WHERE k.bh LIKE '3%' AND ifnull(k.isLeaf, 0) = 0 AND k.level >= 2 AND "
                   "substr(k.bh, 1, 4) NOT IN ('3001', '3004') ORDER BY k.bh LIMIT 12"))
            add("expense detail of " + bh + " = its statement row",
                report("Tp051504", "GetList", "{" + period + R"(,"kmdm":")" + kmdm(bh) + "\"}").D("hjje"), outgo(bh));
        // EXCEPT leaves the rows of the first view that the second lacks. It compares distinct
        // rows, so it shows whether a row is present and not how often. The numbered parameters
        // let the two dates serve both halves.
        add("business expenses by customer are rows of those by salesman",
            number("SELECT count(*) FROM (SELECT djdate, khdm, spdm, zydm, je FROM Profit_BusinessCost_Out_ByKh "
                   "WHERE djdate >= ?1 AND djdate <= ?2 EXCEPT SELECT djdate, khdm, spdm, zydm, je FROM "
                   "Profit_BusinessCost_Out_ByZy WHERE djdate >= ?1 AND djdate <= ?2)",
                   {s_, e_}),
            0);
        add("business expenses by salesman = statement's business expenses",
            number("SELECT total(je) FROM Profit_BusinessCost_Out_ByZy WHERE djdate >= ? AND djdate <= ?", {s_, e_}),
            outgo("3002"));
    }

    // ---- profit by salesman and by customer against the statement ----
    void profitAnalyses() {
        const std::string period = R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"("})";
        const auto bySalesman = rowsOf(report("Tp051406", "GetList", period));
        DataSet columns;
        // The report names its columns after a4 of the four-character accounts, in lower case, so
        // the columns to check are read from the account table and not written out here.
        ORVO_BaseDB->ExeSQL(columns,
                            "SELECT bh, lower(a4) AS k FROM t01a08 WHERE length(bh) = 4 AND "
                            "substr(bh, 1, 1) IN ('3', '4') ORDER BY bh");
        for (columns.first(); !columns.eof(); columns.next()) {
            const std::string bh = columns.field("bh").asString(), key = columns.field("k").asString();
            // The tax column is not compared by itself; the figure after the loop takes it
            // together with the profit.
            if (key == "yysj") continue;
            add("profit by salesman: column " + key + " = statement row " + bh, sumOf(bySalesman, key.c_str()),
                bh[0] == '4' ? income(bh) : outgo(bh));
        }
        // The report and the statement may charge different taxes, so the profit before taxes is
        // compared. A profit of 90 after taxes of 10 agrees with 88 after taxes of 12, as both
        // come to 100.
        add("profit by salesman: profit + its taxes = statement profit + taxes",
            sumOf(bySalesman, "lrje") + sumOf(bySalesman, "yysj"),
            topSum(statement_, "Records1") - topSum(statement_, "Records2") + outgo("3004"));
        // The amount of a line is a4 * a5 * a6, with a null factor counting as 0, and type '203'
        // turns the sign: factors of 2, 10 and 0.5 give -10 there. Documents whose own a4 is zero
        // or null are left out.
        add("output tax of terminal sales and returns = the documents'",
            number("SELECT total(je) FROM Profit_Sales_Out WHERE djdate >= ? AND djdate <= ?", {s_, e_}),
            number("SELECT total((CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a4, 0) * "
                   "ifnull(l.a5, 0) * ifnull(l.a6, 0)) FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh "
                   "WHERE h.djtypebh IN ('201', '203') AND h.a4 AND h.djdate >= ? AND h.djdate <= ?",
                   {s_, e_}));
        double sales = 0, rebates = 0;
        // Rows whose khdm starts with '_' are no customers for this sum and are passed over, as in
        // the receivables query below.
        for (const Json& r : rowsOf(report("Tp051402", "GetList", period)))
            if (r.S("khdm").rfind('_', 0) != 0) {
                sales += r.D("xssr");
                rebates += r.D("flsr");
            }
        add("profit by customer: sales = statement's sales", sales, income("4001"));
        add("profit by customer: no rebates", rebates, 0);
    }

    // ---- receipts and receivables ----
    void receivables() {
        const SqlParams period{s_, e_};
        const double received = number("SELECT total(hkje) FROM getXssK WHERE djdate >= ? AND djdate <= ?", period);
        // Type '501' can stand in both money views, so the reductions are taken off the increases
        // to get the net amount received.
        add("receipt detail received = receipts into money accounts", received,
            number("SELECT total(je) FROM IncreaseCurrency WHERE djtypebh = '501' AND djdate >= ? AND djdate <= ?",
                   period) -
                number("SELECT total(je) FROM ReduceCurrency WHERE djtypebh = '501' AND djdate >= ? AND djdate <= ?",
                       period));
        add("receipt detail received = receipt list", received,
            number("SELECT total(je) FROM HKGL WHERE djdate >= ? AND djdate <= ?", period));
        add("receipt detail discounts = receipt list",
            number("SELECT total(hkyh) FROM getXssK WHERE djdate >= ? AND djdate <= ?", period),
            number("SELECT total(yh) FROM HKGL WHERE djdate >= ? AND djdate <= ?", period));
        // The customers' receivables tie with the sheet's (refunds of returns
        // included): summed over their movements, as the receivables query
        // closes them and as the customer statement of every customer ends.
        const double sheet = money(report("Tp0512", "GetList", R"({"edate":")" + e_ + R"("})"), "RecordsZC", "1004");
        add("receivables on the sheet = their view", sheet, balance("Yszk_Zcfz", e_));
        // The constant is put directly behind the word total, so it must be an SQL expression that
        // brings its own brackets.
        add("receivables on the sheet = customers' balances", sheet,
            number(std::string("SELECT total") + kReceivableBalanceChange + " FROM ShouldCollection WHERE djdate <= ?",
                   {e_}));
        double closing = 0;
        for (const Json& r : rowsOf(report("Tp0215", "GetList", R"({"sdate":")" + s_ + R"(","edate":")" + e_ + R"("})")))
            if (r.S("khdm").rfind('_', 0) != 0) closing += r.D("ysye");
        add("receivables query: customers' closing balances = receivables on the sheet", closing, sheet);
        add("customer statement of every customer: last balance = receivables on the sheet", statementClosing(),
            sheet);
        // Tests the opening alone: a16 of account 1004 must equal the entries' a4 * a5 added up,
        // whatever the period.
        add("receivable opening = the receivable opening entries",
            number("SELECT ifnull(a16, 0) FROM t01a08 WHERE bh = '1004'"), number("SELECT total(a4 * a5) FROM t01a18"));
    }

    // The balance after the last row of the customer statement over the
    // period for every customer: the last row of its last page.
    double statementClosing() {
        const std::string range = R"("sdate":")" + s_ + R"(","edate":")" + e_ + "\"";
        // Must stay equal to the "Rows" value in both requests below, since the number of pages is
        // worked out from it.
        constexpr std::int64_t kRows = 20;
        const Json first = report("Tp021503", "GetList", "{" + range + R"(,"page":"1","Rows":"20"})");
        // Rounds up to whole pages: 41 rows give (41 + 19) / 20 = 3 pages and 40 rows give 2.
        // Without rows the division gives 0, and the lower bound of 1 keeps the page number valid.
        const std::int64_t pages = std::max<std::int64_t>(1, (first.I("total") + kRows - 1) / kRows);
        // With a single page the first reply already holds the last row, so no second report is
        // run.
        const std::vector<Json> rows =
            rowsOf(pages == 1 ? first
                              : report("Tp021503", "GetList",
                                       "{" + range + R"(,"page":")" + std::to_string(pages) + R"(","Rows":"20"})"));
        return rows.empty() ? NAN : rows.back().D("ysye");
    }

    // ---- wages ----
    void wages() {
        // The payable must grow by what the statement charges and shrink by what is paid: wages of
        // 500 with 300 paid leave it 200 higher.
        add("wages payable moved by the statement's wages less salaries paid",
            balance("Yfgz_Zcfz", e_) - balance("Yfgz_Zcfz", before_),
            outgo("3002005") - number("SELECT total(l.a1) FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh "
                                      "WHERE h.djdate >= ? AND h.djdate <= ?",
                                      {s_, e_}));
        add("employees' wage balances = wages payable", number("SELECT total(je) FROM yfgzcx WHERE djdate <= ?", {e_}),
            balance("Yfgz_Zcfz", e_));
    }

    // ---- stock moves only by its documents ----
    void stock() {
        const SqlParams period{s_, e_};
        // Adds a1 * a2 over the lines of the given document types dated within the period. The
        // table names and types are pasted into the SQL, so they must be fixed texts such as those
        // below.
        auto lines = [&](const std::string& heads, const std::string& body, const std::string& types) {
            return number("SELECT total(l.a1 * l.a2) FROM " + heads + " h JOIN " + body +
                              " l ON l.djbh = h.djbh WHERE h.djtypebh IN (" + types +
                              ") AND h.djdate >= ? AND h.djdate <= ?",
                          period);
        };
        // The movement is put together from documents, except for the cost of sales, which comes
        // from the statement. Purchases of 100, returns of 10, overflows of 5, a cost of 60 and
        // losses of 2 must raise the stock by 33.
        add("stock moved = purchases + goods rebates - returns + overflows - cost of sales - losses - gifts",
            balance("Depot_Zcfz", e_) - balance("Depot_Zcfz", before_),
            lines("t02a01", "t02a02", "'101', '103'") - lines("t02a01", "t02a02", "'102'") +
                lines("t03a12", "t03a13", "'702'") - outgo("3001") - lines("t03a12", "t03a13", "'701', '703'"));
    }

    // ---- payables from the purchase documents and the supplier payments ----
    void payables() {
        const SqlParams end{e_};
        // Goods lines count only for types '101' and '102', with opposite signs. The other types
        // add nothing here and enter through their heads.
        const double lines = number(
            "SELECT total(CASE h.djtypebh WHEN '101' THEN l.a1 * l.a2 WHEN '102' THEN -l.a1 * l.a2 ELSE 0 END) "
            "FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh WHERE h.djdate <= ?",
            end);
        // The amounts on the head itself, a different column for each type. For '103' a5 is added
        // here and taken off again in the next query once it is settled, so the two queries must
        // be changed together.
        const double heads = number(
            "SELECT total(CASE h.djtypebh WHEN '101' THEN -ifnull(h.a11, 0) WHEN '103' THEN ifnull(h.a5, 0) "
            "WHEN '104' THEN -ifnull(h.a4, 0) ELSE 0 END) FROM t02a01 h WHERE h.djdate <= ?",
            end);
        // Goes by the payment date, or by the document's date when that is empty. With e_ =
        // 2024-03-31, a '103' document of 2024-03-30 over 50 with sfkdate 2024-04-02 counts +50 in
        // the heads and nothing here, so 50 is still open. Only heads whose kmdm is an existing
        // account are counted.
        const double paidAtEntry = number(
            "SELECT total(CASE WHEN h.djtypebh IN ('101', '103') THEN -h.a5 ELSE h.a5 END) FROM t02a01 h "
            "JOIN t01a08 k ON k.kmdm = h.kmdm WHERE ifnull(h.a5, 0) <> 0 AND coalesce(nullif(h.sfkdate, ''), h.djdate) "
            "<= ?",
            end);
        // Both amounts of a payment, a1 and a2, lower the payable. A payment without a date of its
        // own takes that of its document; the left join keeps a dated payment even if no document
        // matches.
        const double paidLater = number(
            "SELECT total(ifnull(p.a1, 0) + ifnull(p.a2, 0)) FROM t02a03 p LEFT JOIN t02a01 h ON h.djbh = p.djbh "
            "WHERE coalesce(nullif(p.fkdate, ''), h.djdate) <= ?",
            end);
        add("payables on the sheet = openings + purchase documents - payments", balance("Yfzk_Zcfz", e_),
            number("SELECT ifnull(a16, 0) FROM t01a08 WHERE bh = '2001'") + lines + heads + paidAtEntry - paidLater);
    }

    // ---- the money views are the money accounts' legs ----
    void money() {
        // One set of readings for each account without accounts below it under 1001, 1002 and
        // 1005, so that a movement booked on the wrong account shows, which a single total over
        // them would hide.
        for (const std::string& account :
             texts("SELECT kmdm FROM t01a08 WHERE (bh LIKE '1001%' OR bh LIKE '1002%' OR bh LIKE '1005%') AND "
                   "ifnull(isLeaf, 0) = 0 ORDER BY bh")) {
            const SqlParams key{account, e_};
            add("money in - out of account " + text("SELECT bh FROM t01a08 WHERE kmdm = ?", {account}) +
                    " = its balance",
                number("SELECT total(je) FROM IncreaseCurrency WHERE kmdm = ? AND djdate <= ?", key) -
                    number("SELECT total(je) FROM ReduceCurrency WHERE kmdm = ? AND djdate <= ?", key),
                number("SELECT total(CASE WHEN djbh = '' THEN qc ELSE dr - cr END) FROM gl_bs WHERE kmdm = ? AND "
                       "djdate <= ?",
                       key));
        }
    }
};

}  // namespace orvo::bookfigures
