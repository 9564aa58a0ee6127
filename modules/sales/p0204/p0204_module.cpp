// The sales rebate list: the rebates granted to customers, goods rebates
// (type "103") and cash rebates ("104") kept in the sales tables t03a01 and
// t03a02, over a date range and optionally of one type, customer and
// product. The list pages by documents, in the order asked for, and shows
// every line of the documents of the page (a document without lines as one
// row with quantity and price 0); "total" counts the documents. No module
// writes these documents: they come with the book.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

constexpr char kListFailed[] = "取得失败";

// The columns of a rebate head a page may order by.
const std::vector<std::string> kHeadColumns = {"id",   "djbh", "djtypebh", "djdate", "khdm", "zydm", "czydm",
                                               "ckkhdm", "xslx", "spdm", "a1",     "a2",   "a3",   "a4",
                                               "a5",   "a6",   "sfkdate", "kmdm",  "a7",   "ysdw", "ysdh"};

// Page and size; either one below 1, missing or no whole number gives the
// first page of 20 documents (the size answered is 0 for one that is no
// number).
TextPaging ReadPage(const Json& request) {
    TextPaging paging = TextPaging::Read(request);
    // The direction as SQL reads it: "desc" in any case.
    paging.page.descending = SameText(request.S("orderby"), "desc");
    return paging;
}

// A type the page sends with its quotes ('103') or without.
std::string TypeOf(const Json& request) {
    std::string type = request.S("djtypebh");
    if (type.size() >= 2 && type.front() == '\'' && type.back() == '\'') type = type.substr(1, type.size() - 2);
    return type;
}

// Every line of the documents, with the head's values; bz the head's remark.
constexpr char kLines[] =
    "SELECT a.id, a.djdate, a.djbh, '' AS khmc, a.khdm, '' AS spmc, a.spdm, ifnull(b.a1, 0) AS fhsl, "
    "ifnull(b.a2, 0) AS fhdj, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS fhje, a.a3 AS fxje, '' AS fkzh, '' AS ckmc, "
    "a.ckkhdm, a.a7 AS bz FROM t03a01 a LEFT JOIN t03a02 b ON b.djbh = a.djbh WHERE a.id IN ";

class Tp0204_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.required = {"sdate", "edate"}, .failure = NoRecordsReply(1, kListFailed)},
                         [&](const Json& request) {
            const std::string sdate = request.S("sdate"), edate = request.S("edate");
            if (!DocumentDate(sdate) || !DocumentDate(edate)) throw MalformedRequest("no date range");
            const TextPaging paging = ReadPage(request);
            const PageRequest& page = paging.page;

            Filters filters;
            filters.add("a.djtypebh IN ('103', '104')")
                .equals("a.djtypebh", TypeOf(request))
                .dateRange("a.djdate", sdate, edate)
                .equals("a.khdm", request.S("khdm"))
                .equals("a.spdm", request.S("spdm"));

            // The page's documents in the order asked for, and their number.
            ListQuery query;
            query.inner = "SELECT a.id, a.djbh, a.djtypebh, a.djdate, a.khdm, a.zydm, a.czydm, a.ckkhdm, a.xslx, "
                          "a.spdm, a.a1, a.a2, a.a3, a.a4, a.a5, a.a6, a.sfkdate, a.kmdm, a.a7, a.ysdw, a.ysdh "
                          "FROM t03a01 a" +
                          filters.where();
            query.params = filters.params();
            query.sortable = kHeadColumns;
            query.nameSort = {{"khmc", "khdm"}, {"spmc", "spdm"}};
            query.defaultSort = "djdate";
            query.tieBreaker = "id";
            query.rowKey = "id";
            PagedResult documents = RunPagedList(db(), query, page);
            if (documents.rows.isEmpty()) return NoRecordsReply(0, " ");

            // Their lines, document by document in the page's order.
            std::map<std::int64_t, std::size_t> position;
            std::string in;
            SqlParams ids;
            for (documents.rows.first(); !documents.rows.eof(); documents.rows.next()) {
                const std::int64_t id = documents.rows.field("id").asInteger();
                position.emplace(id, position.size());
                in += in.empty() ? "?" : ",?";
                ids.emplace_back(id);
            }
            DataSet found;
            if (db().ExeSQL(found, std::string(kLines) + "(" + in + ") ORDER BY a.id, b.id", ids) < 0)
                throw std::runtime_error("cannot read the rebate lines");
            std::vector<std::pair<std::size_t, std::size_t>> order;  // (document's place, row)
            for (found.first(); !found.eof(); found.next())
                order.emplace_back(position.at(found.field("id").asInteger()), found.recNo());
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            DataSet lines;
            for (const auto& def : found.fieldDefs()) lines.addField(def.name, def.type, def.size);
            for (const auto& [place, r] : order) {
                std::vector<Cell> cells;
                for (int c = 0; c < found.fieldCount(); ++c) cells.push_back(found.cell(static_cast<int>(r), c));
                lines.appendRow(std::move(cells));
            }
            NameFiller()
                .column("ckmc", "ckkhdm", {NameSource::Warehouses})
                .decrypted("bz")
                .fill(lines);

            Json reply = Reply(0, "");
            reply["Records"] = DataSetToJsonForGrid(lines);
            reply["total"] = documents.total;
            reply["page"] = paging.answeredPage;
            reply["Rows"] = paging.answeredRows;
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp0204",
    .title = "销售返利管理",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp0204_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
