// The output invoice list: one row per output invoice (type "802") over a
// date range, filtered by invoicing unit, customer (a customer category
// takes every customer below it), invoice number and status, paged and
// sorted (names through the sort index), with the number of invoices and
// their total amount over every invoice the filters select. From here the
// user deletes whole invoices and sets an invoice's status; setting it back
// with "Flag" "0" also removes the invoice's returned-invoice record.
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/json.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

// The documents this list deletes: output invoices, head and lines.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t04a11",
        .lineTable = "t04a12",
        .types = {"802"},
    };
    return layout;
}

// The list's reply when nothing is listed.
Json NothingListed(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["page"] = 0;
    reply["rows"] = 0;
    reply["total"] = 0;
    reply["fpjehj"] = 0;
    return reply;
}

// Page and size of the request; either one missing or no whole number
// gives the first page of 20 rows.
PageRequest ReadPage(const Json& request) {
    PageRequest page;
    try {
        page = PageRequest::ReadOptional(request, "Rows", 20);
    } catch (const MalformedRequest&) {
        page = PageRequest{};
        page.sortField = request.S("sortfield");
        page.descending = request.S("orderby") == "desc";
    }
    // The page's default order is the invoices' date.
    if (page.sortField == "undefined" || page.sortField == "id") page.sortField.clear();
    return page;
}

// One row per invoice; the names are filled once the page is read.
constexpr char kInvoices[] =
    "SELECT a.id, a.djbh, a.djdate, a.fpbh, a.kpdwdm, '' AS kpdwmc, a.khdm, '' AS khmc, a.a1, a.zt FROM t04a11 a";

class Tp0402_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput), .failure = NothingListed(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("sdate").empty() || request.S("edate").empty()) return NothingListed(0, msg::kNoInfo);
            const PageRequest page = ReadPage(request);

            const Filters filters = GetWhereCondition(request);
            ListQuery query;
            query.inner = kInvoices + filters.where();
            query.params = filters.params();
            query.sortable = {"djbh", "djdate", "fpbh", "kpdwdm", "khdm", "a1", "zt"};
            query.nameSort = {{"kpdwmc", "kpdwdm"}, {"khmc", "khdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.sums = {{"fpjehj", "total(info.a1)"}};
            query.rowKey = "id";
            query.countsByName = true;  // the table's indexes lead with each name's code

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return NothingListed(0, " ");
            NameFiller().fill(result.rows);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["page"] = page.page;
            reply["Rows"] = page.rows;
            reply["total"] = result.total;
            reply["fpjehj"] = result.sums["fpjehj"];
            return reply;
        });
    }

    // Deletes a whole invoice, head and lines.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = Reply(1, msg::kDeleteFailed)},
                         [&](const Json& request) {
            DeleteWholeDocument(db(), Layout(), request.S("djbh"), Reply(1, msg::kDeleteFailed), CostRequest::None);
            return Reply(0, msg::kDeleted);
        });
    }

    // Sets the status of one invoice: "Flag" "2" to "1"; "1" back to "0";
    // "0" back to "0" and, in the same transaction, without its
    // returned-invoice record.
    std::string DoOthers(const std::string& json) override {
        const auto setStatus = [&](const std::string& status, bool dropReturned) {
            return [&, status, dropReturned](const Json& request) {
                const std::string number = request.S("djbh");
                if (!FindDocument(db(), Layout(), number)) throw Refusal(1, msg::kNotFound);
                SaveTransaction tx(db());
                tx.exec("UPDATE t04a11 SET zt = ? WHERE djbh = ?", SqlParams{status, number});
                if (dropReturned) tx.exec("DELETE FROM t04a14 WHERE djbh = ?", SqlParams{number});
                if (!tx.Commit()) throw std::runtime_error("the status change did not commit");
                return Reply(0, msg::kSaved);
            };
        };
        return RunOption(json, "Flag",
                         {{"0", setStatus("0", true)}, {"1", setStatus("0", false)}, {"2", setStatus("1", false)}},
                         {.failure = Reply(2, msg::kSaveFailed)});
    }

    // The invoice numbers of every output invoice for a selection box, in
    // entry order.
    std::string GetComboBoxData(const std::string&) override {
        return RunAction(ActionFrame{.failure = NoRecordsReply(1, kListFailed)}, [&] {
            DataSet numbers;
            const int found = db().ExeSQL(numbers, "SELECT fpbh AS dm, fpbh AS mc FROM t04a11 ORDER BY id");
            if (found < 0) throw std::runtime_error("cannot read the invoice numbers");
            Json reply = NoRecordsReply(0, " ");
            if (found > 0) reply["Records"] = EncodeDataSetToJson(numbers);
            return reply;
        });
    }

    // The filters of the list: the date range, and the invoicing unit,
    // customer, invoice number and status when given.
    static Filters GetWhereCondition(const Json& request) {
        const auto from = DocumentDate(request.S("sdate")), to = DocumentDate(request.S("edate"));
        if (!from || !to) throw MalformedRequest("no date range");
        Filters filters;
        filters.add("a.djdate IS NOT NULL")
            .add("a.djtypebh = '802'")
            .equals("a.kpdwdm", request.S("kpdwdm"))
            .customer("a.khdm", request.S("khdm"))
            .equals("a.fpbh", request.S("fpbh"))
            .equals("a.zt", request.S("zt"))
            .dateRange("a.djdate", *from, *to);
        return filters;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0402",
    .title = "发票——销项发票管理",
    .serves = {"GetList", "Delete", "DoOthers", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0402_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
