// The loss and overflow list: one row per loss (701), overflow (702) and
// gift (703) over a date range (the view SYGL), filtered by product,
// warehouse and type, paged and sorted, with the quantity and amount of
// every document the filters select, overflows counted positive and losses
// and gifts negative. From here the user deletes whole documents.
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

// The documents this list deletes: losses, overflows and gifts.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a12",
        .lineTable = "t03a13",
        .types = {"701", "702", "703"},
        .documentReferences = {"t01a25"},
    };
    return layout;
}

Json NothingListed() {
    Json reply = EmptyListReply();
    reply["total"] = 0;
    reply["sl"] = 0;
    reply["je"] = 0;
    return reply;
}

// A page number or size as the page sends it; 0 when it is missing or no
// whole number.
std::int64_t WholeNumber(const Json& request, std::string_view key) {
    std::int64_t n = 0;
    return parseInt64Text(request.S(key), n) ? n : 0;
}

// The first code of a "\"-terminated code list.
std::string FirstCode(const std::string& column) {
    return "CASE WHEN instr(ifnull(" + column + ", ''), '\\') > 0 THEN substr(" + column + ", 1, instr(" + column +
           ", '\\') - 1) ELSE ifnull(" + column + ", '') END";
}

class Tp0303_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.badInput = Reply(2, msg::kBadInput), .failure = NoRecordsReply(2, msg::kOperationFailed)},
                         [&](const Json& request) {
            PageRequest page;
            page.page = WholeNumber(request, "page");
            page.rows = WholeNumber(request, "Rows");
            page.sortField = request.S("sortfield");
            if (page.sortField == "undefined") page.sortField.clear();
            page.descending = request.S("orderby") == "desc";
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return NothingListed();
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            // A page that asks for no rows lists none.
            if (page.page < 1 || page.rows < 1 || page.page > (INT64_MAX / page.rows)) return NothingListed();

            Filters filters;
            filters.dateRange("a.djdate", sdate, edate).contains("a.a1", request.S("spdm")).equals("a.ckdm",
                                                                                                 request.S("ckdm"));
            if (const std::string type = request.S("djtypebh"); type == "701" || type == "702" || type == "703")
                filters.equals("a.djtypebh", type);

            ListQuery query;
            // spmc, khmc and zymc carry the code lists until the names
            // replace them; the first code of each orders the list by name.
            query.inner = "SELECT a.*, '' AS ckmc, a.a1 AS spmc, a.a2 AS khmc, a.a3 AS zymc, " + FirstCode("a.a1") +
                          " AS spdm1, " + FirstCode("a.a2") + " AS khdm1, " + FirstCode("a.a3") +
                          " AS zydm1 FROM SYGL a" + filters.where();
            query.params = filters.params();
            query.sortable = {"djbh", "djtypebh", "djdate", "ckdm", "zydm", "czydm", "a1", "a2", "a3", "sl", "je"};
            query.nameSort = {{"ckmc", "ckdm"}, {"spmc", "spdm1"}, {"khmc", "khdm1"}, {"zymc", "zydm1"}};
            query.defaultSort = "id";
            query.tieBreaker = "id";
            query.sums = {{"sl", "total(CASE WHEN info.djtypebh = '702' THEN info.sl ELSE 0 - info.sl END)"},
                          {"je", "total(CASE WHEN info.djtypebh = '702' THEN info.je ELSE 0 - info.je END)"}};
            query.rowKey = "id";

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return NothingListed();
            NameFiller()
                .codeList("spmc", NameSource::Products)
                .codeList("khmc", NameSource::Customers)
                .codeList("zymc", NameSource::Staff)
                .decrypted("a4")
                .fill(result.rows);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            reply["sl"] = formatNumber15(result.sums["sl"]);
            reply["je"] = formatNumber15(result.sums["je"]);
            return reply;
        });
    }

    // Deletes a whole loss, overflow or gift unless box and lot numbers are
    // linked to it.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = Reply(4, msg::kDeleteFailed)},
                         [&](const Json& request) {
            DeleteWholeDocument(db(), Layout(), request.S("djbh"), Reply(4, msg::kDeleteFailed),
                                CostRequest::FromDocumentDate);
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0303",
    .title = "报损报溢管理",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0303_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
