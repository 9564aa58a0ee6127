// The other-income list: the other-income documents (type "903") of a date
// range, filtered by income item, partner, product or staff member, one page
// at a time with the number of documents and their total; the income items
// as a filter tree; the deletion of a whole document.
#include <string>

#include "base/book/code_lists.h"
#include "base/kit/account_tree.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/finance_documents/common/finance_layouts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// One row per document. The head's lists stand in the code columns and,
// until the names are filled, in the name columns; the first code of each
// list places a document when the page orders by that name.
constexpr char kDocuments[] =
    "SELECT a.id, a.djdate, a.djbh, a.a5, a.a2 AS khdm, a.a2 AS khmc, a.a3 AS spdm, a.a3 AS spmc, a.a1 AS zydm, "
    "a.a1 AS zymc, a.a4, "
    "substr(ifnull(a.a2, ''), 1, instr(ifnull(a.a2, '') || '\\', '\\') - 1) AS first_khdm, "
    "substr(ifnull(a.a3, ''), 1, instr(ifnull(a.a3, '') || '\\', '\\') - 1) AS first_spdm, "
    "substr(ifnull(a.a1, ''), 1, instr(ifnull(a.a1, '') || '\\', '\\') - 1) AS first_zydm "
    "FROM t05a06 a";

Json NothingListed(std::string_view message) {
    Json reply = NoRecordsReply(0, message);
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    reply["hjje"] = 0;
    return reply;
}

// The page and size asked for; either that is no whole number above 0
// gives the first page of 20 rows.
PageRequest ReadPage(const Json& request) {
    PageRequest page;
    try {
        page = PageRequest::Read(request, "Rows");
    } catch (const BadRequest&) {
        page = PageRequest{};
    }
    page.sortField = request.S("sortfield");
    if (page.sortField == "undefined") page.sortField.clear();
    page.descending = SameText(request.S("orderby"), "desc");
    return page;
}

class Tp0503_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, "取得失败")};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("sdate").empty() || request.S("edate").empty()) return NothingListed(msg::kNoInfo);
            const std::string from = RequiredCalendarDate(request, "sdate");
            const std::string to = RequiredCalendarDate(request, "edate");
            const PageRequest page = ReadPage(request);

            // Conditions on the lines: one line must meet all of them.
            Filters lines;
            if (const std::string kmdm = request.S("kmdm"); !kmdm.empty()) {
                const SqlInList items = MakeSqlInList(GetSubKmdmStr(kmdm, &db()));
                lines.add("b.kmdm IN " + items.sql, items.params);
            }
            lines.customer("b.dwdm", request.S("khdm"),
                           [&](const std::string& khdm) { return GetSonKhdm(khdm, &db()); });
            Filters filters;
            filters.add("a.djdate IS NOT NULL")
                .add("a.djtypebh = '903'")
                .contains("a.a3", request.S("spdm"))
                .contains("a.a1", request.S("zydm"));
            if (!lines.where().empty())
                filters.add("a.djbh IN (SELECT b.djbh FROM t05a07 b WHERE b.id > 0" + lines.andClause() + ")",
                            lines.params());
            filters.dateRange("a.djdate", from, to);

            ListQuery query;
            query.inner = kDocuments + filters.where();
            query.params = filters.params();
            query.sortable = {"id", "djdate", "djbh", "a5"};
            query.nameSort = {{"khmc", "first_khdm"}, {"spmc", "first_spdm"}, {"zymc", "first_zydm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.sums = {{"hjje", "total(info.a5)"}};
            query.decrypt = {"a4"};
            query.rowKey = "id";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return NothingListed(" ");
            for (const char* helper : {"first_khdm", "first_spdm", "first_zydm"}) result.rows.removeField(helper);
            NameFiller()
                .codeList("khmc", NameSource::Customers)
                .codeList("spmc", NameSource::Products)
                .codeList("zymc", NameSource::Staff)
                .fill(result.rows);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = page.page;
            reply["Rows"] = page.rows;
            reply["total"] = result.total;
            reply["hjje"] = finance::WholeAmount(result.sums["hjje"]);
            return reply;
        });
    }

    // Deletes a whole document, head and lines; a number without a
    // document is answered the same way.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = Reply(1, msg::kDeleteFailed)},
                         [&](const Json& request) {
            DeleteWholeDocument(db(), finance::OtherIncomeLayout(), request.S("djbh"), Reply(0, msg::kDeleted),
                                CostRequest::None);
            return Reply(0, msg::kDeleted);
        });
    }

    // Every income item a document may name, disabled ones too.
    std::string GetComboBoxData(const std::string&) override {
        return RunTextAction("{}", {.failure = NoRecordsReply(2, msg::kNoInfo)}, [&](const Json&) {
            return AccountTreeReply(db(), "bh LIKE '4%' AND bh NOT IN ('4', '4001', '4002') AND bh NOT LIKE '4002%'",
                                    {}, false)
                .value_or(NoRecordsReply(0, " ").dump());
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0503",
    .title = "其他收入管理",
    .serves = {"GetList", "Delete", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0503_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
