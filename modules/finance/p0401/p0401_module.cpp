// The input invoice list: one row per input invoice (type "801") over a
// date range, filtered by supplier, invoice number and status, paged and
// sorted (names through the sort index), with the number of invoices and
// their total amount over every invoice the filters select. From here the
// user deletes whole invoices and sets an invoice's status, which cancels
// its deduction or its returned-invoice record with it.
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/ascii_case.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

// The documents this list deletes: input invoices, head and lines.
const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t04a01",
        .lineTable = "t04a02",
        .types = {"801"},
    };
    return layout;
}

// The list's reply when nothing is listed: no rows, count and sum 0.
Json NothingListed(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = 0;
    reply["je"] = 0;
    return reply;
}

// One row per invoice; the names are filled once the page is read.
constexpr char kInvoices[] =
    "SELECT a.id, a.djdate, a.djbh, a.fpbh, a.gysdm, a.fprq, a.kpdwdm, a.a1, a.zt, '' AS gysmc, '' AS kpdwmc "
    "FROM t04a01 a";

class Tp0401_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = NothingListed(1, kListFailed)}, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return NothingListed(0, msg::kNoInfo);
            const auto from = DocumentDate(sdate), to = DocumentDate(edate);
            if (!from || !to) throw MalformedRequest("no date range");
            PageRequest page = PageRequest::Read(request, "Rows");
            if (page.sortField == "undefined") page.sortField.clear();
            page.descending = SameText(request.S("orderby"), "desc");

            Filters filters;
            filters.dateRange("a.djdate", *from, *to)
                .add("a.djtypebh = '801'")
                .equals("a.gysdm", request.S("gysdm"))
                .equals("a.fpbh", request.S("fpbh"))
                .equals("a.zt", request.S("zt"));

            ListQuery query;
            query.inner = kInvoices + filters.where();
            query.params = filters.params();
            query.sortable = {"djdate", "djbh", "fpbh", "gysdm", "fprq", "kpdwdm", "a1", "zt"};
            query.nameSort = {{"gysmc", "gysdm"}, {"kpdwmc", "kpdwdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.sums = {{"je", "total(info.a1)"}};
            query.rowKey = "id";
            query.countsByName = true;  // the table's indexes lead with each name's code

            PagedResult result = RunPagedList(db(), query, page);
            if (result.total == 0) return NothingListed(0, msg::kNoInfo);
            NameFiller().fill(result.rows);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            reply["je"] = formatNumber15(result.sums["je"]);
            return reply;
        });
    }

    // Deletes a whole invoice, head and lines.
    std::string Delete(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = Reply(4, msg::kDeleteFailed)},
                         [&](const Json& request) {
            DeleteWholeDocument(db(), Layout(), request.S("djbh"), Reply(1, msg::kDeleteFailed), CostRequest::None);
            return Reply(0, msg::kDeleted);
        });
    }

    // Sets the status of one invoice ("zt" as sent) and, in the same
    // transaction, removes what the status replaces: its deduction when
    // "bz" is "1", otherwise its returned-invoice record.
    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = Reply(2, msg::kAddFailed)},
                         [&](const Json& request) {
            const std::string number = request.S("djbh");
            if (!FindDocument(db(), Layout(), number)) throw Refusal(1, msg::kNotFound);
            SaveTransaction tx(db());
            tx.exec("UPDATE t04a01 SET zt = ? WHERE djbh = ?", SqlParams{request.S("zt"), number});
            if (request.S("bz") == "1") {
                tx.exec("DELETE FROM t04a03 WHERE djbh = ?", SqlParams{number});
            } else {
                tx.exec("DELETE FROM t04a04 WHERE djbh = ?", SqlParams{number});
            }
            if (!tx.Commit()) throw std::runtime_error("the status change did not commit");
            return Reply(0, msg::kAdded);
        });
    }

    // The invoice numbers of every input invoice for a selection box, in
    // entry order.
    std::string GetComboBoxData(const std::string&) override {
        return RunAction(ActionFrame{.failure = NoRecordsReply(1, kListFailed)}, [&] {
            DataSet numbers;
            const int found = db().ExeSQL(numbers, "SELECT fpbh AS dm, fpbh AS mc, fpbh FROM t04a01 ORDER BY id");
            if (found < 0) throw std::runtime_error("cannot read the invoice numbers");
            if (found == 0) return EmptyListReply();
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(numbers);
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0401",
    .title = "进项发票管理",
    .serves = {"GetList", "Delete", "DoOthers", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp0401_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
