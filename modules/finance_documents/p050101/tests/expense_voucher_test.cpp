// Expense vouchers through the dispatch, as the voucher page and the list
// page call them: a voucher with its lines and their shares from Add
// through Edit to the list's Delete, the requests that must leave nothing,
// and the list's filters, sums, pages and the sales window setting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modules/finance_documents/common/finance_book.h"

using namespace orvo;

namespace {

// Each test drives the modules through `call`: without a class name the request goes to
// `Tp050101`, while the list (`Tp0501`) and the allocation dialog (`Tp050102`) are named in the
// call. Results are then checked both in the replies and directly in the t05a01, t05a02 and t05a03
// tables.
class ExpenseVoucherTest : public financetest::FinanceBook {
protected:
    ExpenseVoucherTest() : FinanceBook("Tp050101", {"Plug_p050101", "Plug_p0501", "Plug_p050102"}) {}

    // `lines` is pasted unquoted between the brackets of `Records`, so an empty string gives a
    // voucher without lines and several lines need their own commas. The request names a foreign
    // operator on purpose: Add must store the logged-in one. The remark carries double quotes, an
    // apostrophe and Chinese text, so it has to survive both JSON and SQL.
    static std::string voucher(const std::string& date, const std::string& lines,
                               const std::string& account = "BANK-1") {
        return R"({"djdate":")" + date + R"(","zhdm":")" + account +
               R"(","czydm":"SOMEONE-ELSE","bz":"差旅 \"五月\" O'Neil","Records":[)" + lines + "]}";
    }
    // Add's reply does not carry the new number, so it is read back from the head with the highest
    // id. A failed save is reported with EXPECT because a gtest ASSERT cannot be used in a
    // function that returns a value; the returned number would then belong to an earlier voucher
    // or none.
    std::string add(const std::string& date, const std::string& lines, const std::string& account = "BANK-1") {
        const Json reply = call("Add", voucher(date, lines, account));
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return value("SELECT djbh FROM t05a01 ORDER BY id DESC LIMIT 1");
    }
    // Each share of the voucher as "line account/customer/product/amount", in entry order.
    std::vector<std::string> shares(const std::string& number) {
        std::vector<std::string> out;
        // The join asks for the line's key and the same voucher number, so a share left without
        // its line, or hanging on another voucher's line, is missing from the result. `%g` prints
        // a stored 30.0 as 30. Order is by share id, so a changed share keeps its place.
        DataSet r = rows("SELECT l.kmdm || '/' || s.khdm || '/' || s.spdm || '/' || printf('%g', s.a1) AS share FROM t05a03 s "
                         "JOIN t05a02 l ON l.mxguid = s.zbmxguid AND l.djbh = s.djbh WHERE s.djbh = ? ORDER BY s.id",
                         {number});
        for (r.first(); !r.eof(); r.next()) out.push_back(r.field("share").asString());
        return out;
    }
    // Unambiguous only while the voucher has a single line of that account; fetch the key before
    // an edit adds a second one.
    std::string lineKey(const std::string& number, const std::string& kmdm) {
        return value("SELECT mxguid FROM t05a02 WHERE djbh = ? AND kmdm = ?", {number, kmdm});
    }
};

// The first line's shares add up to 30 + 50 = 80 of its 100, which is allowed, and its flag "3"
// must not matter to Add, which stores every line it is given. The second line has no salesman and
// an empty share list; the list member itself may not be left out. The voucher's sum is 120.
constexpr char kTwoLines[] =
    R"({"kmdm":"EXP-OFFICE","je":"100","zydm":"ZY-1","flag":"3","Records":[)"
    R"({"khdm":"KH-A","spdm":"SP-1","je":"30"},{"khdm":"KH-B","spdm":"SP-2","je":"50"}]},)"
    R"({"kmdm":"EXP-TRAVEL","je":"20","zydm":"","Records":[]})";

TEST_F(ExpenseVoucherTest, AVoucherWithItsSharesFromAddThroughEditToTheListsDelete) {
    const Json added = call("Add", voucher("2024-05-06", kTwoLines));
    ASSERT_EQ(added.I("ReturnCode"), 0) << added.dump();
    EXPECT_EQ(added.S("MSG"), "取得成功！");
    const std::string number = value("SELECT djbh FROM t05a01");
    // The middle part comes from the request's `djdate`, not from today's date, and the first
    // voucher of that date ends in 001.
    EXPECT_EQ(number, "FYZC-20240506-001");
    DataSet head = rows("SELECT * FROM t05a01");
    EXPECT_EQ(head.field("djtypebh").asString(), "901");
    EXPECT_EQ(head.field("kmdm").asString(), "BANK-1");
    EXPECT_EQ(head.field("czydm").asString(), testkit::kAdminCode);
    // The remark is stored encrypted, so the raw column has to be decrypted here; GetList decrypts
    // it for the page.
    EXPECT_EQ(dec(head.field("a4").asString()), "差旅 \"五月\" O'Neil");
    EXPECT_EQ(shares(number), (std::vector<std::string>{"EXP-OFFICE/KH-A/SP-1/30", "EXP-OFFICE/KH-B/SP-2/50"}));

    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_TRUE(hasMembers(reply, {{"zhmc", "银行存款-工商银行"}, {"zhdm", "BANK-1"}, {"djdate", "2024-05-06"},
                                   {"czymc", testkit::kAdminName}, {"czydm", testkit::kAdminCode},
                                   {"bz", "差旅 \"五月\" O'Neil"}}));
    auto lines = records(reply);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(column(reply, "kmmc"), (std::vector<std::string>{"办公费", "办公费-差旅费"}));
    // 30 + 50 gives 80 for the office line. The travel line has no row in the grouped shares, so
    // the left join yields null, shown as empty and not as 0.
    EXPECT_EQ(column(reply, "fpje"), (std::vector<std::string>{"80", ""}));
    EXPECT_EQ(column(reply, "zymc"), (std::vector<std::string>{"张三", ""}));
    // The query gives every line the constant flag "2", so a page that sends its rows back
    // untouched has them saved as changed lines.
    EXPECT_EQ(column(reply, "flag"), (std::vector<std::string>{"2", "2"}));

    // The allocation dialog shows the first line's shares, each a changed row.
    const std::string office = lineKey(number, "EXP-OFFICE"), travel = lineKey(number, "EXP-TRAVEL");
    Json dialog = call("Tp050102", "GetList", R"({"flag":"1","zbmxguid":")" + office + R"("})");
    ASSERT_EQ(records(dialog).size(), 2u);
    EXPECT_EQ(column(dialog, "khmc"), (std::vector<std::string>{"北京医药", "天津医药"}));
    EXPECT_EQ(column(dialog, "flag"), (std::vector<std::string>{"2", "2"}));
    // The edit below can reach a stored share only by its key, so the keys are taken from the
    // dialog's rows, which come in entry order: KH-A first, KH-B second.
    const std::string firstShare = records(dialog)[0].S("mxguid"), secondShare = records(dialog)[1].S("mxguid");

    // Edit: the office line changed with one share changed, one deleted and
    // one new; the unchanged travel line gets a share; a new line with its
    // own share.
    const std::string edit =
        R"({"djbh":")" + number + R"(","djdate":"2024-05-07","zhdm":"BANK-2","bz":"改","Records":[)"
        R"({"flag":"2","mxguid":")" + office + R"(","kmdm":"EXP-OFFICE","je":"120","zydm":"ZY-2","Records":[)"
        R"({"flag":"2","mxguid":")" + firstShare + R"(","khdm":"KH-A","spdm":"SP-1","je":"40"},)"
        R"({"flag":"3","mxguid":")" + secondShare + R"("},)"
        R"({"flag":"1","khdm":"KH-C","spdm":"SP-1","je":"10"}]},)"
        R"({"flag":"0","mxguid":")" + travel + R"(","kmdm":"EXP-OFFICE","je":"999","Records":[)"
        R"({"flag":"1","khdm":"KH-A","spdm":"SP-2","je":"20"}]},)"
        R"({"flag":"1","kmdm":"EXP-OFFICE","je":"5","Records":[{"flag":"1","khdm":"KH-B","spdm":"SP-1","je":"5"}]}]})";
    reply = call("Edit", edit);
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // The KH-A share keeps its place with 40 instead of 30, the KH-B share of 50 is gone, and the
    // new shares follow in the order in which the request lists them.
    EXPECT_EQ(shares(number), (std::vector<std::string>{"EXP-OFFICE/KH-A/SP-1/40", "EXP-OFFICE/KH-C/SP-1/10",
                                                        "EXP-TRAVEL/KH-A/SP-2/20", "EXP-OFFICE/KH-B/SP-1/5"}));
    // The travel line was sent with flag "0" together with another account and the amount 999.
    // Both must be ignored, so it stays EXP-TRAVEL with 20, although its new share was stored.
    // `ifnull` matters: a null salesman would make the whole joined text null, and group_concat
    // would skip that line.
    EXPECT_EQ(value("SELECT group_concat(kmdm || '/' || printf('%g', a1) || '/' || ifnull(zydm, ''), ' ') FROM t05a02"),
              "EXP-OFFICE/120/ZY-2 EXP-TRAVEL/20/ EXP-OFFICE/5/");
    head = rows("SELECT * FROM t05a01");
    // The number still contains 20240506 although the date has moved to 7 May, because an edit
    // never renumbers.
    EXPECT_EQ(head.field("djbh").asString(), number);
    EXPECT_EQ(head.field("djdate").asString(), "2024-05-07");
    EXPECT_EQ(head.field("kmdm").asString(), "BANK-2");

    // A deleted line takes its shares, also those the request does not list.
    reply = call("Edit", R"({"djbh":")" + number + R"(","djdate":"2024-05-07","Records":[{"flag":"3","mxguid":")" +
                             office + R"("}]})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(count("t05a03", "zbmxguid = ?", {office}), 0);
    // Four shares were stored. The deleted line took its two (40 and 10); the travel line's 20 and
    // the 5 of the other EXP-OFFICE line remain, since lines are deleted by key and not by
    // account.
    EXPECT_EQ(count("t05a03"), 2);

    reply = call("Tp0501", "Delete", R"({"djbh":")" + number + R"("})");
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    for (const char* table : {"t05a01", "t05a02", "t05a03"}) EXPECT_EQ(count(table), 0) << table;
}

TEST_F(ExpenseVoucherTest, RefusedRequestsLeaveNothingStored) {
    const std::string number = add("2024-05-06", kTwoLines);
    const std::string other = add("2024-05-06", kTwoLines);
    const std::string office = lineKey(number, "EXP-OFFICE"), otherOffice = lineKey(other, "EXP-OFFICE");
    const std::string otherShare = value("SELECT mxguid FROM t05a03 WHERE djbh = ? LIMIT 1", {other});
    // Joins the rows of all three tables into one text, so a single comparison finds a stray, lost
    // or altered row. Both vouchers have lines and shares; with an empty table its group_concat
    // would be null and turn the whole text null.
    const auto snapshot = [&] {
        return value("SELECT (SELECT group_concat(djbh || kmdm || djdate) FROM t05a01) || '|' || "
                     "(SELECT group_concat(mxguid || kmdm || a1) FROM t05a02) || '|' || "
                     "(SELECT group_concat(mxguid || zbmxguid || khdm || a1) FROM t05a03)");
    };
    const std::string before = snapshot();
    // An edit left open after the bracket of `Records`: each case appends its lines and closes it.
    // It names BANK-2 while the stored head has BANK-1, so a head written by a refused edit would
    // show in the snapshot.
    const std::string edit = R"({"djbh":")" + number + R"(","djdate":"2024-05-06","zhdm":"BANK-2","Records":[)";
    // A valid change of the office line from 100 to 1. Placed before the line of unknown flag, it
    // shows that one bad line also keeps the good ones ahead of it from being stored.
    const std::string changed = R"({"flag":"2","mxguid":")" + office + R"(","je":"1","Records":[]})";
    // Unreadable JSON and an impossible date answer with the format text, other refusals with the
    // save failure, all with code 2. Only a voucher that does not exist answers 1. A line with
    // flag "0" is not written itself, yet it must belong to the voucher, because shares are stored
    // under it.
    const std::vector<testkit::Answer> answers = {
        {"no JSON", "Add", "{", 2, "传入数据格式错误"},
        {"no lines member", "Add", R"({"djdate":"2024-05-06","zhdm":"BANK-1"})", 2, "保存失败！"},
        {"a line without its shares", "Add", voucher("2024-05-06", R"({"kmdm":"EXP-OFFICE","je":"1"})"), 2,
         "保存失败！"},
        {"an amount that is no number", "Add",
         voucher("2024-05-06", R"({"kmdm":"EXP-OFFICE","je":"1","Records":[{"khdm":"KH-A","je":"x"}]})"), 2,
         "保存失败！"},
        {"a date that is no date", "Add", voucher("2024-02-30", ""), 2, "传入数据格式错误"},
        {"a line of unknown flag", "Edit", edit + changed + R"(,{"flag":"7","mxguid":")" + office + R"("}]})", 2,
         "保存失败！"},
        {"a share of unknown flag", "Edit",
         edit + R"({"flag":"2","mxguid":")" + office + R"(","Records":[{"flag":"x","mxguid":"K"}]}]})", 2,
         "保存失败！"},
        {"a kept line of another voucher", "Edit",
         edit + R"({"flag":"0","mxguid":")" + otherOffice + R"(","Records":[{"flag":"1","khdm":"KH-C","je":"1"}]}]})",
         2, "保存失败！"},
        {"a share of another voucher's line", "Edit",
         edit + R"({"flag":"0","mxguid":")" + office + R"(","Records":[{"flag":"2","mxguid":")" + otherShare +
             R"(","je":"1"}]}]})",
         2, "保存失败！"},
        {"a kept line without its shares", "Edit", edit + R"({"mxguid":")" + office + R"("}]})", 2, "保存失败！"},
        {"a voucher that is not there", "Edit",
         R"({"djbh":"FYZC-20240506-009","djdate":"2024-05-06","Records":[{"flag":"1","kmdm":"K","je":"1","Records":[]}]})",
         1, "指定的记录不存在！"},
    };
    for (const auto& answer : answers) expectAnswer(answer);
    // Compared once after all the cases, so a difference here does not tell which request caused
    // it.
    EXPECT_EQ(snapshot(), before);
    // A share deleted under another voucher's number is not deleted.
    ASSERT_EQ(call("Edit", edit + R"({"flag":"0","mxguid":")" + office + R"(","Records":[{"flag":"3","mxguid":")" +
                               otherShare + R"("}]}]})")
                  .I("ReturnCode"),
              0);
    // The edit answers 0 although its delete matched nothing. Changing the same foreign share with
    // flag "2" was refused above; deleting it is simply without effect.
    EXPECT_EQ(count("t05a03", "mxguid = ?", {otherShare}), 1);
}

TEST_F(ExpenseVoucherTest, VouchersWithoutLinesAndWithoutTheirAccount) {
    const std::string number = add("2024-05-06", "");
    EXPECT_EQ(count("t05a01"), 1);
    Json reply = call("GetList", R"({"djbh":")" + number + R"("})");
    // The query starts from the head and left-joins the lines, so a voucher without lines still
    // gives one row, with empty line columns and the constant flag "2".
    ASSERT_EQ(records(reply).size(), 1u);
    EXPECT_TRUE(hasMembers(records(reply)[0], {{"mxguid", ""}, {"je", ""}, {"fpje", ""}, {"flag", "2"}}));

    // A paying account gone from the chart leaves its name empty.
    ASSERT_TRUE(exec("UPDATE t05a01 SET kmdm = 'GONE'"));
    reply = call("GetList", R"({"djbh":")" + number + R"("})");
    EXPECT_TRUE(hasMembers(reply, {{"ReturnCode", "0"}, {"zhdm", "GONE"}, {"zhmc", ""}}));
    // Reading an unknown number is a success without records, unlike Edit, which answers 1 for it.
    // The head members are still present, as empty strings.
    EXPECT_TRUE(hasMembers(call("GetList", R"({"djbh":"FYZC-20990101-001"})"),
                           {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"Records", "{}"}, {"zhmc", ""}}));
}

// ---- the list ----

class ExpenseVoucherListTest : public ExpenseVoucherTest {
protected:
    // `more` comes last and begins with its own comma. Tests also use it to repeat `sortfield` and
    // `orderby`; they rely on the later value of a repeated member winning. The range is fixed to
    // May 2024.
    Json listOf(const std::string& more, const std::string& paging = R"("page":1,"Rows":20)") {
        return call("Tp0501", "GetList",
                    R"({"sdate":"2024-05-01","edate":"2024-05-31","sortfield":"djdate","orderby":"asc",)" + paging +
                        more + "}");
    }
};

TEST_F(ExpenseVoucherListTest, PagesSumsAndFilters) {
    // 24 vouchers of one office line of 10 on BANK-1, one on BANK-2 with a
    // travel line of 2.5 and one without lines; one outside the range.
    for (int day = 1; day <= 24; ++day)
        add("2024-05-" + std::string(day < 10 ? "0" : "") + std::to_string(day),
            R"({"kmdm":"EXP-OFFICE","je":"10","Records":[]})");
    const std::string travel = add("2024-05-25", R"({"kmdm":"EXP-TRAVEL","je":"2.5","Records":[]})", "BANK-2");
    const std::string empty = add("2024-05-26", "");
    add("2024-06-01", R"({"kmdm":"EXP-OFFICE","je":"1000","Records":[]})");

    Json reply = listOf("", R"("page":2,"Rows":20)");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_EQ(reply.I("total"), 26);
    // Total and sum cover the whole range and not the page: 24 × 10 + 2.5 = 242.5, with nothing
    // from the voucher without lines and without the 1000 of June. Page 2 alone would give 42.5.
    EXPECT_EQ(reply.D("je"), 242.5);
    auto page = records(reply);
    // 26 vouchers at 20 a page leave rows 21 to 26. By ascending date, index 4 is the voucher of
    // 25 May and index 5 that of 26 May.
    ASSERT_EQ(page.size(), 6u);
    EXPECT_EQ(page[4].S("djbh"), travel);
    EXPECT_TRUE(hasMembers(page[4], {{"kmmc", "银行存款-建设银行"}, {"je", "2.5"}, {"a4", "差旅 \"五月\" O'Neil"}}));
    EXPECT_TRUE(hasMembers(page[5], {{"djbh", empty}, {"je", ""}}));

    struct Case {
        const char* what;
        std::string filter;
        std::int64_t total;
        double je;
    };
    // EXP-TRAVEL lies under EXP-OFFICE, so filtering by the parent finds 24 + 1 vouchers and the
    // full 242.5, while the voucher without lines drops out. The last filter would match vouchers
    // if its text became part of the SQL; as a plain value it matches none.
    for (const auto& c : std::vector<Case>{
             {"an expense account with its sub-accounts", R"(,"zcxm":"EXP-OFFICE")", 25, 242.5},
             {"a sub-account", R"(,"zcxm":"EXP-TRAVEL")", 1, 2.5},
             {"a paying account", R"(,"zhdm":"BANK-2")", 1, 2.5},
             {"a paying account that pastes no SQL", R"(,"zhdm":"x' OR '1'='1")", 0, 0}}) {
        SCOPED_TRACE(c.what);
        reply = listOf(c.filter);
        EXPECT_EQ(reply.I("total"), c.total);
        EXPECT_EQ(reply.D("je"), c.je);
    }

    // A paying account gone from the chart shows an empty name, the list goes on.
    ASSERT_TRUE(exec("UPDATE t05a01 SET kmdm = 'GONE' WHERE djbh = ?", {travel}));
    reply = listOf("", R"("page":2,"Rows":20)");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    EXPECT_TRUE(hasMembers(records(reply)[4], {{"djbh", travel}, {"kmmc", ""}}));

    // By the paying account's name, newest id first among equals; by amount.
    reply = listOf(R"(,"sortfield":"kmmc","orderby":"desc")", R"("page":1,"Rows":2)");
    EXPECT_EQ(column(reply, "kmmc"), (std::vector<std::string>{"银行存款-工商银行", "银行存款-工商银行"}));
    reply = listOf(R"(,"sortfield":"je","orderby":"desc")", R"("page":1,"Rows":1)");
    EXPECT_EQ(column(reply, "je"), (std::vector<std::string>{"10"}));
    // A sort field cannot be bound as a parameter, so text that is not a known field has to be
    // refused. The raw string needs the `x` delimiter because its content contains a closing
    // parenthesis followed by a quote.
    EXPECT_EQ(listOf(R"x(,"sortfield":"a4 desc, (SELECT 1)")x").I("ReturnCode"), 2);
    EXPECT_TRUE(hasMembers(call("Tp0501", "GetList", R"({"sdate":"","edate":"2024-05-31","page":1,"Rows":20})"),
                           {{"ReturnCode", "0"}, {"MSG", "没有信息返回"}, {"total", "0"}, {"je", "0"}}));
}

// Each voucher's head keeps the sum of its lines (null without lines),
// whoever writes the lines or the head: after every step the stored sum is
// the lines' sum, and the list's sum and order follow it.
TEST_F(ExpenseVoucherListTest, EachHeadKeepsItsLinesSumWhoeverWritesThem) {
    // Lists the vouchers whose stored sum differs from their lines' sum; an empty result means
    // agreement. `IS NOT` treats two nulls as equal and null against 0 as different, whereas `<>`
    // would give null and hide such rows.
    auto disagreeing = [&] {
        std::vector<std::string> out;
        DataSet r = rows("SELECT h.djbh, ifnull(h.je, 'null') AS stored, ifnull(l.je, 'null') AS lines "
                         "FROM t05a01 h LEFT JOIN (SELECT djbh, sum(a1) AS je FROM t05a02 GROUP BY djbh) l "
                         "ON l.djbh = h.djbh WHERE h.je IS NOT l.je");
        for (r.first(); !r.eof(); r.next())
            out.push_back(r.field("djbh").asString() + " stores " + r.field("stored").asString() +
                          ", its lines give " + r.field("lines").asString());
        return out;
    };
    auto run = [&](const std::string& sql, const SqlParams& params = {}) { ASSERT_TRUE(exec(sql, params)) << sql; };

    // Filled by the first step and captured by reference, so later steps see the numbers only when
    // they run.
    std::string first, second;
    struct Step {
        const char* what;
        std::function<void()> write;
        std::string listSum;  // the list's sum over May after the step
    };
    // The steps build on each other and cannot be reordered. The edit leaves 80.25 + 0.1 = 80.35,
    // and the direct update makes it 80.45. Moving the 0.2 line to the second voucher keeps the
    // total. Renumbering that voucher strands the line, so 80.25 is left until the number returns.
    // The late voucher adds 7.5 for 87.95, and deleting its line takes that away. Deleting the
    // first voucher leaves the 0.2 of the second.
    const std::vector<Step> steps = {
        {"two vouchers saved, one without lines",
         [&] {
             first = add("2024-05-06", kTwoLines);
             second = add("2024-05-07", "");
         },
         "120"},
        {"an edit that changes a line, removes one and adds one",
         [&] {
             // The text is built inside the step because the line keys exist only after the first
             // step has saved the voucher.
             const std::string edit = R"({"djbh":")" + first + R"(","djdate":"2024-05-06","Records":[)"
                                      R"({"flag":"2","mxguid":")" + lineKey(first, "EXP-OFFICE") +
                                      R"(","kmdm":"EXP-OFFICE","je":"80.25","Records":[]},)"
                                      R"({"flag":"3","mxguid":")" + lineKey(first, "EXP-TRAVEL") + R"("},)"
                                      R"({"flag":"1","kmdm":"EXP-TRAVEL","je":"0.1","Records":[]}]})";
             const Json reply = call("Edit", edit);
             ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
         },
         "80.35"},
        {"a line's amount written by another writer",
         [&] { run("UPDATE t05a02 SET a1 = 0.2 WHERE djbh = ? AND kmdm = 'EXP-TRAVEL'", {first}); }, "80.45"},
        {"a line moved to the voucher without lines",
         [&] { run("UPDATE t05a02 SET djbh = ? WHERE djbh = ? AND kmdm = 'EXP-TRAVEL'", {second, first}); },
         "80.45"},
        {"a voucher renumbered, its lines left behind",
         [&] { run("UPDATE t05a01 SET djbh = 'FY-RENUMBERED' WHERE djbh = ?", {second}); }, "80.25"},
        {"the voucher's number back", [&] { run("UPDATE t05a01 SET djbh = ? WHERE djbh = 'FY-RENUMBERED'", {second}); },
         "80.45"},
        {"lines stored before their head",
         [&] {
             // With no head yet, there is nowhere to keep this line's sum. The head inserted next
             // names no sum, so storing a head must also pick up lines that are already there.
             ASSERT_TRUE(insert("t05a02", {{"mxguid", "LATE-L"}, {"djbh", "FY-LATE"}, {"kmdm", "EXP-OFFICE"},
                                           {"a1", 7.5}}));
             ASSERT_TRUE(insert("t05a01", {{"djbh", "FY-LATE"}, {"djtypebh", "901"}, {"djdate", "2024-05-08"},
                                           {"kmdm", "BANK-1"}}));
         },
         "87.95"},
        {"a line deleted by another writer", [&] { run("DELETE FROM t05a02 WHERE mxguid = 'LATE-L'"); }, "80.45"},
        {"a voucher deleted through the list",
         [&] {
             const Json reply = call("Tp0501", "Delete", R"({"djbh":")" + first + R"("})");
             ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
         },
         "0.2"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // A failed ASSERT inside a step leaves only its lambda, so the loop has to stop here
        // itself; later steps would run on a wrong state.
        if (HasFatalFailure()) return;
        EXPECT_EQ(disagreeing(), std::vector<std::string>{});
        const Json reply = listOf("");
        EXPECT_EQ(formatNumber15(reply.D("je")), step.listSum);
    }
    // The voucher whose lines were all deleted stores no sum and is shown so.
    EXPECT_EQ(value("SELECT ifnull(je, 'null') FROM t05a01 WHERE djbh = 'FY-LATE'"), "null");
    // Only the second voucher and FY-LATE are left. The missing sum sorts before 0.2 and is shown
    // as empty, not as 0.
    EXPECT_EQ(column(listOf(R"(,"sortfield":"je","orderby":"asc")"), "je"), (std::vector<std::string>{"", "0.2"}));
}

TEST_F(ExpenseVoucherListTest, TheSalesWindowSetting) {
    EXPECT_EQ(call("Tp0501", "GetSingle", "").S("a3"), "3");
    // Only a whole number of months within a limit is accepted: a fraction, a negative, empty or
    // other text, and a number that is too large are each refused, and the 3 read afterwards shows
    // that none was stored.
    for (const char* refused : {"3.5", "-1", "", "abc", "1; DELETE FROM t01a11", "99999"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(call("Tp0501", "Edit", with("{}", "a3", refused)).I("ReturnCode"), 2);
    }
    EXPECT_EQ(call("Tp0501", "GetSingle", "").S("a3"), "3");
    EXPECT_EQ(call("Tp0501", "Edit", R"({"a3":"6"})").I("ReturnCode"), 0);
    EXPECT_EQ(call("Tp0501", "GetSingle", "").S("a3"), "6");
    ASSERT_TRUE(exec("DELETE FROM t01a11 WHERE a2 = 'countmonth'"));
    EXPECT_EQ(call("Tp0501", "Edit", R"({"a3":"2"})").I("ReturnCode"), 2) << "the setting is never inserted";
    // With the setting's row gone, reading it still succeeds and gives 0, while saving fails.
    EXPECT_TRUE(hasMembers(call("Tp0501", "GetSingle", ""), {{"a3", "0"}, {"ReturnCode", "0"}}));
}

TEST_F(ExpenseVoucherListTest, TheAccountTreesOfTheVoucherPage) {
    // The tree is searched as dumped text, so these checks show whether an account is offered, not
    // where it stands in the tree.
    const std::string expenses = call("Tp0501", "GetTreeList", R"({"flag":"1"})").dump();
    for (const char* offered : {"EXP-OFFICE", "EXP-TRAVEL", "6f2b8d0d-a020-402d-a781-9331d409f175"})  // 3002001
        EXPECT_NE(expenses.find(offered), std::string::npos) << offered;
    for (const char* left : {"C3BCC2E6-FE6A-4606-BE3B-287E06FCBB06", "7FB99A63-D70D-4ED3-9AA3-115673C60AD8",
                             "62474D65-CA46-48E3-87BB-ED4E627EE152", "BANK-1"})  // 3002002, 3001, 3003
        EXPECT_EQ(expenses.find(left), std::string::npos) << left;
    std::string money = call("Tp0501", "GetTreeList", R"({"flag":"2","zt":"true"})").dump();
    for (const char* offered : {financetest::kCash, "BANK-1", "BANK-2"})
        EXPECT_NE(money.find(offered), std::string::npos) << offered;
    EXPECT_EQ(money.find("EXP-OFFICE"), std::string::npos);
    // Without an enabled child the bank branch is left out.
    ASSERT_TRUE(exec("UPDATE t01a08 SET zt = 0 WHERE parent = '1002'"));
    money = call("Tp0501", "GetTreeList", R"({"flag":"2","zt":"true"})").dump();
    // Both bank accounts are disabled by now, so the branch has nothing left to offer, while cash,
    // which is not under it, stays.
    EXPECT_EQ(money.find("BANK-1"), std::string::npos);
    EXPECT_NE(money.find(financetest::kCash), std::string::npos);
    // This method answers an unreadable request with empty text instead of a JSON reply with a
    // code, hence `callText`.
    EXPECT_EQ(callText("Tp0501", "GetTreeList", "no json"), "");
}

}  // namespace
