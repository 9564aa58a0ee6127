// The sales list driven through the dispatch as the list page calls it:
// sales and returns entered through their modules, receipts allocated to
// sales lines as the receipt stores them; filters, received and open
// amounts, signed sums, pages and orders, and the delete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/program/login.h"
#include "data/datamodule.h"
#include "modules/sales/sales_testing/sales_book.h"
#include "testkit/plan_watch.h"

using namespace orvo;
using namespace orvo::salestest;

namespace {

class SalesListTest : public SalesBook {
protected:
    SalesListTest() : SalesBook("Tp0201", {"Plug_p0201", "Plug_p020101", "Plug_p020102"}) {}

    void SetUp() override {
        SalesBook::SetUp();
        // S1: three lines, one invoiced, one by another salesman; settled
        // by two allocations of 20 and 15 with a discount of 5.
        s1 = saved("Tp020101",
                   sale("201", "2024-01-10", "KH-A",
                        {{.spdm = "SP-1", .a1 = "10", .a2 = "2"},
                         {.spdm = "SP-2", .a1 = "5", .a2 = "4", .invoiced = true, .a4 = "5", .a5 = "4.4", .a6 = "0.13"},
                         {.spdm = "SP-1", .a1 = "1", .a2 = "10", .xsydm = "ZY-2"}},
                        R"(,"bz":"备注一")"));
        // S2: a distribution sale of SP-3 whose line has no salesman.
        s2 = saved("Tp020101",
                   sale("202", "2024-02-10", "KH-B", {{.spdm = "SP-3", .a1 = "2", .a2 = "30", .xsydm = ""}}));
        s3 = saved("Tp020101",
                   sale("201", "2024-03-10", "KH-C", {{.spdm = "SP-2", .a1 = "4", .a2 = "5", .xsydm = "ZY-2"}}));
        // R1: a return of 80 with a refund of 30.
        r1 = saved("Tp020102", salesReturn("2024-03-20", "KH-A", {{.spdm = "SP-1", .a1 = "8", .a2 = "10"}},
                                           R"(,"fkje":"30","kmdm":"<cash>")"));
        // Outside the year.
        saved("Tp020101", sale("201", "2025-01-05", "KH-A", {{.spdm = "SP-1", .a1 = "1", .a2 = "1"}}));
        DataSet keys = rows("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id", {s1});
        allocate("SK-1", keys.field("mxguid").asString(), 20);
        keys.next();
        allocate("SK-2", keys.field("mxguid").asString(), 15, 5);
        allocate("SK-2", value("SELECT mxguid FROM t03a02 WHERE djbh = ?", {s3}), 8);
        DjChangeRequest.clear();
    }

    Json page(const std::string& filters, int number = 1, int size = 100) {
        return call("GetList", R"({"page":")" + std::to_string(number) + R"(","Rows":")" + std::to_string(size) +
                                   R"(")" + filters + "}");
    }
    static constexpr char kYear[] = R"(,"sdate":"2024-01-01","edate":"2024-12-31")";

    std::string s1, s2, s3, r1;
};

TEST_F(SalesListTest, FiltersSelectTheDocumentsAndTheSumsFollowThem) {
    struct Case {
        const char* what;
        std::string filters;
        std::vector<std::string> documents;  // in date order
        double zsl, zje, zysk, zyh, zwsk, ykfpzje;
    };
    const std::string year = kYear;
    const std::vector<Case> cases = {
        // Returns count negative: 50 + 60 + 20 - 80; received 35 + 8 - 30.
        {"the year", year, {s1, s2, s3, r1}, 14, 50, 13, 5, 32, 22},
        {"two months", R"(,"sdate":"2024-01-01","edate":"2024-02-29")", {s1, s2}, 18, 110, 35, 5, 70, 22},
        {"one customer", year + R"(,"khdm":"KH-A")", {s1, r1}, 8, -30, 5, 5, -40, 22},
        {"a customer category", year + R"(,"khdm":"_KH-G")", {s1, s2, r1}, 10, 30, 5, 5, 20, 22},
        {"a product on the document", year + R"(,"spdm":"SP-3")", {s2}, 2, 60, 0, 0, 60, 0},
        {"returns only", year + R"(,"djtypebh":"203")", {r1}, -8, -80, -30, 0, -50, 0},
        {"a line's salesman", year + R"(,"zydm":"ZY-2")", {s1, s3}, 20, 70, 43, 5, 22, 22},
        {"a line without salesman", year + R"(,"zydm":"-1")", {s2}, 2, 60, 0, 0, 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = page(c.filters + R"(,"sortfield":"djdate")");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！");
        EXPECT_EQ(column(reply, "djbh"), c.documents);
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(c.documents.size()));
        EXPECT_EQ(reply.I("Rows"), static_cast<std::int64_t>(c.documents.size()));
        EXPECT_EQ(reply.S("zsl"), std::to_string(static_cast<int>(c.zsl))) << "an integer";
        EXPECT_NEAR(reply.D("zje"), c.zje, 1e-9);
        EXPECT_NEAR(reply.D("zysk"), c.zysk, 1e-9);
        EXPECT_NEAR(reply.D("zyh"), c.zyh, 1e-9);
        EXPECT_NEAR(reply.D("zwsk"), c.zwsk, 1e-9);
        EXPECT_NEAR(reply.D("ykfpzje"), c.ykfpzje, 1e-9);
    }
}

TEST_F(SalesListTest, EachDocumentShowsWhatWasReceivedOnceWhateverItsLines) {
    const auto rowsOf = records(page(std::string(kYear) + R"(,"sortfield":"djdate")"));
    ASSERT_EQ(rowsOf.size(), 4u);
    // Three lines, two allocations: received 35 and discount 5, once.
    EXPECT_TRUE(hasMembers(rowsOf[0], {{"djbh", s1}, {"xslx", "终端销售"}, {"khmc", "北京医药"}, {"spdm", ""},
                                       {"a1", "SP-1\\SP-2\\SP-1"}, {"spmc", "阿莫西林\\布洛芬"}, {"a2", "16"},
                                       {"a3", "50"}, {"dj", "3.125"}, {"ysk", "35"}, {"yh", "5"}, {"wsk", "10"},
                                       {"a5", "22"}, {"a7", "备注一"}, {"zydm", "ZY-1"}, {"zymc", "张三"}}));
    EXPECT_TRUE(hasMembers(rowsOf[1], {{"xslx", "配送销售"}, {"ysk", "0"}, {"wsk", "60"}, {"a5", ""}}));
    // A return: received is its refund, open what is left of its amount.
    EXPECT_TRUE(hasMembers(rowsOf[3], {{"djbh", r1}, {"xslx", "销售退货"}, {"a3", "80"}, {"ysk", "30"}, {"wsk", "50"}}));
}

// Each document's received amount and discount are kept beside its
// allocations, and whether it has a line beside its lines: they follow every
// write of the allocations, the heads and the lines, and the list's rows and
// totals with them.
TEST_F(SalesListTest, ReceiptsAndLinesFollowEveryWrite) {
    const std::string lineOfS2 = value("SELECT mxguid FROM t03a02 WHERE djbh = ?", {s2});
    const std::vector<testkit::SqlWrite> writes = {
        {"an allocation added, and one to the return",
         "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a2, a3) VALUES "
         "('A-1', 'SK-3', ?1, '202', ?2, 1.5, 12.25), ('A-2', 'SK-3', ?3, '203', 'R-LINE', 0.5, 3)",
         {s2, lineOfS2, r1}},
        {"an allocation's amounts changed", "UPDATE t03a05 SET a3 = 7.5, a2 = NULL WHERE mxguid = 'A-1'", {}},
        {"an allocation moved to another document", "UPDATE t03a05 SET xsdjbh = ? WHERE mxguid = 'A-1'", {s3}},
        {"an allocation deleted", "DELETE FROM t03a05 WHERE mxguid = 'SK-1-' || ?",
         {value("SELECT mxguid FROM t03a02 WHERE djbh = ? ORDER BY id LIMIT 1", {s1})}},
        {"a head renumbered away from its allocations", "UPDATE t03a01 SET djbh = 'XS-MOVED' WHERE djbh = ?", {s3}},
        {"its lines follow it", "UPDATE t03a02 SET djbh = 'XS-MOVED' WHERE djbh = ?", {s3}},
        {"the head given its number back", "UPDATE t03a01 SET djbh = ? WHERE djbh = 'XS-MOVED'", {s3}},
        {"and its lines", "UPDATE t03a02 SET djbh = ? WHERE djbh = 'XS-MOVED'", {s3}},
        {"a document's every line deleted", "DELETE FROM t03a02 WHERE djbh = ?", {s2}},
        {"a line added to it again",
         "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2) VALUES ('L-NEW', ?, 'SP-3', 1, 30)", {s2}},
        {"that line moved to another document", "UPDATE t03a02 SET djbh = ? WHERE mxguid = 'L-NEW'", {r1}},
        {"an allocation of a head not yet there",
         "INSERT INTO t03a05 (mxguid, djbh, xsdjbh, djtypebh, xsmxguid, a2, a3) VALUES "
         "('A-3', 'SK-4', 'XS-LATE', '201', 'LATE-LINE', 2, 40)",
         {}},
        {"and its line", "INSERT INTO t03a02 (mxguid, djbh, spdm, a1, a2) VALUES ('LATE-LINE', 'XS-LATE', 'SP-1', 5, 20)",
         {}},
        {"the head added after them",
         "INSERT INTO t03a01 (djbh, djtypebh, djdate, khdm, zydm, spdm, a1, a2, a3, a4) VALUES "
         "('XS-LATE', '201', '2024-06-01', 'KH-B', 'ZY-1', 'SP-1', 'SP-1\\', 5, 100, 0)",
         {}},
        {"a head deleted", "DELETE FROM t03a01 WHERE djbh = 'XS-LATE'", {}},
        {"every allocation deleted", "DELETE FROM t03a05", {}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(exec(w.sql, w.params));
        const Json reply = page(std::string(kYear) + R"(,"sortfield":"djdate")");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        // Listed: the year's heads with a line, each once.
        std::vector<std::string> listed;
        double receivedTotal = 0, discountTotal = 0;
        for (const Json& row : records(reply)) {
            const std::string number = row.S("djbh");
            listed.push_back(number);
            const bool isReturn = row.S("djtypebh") == "203";
            const double allocated = std::stod(value("SELECT total(a3) FROM t03a05 WHERE xsdjbh = ?", {number}));
            const double discount = std::stod(value("SELECT total(a2) FROM t03a05 WHERE xsdjbh = ?", {number}));
            const double received =
                isReturn ? std::stod(value("SELECT ifnull(a6, 0) FROM t03a01 WHERE djbh = ?", {number})) : allocated;
            EXPECT_DOUBLE_EQ(row.D("ysk"), received) << number;
            EXPECT_DOUBLE_EQ(row.D("yh"), discount) << number;
            EXPECT_DOUBLE_EQ(row.D("wsk"), row.D("a3") - received - (isReturn ? 0 : discount)) << number;
            receivedTotal += isReturn ? -received : received;
            discountTotal += isReturn ? -discount : discount;
        }
        std::set<std::string> lined;
        DataSet heads = rows(
            "SELECT djbh FROM t03a01 h WHERE djdate BETWEEN '2024-01-01' AND '2024-12-31' "
            "AND EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = h.djbh)");
        for (heads.first(); !heads.eof(); heads.next()) lined.insert(heads.field("djbh").asString());
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), lined);
        EXPECT_EQ(listed.size(), lined.size());
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(lined.size()));
        EXPECT_NEAR(reply.D("zysk"), receivedTotal, 1e-9);
        EXPECT_NEAR(reply.D("zyh"), discountTotal, 1e-9);
    }
}

TEST_F(SalesListTest, ARangesCountSumsAndOrderReadTheListIndexAlone) {
    // The count, the signed sums and the page's order by customer, date or
    // number, as the list runs them: the range is read along the heads'
    // list index, which holds every head column they read, and each
    // document's received amount, discount and whether it has a line are
    // found by its row id; no head row, line or allocation is searched.
    for (const char* sort : {"khmc", "djdate", "djbh"}) {
        SCOPED_TRACE(sort);
        testkit::PlanWatch watch(ORVO_BaseDB->Connection());
        const Json reply = page(std::string(kYear) + R"(,"sortfield":")" + sort + R"(")", 1, 2);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        const auto plans = watch.plansReading({"t03a01"});
        bool counted = false;
        for (const auto& plan : plans) {
            for (const auto& walk : plan.walks())  // the page's own keys aside
                EXPECT_NE(walk.find("CONSTANT ROWS"), std::string::npos) << plan.text();
            const std::string text = plan.text();
            EXPECT_EQ(text.find("t03a02"), std::string::npos) << text;
            EXPECT_EQ(text.find("t03a05"), std::string::npos) << text;
            if (plan.sql.rfind("SELECT COUNT(*)", 0) != 0) continue;
            counted = true;
            EXPECT_NE(text.find("SEARCH a USING COVERING INDEX t03a01_list (djtypebh=? AND djdate>? AND djdate<?)"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("SEARCH x USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << text;
        }
        EXPECT_TRUE(counted);
    }

    // A line's salesman: each document's lines are searched by its number,
    // not every line of the salesman for each document.
    testkit::PlanWatch watch(ORVO_BaseDB->Connection());
    const Json reply = page(std::string(kYear) + R"(,"zydm":"ZY-2","sortfield":"khmc")");
    ASSERT_EQ(reply.I("Rows"), 2) << reply.dump();
    for (const auto& plan : watch.plansReading({"t03a02"})) {
        EXPECT_NE(plan.text().find("SEARCH l USING INDEX t03a02_djbh (djbh=?)"), std::string::npos) << plan.text();
        EXPECT_EQ(plan.text().find("t03a02_zydm"), std::string::npos) << plan.text();
    }
}

TEST_F(SalesListTest, PagesCutOneOrder) {
    // By customer name through the sort index: 北京 (S1, R1), 上海 (S3), 天津 (S2).
    Json reply = page(std::string(kYear) + R"(,"sortfield":"khmc","orderby":"asc")");
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{s1, r1, s3, s2}));
    EXPECT_EQ(column(reply, "khmc"), (std::vector<std::string>{"北京医药", "北京医药", "上海医药", "天津医药"}));
    reply = page(std::string(kYear) + R"(,"sortfield":"khmc","orderby":"desc")");
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{s2, s3, r1, s1}));
    // "DESC" is not "desc": ascending.
    reply = page(std::string(kYear) + R"(,"sortfield":"khmc","orderby":"DESC")");
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{s1, r1, s3, s2}));
    reply = page(std::string(kYear) + R"(,"sortfield":"a3","orderby":"desc")");
    EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{r1, s2, s1, s3}));

    // No sort field, "id" or "undefined": by date.
    for (const char* sort : {"", R"(,"sortfield":"id")", R"(,"sortfield":"undefined")"}) {
        reply = page(std::string(kYear) + sort + R"(,"orderby":"desc")");
        EXPECT_EQ(column(reply, "djbh"), (std::vector<std::string>{r1, s3, s2, s1})) << sort;
    }

    // Pages of three by customer name: 3 and 1 rows, together the list once;
    // a page beyond the last shows nothing but still counts.
    std::vector<std::string> seen;
    for (int n = 1; n <= 3; ++n) {
        reply = page(std::string(kYear) + R"(,"sortfield":"khmc")", n, 3);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        EXPECT_EQ(reply.I("page"), n);
        EXPECT_EQ(reply.I("total"), 4);
        EXPECT_NEAR(reply.D("zje"), 50, 1e-9);
        EXPECT_EQ(reply.I("Rows"), n == 1 ? 3 : n == 2 ? 1 : 0);
        for (const auto& d : column(reply, "djbh")) seen.push_back(d);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{s1, r1, s3, s2}));
    EXPECT_EQ(reply.S("Records"), "{}");
}

TEST_F(SalesListTest, RequestsThatListNothing) {
    const std::vector<testkit::Answer> answers = {
        {"no dates", "GetList", R"({"page":"1","Rows":"20"})", 0, "没有信息返回"},
        {"nothing in the range", "GetList", R"({"page":"1","Rows":"20","sdate":"2020-01-01","edate":"2020-12-31"})", 0,
         "没有信息返回"},
        {"no page", "GetList", R"({"Rows":"20","sdate":"2024-01-01","edate":"2024-12-31"})", 2, "传入数据格式错误"},
        {"a page that is no number", "GetList", R"({"page":"x","Rows":"20","sdate":"2024-01-01","edate":"2024-12-31"})",
         2, "传入数据格式错误"},
        {"a sort field that is no column", "GetList",
         R"({"page":"1","Rows":"20","sdate":"2024-01-01","edate":"2024-12-31","sortfield":"a1;DROP TABLE t03a01"})", 2,
         "传入数据格式错误"},
        {"a date that is no date", "GetList", R"({"page":"1","Rows":"20","sdate":"2024-01-01","edate":"soon"})", 2,
         "传入数据格式错误"},
        {"no JSON", "GetList", "nothing", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) {
        const Json reply = expectAnswer(row);
        // The empty replies spell "rows" in lower case, with every sum 0.
        for (const char* key : {"page", "rows", "total", "zsl", "zje", "zysk", "zyh", "zwsk", "ykfpzje"})
            EXPECT_EQ(reply.S(key), "0") << row.what << " " << key;
    }
    EXPECT_EQ(count("t03a01"), 5);

    // A list whose query fails answers failure, not "no data".
    ASSERT_TRUE(exec("ALTER TABLE sales_head_sums RENAME TO sales_head_sums_away"));
    const Json reply = page(kYear);
    EXPECT_EQ(reply.I("ReturnCode"), 1) << reply.dump();
    EXPECT_EQ(reply.S("MSG"), "取得失败");
}

TEST_F(SalesListTest, ADocumentThatIsReferredToIsNotDeleted) {
    // S1 is settled by receipts; S2 gets box and lot numbers on its line.
    ASSERT_TRUE(insert("t01a25", {{"djbh", s2}, {"mxguid", value("SELECT mxguid FROM t03a02 WHERE djbh = ?", {s2})},
                                  {"a1", 1.0}}));
    for (const std::string& number : {s1, s2}) {
        const Json reply = call("Delete", R"({"djbh":")" + number + R"("})");
        EXPECT_EQ(reply.I("ReturnCode"), 4) << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "该记录已经被引用!");
        EXPECT_EQ(count("t03a02", "djbh = ?", {number}), static_cast<std::int64_t>(number == s1 ? 3 : 1));
    }
    // A receipt that names only a line of the document holds it too.
    ASSERT_TRUE(exec("UPDATE t03a05 SET xsdjbh = 'ELSEWHERE' WHERE xsdjbh = ?", {s1}));
    EXPECT_EQ(call("Delete", R"({"djbh":")" + s1 + R"("})").I("ReturnCode"), 4);
    EXPECT_EQ(pendingCostDate(), "<none>");

    ASSERT_TRUE(exec("DELETE FROM t03a05"));
    ASSERT_TRUE(exec("DELETE FROM t01a25"));
    EXPECT_EQ(call("Delete", R"({"djbh":")" + s2 + R"("})").I("ReturnCode"), 0);
    EXPECT_EQ(count("t03a01", "djbh = ?", {s2}), 0);
    EXPECT_EQ(count("t03a02", "djbh = ?", {s2}), 0);
    EXPECT_EQ(pendingCostDate(), "2024-02-10");

    // A number that is not there, or none: nothing deleted, no cost request.
    DjChangeRequest.clear();
    const std::vector<testkit::Answer> answers = {
        {"a deleted number", "Delete", R"({"djbh":")" + s2 + R"("})", 2, "删除失败！"},
        {"a number never made", "Delete", R"({"djbh":"ZDXS-19990101-001"})", 2, "删除失败！"},
        {"no number", "Delete", "{}", 2, "传入数据格式错误"},
    };
    for (const auto& row : answers) expectAnswer(row);
    EXPECT_EQ(pendingCostDate(), "<none>");
    EXPECT_EQ(count("t03a01"), 4);

    // Nobody logged in.
    Logout();
    const Json reply = call("Delete", R"({"djbh":")" + s3 + R"("})");
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "请先登录系统！");
    EXPECT_EQ(count("t03a01", "djbh = ?", {s3}), 1);
}

TEST_F(SalesListTest, TheGridsAndTheActionsTheListDoesNotAnswer) {
    for (const char* action : {"Add", "Edit", "GetSingle", "GetTreeList", "CheckBH", "MakeBH"})
        EXPECT_EQ(callText(action, "{}"), "") << action;

    struct Case {
        const char* model;
        std::vector<std::string> first;  // the first columns of the grid
    };
    for (const auto& c : std::vector<Case>{{"Tp0201", {"id", "djbh", "djdate", "djtypebh", "xslx", "khdm", "khmc"}},
                                           {"Tp020101", {"mxguid", "spdm", "spmc", "a1", "a2", "je"}},
                                           {"Tp020102", {"mxguid", "spdm", "spmc", "a1", "a2", "thje"}}}) {
        SCOPED_TRACE(c.model);
        const Json config = call(c.model, "GetTableConfig", "");
        const Json* columns = config.find("colModel");
        ASSERT_TRUE(columns && columns->isArray()) << config.dump();
        ASSERT_GE(columns->size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(columns->at(i).S("name"), c.first[i]);
    }
}

}  // namespace
