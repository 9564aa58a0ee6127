// The receipt list: the receipts of a date range page by page, read through
// the views HKGL (one row per receipt with its total discount yh and total
// received je) and the products each receipt allocates to (the allocation
// lines with their items' products, of which HKGLSP is made),
// filtered by customer (a customer category takes every customer below
// it), salesman ("-1": receipts naming none) and product, with the count
// and the sums of discount and received over exactly the receipts the
// filters select. A receipt is listed only when it allocates to an item
// that exists. From here a receipt is deleted with its lines and shares,
// and the commission derived from it goes with it.
#include <stdexcept>
#include <string>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/receivables/receipts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";
// The salesmen shown for a receipt that names none.
constexpr char kOtherSalesmen[] = "其他销售员";

Json NothingListed(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = 0;
    reply["yh"] = 0;
    reply["je"] = 0;
    return reply;
}

// The receipts of the list. firstzy is the first salesman of the receipt's
// list, by whose sort position "zymc" orders (a receipt naming none has
// none).
constexpr char kReceipts[] =
    "SELECT a.id, a.djbh, a.djdate, a.khdm, a.kmdm, a.a2, a.yh, a.je, '' AS khmc, '' AS kmmc, '' AS zymc, "
    "CASE WHEN instr(ifnull(a.a2, ''), '\\') > 0 THEN substr(a.a2, 1, instr(a.a2, '\\') - 1) "
    "ELSE ifnull(a.a2, '') END AS firstzy "
    "FROM HKGL a";

// The receipts that allocate to no existing item, which the list leaves
// out: each head keeps the number of its lines whose item exists (among
// the sales lines, the receivable adjustments or the receivable openings),
// and the receipts where it is 0 are in an index of their own, nearly
// always empty, read once per statement.
constexpr char kAllocatesToAnItem[] = "a.id NOT IN (SELECT z.id FROM t03a04 z WHERE z.items = 0)";

class Tp0203_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(2, msg::kBadInput), .failure = NothingListed(1, kListFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (sdate.empty() || edate.empty()) return NothingListed(0, msg::kNoInfo);
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            PageRequest page = PageRequest::Read(request, "Rows");
            // The account's name orders as its code.
            if (page.sortField == "kmmc") page.sortField = "kmdm";

            Filters filters;
            filters.dateRange("a.djdate", sdate, edate).customer("a.khdm", request.S("khdm"));
            if (const std::string zydm = request.S("zydm"); zydm == "-1")
                filters.add("a.a2 IS NULL");
            else if (!zydm.empty())
                filters.add("instr(upper('\\' || a.a2 || '\\'), upper('\\' || ? || '\\')) > 0", {zydm});
            // Receipts with a product row (of that product), which allocate
            // to an item: asked of the lines HKGLSP is made from, receipt by
            // receipt, rather than of every receipt's distinct products at
            // once.
            if (const std::string spdm = request.S("spdm"); !spdm.empty())
                filters.add("EXISTS (SELECT 1 FROM ReceiptLineProducts b WHERE b.djbh = a.djbh AND b.spdm = ?)",
                            {spdm});
            else
                filters.add(kAllocatesToAnItem);

            ListQuery query;
            query.inner = std::string(kReceipts) + filters.where();
            query.params = filters.params();
            query.sortable = {"id", "djbh", "djdate", "khdm", "kmdm", "a2", "yh", "je"};
            query.nameSort = {{"khmc", "khdm"}, {"zymc", "firstzy"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "djbh";
            // The page is ordered over the receipts' keys; only its own rows
            // are read whole.
            query.rowKey = "id";
            query.countsByName = true;  // the table's indexes lead with each name's code
            query.sums = {{"yh", "total(info.yh)"}, {"je", "total(info.je)"}};

            PagedResult result = RunPagedList(db(), query, page);
            if (result.rows.isEmpty()) {
                Json reply = NothingListed(0, msg::kNoInfo);
                reply["total"] = result.total;
                reply["yh"] = result.sums["yh"];
                reply["je"] = result.sums["je"];
                return reply;
            }
            result.rows.removeField("firstzy");
            NameFiller().skip("zymc").fill(result.rows);
            const NameDicPtr staff = NameDictionary(NameSource::Staff);
            for (result.rows.first(); !result.rows.eof(); result.rows.next()) {
                const std::string salesmen = result.rows.field("a2").asString();
                result.rows.edit();
                result.rows.field("zymc").setString(salesmen.empty() ? std::string(kOtherSalesmen)
                                                                     : NamesOfCodeList(salesmen, *staff));
                result.rows.post();
            }
            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(result.rows);
            reply["total"] = result.total;
            // The sums as texts, as the page shows them.
            reply["yh"] = formatNumber15(result.sums["yh"]);
            reply["je"] = formatNumber15(result.sums["je"]);
            return reply;
        });
    }

    // Deletes a receipt, its allocation lines and their shares in one
    // transaction; then the commission documents derived from it.
    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .badInput = NoReply(), .logBadInput = false,
                                .failure = Reply(4, msg::kDeleteFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            if (!FindDocument(db(), receipts::Layout(), number)) throw Refusal(4, msg::kNotFound);
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t03a06 WHERE djbh = ?", {number});
            tx.exec("DELETE FROM t03a05 WHERE djbh = ?", {number});
            tx.exec("DELETE FROM t03a04 WHERE djbh = ?", {number});
            if (!tx.Commit()) throw std::runtime_error("the receipt was not deleted");
            ExeYTByDJ(number, receipts::kReceiptType, true);
            return Reply(0, msg::kDeleted);
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0203",
    .title = "收款管理",
    .serves = {"GetList", "Delete"},
    .makeDataAccess = [] { return std::make_unique<Tp0203_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
