// The sales list: one row per terminal sale (201), distribution sale (202)
// and sales return (203) with at least one line, over a date range,
// filtered by customer (a customer category takes every customer below it),
// type, a product on the document and the salesman of a line; paged and
// sorted, with what has been received on each document and what is still
// open, and sums over every document the filters select (returns counted
// negative). From here the user deletes whole sales documents and returns.
//
// A sale's received amount and discount are the sums of the receipt
// allocations that settle it (t03a05, by document number), each counted
// once whatever the number of its lines; a return's received amount is its
// refund.
#include <cmath>
#include <string>
#include <vector>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

// The documents this list deletes: sales and returns, head and lines,
// unless a receipt settles them or box and lot numbers are linked to them.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a01",
        .lineTable = "t03a02",
        .types = {"201", "202", "203"},
        .lineReferencedBy = {{"t03a05", "xsmxguid"}, {"t01a25", "mxguid"}},
        .documentReferencedBy = {{"t03a05", "xsdjbh"}, {"t01a25", "djbh"}},
    };
    return layout;
}

// The list's sums: reply key and the column they add, returns negative.
const std::vector<std::pair<std::string, std::string>> kSums = {
    {"zsl", "a2"}, {"zje", "a3"}, {"zysk", "ysk"}, {"zyh", "yh"}, {"zwsk", "wsk"}, {"ykfpzje", "a5"}};

// The reply when nothing is listed (or the request is unusable): every
// paging key and sum 0, "rows" in lower case.
Json NothingListed(int code, std::string_view message, bool records) {
    Json reply = records ? NoRecordsReply(code, message) : Reply(code, message);
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    for (const auto& [key, column] : kSums) reply[key] = 0;
    return reply;
}

// One row per document. ysk is what was received (a return: its refund),
// yh the discount granted, wsk what is still open; a5 the invoiced amount,
// shown only on a document with an invoiced line; spmc carries the product
// list until the names replace it, sortspdm the first line's product the
// name order follows. A document's sums of its receipt allocations, and
// whether it has a line, are read from sales_head_sums by the head's row id
// (every head has a row, kept by the triggers of the head, its lines and
// the allocations), not searched by document number for each row the
// count, the sums and the page's order read.
constexpr char kDocuments[] =
    "SELECT d.* FROM ("
    "SELECT a.id, a.djdate, a.djbh, a.djtypebh, a.khdm, '' AS khmc, "
    "CASE a.djtypebh WHEN '203' THEN '销售退货' WHEN '202' THEN '配送销售' ELSE '终端销售' END AS xslx, "
    "'' AS spdm, a.spdm AS sortspdm, a.a1, a.a1 AS spmc, ifnull(a.a2, 0) AS a2, ifnull(a.a3, 0) AS a3, "
    "ifnull(a.a3, 0) / CASE WHEN ifnull(a.a2, 0) = 0 THEN 1 ELSE a.a2 END AS dj, "
    "CASE WHEN a.djtypebh = '203' THEN ifnull(a.a6, 0) ELSE ifnull(x.received, 0.0) END AS ysk, "
    "ifnull(x.discount, 0.0) AS yh, "
    "a.a4, CASE WHEN a.a4 THEN a.a5 ELSE '' END AS a5, a.a7, a.zydm, '' AS zymc, "
    "ifnull(a.a3, 0) - CASE WHEN a.djtypebh = '203' THEN ifnull(a.a6, 0) "
    "ELSE ifnull(x.received, 0.0) + ifnull(x.discount, 0.0) END AS wsk "
    "FROM t03a01 a LEFT JOIN sales_head_sums x ON x.id = a.id";

class Tp0201_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NothingListed(2, msg::kBadInput, false),
                                .failure = NothingListed(1, kListFailed, true)};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("page").empty() || request.S("Rows").empty()) throw BadRequest("no page");
            PageRequest page = PageRequest::Read(request, "Rows");
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return NothingListed(0, msg::kNoInfo, true);
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            if (page.sortField == "id") page.sortField.clear();

            Filters filters;
            filters.dateRange("a.djdate", sdate, edate)
                .add("a.djtypebh IN ('201', '202', '203')")
                .add("x.lined = 1")
                .customer("a.khdm", request.S("khdm"))
                .contains("a.a1", request.S("spdm"))
                .equals("a.djtypebh", request.S("djtypebh"));
            // The salesman of a line; "-1" a line without one. A document's
            // lines are found by its number: "+" keeps SQLite from reading
            // every line of the salesman for each document instead.
            if (const std::string zydm = request.S("zydm"); zydm == "-1") {
                filters.add("EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = a.djbh AND ifnull(l.zydm, '') = '')");
            } else if (!zydm.empty()) {
                filters.add("EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = a.djbh AND +l.zydm = ?)", {zydm});
            }

            ListQuery query;
            query.inner = std::string(kDocuments) + filters.where() + ") d";
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "djtypebh", "xslx", "a1", "a2", "a3", "dj", "ysk", "yh", "wsk", "a4",
                              "a5", "zydm", "khdm"};
            query.nameSort = {{"khmc", "khdm"}, {"spmc", "sortspdm"}, {"zymc", "zydm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.rowKey = "id";
            query.keysLead = true;
            // A page by customer is placed along the sort index, and one by
            // date or number by those values, from the rows each counts with
            // the list's count: only the rows of the page's stretch are
            // ordered, not the whole range.
            query.countsByName = true;
            query.countsByValue = {{"djdate"}, {"djbh", true}};
            for (const auto& [key, column] : kSums)
                query.sums.emplace_back(key, "total(CASE WHEN info.djtypebh = '203' THEN -info." + column +
                                                 " ELSE info." + column + " END)");

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return NothingListed(0, msg::kNoInfo, true);
            if (result.rows.hasField("sortspdm")) result.rows.removeField("sortspdm");
            NameFiller().codeList("spmc", NameSource::Products).decrypted("a7").fill(result.rows);

            Json reply = result.rows.isEmpty() ? EmptyListReply() : Reply(0, msg::kGot);
            if (!result.rows.isEmpty()) reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = page.page;
            reply["Rows"] = static_cast<std::int64_t>(result.rows.recordCount());
            reply["total"] = result.total;
            for (const auto& [key, column] : kSums) reply[key] = result.sums[key];
            reply["zsl"] = static_cast<std::int64_t>(std::llround(result.sums["zsl"]));
            return reply;
        });
    }

    // Deletes a whole sale or return unless a receipt settles it or box and
    // lot numbers are linked to it; the document's rules and the monthly
    // costs follow.
    std::string Delete(const std::string& json) override {
        if (USERINFO.Code.empty()) return ReplyText(2, msg::kLoginFirst);
        return RunAction(json, {.required = {"djbh"}, .failure = Reply(2, msg::kDeleteFailed)},
                         [&](const Json& request) {
            const std::string number = request.S("djbh");
            const StoredHead stored = DeleteWholeDocument(db(), Layout(), number, Reply(2, msg::kDeleteFailed),
                                                          CostRequest::FromDocumentDate);
            ExeYTByDJ(number, stored.type, true);
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0201",
    .title = "销售管理模块",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0201_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
