// The purchase list: one row per purchase receipt, purchase return and
// payable opening entry (the view CGGL, or its documents' part alone while
// no opening entry is in the range), filtered by a date range and
// optionally by supplier, type and product, paged and sorted, with totals
// over every document the filters select (returns counted negative). From
// here the user deletes whole purchase documents.
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

// The totals of the list, each signed by the document's type.
const std::vector<std::string> kSums = {"nopay", "yifukuan", "a8", "youhui", "a2", "a4"};

// The documents this list deletes: receipts and returns, head and lines.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t02a01",
        .lineTable = "t02a02",
        .types = {"101", "102"},
        .documentReferences = {"t02a03", "t01a25"},
    };
    return layout;
}

// The reply of a list that selected nothing: every total 0.
Json EmptyPurchaseList(bool withPage) {
    Json reply = EmptyListReply();
    if (withPage) {
        reply["page"] = 0;
        reply["rows"] = 0;
    }
    reply["total"] = 0;
    for (const auto& key : kSums) reply[key] = 0;
    return reply;
}

class Tp0101_db : public TORVO_DbAccess_Custom {
    // Whether the filters select a payable opening entry. Most ranges hold
    // none: the list then reads the documents alone, whose rows SQLite
    // reads only as far as each statement needs (a union it reads whole).
    bool OpeningEntryListed(const Filters& filters) {
        DataSet found;
        if (db().ExeSQL(found, "SELECT 1 FROM PayableOpeningRows a" + filters.where() + " LIMIT 1", filters.params()) < 0)
            throw std::runtime_error("opening entries not read");
        return !found.isEmpty();
    }

public:
    std::string GetList(const std::string& json) override {
        Json badInput = Reply(2, msg::kBadInput);
        return RunAction(json, {.badInput = badInput, .failure = EmptyPurchaseList(true)}, [&](const Json& request) {
            PageRequest page = PageRequest::Read(request, "Rows");
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return EmptyPurchaseList(false);
            if (page.sortField == "id") page.sortField = "djbh";

            Filters filters;
            filters.dateRange("a.djdate", sdate, edate).equals("a.gysdm", request.S("gysdm"));
            if (const std::string type = request.S("djtypebh"); !type.empty()) {
                filters.equals("a.djtypebh", type);
            } else {
                filters.add("a.djtypebh IN ('101', '102', '003')");
            }
            filters.contains("a.a1", request.S("spdm"));

            ListQuery query;
            const bool openings = OpeningEntryListed(filters);
            // spmc carries the product list until the names replace it.
            query.inner = std::string("SELECT a.*, '' AS gysmc, a.a1 AS spmc FROM ") +
                          (openings ? "CGGL" : "PurchaseDocumentRows") + " a" + filters.where();
            // The documents' view reads the head row alone: a page's rows are
            // found by their keys, not among every document of the range.
            query.keysLead = !openings;
            query.params = filters.params();
            query.sortable = {"djbh", "djtypebh", "djdate", "gysdm", "spdm", "a1", "a2", "a4", "a7", "a8",
                              "yifukuan", "youhui", "nopay"};
            query.nameSort = {{"gysmc", "gysdm"}, {"spmc", "spdm"}};
            query.defaultSort = "djbh";
            query.tieBreaker = "id";
            query.rowKey = "id";  // order the keys alone, then read the page's rows
            query.countsByName = true;  // the table's indexes lead with each name's code
            // A page by date or number reads only the days or numbers it
            // reaches, counted beside the totals, not every document sorted.
            query.countsByValue = {{"djdate"}, {"djbh", true}};
            for (const auto& key : kSums)
                query.sums.emplace_back(key, "total(CASE WHEN info.djtypebh = '102' THEN -info." + key +
                                                 " ELSE info." + key + " END)");

            PagedResult result = RunPagedList(db(), query, page);
            NameFiller().codeList("spmc", NameSource::Products).decrypted("a9").fill(result.rows);
            if (result.total == 0) return EmptyPurchaseList(true);
            return PagedReply(*this, result, page, "rows", "total");
        });
    }

    // Deletes a whole receipt or return unless a payment or a box/lot link
    // names it.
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
    .className = "Tp0101",
    .title = "采购管理",
    .modelName = "Tp0101",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0101_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
