// The commission list and the commission adjustment driven through the
// dispatch, over the view TCGL.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modules/accrual_payroll/accruals/accrual_testing.h"

using namespace orvo;

namespace {

// Checks the commission list against the view TCGL, which joins generated documents and manual
// adjustments, and against commission_day_totals, from which unfiltered lists take their count and
// sum. The fixture leaves one sale waiting for the engine and one finished negative document, so
// the first list call of a test also generates March's document. Adjustments are written through
// Tp051002, which is why its package is loaded too. The tests cover the signs in the view,
// selection and sums, merged paging, the stored day totals, the life of an adjustment with its
// failures, and the pick lists.
class CommissionListTest : public accruals::testing::AccrualTest {
protected:
    CommissionListTest() : AccrualTest("Tp0510", {"Plug_p0510", "Plug_p051002"}) {}

    void SetUp() override {
        AccrualTest::SetUp();
        // C1 earns JSR-A 10% of the sales once its month is generated: 100
        // for March. TCD-NEG was generated from returns for JSR-C, who has
        // no department.
        addRule("t05a19", "C1", "KM-A", "JSR-A", "", true);
        sale("XSD-1", "2024-03-05", 1000);
        generated("t05a21", "TCD-NEG", "C2", "2024-04-30", -20, "JSR-C", "KM-A", "");
    }

    // Adds an adjustment through its own module. In the request tzlx "0" raises the commission and
    // "1" lowers it, and the amount may come as text or as a number.
    Json adjust(const std::string& request) { return call("Tp051002", "Add", request); }
    // The members of a request without its braces, so that a test can append a filter or a sort
    // before closing the object.
    static constexpr char kYear[] = R"("page":1,"Rows":20,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(CommissionListTest, TheViewSignsDocumentsAndAdjustments) {
    ASSERT_EQ(adjust(R"({"djdate":"2024-05-10","zydm":"JSR-B","tzlx":"1","a1":"30","a2":"扣减"})").I("ReturnCode"), 0);
    ASSERT_EQ(adjust(R"({"djdate":"2024-05-11","zydm":"JSR-C","tzlx":"0","a1":5})").I("ReturnCode"), 0);
    // March's document is put in by hand here, because this test reads the view directly and never
    // calls the list that would generate it.
    generated("t05a21", "TCD-1", "C1", "2024-03-31", 100, "JSR-A", "KM-A", "");
    // The view shows amounts without sign and moves the sign into lx: the stored -20 appears as lx
    // 1 with 20.0, just as a lowering adjustment of 30 does. A missing department reads as -1.
    // Adjustment numbers carry their date and count within it, so both days start at 001.
    EXPECT_EQ(value("SELECT group_concat(r, ' | ') FROM (SELECT djbh || ' ' || djtypebh || ' ' || djdate || ' ' || "
                    "jsrdm || ' ' || bmdm || ' ' || lx || ' ' || a1 AS r FROM TCGL ORDER BY djdate)"),
              "TCD-1 1103 2024-03-31 JSR-A BM-1 0 100.0 | TCD-NEG 1103 2024-04-30 JSR-C -1 1 20.0 | "
              "TCTZD-20240510-001 1104 2024-05-10 JSR-B BM-1 1 30.0 | "
              "TCTZD-20240511-001 1104 2024-05-11 JSR-C -1 0 5.0");
    // The two kinds come from separate tables, so their ids must still differ once they stand
    // together in the view.
    EXPECT_EQ(value("SELECT count(DISTINCT id) FROM TCGL"), "4");
}

TEST_F(CommissionListTest, ListsTheNetCommissionOfTheSelection) {
    ASSERT_EQ(adjust(R"({"djdate":"2024-05-10","zydm":"JSR-B","tzlx":"1","a1":"30"})").I("ReturnCode"), 0);
    ASSERT_EQ(adjust(R"({"djdate":"2024-05-11","zydm":"JSR-C","tzlx":"0","a1":5})").I("ReturnCode"), 0);
    // C1 has no document yet; the 100 in the sums below can only come from the engine run at the
    // start of the list call.
    EXPECT_EQ(count("t05a21", "gzguid = 'C1'"), 0);
    struct Case {
        const char* what;
        std::string members;
        std::vector<std::string> staff;
        std::string je;
    };
    // Expected sums, raising entries less lowering ones: the year is 100 - 20 - 30 + 5 = 55, JSR-C
    // is -20 + 5 = -15, BM-1 is 100 - 30 = 70 and May is -30 + 5 = -25. Sorting by a1 goes by the
    // unsigned amount, so descending gives 100, 30, 20, 5 and the lowering 30 comes before the
    // raising 5.
    const std::string year = kYear;
    for (const auto& c : std::vector<Case>{
             // 100 generated, -20 generated, -30 and +5 adjusted.
             {"the year", year, {"JSR-A", "JSR-C", "JSR-B", "JSR-C"}, "55"},
             {"a staff member", year + R"(,"jsrdm":"JSR-C")", {"JSR-C", "JSR-C"}, "-15"},
             {"the entries without a department", year + R"(,"bmdm":"-1")", {"JSR-C", "JSR-C"}, "-15"},
             {"a department", year + R"(,"bmdm":"BM-1")", {"JSR-A", "JSR-B"}, "70"},
             {"May", R"("page":1,"Rows":20,"sdate":"2024-05-01","edate":"2024-05-31")", {"JSR-B", "JSR-C"}, "-25"},
             {"staff name by the sort index", year + R"(,"sortfield":"jsrmc","orderby":"asc")",
              {"JSR-B", "JSR-A", "JSR-C", "JSR-C"}, "55"},
             {"amount descending", year + R"(,"sortfield":"a1","orderby":"desc")", {"JSR-A", "JSR-B", "JSR-C", "JSR-C"},
              "55"},
         }) {
        const Json reply = call("GetList", "{" + c.members + "}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << c.what << reply.dump();
        // The staff codes are compared in order, so this checks the sorting as well as the
        // selection.
        EXPECT_EQ(column(reply, "jsrdm"), c.staff) << c.what;
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(c.staff.size())) << c.what;
        EXPECT_EQ(reply.S("je"), c.je) << c.what;
    }
    const Json all = call("GetList", std::string("{") + kYear + "}");
    EXPECT_TRUE(hasMembers(records(all)[0], {{"jsrmc", "张三"}, {"bmdm", "BM-1"}, {"bmmc", "销售部"}, {"lx", "0"}}));
    // The generated -20 reaches the page as a plain 20, and the empty department is given the code
    // -1 and the name of the catch-all department.
    EXPECT_TRUE(hasMembers(records(all)[1], {{"djbh", "TCD-NEG"}, {"bmdm", "-1"}, {"bmmc", "其他部门"}, {"a1", "20"}}));

    // 45 entries: the second page of 20 holds the 21st to the 40th, the
    // count and the net commission take all 45.
    for (int i = 0; i < 41; ++i)
        ASSERT_TRUE(insert("t05a28", {{"djbh", "TCTZD-X" + std::to_string(100 + i)}, {"djtypebh", "1104"},
                                      {"djdate", "2024-08-01"}, {"zydm", "JSR-A"}, {"tzlx", "0"}, {"a1", 1.0}}));
    // The 41 added rows all share one date, so only the number decides their order. Counting from
    // 100 keeps every number the same width, which makes text order equal numeric order.
    const Json page = call("GetList", R"({"page":2,"Rows":20,"sdate":"2024-01-01","edate":"2024-12-31"})");
    const auto numbers = column(page, "djbh");
    ASSERT_EQ(numbers.size(), 20u);
    // The four older entries come first, so the 21st entry is the 17th added row, 100 + 16 = 116,
    // and the 40th is the 36th, 100 + 35 = 135.
    EXPECT_EQ(numbers.front(), "TCTZD-X116");
    EXPECT_EQ(numbers.back(), "TCTZD-X135");
    EXPECT_EQ(page.I("total"), 45);
    // The 55 from before plus 41 raising adjustments of 1 each.
    EXPECT_EQ(page.S("je"), "96");

    // The page size is read before the dates are looked at, so leaving it out is bad input with
    // code 2, while a missing end date is answered with code 0 as an empty list.
    for (const auto& c : std::vector<testkit::Answer>{
             {"no JSON", "GetList", "{", 2, "传入数据格式错误"},
             {"no page size", "GetList", R"({"page":1,"sdate":"2024-01-01","edate":"2024-12-31"})", 2, "传入数据格式错误"},
             {"no end date", "GetList", R"({"page":1,"Rows":20,"sdate":"2024-01-01"})", 0, "没有信息返回"},
             {"nothing in the period", "GetList", R"({"page":1,"Rows":20,"sdate":"2023-01-01","edate":"2023-12-31"})", 0,
              "没有信息返回"},
         })
        expectAnswer(c);
}

// The list reads its two kinds of entries apart and merges them, the last
// pages from the end: every page in every order is the page of the whole
// view sorted at once, ties and letter case included.
TEST_F(CommissionListTest, MergedPagesAreThePagesOfTheWholeViewSorted) {
    int n = 0;
    // Repeated dates put entries of both kinds on the same day, and every amount here is 8 or -8,
    // so a page border often falls inside a tie. The upper and lower case prefixes alternate in
    // opposite step for the two kinds, which would expose a merge that compares letters
    // differently from the database.
    for (const char* date : {"2024-02-01", "2024-02-01", "2024-06-15", "2024-09-30", "2024-09-30"}) {
        generated("t05a21", std::string(n % 2 ? "tcd-" : "TCD-") + std::to_string(n), "C2", date, n % 3 ? 8 : -8,
                  n % 2 ? "JSR-A" : "JSR-C", "KM-A", "");
        ASSERT_TRUE(insert("t05a28", {{"djbh", std::string(n % 2 ? "TCTZD-" : "tctzd-") + std::to_string(n)},
                                      {"djtypebh", "1104"}, {"djdate", date}, {"zydm", n % 2 ? "JSR-B" : "JSR-C"},
                                      {"tzlx", n % 2 ? "0" : "1"}, {"a1", 8.0}}));
        ++n;
    }
    generated("t05a21", "TCD-OUT", "C2", "2025-01-01", 8, "JSR-A", "KM-A", "");  // after the period
    // The engine generates March's document on the first call.
    ASSERT_EQ(call("GetList", std::string("{") + kYear + "}").I("ReturnCode"), 0);
    const std::int64_t entries = std::stoll(value("SELECT count(*) FROM TCGL WHERE djdate <= '2024-12-31'"));
    // Five documents and five adjustments from the loop, plus the two named here; TCD-OUT lies
    // after the period and is left out.
    ASSERT_EQ(entries, 12);  // with TCD-NEG and March's document
    // Twelve entries at three a page fill exactly four pages. The fifth asks past the end and must
    // come back empty without an error.
    for (const char* sort : {"djdate", "djbh", "a1", "bmdm", "lx"})
        for (const char* dir : {"asc", "desc"})
            for (std::int64_t page = 1; page <= 5; ++page) {
                const std::string what = std::string(sort) + " " + dir + " page " + std::to_string(page);
                const Json reply = call("GetList", R"({"page":)" + std::to_string(page) +
                                                       R"(,"Rows":3,"sdate":"2024-01-01","edate":"2024-12-31",)"
                                                       R"("sortfield":")" + sort + R"(","orderby":")" + dir + R"("})");
                ASSERT_EQ(reply.I("ReturnCode"), 0) << what << reply.dump();
                // A page past the end gets the empty answer, so the total is compared only on the
                // four filled pages.
                if (page <= 4) {
                    EXPECT_EQ(reply.I("total"), entries) << what;
                }
                // The document number breaks ties in the same direction as the main sort: a1 desc
                // is followed by djbh desc. Sorting by djbh needs no second key, as a number names
                // one entry.
                const std::string order = std::string(sort) + " " + dir + (std::string(sort) == "djbh" ? "" : ", djbh " + std::string(dir));
                // The reference page is cut by the database from the whole sorted view; page 4,
                // for instance, skips nine entries. On page 5 group_concat has no rows and yields
                // NULL, which ifnull turns into the empty text that shown holds there.
                const std::string expected =
                    value("SELECT ifnull(group_concat(djbh, ' '), '') FROM (SELECT djbh FROM TCGL WHERE djdate >= "
                          "'2024-01-01' AND djdate <= '2024-12-31' ORDER BY " + order + " LIMIT 3 OFFSET ?)",
                          {(page - 1) * 3});
                std::string shown;
                for (const auto& djbh : page <= 4 ? column(reply, "djbh") : std::vector<std::string>{})
                    shown += (shown.empty() ? "" : " ") + djbh;
                EXPECT_EQ(shown, expected) << what;
            }
}

// The list counts and sums its entries from commission_day_totals: after
// every kind of write to the documents and adjustments, each stored day
// holds the count and net commission the view shows for that day, a day
// without entries holds no row, and the list's count is the view's.
TEST_F(CommissionListTest, StoredDaysFollowEveryWrite) {
    const std::string year = std::string("{") + kYear + "}";
    // Writes straight to the tables without any module, so the day totals have to follow inside
    // the database. The statement is copied into the returned function, since that runs long after
    // this call has ended and a reference would dangle.
    const auto exact = [&](const std::string& sql) {
        return [this, sql] { ASSERT_TRUE(exec(sql)); };
    };
    // A write through a module instead, with the request copied for the same reason. The code is
    // checked so that a refused write cannot pass as one that left the totals correct.
    const auto answered = [&](std::string model, std::string action, std::string request) {
        return [this, model, action, request] {
            const Json reply = call(model, action, request);
            ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        };
    };
    // 41 rows of 0.1 spread over 1 to 3 August by i % 3, every fourth of them lowering: 30 raise
    // and 11 lower, a net of 1.9. Since 0.1 has no exact binary form, adding and removing many of
    // them would show any drift in the stored sums.
    std::string manyDays;
    for (int i = 0; i < 41; ++i)
        manyDays += std::string(i ? "," : "") + "('TCTZD-M" + std::to_string(i) + "', '1104', '2024-08-0" +
                    std::to_string(1 + i % 3) + "', 'JSR-A', '" + (i % 4 ? "0" : "1") + "', 0.1)";
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    // The writes build on each other, so their order matters. For example, the adjustment raised
    // to 40 moves to 12 May, then TCD-NEG, now -35.5, joins it: two entries with a net of 4.5.
    // Turning the adjustment to lowering makes that -75.5. An entry without an amount still counts
    // as one entry with a sum of 0, and one without a date belongs to no day until it gets one
    // back.
    for (const auto& c : std::vector<Case>{
             {"the engine generates March", answered("Tp0510", "GetList", year)},
             {"an adjustment added", answered("Tp051002", "Add", R"({"djdate":"2024-05-10","zydm":"JSR-B","tzlx":"1","a1":"30"})")},
             {"an adjustment raised and moved off its day",
              answered("Tp051002", "Edit",
                       R"({"djbh":"TCTZD-20240510-001","djdate":"2024-05-12","zydm":"JSR-C","tzlx":"0","a1":40})")},
             {"a document's amount turned", exact("UPDATE t05a21 SET a1 = -35.5 WHERE djbh = 'TCD-NEG'")},
             {"a document moved to a day with an adjustment",
              exact("UPDATE t05a21 SET djdate = '2024-05-12' WHERE djbh = 'TCD-NEG'")},
             {"a document without an amount",
              exact("INSERT INTO t05a21 (djbh, djtypebh, djdate, jsrdm) VALUES ('TCD-NONE', '1103', '2024-06-01', "
                    "'JSR-A')")},
             {"an adjustment without an amount",
              exact("INSERT INTO t05a28 (djbh, djtypebh, djdate, zydm, tzlx) VALUES ('TCTZD-NONE', '1104', "
                    "'2024-06-01', 'JSR-A', '1')")},
             {"a document's date taken away", exact("UPDATE t05a21 SET djdate = NULL WHERE djbh = 'TCD-NONE'")},
             {"an adjustment lowered instead", exact("UPDATE t05a28 SET tzlx = '1' WHERE djbh = 'TCTZD-20240510-001'")},
             {"a document's date given back", exact("UPDATE t05a21 SET djdate = '2024-06-02' WHERE djbh = 'TCD-NONE'")},
             {"many small adjustments over three days",
              exact("INSERT INTO t05a28 (djbh, djtypebh, djdate, zydm, tzlx, a1) VALUES " + manyDays)},
             {"most of them removed again", exact("DELETE FROM t05a28 WHERE djbh LIKE 'TCTZD-M%' AND djbh <> 'TCTZD-M7'")},
             {"an adjustment deleted by the list", answered("Tp0510", "Delete", R"({"djbh":"TCTZD-20240510-001"})")},
             {"a document deleted by the list", answered("Tp0510", "Delete", R"({"djbh":"TCD-NEG"})")},
         }) {
        c.write();
        // A failed ASSERT inside the write only leaves that function, so the test has to stop
        // itself here before comparing totals after a write that did not happen.
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        // The stored net commission is kept in two parts, je and je_low, that have to be added.
        // Six decimals on both sides keep the last bits of floating point sums from deciding the
        // result.
        EXPECT_EQ(value("SELECT group_concat(r, ' | ') FROM (SELECT day || ' ' || n || ' ' || printf('%.6f', je + "
                        "je_low) AS r FROM commission_day_totals ORDER BY day)"),
                  value("SELECT group_concat(r, ' | ') FROM (SELECT djdate || ' ' || count(*) || ' ' || "
                        "printf('%.6f', total(CASE WHEN lx = '0' THEN a1 ELSE 0 - a1 END)) AS r FROM TCGL "
                        "WHERE djdate IS NOT NULL GROUP BY djdate ORDER BY djdate)"))
            << c.what;
        // The list runs only after the stored days have been compared, so nothing it does can
        // cover up a total that missed the write.
        const Json list = call("GetList", year);
        EXPECT_EQ(list.I("total"), count("TCGL", "djdate >= '2024-01-01' AND djdate <= '2024-12-31'")) << c.what;
    }
    EXPECT_EQ(count("commission_day_totals", "day = '2024-05-10'"), 0) << "a day left empty goes";
    // All rows of 1 August were removed, so its row must be gone and not stay with a count of 0.
    // TCTZD-M7 falls on 2 August because 7 % 3 is 1.
    EXPECT_EQ(count("commission_day_totals", "day = '2024-08-01'"), 0);
    EXPECT_EQ(count("commission_day_totals", "day = '2024-08-02'"), 1) << "TCTZD-M7 stays";
}

TEST_F(CommissionListTest, AdjustmentsAreAddedChangedLoadedAndDeleted) {
    // The request also sends an operator code of its own, X; the row is expected to hold the
    // signed-in user's code instead.
    const Json added = adjust(R"({"djdate":"2024-05-10","zydm":"JSR-B","tzlx":"1","a1":"30","a2":"扣减","czydm":"X"})");
    ASSERT_EQ(added.I("ReturnCode"), 0) << added.dump();
    EXPECT_EQ(added.S("MSG"), "添加成功！");
    DataSet stored = rows("SELECT * FROM t05a28");
    EXPECT_EQ(stored.field("djbh").asString(), "TCTZD-20240510-001");
    EXPECT_EQ(stored.field("djtypebh").asString(), "1104");
    EXPECT_EQ(stored.field("czydm").asString(), testkit::kAdminCode);
    // The remark is stored encoded, so it has to be decoded before it can be compared.
    EXPECT_EQ(dec(stored.field("a2").asString()), "扣减");
    // Kept under a short name so that the requests below can refer to the number as <A1>.
    keys["A1"] = "TCTZD-20240510-001";
    const std::string year = kYear;
    // 100 generated, -20 generated and -30 adjusted.
    EXPECT_EQ(call("GetList", "{" + year + "}").S("je"), "50");

    const Json loaded = call("Tp051002", "GetList", R"({"djbh":"<A1>"})");
    EXPECT_TRUE(hasMembers(records(loaded).at(0), {{"djdate", "2024-05-10"},
                                                   {"tzlx", "1"},
                                                   {"a1", "30"},
                                                   {"a2", "扣减"},
                                                   {"zymc", "李四"},
                                                   {"bmdm", "BM-1"},
                                                   {"bmmc", "销售部"},
                                                   {"czymc", testkit::kAdminName}}));

    // Raised instead: the number stays.
    const Json edited =
        call("Tp051002", "Edit", R"({"djbh":"<A1>","djdate":"2024-05-12","zydm":"JSR-C","tzlx":"0","a1":40})");
    ASSERT_EQ(edited.I("ReturnCode"), 0) << edited.dump();
    EXPECT_EQ(value("SELECT djbh || ' ' || djdate || ' ' || zydm || ' ' || tzlx || ' ' || a1 FROM t05a28"),
              "TCTZD-20240510-001 2024-05-12 JSR-C 0 40.0");
    // The former -30 is now +40: 100 - 20 + 40.
    EXPECT_EQ(call("GetList", "{" + year + "}").S("je"), "120");
    // The adjustment form leaves a missing department blank, unlike the list, which shows -1 and a
    // name for it.
    const Json noDepartment = call("Tp051002", "GetList", R"({"djbh":"<A1>"})");
    EXPECT_TRUE(hasMembers(records(noDepartment).at(0), {{"bmdm", ""}, {"bmmc", ""}, {"zymc", "王五"}}));

    // A picture of all adjustments, compared after every refused request to show that none of them
    // wrote anything, not even in part.
    const std::string before = value("SELECT group_concat(djbh || djdate || zydm || tzlx || a1) FROM t05a28");
    // Missing members and broken JSON get the bad input message, while members that are there but
    // hold an unusable value get the failure message. Only an unknown number is answered with code
    // 1.
    for (const auto& c : std::vector<testkit::Answer>{
             {"no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"no staff member", "Add", R"({"djdate":"2024-05-10","tzlx":"1","a1":3})", 2, "传入数据格式错误"},
             {"a date that is no date", "Add", R"({"djdate":"someday","zydm":"JSR-A","tzlx":"1","a1":3})", 2,
              "添加失败！"},
             {"a kind that is neither", "Add", R"({"djdate":"2024-05-10","zydm":"JSR-A","tzlx":"2","a1":3})", 2,
              "添加失败！"},
             {"an amount that is no number", "Add", R"({"djdate":"2024-05-10","zydm":"JSR-A","tzlx":"1","a1":"x"})", 2,
              "添加失败！"},
             {"no amount", "Add", R"({"djdate":"2024-05-10","zydm":"JSR-A","tzlx":"1","a1":0})", 2, "添加失败！"},
             {"a staff member who is not there", "Add", R"({"djdate":"2024-05-10","zydm":"NO","tzlx":"1","a1":3})", 2,
              "添加失败！"},
             {"an edit of an adjustment that is not there", "Edit",
              R"({"djbh":"TCTZD-NONE","djdate":"2024-05-10","zydm":"JSR-A","tzlx":"1","a1":3})", 1,
              "指定的记录不存在！"},
             {"an edit to a kind that is neither", "Edit",
              R"({"djbh":"<A1>","djdate":"2024-05-10","zydm":"JSR-A","tzlx":"x","a1":3})", 2, "添加失败！"},
         }) {
        const Json reply = call("Tp051002", c.action, c.request);
        EXPECT_EQ(reply.I("ReturnCode"), c.code) << c.what;
        EXPECT_EQ(reply.S("MSG"), c.message) << c.what;
        EXPECT_EQ(value("SELECT group_concat(djbh || djdate || zydm || tzlx || a1) FROM t05a28"), before) << c.what;
    }
    // The refused adds drew no number.
    ASSERT_EQ(adjust(R"({"djdate":"2024-05-10","zydm":"JSR-A","tzlx":"0","a1":1})").I("ReturnCode"), 0);
    // The next number for 10 May is 002: the first adjustment still holds 001 although it was
    // moved to 12 May, and the refused requests in between left no gap.
    EXPECT_EQ(count("t05a28", "djbh = 'TCTZD-20240510-002'"), 1);
    EXPECT_EQ(call("Tp051002", "GetList", R"({"djbh":"NONE"})").S("MSG"), "没有信息返回");
    EXPECT_EQ(call("Tp051002", "GetList", "{").I("ReturnCode"), 1);

    // The list deletes an adjustment by its number, a generated document
    // with its lines by any other.
    EXPECT_EQ(call("Delete", R"({"djbh":"<A1>"})").S("MSG"), "删除成功！");
    EXPECT_EQ(count("t05a28"), 1);
    EXPECT_EQ(count("t05a21"), 2) << "the engine's document of March and TCD-NEG stay";
    EXPECT_EQ(call("Delete", R"({"djbh":"TCD-NEG"})").S("MSG"), "删除成功！");
    EXPECT_EQ(count("t05a21", "djbh = 'TCD-NEG'") + count("t05a22", "djbh = 'TCD-NEG'"), 0);
    // What is left is March's document and the adjustment numbered 002.
    EXPECT_EQ(count("t05a21") + count("t05a28"), 2);
    const Json bad = call("Delete", "{");
    EXPECT_EQ(bad.I("ReturnCode"), 1);
    EXPECT_EQ(bad.S("MSG"), "传入数据格式错误");

    // A delete that fails says so, and the entry stays whole: the lines of
    // a generated document go only with its head.
    generated("t05a21", "TCD-KEPT", "C1", "2024-04-30", 10, "JSR-A", "KM-A", "", {"KH-1", "KH-2"});
    // The triggers make the database itself refuse the delete of a head or an adjustment, which
    // forces the failure path with requests that are otherwise valid.
    ASSERT_TRUE(exec("CREATE TRIGGER keep_heads BEFORE DELETE ON t05a21 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    ASSERT_TRUE(exec("CREATE TRIGGER keep_adjustments BEFORE DELETE ON t05a28 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // One number of each kind, so both branches of the delete are made to fail.
    for (const char* djbh : {"TCD-KEPT", "TCTZD-20240510-002"}) {
        const Json failed = call("Delete", std::string(R"({"djbh":")") + djbh + R"("})");
        EXPECT_EQ(failed.I("ReturnCode"), 1) << djbh;
        EXPECT_EQ(failed.S("MSG"), "删除失败！") << djbh;
    }
    // Both lines must still be there after the head could not be deleted.
    EXPECT_EQ(count("t05a22", "djbh = 'TCD-KEPT'"), 2);
    EXPECT_EQ(count("t05a28"), 1);
}

TEST_F(CommissionListTest, StaffAndDepartmentPickLists) {
    const Json staff = call("GetComboBoxData", R"({"fb":"1"})");
    // The staff come in the order of their table ids, not sorted by code or name.
    EXPECT_EQ(column(staff, "zydm"), (std::vector<std::string>{"JSR-B", "JSR-A", "JSR-C"}));
    EXPECT_EQ(column(staff, "zymc"), (std::vector<std::string>{"李四", "张三", "王五"}));
    // The pick list passes an empty department through unchanged, without the -1 that the
    // commission list puts in.
    EXPECT_EQ(column(staff, "bmdm"), (std::vector<std::string>{"BM-1", "BM-1", ""}));
    const Json departments = call("GetComboBoxData", R"({"fb":"2"})");
    EXPECT_EQ(column(departments, "bmmc"), (std::vector<std::string>{"销售部"}));
    // An unknown fb is answered with empty text and not with JSON, hence the raw call.
    EXPECT_EQ(callText("GetComboBoxData", R"({"fb":"3"})"), "");
}

}  // namespace
