// The stock transfer list: one row per transfer between warehouses (601)
// and distribution transfer (602) over a date range, filtered by type,
// source, destination (a customer category takes every customer below it)
// and product, paged and sorted, with the number of documents and the sum of
// their quantities. From here the user deletes whole transfers.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// The documents this list deletes: transfers, head and lines.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a10",
        .lineTable = "t03a11",
        .types = {"601", "602"},
        .documentReferences = {"t01a25"},
    };
    return layout;
}

// The list's reply when the filters select no transfer.
Json NothingListed(std::string_view message) {
    Json reply = NoRecordsReply(0, message);
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    reply["fpjehj"] = 0;
    return reply;
}

// Page and size of the request; either one missing or no whole number
// gives the first page of 20 rows. A page or size below 1 selects no row.
PageRequest ReadPage(const Json& request) {
    PageRequest page;
    const auto asked = WholeNumberText(request, "page");
    const auto size = WholeNumberText(request, "Rows");
    if (asked && size) {
        page.page = *asked;
        page.rows = *size;
        std::int64_t last = 0;
        if (__builtin_mul_overflow(page.page, page.rows, &last)) throw MalformedRequest("page out of range");
    }
    page.sortField = request.S("sortfield");
    if (page.sortField == "undefined") page.sortField.clear();
    page.descending = request.S("orderby") == "desc";
    return page;
}

// One row per transfer; spmc carries the product list until the names
// replace it, a1 is the sum of the lines' quantities (0 without lines).
constexpr char kTransfers[] =
    "SELECT a.id, a.djdate, a.djbh, a.spdm, a.djtypebh AS yklxdm, a.outckdm, '' AS outckmc, "
    "CASE WHEN a.djtypebh = '601' THEN '移库' ELSE '配送移库' END AS yklxmc, a.inckkhdm, '' AS inckkhmc, "
    "a.a1 AS spdms, a.a1 AS spmc, (SELECT total(b.a1) FROM t03a11 b WHERE b.djbh = a.djbh) AS a1, a.a2 AS bz, "
    "a.zydm, '' AS zymc FROM t03a10 a";

class Tp0302_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.badInput = NoRecordsReply(2, msg::kBadInput), .failure = NothingListed(" ")},
                         [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return NothingListed(msg::kNoInfo);
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            const PageRequest page = ReadPage(request);
            if (page.page < 1 || page.rows < 1) return NothingListed(" ");

            Filters filters;
            filters.dateRange("a.djdate", sdate, edate)
                .add("a.djtypebh IN ('601', '602')")
                .equals("a.djtypebh", request.S("yklxdm"))
                .equals("a.outckdm", request.S("outckdm"))
                .customer("a.inckkhdm", request.S("inckkhdm"))
                .contains("a.a1", request.S("spdm"));

            ListQuery query;
            query.inner = kTransfers + filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "spdm", "yklxdm", "outckdm", "yklxmc", "inckkhdm", "spdms", "a1",
                              "zydm"};
            query.nameSort = {{"outckmc", "outckdm"}, {"inckkhmc", "inckkhdm"}, {"spmc", "spdm"}, {"zymc", "zydm"}};
            query.defaultSort = "id";
            query.tieBreaker = "id";
            query.sums = {{"yksl", "total(info.a1)"}};
            query.rowKey = "id";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return NothingListed(" ");
            NameFiller()
                .column("outckmc", "outckdm", {NameSource::Warehouses})
                .column("inckkhmc", "inckkhdm", {NameSource::Warehouses, NameSource::Customers})
                .codeList("spmc", NameSource::Products)
                .decrypted("bz")
                .fill(result.rows);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = page.page;
            reply["Rows"] = page.rows;
            reply["total"] = result.total;
            // The quantity as a whole number, a half going to the even one.
            reply["yksl"] = static_cast<std::int64_t>(std::nearbyint(result.sums["yksl"]));
            return reply;
        });
    }

    // Deletes a whole transfer unless box and lot numbers are linked to it.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.required = {"djbh"}, .failure = Reply(2, msg::kDeleteFailed)},
                         [&](const Json& request) {
            DeleteWholeDocument(db(), Layout(), request.S("djbh"), Reply(1, msg::kDeleteFailed),
                                CostRequest::FromDocumentDate);
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0302",
    .title = "移库单管理",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0302_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
