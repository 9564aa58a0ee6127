// The fields an operator's rights withhold are left out of every reply that
// lists rows for a page's grid. On a book written through the pages, every
// read of the table of page calls (lists, records, trees, selectors) is
// called as the administrator, and every field its rows carry is then
// withheld, module by module, from a second operator, who calls the same
// reads: the rows come again, without those fields. The replies whose
// module writes every field of its rows, as a selector or a record for a
// form does, are named below.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "system_tests/tests/dispatch_book.h"
#include "system_tests/tests/page_calls.h"

using namespace orvo;
using namespace orvo::wholetest;

namespace {

// The reads of the table, by action.
const std::set<std::string> kReads = {"GetList", "GetSingle", "GetTreeList", "GetComboBoxData", "DoOthers"};

// What every read is asked, over both years of the book: dates, pages large
// enough for every row, months as the trends and the chart read them.
constexpr char kRequest[] = R"({"sdate":"2023-01-01","edate":"2024-12-31","page":"1","Rows":"1000","rows":"1000",)"
                            R"("sjtype":"1","flag":"1","lxtype":"1","bhth":"true"})";
// Reads that take their period in another form.
const std::map<std::string, std::string> kOwnRequests = {
    {"Tp0116", R"({"lxtype":"1","sjtype":"1","sdate":"2023","edate":"2024"})"},
    {"Tp0217", R"({"sjtype":"1","sdate":"2023","edate":"2024"})"},
    {"Tp021701", R"({"sjtype":"1","sdate":"2023","edate":"2024"})"},
    {"Tp021702", R"({"sjtype":"1","sdate":"2023","edate":"2024"})"},
    {"Tp0802", R"({"sjtype":"1","sdate":"2023","edate":"2024"})"},
    {"Tp080201", R"({"sjtype":"1","sdate":"2023","edate":"2024"})"},
    {"Tp080202", R"({"sjtype":"1","sdate":"2023","edate":"2024"})"},
};

// Replies whose rows keep every field, as their modules answer them: the
// option lists of the base-data cache, the trees of a page's account
// selector, selection lists and records written whole, and the analyses
// and statements that answer without field rights.
const std::set<std::pair<std::string, std::string>> kWhole = {
    // The base-data cache's option lists.
    {"Tkhxx", "GetComboBoxData"}, {"Tkjkm", "GetComboBoxData"}, {"TSpxx", "GetComboBoxData"},
    {"Tzyxx", "GetComboBoxData"}, {"Tgysxx", "GetComboBoxData"}, {"TCkxx", "GetComboBoxData"},
    {"Tkpdwxx", "GetComboBoxData"},
    // An employee as stored, a bare array of rows.
    {"Tzyxx", "GetSingle"},
    // Selection lists written whole: invoice numbers, accrual rules, the
    // accounts a rule accrues to.
    {"Tp040101", "GetComboBoxData"}, {"Tp050605", "GetComboBoxData"}, {"Tp050601", "GetTreeList"},
    // Account trees of the pages' selectors.
    {"Tp050301", "GetComboBoxData"}, {"Tp0503", "GetComboBoxData"}, {"Tp050201", "GetComboBoxData"},
    {"Tp0501", "GetTreeList"}, {"Tp050401", "GetComboBoxData"}, {"Tp0504", "GetComboBoxData"},
    {"Tp0517", "GetComboBoxData"}, {"Tp051601", "GetComboBoxData"}, {"Tp051504", "DoOthers"},
    // Trends, same-period comparisons and statements, without field rights.
    {"Tp0115", "GetList"}, {"Tp0116", "GetList"}, {"Tp0216", "GetList"}, {"Tp021601", "GetList"},
    {"Tp021602", "GetList"}, {"Tp0801", "GetList"}, {"Tp080101", "GetList"}, {"Tp080102", "GetList"},
    {"Tp0217", "GetList"}, {"Tp021701", "GetList"}, {"Tp021702", "GetList"}, {"Tp0802", "GetList"},
    {"Tp080201", "GetList"}, {"Tp080202", "GetList"}, {"Tp0512", "GetList"}, {"Tp0513", "GetList"},
};
// Lists whose rows depend on who asks: the operators' list shows the
// operator the test adds.
const std::set<std::string> kOwnRows = {"TCzywh"};

// Every row object of a reply (an object inside an array, at any depth:
// "Records", "Records1", a node's "children").
void CollectRows(const Json& value, std::vector<const Json*>& rows) {
    if (value.isArray()) {
        for (const Json& item : value.items()) {
            if (item.isObject()) rows.push_back(&item);
            CollectRows(item, rows);
        }
    } else if (value.isObject()) {
        for (const auto& member : value.members()) CollectRows(member.second, rows);
    }
}

std::vector<const Json*> RowsOf(const Json& reply) {
    std::vector<const Json*> rows;
    CollectRows(reply, rows);
    return rows;
}

// A request with the members of `over` set over those of `base` (members
// that are lists or objects are left out).
std::string Merged(const std::string& base, const Json& over) {
    Json out = Json::parse(base).value_or(Json::object());
    for (const auto& [name, value] : over.members())
        if (!value.isArray() && !value.isObject()) out[name] = value.asText();
    return out.dump();
}

class WithheldFieldsTest : public DispatchBook {};

TEST_F(WithheldFieldsTest, NoReplyCarriesAFieldWithheldFromTheOperator) {
    ASSERT_NO_FATAL_FAILURE(write(2024u));
    ASSERT_FALSE(HasFailure()) << "the book was not written whole";

    struct Read {
        std::string model, action, request;
        std::string reply;  // as the administrator has it
    };
    std::vector<Read> reads;
    std::map<std::string, Json> firstListed;  // each model's first listed row
    for (const Row& row : kRows) {
        if (!kReads.count(row.action) || !PackageBuilt(row.package)) continue;
        const std::string model = row.model, action = row.action;
        std::string request = row.param;
        if (action != "DoOthers") {
            const auto own = kOwnRequests.find(model);
            request = Merged(own != kOwnRequests.end() ? own->second : kRequest,
                             Json::parse(row.param).value_or(Json::object()));
        }
        // A record is asked for by the keys of the first row its list shows.
        if (action == "GetSingle" && firstListed.count(model)) request = Merged(request, firstListed[model]);
        const std::string reply = callText(model, action, request);
        if (action == "GetList") {
            if (const auto parsed = Json::parse(reply); parsed) {
                const auto rows = RowsOf(*parsed);
                if (!rows.empty()) firstListed[model] = *rows.front();
            }
        }
        reads.push_back({model, action, request, reply});
    }
    // The fields each module's rows carry.
    std::map<std::string, std::set<std::string>> fields;
    std::size_t withRows = 0;
    for (const Read& read : reads) {
        const auto parsed = Json::parse(read.reply);
        if (!parsed) continue;
        const auto rows = RowsOf(*parsed);
        if (!rows.empty()) ++withRows;
        for (const Json* row : rows)
            for (const auto& member : row->members()) fields[read.model].insert(member.first);
    }
    EXPECT_GT(withRows, 100u) << "the reads answer too few rows to tell";

    // A second operator from whom every one of those fields is withheld,
    // module by module; its actions are all allowed.
    const Json added = call("TCzywh", "Add", R"({"a2":"王五","a3":"wangwu","a4":"pw-5","zt":1})");
    ASSERT_EQ(added.I("ReturnCode"), 0) << added.dump();
    const std::string code = added.S("czydm");
    for (const auto& [model, names] : fields) {
        Json rights = Json::object();
        for (const auto& name : names) rights[name] = 0;
        ASSERT_TRUE(exec("DELETE FROM t01a13 WHERE czydm = ? AND a4 = ?", {code, model}));
        ASSERT_TRUE(exec("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES (?, 1, ?, ?)", {code, rights.dump(), model}));
    }
    ASSERT_TRUE(logIn("wangwu", "pw-5"));

    for (const Read& read : reads) {
        const auto asAdministrator = Json::parse(read.reply);
        if (!asAdministrator) continue;
        const std::size_t shown = RowsOf(*asAdministrator).size();
        if (shown == 0) continue;
        SCOPED_TRACE(read.model + "." + read.action + " " + read.request);
        const std::string reply = callText(read.model, read.action, read.request);
        const auto parsed = Json::parse(reply);
        ASSERT_TRUE(parsed) << reply.substr(0, 300);
        const auto rows = RowsOf(*parsed);
        if (!kOwnRows.count(read.model)) {
            EXPECT_EQ(rows.size(), shown) << reply.substr(0, 300);
        }
        if (kWhole.count({read.model, read.action})) continue;
        std::set<std::string> carried;
        for (const Json* row : rows)
            for (const auto& member : row->members())
                if (fields[read.model].count(member.first)) carried.insert(member.first);
        std::string names;
        for (const auto& name : carried) names += name + " ";
        EXPECT_TRUE(carried.empty()) << "withheld fields in the rows: " << names;
    }
}

}  // namespace
