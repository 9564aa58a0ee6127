// A fresh book for the rule engine's tests: rules and their tiers stored as
// the rule modules store them, sales, flow documents and receipts stored as
// their modules store them, a fixed "today", and readers of what the engine
// generated.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/book/clock.h"
#include "base/book/rule_engine.h"
#include "base/module/orvo_global.h"
#include "testkit/module_fixture.h"

namespace orvo::ruletest {

// Lets a test write rules and source documents straight into the book's tables, call the engine,
// and read back what it generated. The specs are plain values that addRule, sale, flow and receipt
// turn into rows; none of these helpers runs the engine, so a test calls it after its data is
// stored. The readers then find generated documents by the guid addRule returned, and their lines
// by document number. A rule's kind selects its tables, so a reader must be given the kind the
// rule was added with.
struct TierSpec {
    double lower, upper, rate;
};

// The defaults describe a monthly accrual on sales without filters, so a test names only what it
// varies, as in {.ytsj = "0"}. Designated initializers must follow declaration order, so moving a
// field can stop callers from compiling.
struct RuleSpec {
    std::string kind = "1";    // "1" accrual, "2" commission
    std::string ytsj = "1";    // timing
    std::string ytfs = "1";    // basis: "0" quantity
    std::string yttype = "0";  // source: "0" sales
    bool progressive = false;
    std::string khdm{}, spdm{}, zydm{};
    // The window is wide enough to hold the fixture's fixed today and the years before 2031 from
    // 2024 on.
    std::string sdate = "2024-01-01", edate = "2030-12-31";
    std::string kmdm = "KM-YT", jsrdm = "JSR-1";
    bool enabled = true;
    // A single tier from 0 upward; -1 as the upper bound leaves it open.
    std::vector<TierSpec> tiers = {{0, -1, 10}};
};

// A line has no id of its own: sale() numbers lines by position, so the second line of XSD-1 is
// stored as XSD-1-L2.
struct SaleLine {
    std::string spdm;
    double qty, price;
    std::string zydm;
};

// Each line has its own date and customer, apart from those on the document's head, so a line
// dated 2024-03-11 can sit in a document dated 2024-03-12.
struct FlowLine {
    std::string psdate, khdm, lx;
    double qty, price;
    std::string zydm;
};

// Amounts are stored as given and not compared with the allocation's received amount; a test that
// needs them to agree must choose them so, as 70 and 30 for 100.
struct Share {
    std::string zydm;
    double amount;
};
struct Allocation {
    std::string item;  // the sales line, adjustment line or opening entry paid
    double received;
    // Left empty, the allocation stores no salesman rows at all.
    std::vector<Share> shares{};
};

// One generated document as stored.
struct Doc {
    // A null gldjbh or ywdjbh is read as an empty string, so a test cannot tell the two apart.
    std::string djbh, djdate, ytsj, gldjbh, ywdjbh, kmdm, jsrdm;
    double total;
};
struct DocLine {
    std::string khdm, spdm, zydm;
    std::string a1, a2;  // the base, as text ("" when null)
    double a3, a4;
};

// GoogleTest builds a new fixture object for each test, so rule numbering restarts and the first
// rule of a test is GZ-1.
class RuleBook : public testkit::ModuleTest {
protected:
    // `packages`: the modules a test calls besides the engine.
    explicit RuleBook(std::vector<std::string> packages = {}) : ModuleTest("", std::move(packages)) {}

    void SetUp() override {
        ModuleTest::SetUp();
        // Mid-June lies inside a month, a quarter and a year, so the last complete ones end on
        // 2024-05-31, 2024-03-31 and 2023-12-31.
        SetToday("2024-06-15");
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so the fixed date does not carry over into the next test.
        SetToday("");
        ModuleTest::TearDown();
    }

    // In these four selectors only "2" means commission; any other string falls through to the
    // accrual tables.
    static const char* ruleTable(const std::string& kind) { return kind == "2" ? "t05a19" : "t05a10"; }
    static const char* tierTable(const std::string& kind) { return kind == "2" ? "t05a20" : "t05a11"; }
    static const char* headTable(const std::string& kind) { return kind == "2" ? "t05a21" : "t05a12"; }
    static const char* lineTable(const std::string& kind) { return kind == "2" ? "t05a22" : "t05a13"; }

    std::string addRule(const RuleSpec& r) {
        const std::string gzguid = "GZ-" + std::to_string(++rules_);
        std::string ytdx;
        // Joins the filters that are set, in the order customer, product, salesman: KH-A with ZY-1
        // gives "KH-A|ZY-1", and no filters give an empty string.
        for (const auto* code : {&r.khdm, &r.spdm, &r.zydm})
            if (!code->empty()) ytdx += (ytdx.empty() ? "" : "|") + *code;
        // EXPECT is needed because ASSERT returns without a value, which does not compile in a
        // function returning a string. After a failed insert the guid is still returned.
        EXPECT_TRUE(insert(ruleTable(r.kind), {{"gzguid", gzguid},
                                               {"gzname", "规则" + gzguid},
                                               {"kmdm", r.kmdm},
                                               {"jsrdm", r.jsrdm},
                                               {"ytfs", r.ytfs},
                                               {"celj", r.progressive ? 1 : 0},
                                               {"ytsj", r.ytsj},
                                               {"yttype", r.yttype},
                                               {"khdm", r.khdm},
                                               {"spdm", r.spdm},
                                               {"zydm", r.zydm},
                                               {"ytdx", ytdx},
                                               {"sdate", r.sdate},
                                               {"edate", r.edate},
                                               {"a1", ""},
                                               {"zt", r.enabled ? 1 : 0}}));
        // Tier ids count from 1 under the rule's guid, as GZ-1-T1. Bounds are stored as given,
        // including the -1 of an open tier.
        int n = 0;
        for (const auto& t : r.tiers)
            EXPECT_TRUE(insert(tierTable(r.kind), {{"gzguid", gzguid},
                                                   {"mxguid", gzguid + "-T" + std::to_string(++n)},
                                                   {"snum", t.lower},
                                                   {"enum", t.upper},
                                                   {"ytbl", t.rate}}));
        return gzguid;
    }

    // A terminal sale (type "201") as the sales document stores it.
    void sale(const std::string& djbh, const std::string& date, const std::string& khdm,
              const std::vector<SaleLine>& lines, const std::string& type = "201") {
        // The head's totals are gathered from the lines: 10 at 100 and 10 at 50 give quantity 20
        // and amount 1500. Each product code is followed by a backslash, the last one too.
        double qty = 0, amount = 0;
        std::string codes;
        int n = 0;
        for (const auto& l : lines) {
            qty += l.qty;
            amount += l.qty * l.price;
            codes += l.spdm + "\\";
            // A failed ASSERT leaves only this helper, not the calling test; the head is then not
            // written, and the test goes on with a recorded failure.
            ASSERT_TRUE(insert("t03a02", {{"mxguid", djbh + "-L" + std::to_string(++n)},
                                          {"djbh", djbh},
                                          {"spdm", l.spdm},
                                          {"a1", l.qty},
                                          {"a2", l.price},
                                          {"a3", 0},
                                          {"zydm", l.zydm}}));
        }
        // The head repeats the first line's salesman and product, or empty strings when there are
        // no lines. Type "202" also turns xslx to "1".
        ASSERT_TRUE(insert("t03a01", {{"djbh", djbh},
                                      {"djtypebh", type},
                                      {"djdate", date},
                                      {"khdm", khdm},
                                      {"zydm", lines.empty() ? "" : lines.front().zydm},
                                      {"czydm", testkit::kAdminCode},
                                      {"ckkhdm", "CK-1"},
                                      {"xslx", type == "202" ? "1" : "0"},
                                      {"spdm", lines.empty() ? "" : lines.front().spdm},
                                      {"a1", codes},
                                      {"a2", qty},
                                      {"a3", amount},
                                      {"a4", 0},
                                      {"a5", 0.0}}));
    }

    // Removes the source rows without calling the engine, so a test that expects generated
    // documents to follow must run it afterwards.
    void deleteSale(const std::string& djbh) {
        ASSERT_TRUE(exec("DELETE FROM t03a02 WHERE djbh = ?", {djbh}));
        ASSERT_TRUE(exec("DELETE FROM t03a01 WHERE djbh = ?", {djbh}));
    }

    // A flow document (type "401") of a distributor for one product.
    void flow(const std::string& djbh, const std::string& date, const std::string& spdm,
              const std::vector<FlowLine>& lines) {
        int n = 0;
        for (const auto& l : lines)
            ASSERT_TRUE(insert("t03a09", {{"mxguid", djbh + "-L" + std::to_string(++n)},
                                          {"djbh", djbh},
                                          {"psdate", l.psdate},
                                          {"khdm", l.khdm},
                                          {"lx", l.lx},
                                          {"a1", l.qty},
                                          {"a2", l.price},
                                          {"zydm", l.zydm}}));
        // The product stands on the head alone; the lines above carry none, so a test needs one
        // flow document for each product. The distributor is the same in every document.
        ASSERT_TRUE(insert("t03a08", {{"djbh", djbh},
                                      {"djtypebh", "401"},
                                      {"djdate", date},
                                      {"khdm", "KH-DIST"},
                                      {"spdm", spdm},
                                      {"czydm", testkit::kAdminCode}}));
    }

    // A receipt (type "501") with its allocation lines and salesman shares.
    void receipt(const std::string& djbh, const std::string& date, const std::string& khdm,
                 const std::vector<Allocation>& allocations) {
        int n = 0;
        for (const auto& a : allocations) {
            // The id is kept because the share ids are built on it: SKD-1-L1 leads to SKD-1-L1-S1.
            const std::string line = djbh + "-L" + std::to_string(++n);
            // The source number and type are fixed whatever was paid, so xsmxguid alone names the
            // paid item. For a sale it must be the id sale() made, such as XSD-1-L1.
            ASSERT_TRUE(insert("t03a05", {{"mxguid", line},
                                          {"djbh", djbh},
                                          {"xsdjbh", "SRC"},
                                          {"djtypebh", "201"},
                                          {"xsmxguid", a.item},
                                          {"a1", ""},
                                          {"a3", a.received}}));
            // Restarts for each allocation; the ids stay distinct because they begin with the
            // allocation's own id.
            int s = 0;
            for (const auto& share : a.shares)
                ASSERT_TRUE(insert("t03a06", {{"djbh", djbh},
                                              {"mxguid", line + "-S" + std::to_string(++s)},
                                              {"xsmxguid", a.item},
                                              {"zydm", share.zydm},
                                              {"a1", share.amount}}));
        }
        // The head's salesman is fixed at ZY-1 and does not follow the shares.
        ASSERT_TRUE(insert("t03a04", {{"djbh", djbh},
                                      {"djtypebh", "501"},
                                      {"djdate", date},
                                      {"khdm", khdm},
                                      {"kmdm", "KM-CASH"},
                                      {"zydm", "ZY-1"},
                                      {"czydm", testkit::kAdminCode}}));
    }

    // The documents the rule generated, by date.
    std::vector<Doc> docs(const std::string& gzguid, const std::string& kind = "1") {
        // Ordering by number within a date gives a repeatable order, which tests that index the
        // result rely on.
        DataSet d = rows(std::string("SELECT djbh, djdate, ytsj, ifnull(gldjbh, '') AS gldjbh, "
                                     "ifnull(ywdjbh, '') AS ywdjbh, kmdm, jsrdm, a1 FROM ") +
                             headTable(kind) + " WHERE gzguid = ? ORDER BY djdate, djbh",
                         {gzguid});
        std::vector<Doc> out;
        for (d.first(); !d.eof(); d.next())
            out.push_back({d.field("djbh").asString(), d.field("djdate").asString(), d.field("ytsj").asString(),
                           d.field("gldjbh").asString(), d.field("ywdjbh").asString(), d.field("kmdm").asString(),
                           d.field("jsrdm").asString(), d.field("a1").asFloat()});
        return out;
    }
    // Dates are not merged: two documents generated for the same day give that day twice.
    std::vector<std::string> docDates(const std::string& gzguid, const std::string& kind = "1") {
        std::vector<std::string> out;
        for (const auto& d : docs(gzguid, kind)) out.push_back(d.djdate);
        return out;
    }
    std::vector<DocLine> lines(const std::string& djbh, const std::string& kind = "1") {
        // Rows come back sorted by customer, product and salesman, not in the order they were
        // stored, so expected values must be listed in that order.
        DataSet d = rows(std::string("SELECT khdm, spdm, zydm, ifnull(a1, '') AS a1, ifnull(a2, '') AS a2, a3, a4 "
                                     "FROM ") +
                             lineTable(kind) + " WHERE djbh = ? ORDER BY khdm, spdm, zydm",
                         {djbh});
        std::vector<DocLine> out;
        for (d.first(); !d.eof(); d.next())
            out.push_back({d.field("khdm").asString(), d.field("spdm").asString(), d.field("zydm").asString(),
                           d.field("a1").asString(), d.field("a2").asString(), d.field("a3").asFloat(),
                           d.field("a4").asFloat()});
        return out;
    }
    // Follows the order of lines(), so an amount can be matched to its line by index.
    std::vector<double> amounts(const std::string& djbh, const std::string& kind = "1") {
        std::vector<double> out;
        for (const auto& l : lines(djbh, kind)) out.push_back(l.a4);
        return out;
    }

    // The last number the day's counter gave for the document type, as a
    // generated document of that day is numbered ("YTD-20240331-002").
    std::string lastNumberOfDay(const std::string& type, const std::string& prefix, const std::string& day) {
        std::string compact = day;
        // Only the number uses the compact form, 20240331; the counter is still looked up by the
        // dashed day. The counter's text is appended as stored, with no padding added here.
        std::erase(compact, '-');
        return prefix + "-" + compact + "-" +
               value("SELECT bhindex FROM t01a23 WHERE djtypebh = ? AND bhdate = ?", {type, day});
    }

    // The last run is kept in the same table as the marks, under the guid with "_last" added, as
    // GZ-1_last. Without such a row the result is an empty string.
    std::string lastRun(const std::string& gzguid) {
        DataSet d = rows("SELECT datetype FROM t05a18 WHERE gzguid = ?", {gzguid + "_last"});
        return d.isEmpty() ? "" : (d.first(), d.field("datetype").asString());
    }
    // Rows whose flag is 0 are left out, and the exact match on the guid keeps the "_last" row out
    // as well.
    std::vector<std::string> marks(const std::string& gzguid) {
        DataSet d = rows("SELECT datetype FROM t05a18 WHERE gzguid = ? AND flag <> 0 ORDER BY datetype", {gzguid});
        std::vector<std::string> out;
        for (d.first(); !d.eof(); d.next()) out.push_back(d.field("datetype").asString());
        return out;
    }

    // Counts lines rather than occurrences: a line holding the text twice counts once.
    int logCount(const std::string& needle) {
        const auto all = book().logLines();
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
    }

    // Dereferences the global pointer at each call, so it may be used only while ORVO_BaseDB is
    // set.
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }

private:
    // Raised before use, so two rules in one test cannot share a guid, even when they differ in
    // kind.
    int rules_ = 0;
};

}  // namespace orvo::ruletest
