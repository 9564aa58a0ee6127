// The accounting voucher (type "904"): a dated set of debit and credit
// postings on accounts of the chart. Head t05a08 with the total of the
// debits, one t05a09 row per posting; the voucher list lists and deletes
// them. A voucher is stored as entered: nothing checks that debits equal
// credits or that a posting has one side only. The remark is plain text.
//
// The head's total is always the sum of the stored lines' debits, and the
// operator on the head is the one logged in.
#include <string>

#include "base/kit/account_tree.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/finance_documents/common/finance_layouts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using finance::AccountingVoucherLayout;

// A posting as stored: a side the page leaves out or empty is 0.
Json Posting(const Json& line) {
    if (!line.isObject()) throw BadRequest("a posting is no object");
    Json posting = line;
    for (const char* side : {"jfje", "dfje"})
        if (line.S(side).empty()) posting.set(side, "0");
    return posting;
}

// The request's postings: a non-empty "Records" array, else bad input.
const std::vector<Json>& PostingsOf(const Json& request) {
    const auto* lines = LinesOf(request);
    if (!lines || lines->empty()) throw MalformedRequest("a voucher without postings");
    return *lines;
}

// The voucher's postings in entry order, the head's values on each.
constexpr char kVoucher[] =
    "SELECT b.djdate, a.mxguid, a.kmdm, '' AS kmmc, a.a1 AS jfje, a.a2 AS dfje, '' AS cz, b.czydm, '' AS czymc, "
    "b.a2 AS bz, '2' AS flag FROM t05a09 a JOIN t05a08 b ON b.djbh = a.djbh "
    "WHERE a.djbh = ? AND b.djtypebh = '904' ORDER BY a.id";

// The accounts a posting may use: enabled accounts of classes 1, 2 and 5
// outside cash-like and payable branches the other documents keep (1002,
// 1003, 1004, 1005 and below, 2, 2001 to 2003 and below, 2004, 5002); the
// class-2 root when it has more than four children, and 1002 when it has
// children.
constexpr char kPostingAccounts[] =
    "((bh LIKE '1%' OR bh LIKE '2%' OR bh LIKE '5%') AND bh NOT LIKE '1005%' "
    "AND bh NOT IN ('1004', '1003', '1005', '5002', '2001', '2002', '2003', '2004', '2', '1002') "
    "AND bh NOT LIKE '2003%' AND bh NOT LIKE '2001%' AND bh NOT LIKE '2002%' AND zt = 1) "
    "OR (bh = '2' AND isLeaf > 4) OR (bh = '1002' AND isLeaf > 0)";

class Tp050401_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const auto& lines = PostingsOf(request);
            if (request.S("djdate").empty()) throw MalformedRequest("a voucher without its date");
            const std::string date = RequiredDate(request, "djdate");
            DocumentSave save(db(), AccountingVoucherLayout());
            const std::string number = save.NewNumber(finance::kAccountingVoucher, date);
            for (const Json& line : lines) save.InsertLine(number, Posting(line));
            RowValues values;
            values.set("djtypebh", finance::kAccountingVoucher).set("djdate", date).set("czydm", USERINFO.Code);
            save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit();
            return NoRecordsReply(0, msg::kAdded);
        });
    }

    // Postings by their flag ("1" new, "2" changed, "3" deleted; any other
    // flag fails the edit); the remark and operator change, the date and
    // number stay.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                                .failure = NoRecordsReply(2, msg::kBadInput), .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const auto& lines = PostingsOf(request);
            const std::string number = request.S("djbh");
            if (number.empty()) throw MalformedRequest("an edit without its voucher");
            std::vector<Json> postings;
            for (const Json& line : lines) postings.push_back(line.S("flag") == "3" ? line : Posting(line));
            RowValues values;
            values.set("czydm", USERINFO.Code);
            EditDocument(db(), AccountingVoucherLayout(), number, request, postings, values,
                         NoRecordsReply(1, msg::kNotFound));
            return NoRecordsReply(0, msg::kEdited);
        });
    }

    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .badInput = NoRecordsReply(2, "格式错误"),
                                .failure = NoRecordsReply(1, " ")};
        return RunAction(json, frame, [&](const Json& request) {
            DataSet rows;
            if (db().ExeSQL(rows, kVoucher, SqlParams{request.S("djbh")}) < 0)
                throw std::runtime_error("cannot read the voucher");
            if (rows.isEmpty()) return NoRecordsReply(1, " ");
            NameFiller().column("kmmc", "kmdm", {NameSource::AccountFullNames}).fill(rows);
            Json reply = Reply(0, "");
            for (const char* key : {"djdate", "czydm", "czymc", "bz"}) reply[key] = rows.field(key).asString();
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // The accounts a posting may use, as a tree of the leaves and the
    // accounts above them; an empty answer when there are none.
    std::string GetComboBoxData(const std::string&) override {
        return RunTextAction("{}", {.failure = NoRecordsReply(2, "")}, [&](const Json&) {
            return AccountTreeReply(db(), kPostingAccounts, {}, true, "kmmc").value_or(std::string());
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050401",
    .title = "录入凭证",
    .description = "",
    .serves = {"Add", "Edit", "GetList", "GetComboBoxData"},
    .makeDataAccess = [] { return std::make_unique<Tp050401_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
