// The four detail lists driven through the dispatch on the analyses book:
// pages (first, short last, beyond the last) with the count and sums of
// every matching row, the order and its tie-breaks, names and decrypted
// remarks on the page, each list's reply keys, and the requests they
// refuse; the receipt detail view they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/analyses/analyses_testing/analyses_book.h"
#include "testkit/plan_watch.h"

using namespace orvo;
using namespace orvo::analysestest;

namespace {

// Sends requests to the detail lists on a prepared book and compares whole replies: row order,
// echoed keys, sums, messages and stored values. Each set-up builds the book first and then ties
// the numbers of its documents to short labels, because the expected tables name documents by
// label. The page cases turn a reply's rows into those labels and compare them in order; the other
// tests check single members, refusals, failing statements and the view directly. The fault cases
// rebuild the book before each damaging statement, so no case sees the damage of the one before
// it.
class DetailListsTest : public AnalysesBook {
protected:
    // The extra members must begin with a comma, since they are appended straight after the
    // period's dates and before the closing brace. Without them the request holds the period
    // alone.
    static std::string quarter(const std::string& more = "") { return std::string("{") + kQuarter + more + "}"; }

    // The document numbers of a page, with the line's product where a
    // document has two lines.
    std::vector<std::string> documents(const Json& reply) {
        std::vector<std::string> out;
        for (const Json& r : records(reply)) {
            std::string name = r.S("djbh");
            // A number without a label stays as it is, so an unexpected document shows up under
            // its stored number in the failed comparison.
            for (const auto& [number, label] : labels)
                if (name == number) name = label;
            // Must follow the label look-up, because it tests for the label and not the number.
            // The two lines of S1 share one djbh; only the line's mxguid tells which product it
            // is, giving "S1/SP-1" or "S1/SP-2".
            if (name == "S1") name += "/" + value("SELECT spdm FROM t03a02 WHERE mxguid = ?", {r.S("mxguid")});
            out.push_back(name);
        }
        return out;
    }

    // The base set-up has to run first: the labels and the query below use its documents.
    void SetUp() override {
        AnalysesBook::SetUp();
        labels = {{s1, "S1"}, {s2, "S2"}, {s3, "S3"}, {s4, "S4"}, {s5, "S5"}, {r1, "R1"}, {r2, "R2"}};
        // The two lines of S1 in the order of their keys.
        firstOfS1 = value("SELECT spdm FROM t03a02 WHERE djbh = ? ORDER BY mxguid LIMIT 1", {s1});
        // Relies on S1 having exactly the products SP-1 and SP-2, so that one follows from the
        // other. Reading the order from the book spares the tests from assuming which line has the
        // lower key.
        secondOfS1 = firstOfS1 == "SP-1" ? "SP-2" : "SP-1";
    }

    // Pairs of stored document number and label; a test may append documents of its own.
    std::vector<std::pair<std::string, std::string>> labels;
    std::string firstOfS1, secondOfS1;
};

// A page and the keys its reply must carry.
struct PageCase {
    // Shown as the trace of a failing case. The cases fill the members by position, so their order
    // here matters.
    const char* what;
    std::string model, request;
    std::vector<std::string> rows;  // document labels in reply order
    // Only the keys a case names are compared, so a case lists just those it is about.
    std::map<std::string, double> keys;
};

// Paging is checked by varying the page over one result: six sales lines at four a page give 4, 2
// and 0 rows, while the total stays 6 and the sums stay those of all six lines.
TEST_F(DetailListsTest, PagesComeInTheirOrderWithTheCountAndSumsOfEveryRow) {
    // In ascending order a comes before b; a descending case expects b first, as the line key
    // turns round too.
    const std::string a = "S1/" + firstOfS1, b = "S1/" + secondOfS1;
    // Returns add up in the sales list: S5 with 2 and 100 plus R2 with 2 and 80 gives 4 and 180.
    // Pure sales subtract them: 54 less 12 is 42, and 785 less 200 is 585. "Rows" also differs by
    // list: the short last page of the sales lines reports the 2 rows it holds, while the receipts
    // report the 20 asked for although only two rows come back.
    const std::vector<PageCase> cases = {
        // Sales lines of the quarter by customer name (A, C, B, D, F): S1's
        // two lines tie on the name and the number and follow their keys.
        {"sales lines by name, first page", "Tp021103",
         quarter(R"(,"sortfield":"khmc","page":"1","Rows":"4")"), {"S4", "S5", a, b},
         {{"page", 1}, {"Rows", 4}, {"total", 6}, {"sl", 124}, {"je", 1455}, {"ysykfpje", 110}}},
        {"sales lines by name, short last page", "Tp021103", quarter(R"(,"sortfield":"khmc","page":2,"Rows":4)"),
         {"S3", "S2"}, {{"page", 2}, {"Rows", 2}, {"total", 6}, {"sl", 124}}},
        {"sales lines by name, beyond the last page", "Tp021103",
         quarter(R"(,"sortfield":"khmc","page":"3","Rows":"4")"), {}, {{"page", 3}, {"Rows", 0}, {"total", 6}}},
        {"sales lines by name descending: every key descends", "Tp021103",
         quarter(R"(,"sortfield":"khmc","orderby":"desc","Rows":"4")"), {"S2", "S3", b, a}, {{"Rows", 4}}},
        {"\"undefined\" orders by date, number and line", "Tp021103", quarter(R"(,"sortfield":"undefined")"),
         {a, b, "S2", "S3", "S4", "S5"}, {{"page", 1}, {"Rows", 6}}},
        {"returns beside sales, their amounts added as stored", "Tp021103",
         quarter(R"(,"bhth":"TRUE","sortfield":"djbh","khdm":"KH-C")"), {"R2", "S5"},
         {{"total", 2}, {"sl", 4}, {"je", 180}}},
        {"one salesman's lines", "Tp021103", quarter(R"(,"zydm":"ZY-2")"), {"S1/SP-2", "S5"}, {{"total", 2}}},
        {"lines without a salesman", "Tp021103", quarter(R"(,"zydm":"-1")"), {"S3"}, {{"je", 60}}},
        {"returns by name, second page of one", "Tp021202", quarter(R"(,"sortfield":"khmc","page":"2","Rows":"1")"),
         {"R1"}, {{"page", 2}, {"Rows", 1}, {"total", 2}, {"sl", 12}, {"je", 200}}},
        {"returns of a customer category", "Tp021202", quarter(R"(,"khdm":"_KH-G")"), {"R1"},
         {{"total", 1}, {"sl", 10}, {"je", 120}}},
        // Receipts: RC-2 (February, KH-D) and RC-1 (March, KH-B, 180 with
        // a discount of 20); RC-3 and RC-4 fall after the quarter.
        {"receipts by date; page \"abc\" serves page 1 of 20 and echoes 0", "Tp021303", quarter(R"(,"page":"abc")"),
         {"RC-2", "RC-1"}, {{"page", 0}, {"Rows", 20}, {"total", 2}, {"ssje", 240}, {"yhje", 20}}},
        {"receipts by name, page 2 echoed", "Tp021303", quarter(R"(,"sortfield":"khmc","page":"2","Rows":"1")"),
         {"RC-2"}, {{"page", 2}, {"Rows", 1}, {"total", 2}}},
        {"receipts of a product code contained in the item's", "Tp021303", quarter(R"(,"spdm":"P-2")"), {"RC-1"},
         {{"total", 1}, {"ssje", 80}, {"yhje", 20}}},
        {"receipts by the item's salesman", "Tp021303", quarter(R"(,"zydm":"-1")"), {"RC-2"}, {{"ssje", 60}}},
        // Pure-sales lines by date: the flow line by its delivery date.
        {"pure sales by date, first page", "Tp021403", quarter(R"(,"sortfield":"djdate","orderby":"asc","page":1,"Rows":3)"),
         {a, b, "LX-1"}, {{"total", 8}, {"sl", 42}, {"cxje", 585}}},
        {"pure sales by date, last page", "Tp021403", quarter(R"(,"sortfield":"djdate","orderby":"desc","page":"3","Rows":"3")"),
         {b, a}, {{"total", 8}}},
        {"pure sales without returns", "Tp021403", quarter(R"(,"sfth":"false","sortfield":"khmc","page":"1","Rows":"10")"),
         {"S4", "S5", "LX-1", a, b, "S3"}, {{"total", 6}, {"sl", 54}, {"cxje", 785}}},
    };
    // These documents have fixed numbers in the book, so each serves as its own label.
    labels.emplace_back("LX-1", "LX-1");
    for (const char* r : {"RC-1", "RC-2"}) labels.emplace_back(r, r);
    // Set up before the loop so that the statements of the cases below are the ones it watches.
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = call(c.model, "GetList", c.request);
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        // Compares the whole vector, so a missing, extra or misplaced row fails as well.
        EXPECT_EQ(documents(reply), c.rows);
        for (const auto& [key, expected] : c.keys) EXPECT_DOUBLE_EQ(reply.D(key), expected) << key;
        // A page beyond the last is an empty array, not the text "{}".
        ASSERT_NE(reply.find("Records"), nullptr);
        EXPECT_TRUE(reply.find("Records")->isArray());
        // Tp021403 is the one list here whose reply has no "page" key.
        EXPECT_EQ(reply.has("page"), c.model != "Tp021403");
    }
    // The receipts of the period are read from its dates, whatever the
    // grouping and the order of the page.
    const auto plans = watch.plansReading({"getXssK"});
    // Without this check the loop below would pass without having examined a plan.
    EXPECT_FALSE(plans.empty());
    for (const auto& plan : plans) EXPECT_TRUE(plan.walks().empty()) << plan.text();
}

// Each request is narrowed to one customer so that the rows are few and known. The values are
// compared as text, as in "2" times "50" giving "100".
TEST_F(DetailListsTest, PageRowsCarryNamesAndDecryptedRemarks) {
    const Json sales = list("Tp021103", quarter(R"(,"khdm":"KH-C")"));
    ASSERT_EQ(records(sales).size(), 1u);
    EXPECT_TRUE(hasMembers(records(sales)[0], {{"khmc", "上海医药"}, {"spmc", "头孢"}, {"xslx", value("SELECT djname FROM t01a24 WHERE djtypebh = '201'")},
                                               {"sl", "2"}, {"dj", "50"}, {"je", "100"}, {"ysykfpje", "110"},
                                               {"djdate", "2024-03-10"}, {"bz", "第一单"}}));

    // RC-1 has two allocation lines, 80 and 100, yet comes back as one row: a3 is their sum 180
    // and a2 the discount of 20.
    const Json receipts = list("Tp021303", quarter(R"(,"khdm":"KH-B")"));
    ASSERT_EQ(records(receipts).size(), 1u);
    EXPECT_TRUE(hasMembers(records(receipts)[0], {{"khmc", "天津医药"}, {"a1", "三月回款"}, {"a2", "20"}, {"a3", "180"},
                                                  {"kmdm", keys["cash"]}}));
    EXPECT_NE(records(receipts)[0].S("kmmc"), "");

    const Json pure =
        list("Tp021403", quarter(R"(,"sortfield":"djbh","orderby":"desc","page":1,"Rows":20,"khdm":"KH-C")"));
    const auto rows = records(pure);
    ASSERT_EQ(rows.size(), 3u);  // S5, R2 and the flow line, by number descending
    EXPECT_EQ(rows[0].S("djbh"), s5);
    // A return's row shows its quantity and amount as positive numbers. Its khdm and spdm are
    // empty although both names are filled in.
    EXPECT_TRUE(hasMembers(rows[1], {{"djbh", r2}, {"xslx", "销售退货"}, {"sl", "2"}, {"cxje", "80"}, {"khdm", ""},
                                     {"spdm", ""}, {"spmc", "头孢"}, {"khmc", "上海医药"}, {"bz", "退回"}}));
    EXPECT_TRUE(hasMembers(rows[2], {{"djbh", "LX-1"}, {"xslx", "终端销售"}, {"djdate", "2024-02-03"}, {"sl", "30"},
                                     {"dj", "11"}, {"bz", "三月流向"}, {"spmc", "阿莫西林"}}));
    // The return counts negative in the sums only: 2 - 2 + 30 is 30, and 100 - 80 + 30 * 11 is
    // 350.
    EXPECT_DOUBLE_EQ(pure.D("sl"), 30);
    EXPECT_DOUBLE_EQ(pure.D("cxje"), 350);
}

// Separates two outcomes: a malformed request gets code 2, while a well-formed one that finds
// nothing, or lacks a date, gets code 0.
TEST_F(DetailListsTest, RequestsTheListsRefuseOrCannotServe) {
    struct Ask {
        const char* what;
        std::string model, request;
        int code;
        std::string message;
        const char* records;  // "" none, "{}" the text
    };
    // The bare dates without braces, so that each case can write its whole request, even one that
    // is not valid JSON.
    const std::string dates = kQuarter;
    // The lists differ on the same mistake, so a case holds for its own model only. A refused
    // Tp021103 request has no "Records" at all, where the others send the text "{}". A page that
    // is no number is refused by Tp021103 but served as page 1 by Tp021303. Without dates Tp021403
    // reports success, where the others say that nothing was found.
    const std::vector<Ask> asks = {
        {"no start date", "Tp021103", R"({"edate":"2024-03-31"})", 0, "没有信息返回", "{}"},
        {"a period without lines", "Tp021103", R"({"sdate":"2023-01-01","edate":"2023-03-31"})", 0, "没有信息返回", "{}"},
        {"page 0", "Tp021103", "{" + dates + R"(,"page":"0"})", 2, "传入数据格式错误", ""},
        {"Rows below 0", "Tp021103", "{" + dates + R"(,"Rows":"-1"})", 2, "传入数据格式错误", ""},
        {"a page that is no number", "Tp021103", "{" + dates + R"(,"page":"x"})", 2, "传入数据格式错误", ""},
        {"a sort field that is no column", "Tp021103", "{" + dates + R"(,"sortfield":"djdate; DROP TABLE t03a01"})", 2,
         "传入数据格式错误", ""},
        {"a date no calendar has", "Tp021103", R"({"sdate":"2024-1-1","edate":"2024-02-31"})", 2, "传入数据格式错误", ""},
        {"no JSON", "Tp021202", "{", 2, "传入数据格式错误", "{}"},
        {"Rows 0", "Tp021202", "{" + dates + R"(,"Rows":"0"})", 2, "传入数据格式错误", "{}"},
        {"no end date", "Tp021202", R"({"sdate":"2024-01-01"})", 0, "没有信息返回", "{}"},
        {"page 0", "Tp021303", "{" + dates + R"(,"page":"0","Rows":"5"})", 2, "传入数据格式错误", "{}"},
        {"a sort field that is no column", "Tp021303", "{" + dates + R"(,"sortfield":"bz"})", 2, "传入数据格式错误", "{}"},
        {"no end date", "Tp021303", R"({"sdate":"2024-01-01"})", 0, "没有信息返回", "{}"},
        {"no dates: success without rows", "Tp021403", R"({"page":1,"Rows":5})", 0, "取得成功！", "{}"},
        {"a period without lines", "Tp021403", R"({"sdate":"2023-01-01","edate":"2023-03-31","page":1,"Rows":5})",
         0, "取得成功！", "{}"},
        {"no page", "Tp021403", "{" + dates + R"(,"Rows":5})", 2, "传入数据格式错误", "{}"},
        {"a direction other than asc or desc", "Tp021403", "{" + dates + R"(,"page":1,"Rows":5,"orderby":"DESC"})", 2,
         "传入数据格式错误", "{}"},
    };
    for (const Ask& a : asks) {
        // The model is part of the trace because several lists share a description, such as "page
        // 0".
        SCOPED_TRACE(a.model + std::string(": ") + a.what);
        const Json reply = call(a.model, "GetList", a.request);
        EXPECT_EQ(reply.I("ReturnCode"), a.code) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), a.message);
        // The conversion to std::string makes this compare the characters and not two pointers.
        EXPECT_EQ(reply.has("Records"), std::string(a.records) == "{}");
        if (reply.has("Records")) {
            EXPECT_EQ(reply.S("Records"), "{}");
        }
        EXPECT_EQ(reply.I("total"), 0);
    }
    // A period without lines still echoes the page it was asked for.
    EXPECT_EQ(list("Tp021103", R"({"sdate":"2023-01-01","edate":"2023-03-31","page":"2"})").I("page"), 2);
}

TEST_F(DetailListsTest, AFailingStatementAnswersTheFailureReply) {
    struct Fault {
        const char* what;
        std::string statement;
        // Models that must answer the failure reply, and models that must still succeed on the
        // same damaged book.
        std::vector<std::string> failing, working;
    };
    // Tp021303 fails under both faults: it needs the view and, directly or through it, the sales
    // lines. The first fault also shows that the sales and pure-sales lists do not depend on the
    // view.
    const std::vector<Fault> faults = {
        {"a book without the receipt detail view", "DROP VIEW getXssK", {"Tp021303"}, {"Tp021103", "Tp021403"}},
        {"a book without sales lines", "DROP TABLE t03a02",
         {"Tp0211", "Tp021101", "Tp021102", "Tp021103", "Tp021202", "Tp021303", "Tp0214", "Tp021401", "Tp021402",
          "Tp021403"},
         {}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Gives each fault a fresh book; otherwise the view dropped by the first would still be
        // missing for the second.
        AnalysesBook::SetUp();
        ASSERT_TRUE(exec(f.statement));
        // Page and Rows are given because Tp021403 refuses a request without a page, also with
        // code 2, which would spoil its place among the working models.
        const std::string request = quarter(R"(,"page":1,"Rows":5)");
        for (const auto& model : f.failing) {
            SCOPED_TRACE(model);
            const Json reply = call(model, "GetList", request);
            EXPECT_EQ(reply.I("ReturnCode"), 2);
            // The message is what tells a failed statement from a malformed request, as both carry
            // code 2.
            EXPECT_EQ(reply.S("MSG"), "SQL语句执行失败！");
            EXPECT_EQ(reply.S("Records"), "{}");
        }
        for (const auto& model : f.working) EXPECT_EQ(call(model, "GetList", request).I("ReturnCode"), 0) << model;
    }
}

TEST_F(DetailListsTest, TheReceiptDetailViewHasOneRowPerAllocationLine) {
    // Ordering by amount within a document makes the expected list fixed. RC-1's 80 comes before
    // its 100, so the amounts sort as numbers and not as text.
    DataSet view = rows("SELECT djbh, djdate, khdm, spdm, zydm, hkje, hkzje, hkyh, kmdm, bz FROM getXssK "
                        "ORDER BY djbh, hkje");
    std::vector<std::string> got;
    for (view.first(); !view.eof(); view.next()) {
        // Fields are joined by single spaces, so an empty one leaves a double space: RC-2 has no
        // salesman and reads "SP-1  60". RC-4's line of 2 has neither product nor salesman and
        // shows three spaces.
        got.push_back(view.field("djbh").asString() + " " + view.field("djdate").asString() + " " +
                      view.field("khdm").asString() + " " + view.field("spdm").asString() + " " +
                      view.field("zydm").asString() + " " + view.field("hkje").asString() + " " +
                      view.field("hkzje").asString() + " " + view.field("hkyh").asString());
        EXPECT_EQ(view.field("kmdm").asString(), keys["cash"]);
    }
    // RC-1's discount of 20 stands on its SP-2 line alone, so adding up the lines counts it once.
    const std::vector<std::string> want = {
        "RC-1 2024-03-15 KH-B SP-2 ZY-2 80 80 20", "RC-1 2024-03-15 KH-B SP-1 ZY-1 100 100 0",
        "RC-2 2024-02-01 KH-D SP-1  60 60 0",      "RC-3 2024-04-05 KH-B SP-2 ZY-2 1 1 0",
        // An item that is gone, an opening entry without salesman, an adjustment.
        "RC-4 2024-05-01 KH-C   2 2 0",            "RC-4 2024-05-01 KH-C SP-3  4 4 0",
        "RC-4 2024-05-01 KH-C SP-2 ZY-1 9 9 0"};
    EXPECT_EQ(got, want);
    // The view hands out the remark still encrypted, hence the decryption here. One row is enough,
    // since RC-1 has two.
    EXPECT_EQ(dec(value("SELECT bz FROM getXssK WHERE djbh = 'RC-1' LIMIT 1")), "三月回款");
}

}  // namespace
