// The receivable opening entries driven through the dispatch, as the
// opening-balance page calls them, on a fresh book with the delivered chart.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/book/sort_index.h"
#include "base/kit/openingbalance.h"
#include "base/module/dbaccess.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "testkit/chart_balances.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using orvo::testkit::ChartBalances;
using orvo::testkit::OpeningBalances;

namespace {

// The three accounts stand in different places of the module's rules: an entry may be booked to
// the first, while the assets total and the taxes account are moved by the saves themselves, so
// the refusal test offers them as an entry's account and expects no.
constexpr char kReceivables[] = "23414A6C-9D35-46B9-90D6-70C921878928";  // 1004
constexpr char kAssets[] = "d6e409e7-f30c-447e-98b4-225cedf610b3";       // 1
constexpr char kTaxes[] = "2bb72cfa-b47e-4491-bc31-27ce48ddfae6";        // 2002

using Balances = std::map<std::string, double>;

// Each test starts from the same few customers, products, salesman and invoicing unit and reaches
// the module through its actions. The map keys is the link between steps: a request written with
// "<A>" needs an entry stored under "A" beforehand.
class ReceivableOpeningsTest : public testkit::ModuleTest {
protected:
    ReceivableOpeningsTest() : ModuleTest("TYsqc", {"Plug_Ysqc"}) {}

    // "<KM>" stands for the receivables account, "<name>" for the key of an
    // entry added under that name.
    void SetUp() override {
        ModuleTest::SetUp();
        keys["KM"] = kReceivables;
        // This flag is global, so what an earlier test left in it would otherwise show up in the
        // check that the opening saves do not raise it.
        DjChangeRequest.clear();
        // A customer group (001) with two customers, one customer outside
        // it, two products, a salesman and an invoicing unit.
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-G"}, {"bh", "001"}, {"parent", "0"}, {"level", 0}, {"isLeaf", 2},
                                      {"a3", enc("华北客户")}, {"zt", 1}}));
        // KH-A and KH-B name 001 as their parent and their bh begin with it, while KH-C stands
        // alone under 002. The list filter "_KH-G" depends on this to return the first two and
        // leave out the third.
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-A"}, {"bh", "001001"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("北京医药")}, {"a6", enc("北医")}, {"a7", enc("BJYY")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-B"}, {"bh", "001002"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("天津医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a02", {{"khdm", "KH-C"}, {"bh", "002"}, {"parent", "0"}, {"level", 0},
                                      {"a3", enc("上海医药")}, {"zt", 1}}));
        // Only SP-1 has a short name and initials, which GetSingle answers as c2 and c4.
        ASSERT_TRUE(insert("t01a03",
                           {{"spdm", "SP-1"}, {"a3", enc("阿莫西林")}, {"a4", enc("阿莫")}, {"a6", enc("AMXL")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "SP-2"}, {"a3", enc("布洛芬")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a06", {{"zydm", "ZY-1"}, {"a3", enc("张三")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a07", {{"kpdwdm", "KP-1"}, {"a3", enc("本公司")}, {"zt", 1}}));
        // Names are stored encrypted, so ordering by b1 goes through a sort index. The rows above
        // were written straight to the table, and the index has to be built after the last
        // customer is in. Products and staff get none here because no test sorts by their names.
        ASSERT_TRUE(UpdataIndexTable("t01a02", "khdm", KhIndexColArray));
    }

    std::int64_t entries() { return count("t01a18"); }
    // Every stored entry as text, to see that a refused save changed nothing.
    std::string stored() {
        // The fixed order by id makes two snapshots comparable as plain text.
        auto ds = rows("SELECT * FROM t01a18 ORDER BY id");
        std::string out;
        for (ds.first(); !ds.eof(); ds.next()) {
            // The separator keeps neighbouring values apart: without it "1" and "23" would read
            // the same as "12" and "3".
            for (int c = 0; c < ds.fieldCount(); ++c) out += ds.field(c).asString() + "|";
            out += "\n";
        }
        return out;
    }
    // Goes through the module's own Add, so the balances move as well. A test that compares
    // balances must take its snapshot after this call.
    std::string add(const std::string& name, const std::string& request) {
        return keys[name] = addRow(request, "jldm");
    }

    // Compares the accounts named in expected, within 1e-9 because sums such as 1.7 + 3.4 are not
    // exact in binary, then asks whether the chart as a whole still balances.
    static void expectBalances(const Balances& expected, const std::string& what) {
        const auto actual = OpeningBalances();
        for (const auto& [bh, value] : expected) EXPECT_NEAR(actual.at(bh), value, 1e-9) << what << ": account " << bh;
        EXPECT_TRUE(ChartBalances()) << what;
    }
};

// The numbers are chosen so that each product is recognisable: the amount is a4 * a5 = 10 * 3 =
// 30, the part not yet invoiced a8 * a9 = 2 * 10 = 20, and its tax at kpsl 0.17 is 3.4. Changing
// one of them changes expected values in several tests.
constexpr char kEntryA[] =
    R"({"kmdm":"<KM>","khdm":"KH-A","spdm":"SP-1","zydm":"ZY-1","kpdwdm":"KP-1","a2":"期初","a4":10,"a5":3,
        "a6":"2024-01-05","a7":true,"a8":2,"a9":10,"kpsl":0.17})";

// The steps share one book and build on each other, so the expected balances are the state after
// the whole sequence so far, not the change made by one step.
TEST_F(ReceivableOpeningsTest, EverySaveMovesTheChartAndKeepsItBalanced) {
    // A filled name stores the key of the new entry for later steps; entries is the row count
    // after the step.
    struct Step {
        const char* what;
        std::string action, name, request;
        std::int64_t entries;
        Balances expected;  // by bh; every other account stays 0
    };
    // Account 1004 takes the sum of a4 * a5, 2002 the tax on a8 * a9 of the taxable entries, and 5
    // the difference. After the first step that is 30, 3.4 and 26.6. The untaxed second entry adds
    // 20 to 1004 and 5 only. Editing the first to 10 * 2 with a8 = 1 gives 40, 1.7 and 38.3;
    // making the second taxable adds 4 * 5 * 0.17 = 3.4, hence 5.1 and 34.9. The second step also
    // sends its numbers and its flag as texts, which must be read like the plain values.
    const std::vector<Step> steps = {
        {"add a taxable entry", "Add", "A", kEntryA, 1,
         {{"1004", 30}, {"1", 30}, {"2002", 3.4}, {"2", 3.4}, {"5", 26.6}, {"5001", 26.6}}},
        {"add an entry that is not taxable", "Add", "B",
         R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":"5","a5":"4","a6":"2024-01-05","a7":"false","a8":"4",
             "a9":"5","kpsl":"0.17"})",
         2, {{"1004", 50}, {"1", 50}, {"2002", 3.4}, {"2", 3.4}, {"5", 46.6}, {"5001", 46.6}}},
        {"edit the taxable entry", "Edit", "",
         R"({"kmdm":"<KM>","jldm":"<A>","khdm":"KH-A","spdm":"SP-1","a4":10,"a5":2,"a7":true,"a8":1,"a9":10,
             "kpsl":0.17})",
         2, {{"1004", 40}, {"1", 40}, {"2002", 1.7}, {"2", 1.7}, {"5", 38.3}, {"5001", 38.3}}},
        {"edit the other entry to taxable", "Edit", "",
         R"({"kmdm":"<KM>","jldm":"<B>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":4,"a7":true,"a8":4,"a9":5,
             "kpsl":0.17})",
         2, {{"1004", 40}, {"1", 40}, {"2002", 5.1}, {"2", 5.1}, {"5", 34.9}, {"5001", 34.9}}},
        {"edit the first entry to not taxable", "Edit", "",
         R"({"kmdm":"<KM>","jldm":"<A>","khdm":"KH-A","spdm":"SP-1","a4":10,"a5":2,"a7":false,"a8":1,"a9":10,
             "kpsl":0.17})",
         2, {{"1004", 40}, {"1", 40}, {"2002", 3.4}, {"2", 3.4}, {"5", 36.6}, {"5001", 36.6}}},
        {"delete the taxable entry", "Delete", "", R"({"kmdm":"<KM>","jldm":"<B>"})", 1,
         {{"1004", 20}, {"1", 20}, {"2002", 0}, {"2", 0}, {"5", 20}, {"5001", 20}}},
        {"delete the entry that is not taxable", "Delete", "", R"({"kmdm":"<KM>","jldm":"<A>"})", 0,
         {{"1004", 0}, {"1", 0}, {"2002", 0}, {"2", 0}, {"5", 0}, {"5001", 0}}},
    };
    const std::map<std::string, std::string> success = {
        {"Add", "添加成功！"}, {"Edit", "修改成功！"}, {"Delete", "删除成功！"}};
    for (const auto& step : steps) {
        auto reply = call(step.action, step.request);
        // A failed step ends the test, since the later ones need its key and its balances.
        ASSERT_EQ(reply.I("ReturnCode"), 0) << step.what << ": " << reply.S("MSG");
        EXPECT_EQ(reply.S("MSG"), success.at(step.action)) << step.what;
        // The edits and deletes find "<A>" and "<B>" through this line. They carry no name
        // themselves, so they leave the stored keys alone.
        if (!step.name.empty()) keys[step.name] = reply.S("jldm");
        EXPECT_EQ(entries(), step.entries) << step.what;
        expectBalances(step.expected, step.what);
    }
    EXPECT_FALSE(DjChangeRequest.peek());
}

// Number, type and key are given once by Add. The test reads the row from the table itself,
// because the list shows some columns under other names.
TEST_F(ReceivableOpeningsTest, AddNumbersTheEntryAndEditKeepsNumberAndKey) {
    auto reply = call("Add", kEntryA);
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    const std::string jldm = reply.S("jldm");
    // 36 characters is the length of a GUID in text form, 32 digits and four dashes.
    ASSERT_EQ(jldm.size(), 36u);
    auto entry = rows("SELECT * FROM t01a18 WHERE jldm = ?", {jldm});
    EXPECT_EQ(reply.S("id"), entry.field("id").asString());
    // The number is the prefix, the entry's date a6 without dashes and a three-digit counter, here
    // the first for that day.
    EXPECT_EQ(entry.field("djbh").asString(), "YSQC-20240105-001");
    EXPECT_EQ(entry.field("djtypebh").asString(), "002");
    // The table keeps the request's kpsl in column a10; in the list and the single row, a10 is the
    // amount instead.
    EXPECT_DOUBLE_EQ(entry.field("a10").asFloat(), 0.17);
    EXPECT_TRUE(entry.field("a7").asBoolean());
    EXPECT_EQ(entry.field("a6").asString(), "2024-01-05");

    // The form sends every field it shows: a field left out is cleared.
    // Number, type and key stay whatever the request says.
    keys["A"] = jldm;
    // Leaves out zydm, a2, a6, a7, a8, a9 and kpsl to see fields cleared, and sends djbh,
    // djtypebh, id and b1, which are not among the columns the rules let a request write.
    auto edited = call("Edit", R"({"kmdm":"<KM>","jldm":"<A>","khdm":"KH-B","spdm":"SP-2","a4":1,"a5":1,
                                   "djbh":"X","djtypebh":"9","id":99,"b1":"名称"})");
    ASSERT_EQ(edited.I("ReturnCode"), 0) << edited.S("MSG");
    EXPECT_EQ(edited.S("id"), reply.S("id"));
    entry = rows("SELECT * FROM t01a18 WHERE jldm = ?", {jldm});
    // The number still shows 20240105 although this edit cleared the date it was made from.
    EXPECT_EQ(entry.field("djbh").asString(), "YSQC-20240105-001");
    EXPECT_EQ(entry.field("djtypebh").asString(), "002");
    EXPECT_EQ(entry.field("khdm").asString(), "KH-B");
    EXPECT_EQ(entry.field("zydm").asString(), "");
    EXPECT_EQ(entry.field("a2").asString(), "");
    // A cleared date or quantity must be null rather than zero: the list tests a8 and a9 for null
    // before it multiplies them.
    EXPECT_TRUE(entry.field("a6").isNull());
    EXPECT_TRUE(entry.field("a8").isNull());

    // Without a date the entry is numbered for today.
    auto undated = call("Add", R"({"kmdm":"<KM>","khdm":"KH-A","spdm":"SP-1","a4":1,"a5":1})");
    ASSERT_EQ(undated.I("ReturnCode"), 0) << undated.S("MSG");
    const auto today = LocalNowText().substr(0, 10);
    // Takes the dashes out of the date, so 2024-01-05 becomes 20240105. The expected counter is
    // 001 again because it runs for each day separately, and the first entry was numbered under
    // another day.
    const std::string day = today.substr(0, 4) + today.substr(5, 2) + today.substr(8, 2);
    EXPECT_EQ(value("SELECT djbh FROM t01a18 WHERE jldm = ?", {undated.S("jldm")}), "YSQC-" + day + "-001");
}

// One entry is stored first, so that a refused edit or delete has something it could have damaged
// and a refused add has balances it could have moved.
TEST_F(ReceivableOpeningsTest, BadInputIsRefusedAndNothingIsStored) {
    add("A", kEntryA);
    const auto entriesBefore = stored();
    const auto balancesBefore = OpeningBalances();
    keys["ASSETS"] = kAssets;
    keys["TAXES"] = kTaxes;
    // A run of members without braces or account, so that a case can put its own kmdm or jldm in
    // front or add a rate behind.
    const std::string entry = R"("khdm":"KH-B","spdm":"SP-2","a4":5,"a5":4,"a6":"2024-01-05")";
    // Two kinds of refusal carry code 2: a missing or empty required member is answered as a
    // format error, while a value that is present but cannot be used fails the save under the
    // action's own message. An unknown entry answers 1. The assets total and the taxes account are
    // refused because every save already moves them. With 1e200 for price and quantity the product
    // would be 1e400, beyond the range of a double.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
             {"no account", "Add", "{" + entry + "}", 2, "传入数据格式错误"},
             {"no customer", "Add", R"({"kmdm":"<KM>","spdm":"SP-2","a4":5,"a5":4})", 2, "传入数据格式错误"},
             {"an empty price", "Add", R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":"","a5":4})", 2,
              "传入数据格式错误"},
             {"an account not in the chart", "Add", R"({"kmdm":"NO-SUCH",)" + entry + "}", 2, "添加失败！"},
             {"the assets total as the account", "Add", R"({"kmdm":"<ASSETS>",)" + entry + "}", 2, "添加失败！"},
             {"a fixed account as the account", "Add", R"({"kmdm":"<TAXES>",)" + entry + "}", 2, "添加失败！"},
             {"a price that is no number", "Add", R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":"ten","a5":4})",
              2, "添加失败！"},
             {"a date that is no date", "Add",
              R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":4,"a6":"not a date"})", 2, "添加失败！"},
             {"a date before the openings' day", "Add",
              R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":4,"a6":"1899-12-30"})", 2, "添加失败！"},
             {"a date in the last year a date can carry", "Add",
              R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":4,"a6":"9999-12-31"})", 2, "添加失败！"},
             {"a rate that is no number", "Add", R"({"kmdm":"<KM>",)" + entry + R"(,"kpsl":"17%"})", 2, "添加失败！"},
             {"amounts beyond any balance", "Add",
              R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":1e200,"a5":1e200})", 2, "添加失败！"},
             {"edit of an unknown entry", "Edit", R"({"kmdm":"<KM>","jldm":"NO-SUCH",)" + entry + "}", 1,
              "指定的记录不存在！"},
             {"edit without key", "Edit", R"({"kmdm":"<KM>","jldm":"",)" + entry + "}", 2, "传入数据格式错误"},
             {"edit to a price that is no number", "Edit",
              R"({"kmdm":"<KM>","jldm":"<A>","khdm":"KH-A","spdm":"SP-1","a4":"x","a5":3})", 2, "修改失败！"},
             {"edit naming an account not in the chart", "Edit", R"({"kmdm":"NO-SUCH","jldm":"<A>",)" + entry + "}",
              2, "修改失败！"},
             {"delete of an unknown entry", "Delete", R"({"kmdm":"<KM>","jldm":"NO-SUCH"})", 1, "指定的记录不存在！"},
             {"delete without account", "Delete", R"({"jldm":"<A>"})", 2, "传入数据格式错误"},
             {"delete naming an account not in the chart", "Delete", R"({"kmdm":"NO-SUCH","jldm":"<A>"})", 2,
              "删除失败！"},
         }) {
        expectAnswer(c);
        // Compared after every case, so that a change is reported under the request that caused
        // it.
        EXPECT_EQ(stored(), entriesBefore) << c.what;
        EXPECT_EQ(OpeningBalances(), balancesBefore) << c.what;
    }
    // Numbers drawn by the refused saves went back with them.
    auto next = call("Add", kEntryA);
    ASSERT_EQ(next.I("ReturnCode"), 0) << next.S("MSG");
    // The first entry took 001. Several refused adds carried the same date, so 002 shows that they
    // used up no number.
    EXPECT_EQ(value("SELECT djbh FROM t01a18 WHERE jldm = ?", {next.S("jldm")}), "YSQC-20240105-002");
}

// 5001 is the last account in the rules' moves, so the save fails only when it gets there, with
// the other accounts named before it.
TEST_F(ReceivableOpeningsTest, AChartWithoutAFixedAccountRefusesTheSaveWhole) {
    ASSERT_TRUE(exec("DELETE FROM t01a08 WHERE bh = '5001'"));
    // Taken after the account is removed, so that the comparison shows only what the Add did.
    const auto before = OpeningBalances();
    auto reply = call("Add", kEntryA);
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "添加失败！");
    EXPECT_EQ(entries(), 0);
    // The accounts moved before the missing one went back as well.
    EXPECT_EQ(OpeningBalances(), before);
}

TEST_F(ReceivableOpeningsTest, AnEntrySettledByAReceiptIsKept) {
    // The receipts table belongs to other modules and may not exist on this book. Only the column
    // the delete looks at is needed.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t03a05 (id INTEGER PRIMARY KEY, xsdjbh TEXT)"));
    add("A", kEntryA);
    // A receipt points to the entry by its number djbh, not by its key. With a single entry
    // stored, the query needs no condition.
    ASSERT_TRUE(insert("t03a05", {{"xsdjbh", value("SELECT djbh FROM t01a18")}}));
    const auto before = OpeningBalances();
    auto refused = call("Delete", R"({"kmdm":"<KM>","jldm":"<A>"})");
    // Code 4 sets an entry still in use apart from a failed save (2) and an unknown entry (1).
    EXPECT_EQ(refused.I("ReturnCode"), 4);
    EXPECT_EQ(refused.S("MSG"), "该记录已经被引用!");
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(OpeningBalances(), before);

    ASSERT_TRUE(exec("DELETE FROM t03a05"));
    // The same request succeeds once the receipt is gone, so the reference was all that held the
    // entry.
    EXPECT_EQ(call("Delete", R"({"kmdm":"<KM>","jldm":"<A>"})").I("ReturnCode"), 0);
    EXPECT_EQ(entries(), 0);
}

TEST_F(ReceivableOpeningsTest, ListPagesFiltersAndTotalsTheEntries) {
    // The order of the adds matters: the default order of the list and the paging cases follow it.
    add("A", kEntryA);
    // The half quantity is there for the rounding of the totals, and the missing a8 and a9 for an
    // entry with nothing left to invoice.
    add("B", R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":2.5})");
    add("C", R"({"kmdm":"<KM>","khdm":"KH-C","spdm":"SP-1","zydm":"ZY-1","a4":1,"a5":1,"a8":1,"a9":1})");
    // The totals belong to all rows that pass the filter, not to the page: the second page of two
    // shows one row and still reports 3 entries.
    struct Case {
        const char* what;
        std::string request;
        std::vector<std::string> customers;  // b1 of the page's rows, in order
        std::int64_t page, total, sl, wksl;
        double je, wkje;
    };
    // The amounts are 30, 12.5 and 1, together 43.5. The quantities 3, 2.5 and 1 make 6.5,
    // answered as 7, and the customer group's 5.5 becomes 6, so halves go up. Page 0 serves the
    // first page but is echoed as 0. The sort field "undefined" counts as none given, yet "desc"
    // still turns the order round, so the last entry added comes first.
    for (const auto& c : std::vector<Case>{
             {"every entry", R"({"page":1,"Rows":10})", {"北京医药", "天津医药", "上海医药"}, 1, 3, 7, 3, 43.5, 21},
             {"a customer group", R"({"page":1,"Rows":10,"kh":"_KH-G"})", {"北京医药", "天津医药"}, 1, 2, 6, 2, 42.5,
              20},
             {"one customer", R"({"page":1,"Rows":10,"kh":"KH-C"})", {"上海医药"}, 1, 1, 1, 1, 1, 1},
             {"a product", R"({"page":1,"Rows":10,"sp":"SP-1"})", {"北京医药", "上海医药"}, 1, 2, 4, 3, 31, 21},
             {"a salesman", R"({"page":1,"Rows":10,"zy":"ZY-1"})", {"北京医药", "上海医药"}, 1, 2, 4, 3, 31, 21},
             {"page 0 is the first page", R"({"page":"0","Rows":"2"})", {"北京医药", "天津医药"}, 0, 3, 7, 3, 43.5,
              21},
             {"the second page", R"({"page":2,"Rows":2})", {"上海医药"}, 2, 3, 7, 3, 43.5, 21},
             {"customer names descending", R"({"page":1,"Rows":10,"sortfield":"b1","orderby":"desc"})",
              {"天津医药", "上海医药", "北京医药"}, 1, 3, 7, 3, 43.5, 21},
             {"an undefined sort field", R"({"page":1,"Rows":10,"sortfield":"undefined","orderby":"desc"})",
              {"上海医药", "天津医药", "北京医药"}, 1, 3, 7, 3, 43.5, 21},
             {"amounts descending", R"({"page":1,"Rows":10,"sortfield":"a10","orderby":"desc"})",
              {"北京医药", "天津医药", "上海医药"}, 1, 3, 7, 3, 43.5, 21},
         }) {
        const auto reply = list(c.request);
        EXPECT_EQ(reply.S("MSG"), "取得成功！") << c.what;
        EXPECT_EQ(column(reply, "b1"), c.customers) << c.what;
        EXPECT_EQ(reply.I("page"), c.page) << c.what;
        EXPECT_EQ(reply.I("total"), c.total) << c.what;
        EXPECT_EQ(reply.I("sl"), c.sl) << c.what;
        EXPECT_EQ(reply.I("wksl"), c.wksl) << c.what;
        // sl and wksl must be whole numbers in the JSON itself; a 7.0 would pass the value checks
        // above but not this one.
        EXPECT_EQ(reply.find("sl")->type(), Json::Type::Integer) << c.what;
        EXPECT_DOUBLE_EQ(reply.D("je"), c.je) << c.what;
        EXPECT_DOUBLE_EQ(reply.D("wkje"), c.wkje) << c.what;
    }

    // The rows carry the names, the rate and the amounts.
    auto all = call("GetList", R"({"page":1,"Rows":10})");
    // Here a10 is the amount 10 * 3 and a11 the part not invoiced, 2 * 10. The flag a7 arrives as
    // the text "True".
    EXPECT_TRUE(hasMembers(records(all).at(0), {{"c1", "阿莫西林"}, {"d1", "张三"}, {"kpdwmc", "本公司"}, {"kpsl", "0.17"}, {"a10", "30"},
        {"a11", "20"}, {"a7", "True"}}));
    // The second entry has no salesman and neither a8 nor a9: the name stays empty and a11 is 0
    // instead of null.
    EXPECT_TRUE(hasMembers(records(all).at(1), {{"d1", ""}, {"a11", "0"}}));

    // A request that cannot be read answers 2, while a valid one that finds nothing answers 0 with
    // its own message. The sort field must be one of the listed columns, since it ends up in the
    // query's ordering.
    for (const auto& c : std::vector<testkit::Answer>{
             {"text that is no JSON", "GetList", "{", 2, "传入数据格式错误"},
             {"no page size", "GetList", R"({"page":1})", 2, "传入数据格式错误"},
             {"a page that is no number", "GetList", R"({"page":"x","Rows":10})", 2, "传入数据格式错误"},
             {"a sort field that is no column", "GetList",
              R"({"page":1,"Rows":10,"sortfield":"a4;DELETE FROM t01a18"})", 2, "传入数据格式错误"},
             {"a page past the end", "GetList", R"({"page":5,"Rows":2})", 0, "没有信息返回"},
             {"an unknown customer", "GetList", R"({"page":1,"Rows":10,"kh":"NO-SUCH"})", 0, "没有信息返回"},
         }) {
        auto reply = expectAnswer(c);
        EXPECT_EQ(reply.S("Records"), "{}") << c.what;
        // A total that is absent reads as -1 here, so the reply has to carry every one of them as
        // an explicit 0.
        for (const char* zero : {"page", "total", "sl", "wksl", "je", "wkje"})
            EXPECT_EQ(reply.find(zero) ? reply.D(zero) : -1, 0) << c.what << ": " << zero;
    }
    // The text behind the semicolon in the sort field was not executed.
    EXPECT_EQ(entries(), 3);
}

TEST_F(ReceivableOpeningsTest, SingleEntryWithItsNamesAndTheAccountBalance) {
    add("A", kEntryA);
    add("B", R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":2})");
    auto a = call("GetSingle", R"({"jldm":"<A>"})");
    ASSERT_EQ(a.I("ReturnCode"), 0) << a.S("MSG");
    EXPECT_EQ(a.S("MSG"), "取得成功！");
    // The names come from joins on the master tables and are expected in plain text although they
    // are stored encrypted; d2 is the salesman's key, not a name.
    const Json r = records(a).at(0);
    EXPECT_TRUE(hasMembers(r, {{"b1", "北京医药"}, {"b2", "BJYY"}, {"b3", "北医"}, {"c1", "阿莫西林"}, {"c2", "阿莫"},
        {"c4", "AMXL"}, {"d1", "张三"}, {"d2", "ZY-1"}, {"kpdwmc", "本公司"}, {"kpsl", "0.17"}, {"a10", "30"},
        {"a11", "20"}}));

    // An entry without a salesman is found too.
    auto b = call("GetSingle", R"({"jldm":"<B>"})");
    // Salesman and invoicing unit are joined so that an entry without them is kept. With an inner
    // join this one would be reported as not existing.
    ASSERT_EQ(b.I("ReturnCode"), 0) << b.S("MSG");
    EXPECT_EQ(column(b, "b1"), std::vector<std::string>{"天津医药"});
    EXPECT_EQ(column(b, "d1"), std::vector<std::string>{""});

    auto missing = call("GetSingle", R"({"jldm":"NO-SUCH"})");
    EXPECT_EQ(missing.I("ReturnCode"), 1);
    EXPECT_EQ(missing.S("MSG"), "指定的记录不存在！");
    auto bad = call("GetSingle", "{}");
    EXPECT_EQ(bad.I("ReturnCode"), 2);
    EXPECT_EQ(bad.S("MSG"), "传入数据格式错误");

    // The receivables account's opening balance, whatever the request.
    auto balance = call("DoOthers", "");
    EXPECT_EQ(balance.I("ReturnCode"), 0);
    EXPECT_EQ(balance.S("MSG"), "取得成功！");
    // Both entries together: 10 * 3 + 5 * 2 = 40.
    EXPECT_DOUBLE_EQ(balance.D("je"), 40);
}

TEST_F(ReceivableOpeningsTest, GridConfigurationAndActionsNotServed) {
    auto config = call("GetTableConfig", R"("")");
    ASSERT_TRUE(config.find("colModel") && config.find("colModel")->isArray());
    EXPECT_FALSE(config.find("colModel")->items().empty());
    // An action the module does not list as served answers an empty text, which is no JSON, so the
    // raw text is compared.
    for (const char* action : {"GetTreeList", "MakeBH", "CheckBH", "ChangeStat", "GetComboBoxData"})
        EXPECT_EQ(callText(action, "{}"), "") << action;
}

// The saves end the same way for every opening table: a total that cannot
// be read fails the save instead of booking 0 as the account's balance.
TEST_F(ReceivableOpeningsTest, ATotalThatCannotBeReadFailsTheSave) {
    // Stored through the real module, so that the broken rules below have a valid entry to delete.
    add("A", kEntryA);
    const auto before = OpeningBalances();
    // Only the amount expression is wrong. The table and columns are real, so the row can be
    // written or removed before the total fails, and the test sees whether that is taken back.
    static const OpeningEntryRules broken{
        .table = "t01a18",
        .columns = {{"khdm", "khdm"}, {"spdm", "spdm"}, {"a4", "a4"}, {"a5", "a5"}},
        .required = {"khdm", "spdm", "a4", "a5"},
        .amount = "no_such_column",
        .moves = {{"1", 1, 0}, {"5", 1, 0}, {"5001", 1, 0}},
    };
    // The saves work through this data access object, so it is declared first and outlives them.
    // They are called directly here, without the dispatch, which is why the placeholders are
    // filled and the replies parsed by hand.
    TORVO_DbAccess_Custom owner;
    OpeningEntries saves(owner, broken);
    auto added = Json::parse(saves.Add(fill(R"({"kmdm":"<KM>","khdm":"KH-B","spdm":"SP-2","a4":5,"a5":4})"))).value();
    EXPECT_EQ(added.I("ReturnCode"), 2);
    EXPECT_EQ(added.S("MSG"), "添加失败！");
    auto deleted = Json::parse(saves.Delete(fill(R"({"kmdm":"<KM>","jldm":"<A>"})"))).value();
    EXPECT_EQ(deleted.I("ReturnCode"), 2);
    EXPECT_EQ(deleted.S("MSG"), "删除失败！");
    // One entry means that the added row is gone again and the deleted one is back.
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(OpeningBalances(), before);

    // The balance update with the amounts as texts.
    EXPECT_FALSE(saves.UpdateKMQC(kReceivables, ""));
    EXPECT_FALSE(saves.UpdateKMQC(kReceivables, "abc"));
    EXPECT_FALSE(saves.UpdateKMQC(kReceivables, "10", "x"));
    EXPECT_FALSE(saves.UpdateKMQC("", "10"));
    EXPECT_EQ(OpeningBalances(), before);
}

}  // namespace
