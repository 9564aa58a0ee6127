// The rebate list: the goods rebates (type "103") and cash rebates (type
// "104") in one paged, sorted list with totals, filtered by a date range,
// supplier and product (the head's), one row per rebate. From here the user
// deletes a rebate.
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kLinked[] = "单据已被关联，请先删除相关单据";

// The rebates this list deletes: head and line, unless box and lot numbers
// or payments name the document.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a02",
        .types = {"103", "104"},
        .documentReferences = {"t01a25", "t02a03"},
    };
    return layout;
}

// One row per rebate: its head with its (first) line. ypmc carries the
// head's product code until the names replace it; glsl is the quantity of
// the document given box and lot numbers.
constexpr char kRows[] =
    "SELECT a.id, a.djtypebh, a.djdate, a.djbh, '' AS gysmc, a.spdm AS ypmc, a.spdm, a.gysdm, a.a2 AS fhsl, "
    "b.a2 AS fhdj, b.a1 * b.a2 AS fhje, a.kmdm, '' AS fkzh, a.ckdm, '' AS ckmc, "
    "CASE WHEN a.djtypebh = '104' THEN a.a4 ELSE 0 END AS fxje, a.a9 AS bz, "
    "(SELECT total(c.a1) FROM t01a25 c WHERE c.djbh = a.djbh) AS glsl, b.a7 "
    "FROM t02a01 a "
    "LEFT JOIN t02a02 b ON b.id = (SELECT min(x.id) FROM t02a02 x WHERE x.djbh = a.djbh)";

// The reply of a list that selected nothing: every total 0.
Json EmptyRebateList(std::string_view message) {
    Json reply = NoRecordsReply(0, message);
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    for (const char* sum : {"FhslHj", "FhjeHj", "FxjeHj"}) reply[sum] = 0;
    return reply;
}

class Tp0102_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput), .failure = EmptyRebateList(" ")};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return EmptyRebateList(msg::kNoInfo);
            const auto from = DocumentDate(sdate), to = DocumentDate(edate);
            if (!from || !to) throw MalformedRequest("a date range that is no dates");
            TextPaging paging = TextPaging::Read(request);
            PageRequest& page = paging.page;
            if (SameText(page.sortField, "fkzh")) page.sortField = "kmdm";  // the account's code, not its name

            Filters filters;
            filters.add("a.djtypebh IN ('103', '104')")
                .equals("a.gysdm", request.S("gysdm"))
                .equals("a.spdm", request.S("spdm"))
                .dateRange("a.djdate", *from, *to);

            ListQuery query;
            query.inner = kRows + filters.where();
            query.params = filters.params();
            query.sortable = {"id", "djtypebh", "djdate", "djbh", "spdm", "gysdm", "fhsl", "fhdj", "fhje",
                              "kmdm", "ckdm", "fxje", "glsl", "a7"};
            query.nameSort = {{"gysmc", "gysdm"}, {"ypmc", "spdm"}, {"ckmc", "ckdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.rowKey = "id";
            query.sums = {{"FhslHj", "total(info.fhsl)"}, {"FhjeHj", "total(info.fhje)"},
                          {"FxjeHj", "total(info.fxje)"}};

            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) return EmptyRebateList(" ");
            NameFiller()
                .column("ypmc", "spdm", {NameSource::Products})
                .column("fkzh", "kmdm", {NameSource::MoneyAccounts})
                .decrypted("bz")
                .fill(result.rows);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = paging.answeredPage;
            reply["Rows"] = paging.answeredRows;
            reply["total"] = result.total;
            for (const auto& [key, value] : result.sums) reply[key] = value;
            return reply;
        });
    }

    // Deletes a rebate, head and line, unless box and lot numbers or
    // payments name it; deleting a goods rebate asks for the monthly costs to
    // be recomputed from its date.
    std::string Delete(const std::string& json) override {
        // A request that does not parse answers nothing; one without a
        // number the bad-input reply.
        const ActionFrame frame{.badInput = NoReply(), .failure = Reply(1, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            if (number.empty()) throw Refusal(2, msg::kBadInput);
            // Only a goods rebate moves stock.
            const bool goods = FindDocument(db(), Layout(), number).value_or(StoredHead{}).type == "103";
            DeleteWholeDocument(db(), Layout(), number, Reply(1, msg::kDeleteFailed),
                                goods ? CostRequest::FromDocumentDate : CostRequest::None, Reply(4, kLinked));
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0102",
    .title = "采购返利管理",
    .modelName = "TP0111",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0102_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
