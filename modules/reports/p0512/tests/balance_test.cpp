// The balance legs (gl_bs) one case per arm, the balance views, the balance
// sheet, and the invariants that tie the sheet, the statement, the chart
// series and the profit analyses together on the report book.
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/tests/rule_engine/rule_book.h"
#include "testkit/report_book.h"

using namespace orvo;

namespace {

constexpr char kEnd[] = "2024-12-31";

class BalanceSheet : public testkit::ReportBook {
protected:
    BalanceSheet() : ReportBook("Tp0512", {"Plug_p0512", "Plug_p0513", "Plug_p051402", "Plug_p051406"}) {}

    double number(const std::string& sql, const SqlParams& params = {}) { return std::stod(value(sql, params)); }

    // Σ balance of a view up to a date.
    double balance(const std::string& view, const std::string& end) {
        const bool equity = view == "Sszb_Zcfz" || view == "Wfplr_Zcfz";
        return number(std::string("SELECT ") + (equity ? "total(je)" : "total(qcje) + total(zjje) - total(jsje)") +
                          " FROM " + view + " WHERE djdate <= ?",
                      {end});
    }

    // The rows of a section by id (a section of "{}" gives none).
    std::map<std::string, std::map<std::string, std::string>> section(const Json& reply, const char* key) {
        std::map<std::string, std::map<std::string, std::string>> out;
        const Json* rows = reply.find(key);
        if (!rows || !rows->isArray()) return out;
        for (std::size_t i = 0; i < rows->size(); ++i)
            for (const auto& m : rows->at(i).members()) out[rows->at(i).S("id")][m.first] = m.second.asText();
        return out;
    }

    // Σ money of a section's rows at parent "0".
    static double topTotal(const Json& reply, const char* key) {
        double sum = 0;
        if (const Json* rows = reply.find(key); rows && rows->isArray())
            for (std::size_t i = 0; i < rows->size(); ++i)
                if (rows->at(i).S("parent") == "0") sum += std::stod(rows->at(i).S("money"));
        return sum;
    }

    Json sheet(const std::string& edate) {
        return list(R"({"edate":")" + edate + R"("})");
    }

    // Σ money of the top rows of a statement tree.
    double statementTotal(const Json& reply, const char* key) { return topTotal(reply, key); }
    Json statement(const std::string& first, const std::string& last) {
        return list("Tp0513", R"({"sdate":")" + first + R"(","edate":")" + last + R"("})");
    }
    static std::string money(const Json& reply, const char* key, const std::string& id) {
        const Json& rows = *reply.find(key);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows.at(i).S("id") == id) return rows.at(i).S("money");
        return "missing";
    }
};

// One case per arm: the debit and credit a document puts on an account.
TEST_F(BalanceSheet, LegsPerArm) {
    struct Leg {
        const char *arm, *djbh, *bh;
        double dr, cr;
    };
    const std::vector<Leg> legs = {
        {"sale", "XS-1", "1004", 120, 0},
        {"return with refund", "XS-3", "1004", 10, 24},
        {"refund paid", "XS-3", "1001", 0, 10},
        {"adjustment up", "TZ-1", "1004", 7, 0},
        {"adjustment down", "TZ-2", "1004", 0, 4},
        {"receipt money", "SK-1", "1002001", 100, 0},
        {"receipt settles with discount", "SK-1", "1004", 0, 105},
        {"cost of sales", "XS-1", "1003", 0, 80},
        {"cost of a return", "XS-3", "1003", 16, 0},
        {"purchase in", "CG-1", "1003", 120, 0},
        {"purchase return out", "CG-2", "1003", 0, 6},
        {"goods rebate in", "FL-1", "1003", 10, 0},
        {"loss", "SY-1", "1003", 0, 8},
        {"overflow", "SY-2", "1003", 8, 0},
        {"gift", "ZS-1", "1003", 0, 8},
        {"purchase owed, discount, paid at entry, paid later", "CG-1", "2001", 2 + 50 + 41.5, 120},
        {"paid at entry and later", "CG-1", "1001", 0, 90},
        {"return owed back, refund received", "CG-2", "2001", 6, 6},
        {"refund received", "CG-2", "1001", 6, 0},
        {"rebate fee owed and paid", "FL-1", "2001", 3, 3},
        {"cash rebate credited and received", "FL-2", "2001", 9, 9},
        {"cash rebate received", "FL-2", "1002001", 9, 0},
        {"output tax", "XS-1", "2002", 0, 15.6},
        {"input tax", "CG-1", "2002", 15.6, 0},
        {"deducted invoice", "FP-1", "2002", 3, 0},
        {"tax payment", "JS-1", "2002", 5, 0},
        {"tax paid", "JS-1", "1001", 0, 5},
        {"accrual", "YT-1", "2003001", 0, 12},
        {"accrual payment", "YZ-1", "2003001", 5, 0},
        {"accrual paid", "YZ-1", "1001", 0, 5},
        {"accrual transfer", "YZ-2", "2003001", 3, 3},
        {"salary, deduction", "GZ-T1", "2004", 20, 300},
        {"commission of a salary month", "YJ-1", "2004", 0, 10},
        {"commission adjustment", "TC-1", "2004", 0, 15},
        {"salary payment", "FF-1", "2004", 250, 0},
        {"salary paid", "FF-1", "1001", 0, 250},
        {"expense voucher paid", "FY-1", "1001", 0, 75},
        {"voucher from a staff loan", "FY-2", "1005001", 0, 70},
        {"voucher line on a balance account", "FY-2", "1007", 50, 0},
        {"other income", "QT-1", "1002001", 50, 0},
        {"transfer out", "ZZ-1", "1001", 0, 200},
        {"transfer in", "ZZ-1", "1002002", 200, 0},
        {"voucher debit", "PZ-1", "1006", 500, 0},
        {"voucher credit", "PZ-1", "5001", 0, 500},
        {"profit of a sale", "XS-1", "5002", 80 + 15.6, 120},
    };
    for (const auto& l : legs) {
        SCOPED_TRACE(l.arm);
        DataSet rows = this->rows("SELECT total(dr) AS dr, total(cr) AS cr FROM gl_bs WHERE djbh = ? AND bh = ?",
                                        {l.djbh, l.bh});
        EXPECT_NEAR(rows.field("dr").asFloat(), l.dr, 1e-9);
        EXPECT_NEAR(rows.field("cr").asFloat(), l.cr, 1e-9);
    }

    // Both legs carry the payment's own date where it has one.
    struct Dated {
        const char *djbh, *bh, *djdate;
    };
    for (const auto& d : std::vector<Dated>{{"CG-1", "1001", "2023-02-02"},
                                            {"FK-1", "1001", "2023-03-01"},
                                            {"XS-3", "1001", "2024-02-06"},
                                            {"GZ-T1", "2004", "2024-03-31"},
                                            {"YJ-1", "5002", "2024-03-31"}}) {
        // A supplier payment is found by its own key (its djbh names the
        // document paid).
        const std::string doc = "(djbh = ? OR mxguid = ?) AND bh = ? AND djdate ";
        EXPECT_GT(count("gl_bs", doc + "= ?", {d.djbh, d.djbh, d.bh, d.djdate}), 0) << d.djbh;
        EXPECT_EQ(count("gl_bs", doc + "< ?", {d.djbh, d.djbh, d.bh, d.djdate}), 0) << d.djbh;
    }

    // Openings: a leaf's a16, 0 on an account with sub-accounts, no class
    // roots.
    EXPECT_EQ(number("SELECT qc FROM gl_bs WHERE djbh = '' AND bh = '1002001'"), 5000);
    EXPECT_EQ(number("SELECT qc FROM gl_bs WHERE djbh = '' AND bh = '1002'"), 0);
    EXPECT_EQ(count("gl_bs", "bh IN ('1', '2', '5')"), 0);
}

TEST_F(BalanceSheet, ViewBalances) {
    const std::vector<std::pair<std::string, double>> views = {
        {"Cash_Zcfz", 368},   {"BankStore_Zcfz", 5359}, {"Depot_Zcfz", 2017},   {"Yszk_Zcfz", 554},
        {"Gdzc_Zcfz", 3500},  {"Zyjk_Zcfz", 30},        {"CustomerZC_Zcfz", 450}, {"Yfzk_Zcfz", 826.5},
        {"Yfytk_Zcfz", 7},    {"Yjsj_Zcfz", -10.34},    {"Yfgz_Zcfz", 255},     {"CustomerFZ_Zcfz", 300},
        {"Sszb_Zcfz", 10500}, {"Wfplr_Zcfz", 399.84}};
    for (const auto& [view, expected] : views) EXPECT_NEAR(balance(view, kEnd), expected, 1e-9) << view;
}

TEST_F(BalanceSheet, SheetRows) {
    const Json reply = sheet(kEnd);
    const auto zc = section(reply, "RecordsZC"), fz = section(reply, "RecordsFZ"), jzc = section(reply, "RecordsJZC");
    struct Row {
        std::map<std::string, std::map<std::string, std::string>> const* rows;
        const char *id, *parent, *level, *isleaf, *money;
    };
    for (const auto& r : std::vector<Row>{{&zc, "1001", "0", "0", "true", "368"},
                                          {&zc, "1002", "0", "0", "false", "5359"},
                                          {&zc, "1002001", "1002", "1", "true", "5159"},
                                          {&zc, "1002002", "1002", "1", "true", "200"},
                                          {&zc, "1005", "0", "0", "false", "30"},
                                          {&zc, "1007", "0", "0", "true", "450"},
                                          {&fz, "2003", "0", "0", "false", "7"},
                                          {&fz, "2003001", "2003", "1", "true", "7"},
                                          {&fz, "2002", "0", "0", "true", "-10.34"},
                                          {&jzc, "5002", "0", "0", "true", "399.84"}}) {
        SCOPED_TRACE(r.id);
        const auto& row = r.rows->at(r.id);
        EXPECT_EQ(row.at("parent"), r.parent);
        EXPECT_EQ(row.at("level"), r.level);
        EXPECT_EQ(row.at("isleaf"), r.isleaf);
        EXPECT_EQ(row.at("money"), r.money);
        EXPECT_EQ(row.at("txt"), value("SELECT a3 FROM t01a08 WHERE bh = ?", {r.id}));
    }
    // Every account of a role is listed, a sub-account after its parent.
    std::vector<std::string> ids;
    const Json& rows = *reply.find("RecordsZC");
    for (std::size_t i = 0; i < rows.size(); ++i) ids.push_back(rows.at(i).S("id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"1001", "1002", "1002001", "1002002", "1003", "1004", "1005", "1005001",
                                             "1006", "1007"}));
}

TEST_F(BalanceSheet, EndDate) {
    // The end date counts: the transfer of 2024-08-01 moves cash that day
    // (the tax payment of October is still to come).
    EXPECT_EQ(section(sheet("2024-08-01"), "RecordsZC").at("1001").at("money"), "373");
    EXPECT_EQ(section(sheet("2024-07-31"), "RecordsZC").at("1001").at("money"), "573");

    // Without an end date every listed account shows 0.
    const Json none = call("GetList", "{}");
    EXPECT_EQ(none.I("ReturnCode"), 0);
    for (const char* key : {"RecordsZC", "RecordsFZ", "RecordsJZC"})
        for (const auto& [id, row] : section(none, key)) EXPECT_EQ(row.at("money"), "0") << id;
    EXPECT_EQ(section(none, "RecordsZC").size(), 10u);

    for (const char* request : {R"({"edate":"2024-02-30"})", "[]", "x"}) {
        const Json bad = call("GetList", request);
        EXPECT_EQ(bad.I("ReturnCode"), 2) << request;
        EXPECT_EQ(bad.S("MSG"), "传入数据格式错误");
        EXPECT_FALSE(bad.has("RecordsZC"));
    }
}

TEST_F(BalanceSheet, EmptySectionAndFailure) {
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE bh LIKE '5%' AND level >= 1"));
    const Json reply = sheet(kEnd);
    EXPECT_EQ(reply.S("RecordsJZC"), "{}");
    EXPECT_TRUE(reply.find("RecordsZC")->isArray());

    ASSERT_TRUE(exec("DROP TABLE bs_day_totals"));
    EXPECT_EQ(call("GetList", R"({"edate":"2024-12-31"})").I("ReturnCode"), 2);
}

// The invariants these reports reach, as (figure, expected) on the book.
TEST_F(BalanceSheet, Invariants) {
    const std::vector<std::string> assets = {"Cash_Zcfz", "BankStore_Zcfz", "Depot_Zcfz",     "Yszk_Zcfz",
                                             "Gdzc_Zcfz", "Zyjk_Zcfz",      "CustomerZC_Zcfz"};
    const std::vector<std::string> claims = {"Yfzk_Zcfz", "Yfytk_Zcfz",      "Yjsj_Zcfz", "Yfgz_Zcfz",
                                             "CustomerFZ_Zcfz", "Sszb_Zcfz", "Wfplr_Zcfz"};
    // The sheet balances at every date of the book and the day before it.
    DataSet dates = rows("SELECT DISTINCT djdate FROM gl_bs UNION SELECT date(djdate, '-1 day') FROM gl_bs "
                         "WHERE djdate > '1900-01-01' ORDER BY 1");
    int checked = 0;
    for (dates.first(); !dates.eof(); dates.next(), ++checked) {
        const std::string e = dates.field(0).asString();
        double a = 0, c = 0;
        for (const auto& v : assets) a += balance(v, e);
        for (const auto& v : claims) c += balance(v, e);
        EXPECT_NEAR(a, c, 0.005) << e;
        const Json s = sheet(e);
        EXPECT_NEAR(topTotal(s, "RecordsZC"), topTotal(s, "RecordsFZ") + topTotal(s, "RecordsJZC"), 0.005) << e;
    }
    EXPECT_GT(checked, 40);

    // Every document balances over all its legs, and so do the openings.
    EXPECT_EQ(count("(SELECT djbh FROM gl_bs WHERE djbh <> '' GROUP BY djbh HAVING abs(total(dr) - total(cr)) > 0.005)"),
              0);
    EXPECT_EQ(count("(SELECT DISTINCT djbh FROM gl_bs WHERE djbh <> '')"), 27);
    EXPECT_NEAR(number("SELECT total(qc) FROM gl_bs WHERE bh LIKE '1%'"),
                number("SELECT total(qc) FROM gl_bs WHERE bh LIKE '2%' OR bh LIKE '5%'"), 1e-9);

    struct Period {
        std::string first, last, before;
    };
    for (const auto& p : std::vector<Period>{{"2023-01-01", "2023-12-31", "2022-12-31"},
                                             {"2024-01-01", "2024-12-31", "2023-12-31"},
                                             {"2024-02-01", "2024-04-30", "2024-01-31"}}) {
        SCOPED_TRACE(p.first);
        const Json st = statement(p.first, p.last);
        const double profit = statementTotal(st, "Records1") - statementTotal(st, "Records2");
        const double tax = std::stod(money(st, "Records2", "3004"));
        const double wages = std::stod(money(st, "Records2", "3002005"));
        const double cost = std::stod(money(st, "Records2", "3001"));
        auto change = [&](const char* view) { return balance(view, p.last) - balance(view, p.before); };
        auto sum = [&](const std::string& sql) { return number(sql, {p.first, p.last}); };
        struct Figure {
            const char* what;
            double figure, expected;
        };
        const std::vector<Figure> figures = {
            // The period's profit is the change of undistributed profit.
            {"profit", profit, change("Wfplr_Zcfz")},
            // Taxes payable move by the statement's taxes less payments.
            {"taxes payable", change("Yjsj_Zcfz"),
             tax - sum("SELECT total(a1) FROM t04a15 WHERE djdate >= ? AND djdate <= ?")},
            // Wages payable move by the wages less salary payments.
            {"wages payable", change("Yfgz_Zcfz"),
             wages - sum("SELECT total(l.a1) FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh "
                         "WHERE h.djdate >= ? AND h.djdate <= ?")},
            // Stock moves by purchases, rebates, returns, overflows,
            // cost of sales, losses and gifts.
            {"stock", change("Depot_Zcfz"),
             sum("SELECT total(CASE h.djtypebh WHEN '102' THEN -1 ELSE 1 END * l.a1 * l.a2) FROM t02a01 h "
                 "JOIN t02a02 l ON l.djbh = h.djbh WHERE h.djtypebh IN ('101','102','103') "
                 "AND h.djdate >= ? AND h.djdate <= ?") -
                 cost -
                 sum("SELECT total(CASE WHEN h.djtypebh IN ('701','703') THEN 1 ELSE -1 END * l.a1 * l.a2) "
                     "FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh WHERE h.djdate >= ? AND h.djdate <= ?")},
            // The business expenses by salesman sum to 3002.
            {"expenses by salesman", sum("SELECT total(je) FROM Profit_BusinessCost_Out_ByZy WHERE djdate >= ? AND djdate <= ?"),
             std::stod(money(st, "Records2", "3002"))},
        };
        for (const auto& f : figures) EXPECT_NEAR(f.figure, f.expected, 0.005) << f.what;

        // Each row is the rows of its account (its subtree for a top
        // row, an "other" account and a child of 3003).
        for (const char* key : {"Records1", "Records2"}) {
            const Json& rows = *st.find(key);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Json& r = rows.at(i);
                const std::string id = r.S("id");
                const bool subtree = r.S("parent") == "0" || id.rfind("3003", 0) == 0 ||
                                     !(id.rfind("3002", 0) == 0 || id.rfind("4002", 0) == 0);
                const std::string where = subtree ? "substr(bh, 1, length(?)) = ?" : "bh = ? AND bh = ?";
                const double expected =
                    number("SELECT total(je) FROM pl_rows WHERE " + where + " AND djdate >= ? AND djdate <= ?",
                           {id, id, p.first, p.last});
                EXPECT_NEAR(r.S("money").empty() ? 0 : std::stod(r.S("money")), expected, 0.005) << id;
            }
        }
    }

    // The chart series sum to the statement; the year series
    // is the month series.
    const Json monthly = succeeded("Tp0513", "GetSingle", R"({"flag":"1","sdate":"2024-01","edate":"2024-12"})");
    const Json yearly =
        succeeded("Tp0513", "GetSingle", R"({"flag":"2","syear":"2024","eyear":"2024","smonth":"01","emonth":"12"})");
    const std::string text = monthly.S("Records");
    auto values = [](const std::string& t, std::size_t from) {
        const std::size_t open = t.find('[', t.find("data:", from)) + 1, close = t.find(']', open);
        std::vector<double> out;
        for (std::size_t p = open; p < close;) {
            const std::size_t comma = std::min(t.find(',', p), close);
            out.push_back(std::stod(t.substr(p, comma - p)));
            p = comma + 1;
        }
        return out;
    };
    const auto income = values(text, text.find("收入")), outgo = values(text, text.find("支出")),
               net = values(text, text.find("净利润"));
    const Json y2024 = statement("2024-01-01", "2024-12-31");
    double in = 0, out = 0;
    for (double v : income) in += v;
    for (double v : outgo) out += v;
    EXPECT_NEAR(in, statementTotal(y2024, "Records1"), 0.005);
    EXPECT_NEAR(out, statementTotal(y2024, "Records2"), 0.005);
    EXPECT_EQ(net.size(), 12u);
    const auto year = values(yearly.S("Records"), 0);
    ASSERT_EQ(year.size(), net.size());
    for (std::size_t i = 0; i < net.size(); ++i) {
        EXPECT_NEAR(net[i], income[i] - outgo[i], 0.005) << i;
        EXPECT_NEAR(year[i], net[i], 0.005) << i;
    }
}

// The profit analyses add up to the statement.
TEST_F(BalanceSheet, ProfitAnalysesAgree) {
    const std::string period = R"({"sdate":"2024-01-01","edate":"2024-12-31"})";
    const Json st = statement("2024-01-01", "2024-12-31");
    const Json bySalesman = call("Tp051406", "GetList", period);
    ASSERT_EQ(bySalesman.I("ReturnCode"), 0) << bySalesman.S("MSG");
    DataSet accounts = rows("SELECT bh, lower(a4) AS k FROM t01a08 WHERE length(bh) = 4 AND substr(bh, 1, 1) IN ('3', '4')");
    const auto salesmen = records(bySalesman);
    ASSERT_FALSE(salesmen.empty());
    double lrje = 0, yysj = 0;
    for (const auto& r : salesmen) {
        lrje += r.D("lrje");
        yysj += r.D("yysj");
    }
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const std::string bh = accounts.field("bh").asString(), key = accounts.field("k").asString();
        if (key == "yysj") continue;
        double sum = 0;
        for (const auto& r : salesmen) sum += r.D(key);
        EXPECT_NEAR(sum, std::stod(money(st, bh[0] == '4' ? "Records1" : "Records2", bh)), 0.005) << bh;
    }
    const double profit = statementTotal(st, "Records1") - statementTotal(st, "Records2");
    EXPECT_NEAR(lrje + yysj, profit + std::stod(money(st, "Records2", "3004")), 0.005);

    const Json byCustomer = call("Tp051402", "GetList", period);
    ASSERT_EQ(byCustomer.I("ReturnCode"), 0) << byCustomer.S("MSG");
    double xssr = 0, flsr = 0;
    for (const auto& r : records(byCustomer))
        if (r.S("khdm").rfind("_", 0) != 0) {
            xssr += r.D("xssr");
            flsr += r.D("flsr");
        }
    EXPECT_NEAR(xssr, std::stod(money(st, "Records1", "4001")), 0.005);
    EXPECT_NEAR(flsr, 0, 0.005);
}

}  // namespace

namespace {

// The virtual machine's steps a statement takes to its last row: what it
// reads, whatever the time it takes.
int VmSteps(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    const int n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
    sqlite3_finalize(st);
    return n;
}

// A view skips the legs of other accounts: the steps of its statement do
// not grow with the sales of the book, while those of receivables do.
TEST_F(BalanceSheet, ViewsSkipTheArmsOfOtherAccounts) {
    ASSERT_NE(ORVO_BaseDB, nullptr);
    sqlite3* db = ORVO_BaseDB->Connection();
    auto steps = [&](const std::string& view) {
        return VmSteps(db, "SELECT total(qcje) + total(zjje) - total(jsje) FROM " + view +
                               " WHERE djdate <= '2024-12-31'");
    };
    const std::vector<std::string> views = {"Cash_Zcfz", "Gdzc_Zcfz", "Yfytk_Zcfz", "Yszk_Zcfz"};
    std::map<std::string, int> before;
    for (const auto& v : views) before[v] = steps(v);
    for (int i = 0; i < 30; ++i) sale("XS-N" + std::to_string(i), "201", "2024-06-01", {.qty = 1, .price = 2, .rate = 0.13});
    for (const auto& v : views) {
        if (v == "Yszk_Zcfz")
            EXPECT_GT(steps(v), before[v] + 300) << v;
        else
            EXPECT_EQ(steps(v), before[v]) << v;
    }
}


// A day of the ledger's legs reads the documents of that day: purchases paid
// with the document on other days add no step to it, however many the book
// holds (they are found by their payment date, not walked by type).
TEST_F(BalanceSheet, ADaysLegsReadOnlyThatDaysPayments) {
    sqlite3* db = ORVO_BaseDB->Connection();
    auto steps = [&] {
        return VmSteps(db, "SELECT total(dr) - total(cr) FROM gl_bs_legs "
                           "WHERE djdate >= '2024-06-01' AND djdate < '2024-06-01~'");
    };
    const std::string cash = value("SELECT kmdm FROM t01a08 WHERE bh = '1001'");
    const int before = steps();
    for (int i = 0; i < 30; ++i)
        purchase("CG-P" + std::to_string(i), "101", "2024-05-02", {.a5 = 10, .kmdm = cash, .sfkdate = "2024-05-03"},
                 {.qty = 1, .price = 10});
    EXPECT_EQ(steps(), before);
}

// The reports that read generated accrual and commission documents, on a
// book with periodic rules.
class ReportsAndDueRules : public ruletest::RuleBook {
protected:
    ReportsAndDueRules() : RuleBook({"Plug_p0512", "Plug_p0513", "Plug_p051402"}) {}
};

// A report reads the documents dated up to its period's end: a period
// marked again that ends after it (a sale today marks the month still
// running) holds none of them and is left to the background, while one
// that ends within it is generated before the report reads.
TEST_F(ReportsAndDueRules, AReportLeavesAPeriodEndingAfterItsDaysToTheBackground) {
    SetToday("2024-04-10");
    const std::string accrual = addRule({});
    const std::string commission = addRule({.kind = "2"});
    sale("XSD-1", "2024-03-05", "KH-A", {{"SP-1", 10, 100, "ZY-1"}});
    ASSERT_TRUE(ExeAllYTGZBothKinds());
    const std::string marchNumber = docs(accrual).at(0).djbh;
    // A sale back in March, then one today.
    for (const auto& [djbh, date] : {std::pair{"XSD-2", "2024-03-20"}, std::pair{"XSD-3", "2024-04-08"}}) {
        sale(djbh, date, "KH-B", {{"SP-1", 1, 100, "ZY-1"}});
        ASSERT_TRUE(ExeYTByDJ(djbh, "201", false));
    }
    auto waiting = [&](const std::string& rule) {
        return value("SELECT group_concat(d, ',') FROM (SELECT DISTINCT substr(datetype, 1, 10) AS d FROM t05a18 "
                     "WHERE gzguid = ? AND flag <> 0 ORDER BY 1)",
                     {rule});
    };
    ASSERT_EQ(waiting(accrual), "2024-03-31,2024-04-30");

    const std::pair<const char*, const char*> readersOfEarlierDays[] = {
        {"Tp0512", R"({"edate":"2024-04-08"})"},
        {"Tp0513", R"({"sdate":"2024-04-01","edate":"2024-04-08"})"},
        {"Tp051402", R"({"sdate":"2024-04-01","edate":"2024-04-08"})"},
    };
    for (const auto& [model, request] : readersOfEarlierDays) {
        SCOPED_TRACE(model);
        EXPECT_EQ(call(model, "GetList", request).I("ReturnCode"), 0);
        for (const auto& [rule, kind] : {std::pair{accrual, "1"}, std::pair{commission, "2"}}) {
            EXPECT_EQ(waiting(rule), "2024-04-30") << kind;
            EXPECT_EQ(docDates(rule, kind), (std::vector<std::string>{"2024-03-31"})) << kind;
        }
        EXPECT_DOUBLE_EQ(docs(accrual).at(0).total, 110) << "March holds the sale back in March";
    }
    EXPECT_NE(docs(accrual).at(0).djbh, marchNumber) << "March was generated again";

    // A period reaching the marked period's end generates it.
    EXPECT_EQ(call("Tp0513", "GetList", R"({"sdate":"2024-04-01","edate":"2024-04-30"})").I("ReturnCode"), 0);
    for (const auto& [rule, kind] : {std::pair{accrual, "1"}, std::pair{commission, "2"}}) {
        EXPECT_EQ(waiting(rule), "") << kind;
        EXPECT_EQ(docDates(rule, kind), (std::vector<std::string>{"2024-03-31", "2024-04-30"})) << kind;
    }
}

}  // namespace
