// The accrual document list driven through the dispatch: documents the rule
// engine generates before every listing, and documents stored as generated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/accrual_payroll/accruals/accrual_testing.h"
#include "base/module/orvo_global.h"
#include "testkit/plan_watch.h"
#include "testkit/stored_totals.h"

using namespace orvo;

namespace {

class AccrualDocumentListTest : public accruals::testing::AccrualTest {
protected:
    AccrualDocumentListTest() : AccrualTest("Tp0505", {"Plug_p0505"}) {}

    void SetUp() override {
        AccrualTest::SetUp();
        // KH-2 belongs to the category KH-CAT.
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-CAT"}, {"bh", "001"}, {"parent", "0"}, {"isLeaf", 1}}));
        ASSERT_TRUE(exec("UPDATE t01a02 SET bh = '001001', parent = '001' WHERE khdm = 'KH-2'"));
        addRule("t05a10", "R1", "KM-A", "JSR-A", "KH-1|SP-1|NO-SUCH|JSR-B", true);
        addRule("t05a10", "R2", "KM-B", "JSR-B", "SP-1");
        sale("XSD-1", "2024-03-05", 1000);
        generated("t05a12", "D2", "R2", "2024-01-31", 30, "JSR-B", "KM-B", "SP-1");
        generated("t05a12", "D1", "R2", "2024-02-29", 70, "JSR-B", "KM-B", "SP-1", {"KH-1", "KH-2"});
    }

    static constexpr char kYear[] = R"("page":1,"Rows":10,"sdate":"2024-01-01","edate":"2024-12-31")";
};

TEST_F(AccrualDocumentListTest, ListsEachDocumentOnceWithItsFiltersAndSums) {
    struct Case {
        const char* what;
        std::string members;
        std::vector<std::string> dates;
        std::string je;
    };
    const std::string year = kYear;
    for (const auto& c : std::vector<Case>{
             {"the year", year, {"2024-01-31", "2024-02-29", "2024-03-31"}, "200"},
             {"a customer of two on one document", year + R"(,"khdm":"KH-2")", {"2024-02-29"}, "70"},
             {"a customer category", year + R"(,"khdm":"_KH-CAT")", {"2024-02-29"}, "70"},
             {"a customer on every document", year + R"(,"khdm":"KH-1")", {"2024-01-31", "2024-02-29", "2024-03-31"},
              "200"},
             {"an account", year + R"(,"kmdm":"KM-A")", {"2024-03-31"}, "100"},
             {"a handler", year + R"(,"jsrdm":"JSR-B")", {"2024-01-31", "2024-02-29"}, "100"},
             {"an accrual object", year + R"(,"ytdx":"SP-1")", {"2024-01-31", "2024-02-29"}, "100"},
             {"February", R"("page":1,"Rows":10,"sdate":"2024-02-01","edate":"2024-02-29")", {"2024-02-29"}, "70"},
             {"account name by the sort index", year + R"(,"sortfield":"kmmc","orderby":"desc")",
              {"2024-03-31", "2024-02-29", "2024-01-31"}, "200"},
             {"handler name by the sort index", year + R"(,"sortfield":"jsrmc","orderby":"asc")",
              {"2024-01-31", "2024-02-29", "2024-03-31"}, "200"},
             {"amount descending", year + R"(,"sortfield":"a1","orderby":"desc")",
              {"2024-03-31", "2024-02-29", "2024-01-31"}, "200"},
             {"the second page", R"("page":2,"Rows":2,"sdate":"2024-01-01","edate":"2024-12-31")", {"2024-03-31"},
              "200"},
         }) {
        const Json reply = call("GetList", "{" + c.members + "}");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << c.what << reply.dump();
        EXPECT_EQ(reply.S("MSG"), "取得成功！") << c.what;
        EXPECT_EQ(column(reply, "djdate"), c.dates) << c.what;
        const std::size_t listed = c.what == std::string("the second page") ? 3 : c.dates.size();
        EXPECT_EQ(reply.I("total"), static_cast<std::int64_t>(listed)) << c.what;
        EXPECT_EQ(reply.S("je"), c.je) << c.what;
    }
    const Json all = call("GetList", std::string("{") + kYear + "}");
    EXPECT_TRUE(hasMembers(records(all)[0], {{"djbh", "D2"},
                                             {"kmmc", "促销费"},
                                             {"jsrmc", "李四"},
                                             {"ytdxmc", "阿莫西林"},
                                             {"khdm", "KH-1"},
                                             {"a1", "30"}}));
    EXPECT_TRUE(hasMembers(records(all)[2], {{"kmdm", "KM-A"}, {"ytdxmc", "甲客户-阿莫西林-李四"}, {"a1", "100"}}));
    const Json second = call("GetList", std::string("{") + kYear + R"(,"khdm":"KH-2"})");
    EXPECT_EQ(column(second, "khdm"), (std::vector<std::string>{"KH-2"}));
}

TEST_F(AccrualDocumentListTest, TheEngineRunsBeforeEveryListing) {
    EXPECT_EQ(count("t05a12", "gzguid = 'R1'"), 0);
    const Json undated = call("GetList", R"({"page":1,"Rows":10,"sdate":"2024-01-01","edate":""})");
    EXPECT_EQ(undated.I("ReturnCode"), 0);
    EXPECT_EQ(undated.S("MSG"), "没有信息返回");
    EXPECT_EQ(undated.I("total"), 0);
    EXPECT_EQ(undated.S("je"), "0");
    EXPECT_EQ(value("SELECT a1 FROM t05a12 WHERE gzguid = 'R1' AND djdate = '2024-03-31'"), "100");

    for (const auto& c : std::vector<testkit::Answer>{
             {"no JSON", "GetList", "{", 2, "传入数据格式错误"},
             {"a sort field that is no column", "GetList", std::string("{") + kYear + R"(,"sortfield":"a1 desc;"})", 2,
              "传入数据格式错误"},
             {"a page that is no number", "GetList", R"({"page":"x","Rows":10,"sdate":"2024-01-01","edate":"2024-12-31"})",
              2, "传入数据格式错误"},
             {"nothing in the period", "GetList", R"({"page":1,"Rows":10,"sdate":"2023-01-01","edate":"2023-12-31"})", 0,
              "没有信息返回"},
         })
        expectAnswer(c);
}

TEST_F(AccrualDocumentListTest, DeletesADocumentWithItsLines) {
    EXPECT_EQ(call("Delete", R"({"djbh":"D1"})").S("MSG"), "删除成功！");
    EXPECT_EQ(count("t05a12", "djbh = 'D1'") + count("t05a13", "djbh = 'D1'"), 0);
    EXPECT_EQ(count("t05a13", "djbh = 'D2'"), 1);
    EXPECT_EQ(call("Delete", R"({"djbh":"D1"})").S("MSG"), "删除成功！");
    EXPECT_EQ(callText("Delete", "{"), "");
}

TEST_F(AccrualDocumentListTest, PickListsOfTheFilters) {
    struct Pick {
        std::string fb, code, name;
        std::vector<std::string> codes, names;
    };
    for (const auto& p : std::vector<Pick>{
             {"1", "jsrdm", "jsrmc", {"JSR-A", "JSR-B"}, {"张三", "李四"}},
             {"2", "kmdm", "kmmc", {"KM-A", "KM-B"}, {"运费", "促销费"}},
             {"3", "ytdx", "ytdxmc", {"KH-1|SP-1|NO-SUCH|JSR-B", "SP-1"}, {"甲客户-阿莫西林-李四", "阿莫西林"}}}) {
        const Json reply = call("GetComboBoxData", R"({"fb":")" + p.fb + "\"}");
        EXPECT_EQ(reply.S("MSG"), "取得成功！") << p.fb;
        EXPECT_EQ(column(reply, p.code), p.codes) << p.fb;
        EXPECT_EQ(column(reply, p.name), p.names) << p.fb;
    }
    EXPECT_EQ(callText("GetComboBoxData", R"({"fb":"4"})"), "");
    ASSERT_TRUE(exec("DELETE FROM t05a10"));
    EXPECT_EQ(call("GetComboBoxData", R"({"fb":"1"})").S("MSG"), "没有信息返回");
}

}  // namespace

namespace {

// Sales saved through the sales page mark their month for a monthly rule,
// and the accrual list generates it again before it lists.
class RegeneratedPeriodTest : public accruals::testing::AccrualTest {
protected:
    RegeneratedPeriodTest() : AccrualTest("Tp0505", {"Plug_p0505", "Plug_p020101"}) {}

    void SetUp() override {
        AccrualTest::SetUp();
        ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}, {"zt", 1}}));
        addRule("t05a10", "R1", "KM-A", "JSR-A", "", true);
    }

    void saleOf(const std::string& date, const std::string& amount, const std::string& khdm = "KH-1") {
        const Json reply = call("Tp020101", "Add",
                                R"({"djdate":")" + date + R"(","xslx":"201","khdm":")" + khdm +
                                    R"(","zydm":"JSR-A","ckdm":"CK-1",)"
                                R"("Records":[{"flag":"1","spdm":"SP-1","a1":"1","a2":")" + amount +
                                    R"(","a3":"false","xsydm":"JSR-A"}]})");
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    }
    // The May documents as "number amount".
    std::vector<std::string> may() {
        const Json reply = list(R"({"page":1,"Rows":10,"sdate":"2024-05-01","edate":"2024-05-31"})");
        std::vector<std::string> out;
        for (const Json& r : records(reply)) out.push_back(r.S("djbh") + " " + r.S("a1"));
        return out;
    }
    // Two lines of one period document keyed `first` and `second` (keys
    // that end alike), their expense rows stored; then the second line's
    // amount changed, which marks it alone.
    void twoLinesThenTheSecondChanged(const std::string& first, const std::string& second) {
        saleOf("2024-05-10", "500");
        saleOf("2024-05-11", "300", "KH-2");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(may(), (std::vector<std::string>{"YTD-20240531-001 80"}));
        ASSERT_TRUE(exec("UPDATE t05a13 SET mxguid = CASE khdm WHEN 'KH-1' THEN ? ELSE ? END", {first, second}));
        ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
        ASSERT_EQ(testkit::MarksLeft(*ORVO_BaseDB), "");
        ASSERT_EQ(count("expense_rows", "mxguid IN (?, ?)", {first, second}), 2);
        ASSERT_TRUE(exec("UPDATE t05a13 SET a4 = a4 + 7 WHERE mxguid = ?", {second}));
        ASSERT_EQ(count("expense_lines_stale", "mxguid = ?", {second}), 1) << testkit::MarksLeft(*ORVO_BaseDB);
    }
};

// A period generated again, whether its lines are rewritten in place or
// anew, takes the next number of its day: the day's counter moves, as for
// any document numbered on that day.
TEST_F(RegeneratedPeriodTest, ARegeneratedPeriodTakesTheNextNumberOfItsDay) {
    saleOf("2024-05-10", "500");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-001 50"}));
    // A second sale of the same customer, product and salesman: the line of
    // the period is rewritten in place.
    saleOf("2024-05-20", "500");
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-002 100"}));
    // One of another customer: a line is added.
    saleOf("2024-05-21", "300", "KH-2");
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-003 130"}));
    EXPECT_EQ(value("SELECT bhindex FROM t01a23 WHERE djtypebh = '1001' AND bhdate = '2024-05-31'"), "003");
    EXPECT_EQ(count("t05a13", "djbh <> 'YTD-20240531-003'"), 0) << "every line moved to the new number";
    EXPECT_EQ(count("generated_document_sources", "gendjbh <> 'YTD-20240531-003'"), 0);
    // A listing with nothing marked generates nothing again.
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-003 130"}));
}

// A period generated again under a new number keeps the stored rows of
// the lines that come back the same, renamed in place: only the lines
// that changed wait for a rebuild, and the stored totals are then those a
// rebuild from nothing gives.
TEST_F(RegeneratedPeriodTest, ARenumberedPeriodRebuildsOnlyTheLinesThatChanged) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = testkit::StoredTables(db);
    ASSERT_FALSE(stored.empty());
    saleOf("2024-05-10", "500");
    saleOf("2024-05-11", "300", "KH-2");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-001 80"}));
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    ASSERT_EQ(testkit::MarksLeft(db), "");
    const std::string unchanged = value("SELECT mxguid FROM t05a13 WHERE khdm = 'KH-1'");
    const std::string changed = value("SELECT mxguid FROM t05a13 WHERE khdm = 'KH-2'");
    ASSERT_FALSE(unchanged.empty());

    // Another sale of the second customer changes its line alone.
    saleOf("2024-05-20", "200", "KH-2");
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-002 100"}));
    EXPECT_EQ(count("expense_lines_stale", "mxguid = ?", {unchanged}), 0) << testkit::MarksLeft(db);
    EXPECT_EQ(count("expense_lines_stale", "mxguid = ?", {changed}), 1) << testkit::MarksLeft(db);
    EXPECT_EQ(count("expense_rows", "djbh = 'YTD-20240531-001'"), 0);
    EXPECT_EQ(count("accrual_day_totals", "djbh = 'YTD-20240531-001'"), 0);

    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    EXPECT_EQ(testkit::MarksLeft(db), "");
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db, stored)), "");
}

// The period's lines are renamed with the connection's triggers set aside
// (their marks would be none); the triggers are back for whatever the
// connection writes next: a line changed after the renumbering marks its
// rows, and the refresh then stores what a rebuild from nothing gives.
TEST_F(RegeneratedPeriodTest, ALineChangedAfterARenumberingMarksItsRows) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = testkit::StoredTables(db);
    saleOf("2024-05-10", "500");
    saleOf("2024-05-11", "300", "KH-2");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-001 80"}));
    saleOf("2024-05-20", "200", "KH-2");
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-002 100"}));
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    ASSERT_EQ(testkit::MarksLeft(db), "");
    const std::string line = value("SELECT mxguid FROM t05a13 WHERE khdm = 'KH-1'");
    ASSERT_TRUE(exec("UPDATE t05a13 SET a4 = a4 + 7 WHERE mxguid = ?", {line}));
    EXPECT_EQ(count("expense_lines_stale", "djbh = 'YTD-20240531-002' AND mxguid = ?", {line}), 1)
        << testkit::MarksLeft(db);
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db, stored)), "");
}

// A marked line's stored rows are sought by their document and the end of
// the line's key, and told apart by the whole key: two lines of one
// document whose keys end alike keep their own rows through a change of
// one of them, as a rebuild from nothing has them.
TEST_F(RegeneratedPeriodTest, AMarkedLineFindsItsRowsByDocumentAndKeyEnd) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = testkit::StoredTables(db);
    twoLinesThenTheSecondChanged("AAAA-0001", "BBBB-0001");
    ASSERT_FALSE(HasFatalFailure());
    testkit::PlanWatch watch(db.Connection());
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    EXPECT_EQ(testkit::MarksLeft(db), "");
    int lineReads = 0;
    for (const auto& plan : watch.plansReading({"expense_rows"})) {
        if (plan.sql.find("expense_lines_stale s CROSS JOIN expense_rows") == std::string::npos) continue;
        ++lineReads;
        bool byLine = false, byDocument = false;
        for (const auto& step : plan.steps) {
            byLine = byLine || step.find("INDEX expense_entries_line_ends (doc=? AND <expr>=?)") != std::string::npos;
            byDocument = byDocument || step.find("INDEX expense_entries_line_ends (doc=?)") != std::string::npos;
        }
        EXPECT_TRUE(byLine && byDocument) << plan.text();
        EXPECT_TRUE(plan.walks().empty()) << plan.text();
    }
    EXPECT_GT(lineReads, 0);
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db, stored)), "");
}

// The rows a marked line gives now are read by the row id its mark carries
// (the lines keep no index of their key), those of a marked document by
// the document's number, and a line is told apart by its whole key: of two
// lines of one document whose keys end alike, the changed one's row takes
// its new amount in place and the other's stays, as a rebuild from nothing
// has them.
TEST_F(RegeneratedPeriodTest, AMarkedLineIsReadByItsRowId) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = testkit::StoredTables(db);
    twoLinesThenTheSecondChanged("AAAA-00000001", "BBBB-00000001");
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = value("SELECT je FROM expense_rows WHERE mxguid = 'AAAA-00000001'");
    ASSERT_FALSE(before.empty());
    const std::string changedRow = value("SELECT rowid FROM expense_rows WHERE mxguid = 'BBBB-00000001'");
    ASSERT_TRUE(exec("CREATE TEMP TABLE deleted_entries (id INTEGER)"));
    ASSERT_TRUE(exec("CREATE TEMP TRIGGER deleted_entries AFTER DELETE ON main.expense_entries BEGIN "
                     "INSERT INTO deleted_entries VALUES (OLD.rowid); END"));
    testkit::PlanWatch watch(db.Connection());
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    EXPECT_EQ(testkit::MarksLeft(db), "");
    int lineReads = 0;
    for (const auto& plan : watch.plansReading({"accrued_expense_rows"})) {
        if (plan.sql.find("expense_lines_stale s CROSS JOIN accrued_expense_rows") == std::string::npos) continue;
        ++lineReads;
        // Each kind of line is read once by its row id (the marked lines)
        // and once by its document's number (the marked documents).
        std::vector<std::string> accruals, commissions;
        for (const auto& step : plan.steps) {
            if (step.rfind("SEARCH l ", 0) == 0 || step.rfind("SCAN l ", 0) == 0) accruals.push_back(step);
            if (step.rfind("SEARCH cl ", 0) == 0 || step.rfind("SCAN cl ", 0) == 0) commissions.push_back(step);
        }
        EXPECT_EQ(accruals, (std::vector<std::string>{"SEARCH l USING INTEGER PRIMARY KEY (rowid=?)",
                                                      "SEARCH l USING INDEX t05a13_djbh (djbh=?)"}))
            << plan.text();
        EXPECT_EQ(commissions, (std::vector<std::string>{"SEARCH cl USING INTEGER PRIMARY KEY (rowid=?)",
                                                         "SEARCH cl USING INDEX t05a22_djbh (djbh=?)"}))
            << plan.text();
    }
    EXPECT_GT(lineReads, 0);
    EXPECT_EQ(value("SELECT je FROM expense_rows WHERE mxguid = 'AAAA-00000001'"), before);
    EXPECT_EQ(value("SELECT je FROM expense_rows WHERE mxguid = 'BBBB-00000001'"),
              value("SELECT ifnull(a4, 0) FROM t05a13 WHERE mxguid = 'BBBB-00000001'"));
    // Its amount alone changed: the stored row took it in place.
    EXPECT_EQ(value("SELECT rowid FROM expense_rows WHERE mxguid = 'BBBB-00000001'"), changedRow);
    EXPECT_EQ(count("temp.deleted_entries"), 0);
    ASSERT_TRUE(exec("DROP TRIGGER temp.deleted_entries"));
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db, stored)), "");
}

// A line's update trigger skips its marks only for a change of its number
// alone, to the number renumbered_documents holds.
TEST_F(RegeneratedPeriodTest, OnlyARenameToTheHeldNumberMarksNothing) {
    saleOf("2024-05-10", "500");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-001 50"}));
    ASSERT_TRUE(testkit::RefreshEveryTotal(*ORVO_BaseDB));
    const std::string lineMarks = "mxguid <> ''";
    ASSERT_TRUE(exec("INSERT INTO renumbered_documents (djbh) VALUES ('R-1'), ('R-2')"));
    // The head's mark (no line) comes with every rename of the head.
    const auto rename = [&](const std::string& to, const std::string& alsoSet) {
        const std::string from = value("SELECT djbh FROM t05a12");
        return exec("UPDATE t05a12 SET djbh = ?", {to}) &&
               exec("UPDATE t05a13 SET djbh = ?" + alsoSet + " WHERE djbh = ?", {to, from});
    };
    ASSERT_TRUE(rename("R-1", ""));
    EXPECT_EQ(count("expense_lines_stale", lineMarks), 0);
    ASSERT_TRUE(rename("R-2", ", a4 = a4 + 1"));
    EXPECT_GT(count("expense_lines_stale", lineMarks), 0) << "a changed amount marks";
    ASSERT_TRUE(exec("DELETE FROM expense_lines_stale"));
    ASSERT_TRUE(rename("R-3", ""));
    EXPECT_GT(count("expense_lines_stale", lineMarks), 0) << "a number no one holds marks";
}

// A mark of the period's lines still pending when it is generated again
// (a change whose rebuild has not run: here a line's stored row left
// wrong) stays, with every mark the new number sets off: the rows are not
// known to be current, and the readers rebuild them.
TEST_F(RegeneratedPeriodTest, ARenumberedPeriodWithALineMarkedKeepsItsMarks) {
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    const std::vector<std::string> stored = testkit::StoredTables(db);
    saleOf("2024-05-10", "500");
    saleOf("2024-05-11", "300", "KH-2");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-001 80"}));
    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    const std::string unchanged = value("SELECT mxguid FROM t05a13 WHERE khdm = 'KH-1'");
    ASSERT_TRUE(exec("UPDATE expense_rows SET je = 999 WHERE mxguid = ?", {unchanged}));
    ASSERT_TRUE(exec("INSERT INTO expense_lines_stale (djdate, djbh, mxguid, line) "
                     "SELECT '2024-05-31', 'YTD-20240531-001', mxguid, id FROM t05a13 WHERE mxguid = ?",
                     {unchanged}));
    saleOf("2024-05-20", "200", "KH-2");
    EXPECT_EQ(may(), (std::vector<std::string>{"YTD-20240531-002 100"}));
    EXPECT_EQ(count("expense_lines_stale", "djbh = 'YTD-20240531-002' AND mxguid = ?", {unchanged}), 1)
        << testkit::MarksLeft(db);

    ASSERT_TRUE(testkit::RefreshEveryTotal(db));
    EXPECT_EQ(testkit::MarksLeft(db), "");
    const testkit::StoredRows refreshed = testkit::ReadStoredRows(db, stored);
    ASSERT_TRUE(testkit::RebuildFromNothing(db, stored));
    EXPECT_EQ(testkit::StoredRowsDiffer(refreshed, testkit::ReadStoredRows(db, stored)), "");
}

}  // namespace
