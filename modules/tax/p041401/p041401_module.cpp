// The tax ledger of the invoicing units over a date range: an opening row
// "期初" with the tax still to pay before the range, then one row per tax
// movement of the range (view ReceiptInvoice0414: output invoices, input
// tax deducted, tax paid) in date order, each with the balance of tax still
// to pay after it, one page at a time, with the range's sums. Optionally
// for one unit. The module only reads.
//
// The balance of a page's first row carries everything before it: the rows
// of earlier pages are walked for it and for the sums, but only the page's
// rows are copied and decrypted.
#include <cstdint>
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "common/dataset.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kStatementFailed[] = "SQL语句执行失败！";

// The amount columns of a ledger row, which the reply also sums.
constexpr const char* kAmounts[] = {"fpje", "xxsj", "jxdk", "sjtz", "yjsj"};

// A reply with zero sums and no row count.
Json Zeros(int code, std::string_view message) {
    Json reply = Reply(code, message);
    for (const char* key : kAmounts) reply[key] = 0;
    reply["total"] = 0;
    return reply;
}

Json NothingToShow() {
    Json reply = Zeros(0, msg::kNoInfo);
    reply["Records"] = "{}";
    return reply;
}

// "page" or "Rows": a JSON number or a text holding a whole number; missing
// or empty reads 0. Anything else fails the request with its own message.
std::int64_t WholeNumber(const Json& request, std::string_view key) {
    const Json* value = request.find(key);
    if (!value || value->isNull()) return 0;
    if (value->isNumber()) return value->asInt();
    const std::string text = value->asText();
    std::int64_t n = 0;
    if (text.empty()) return 0;
    if (!parseInt64Text(text, n)) throw Refusal(Zeros(2, "'" + text + "' is not a valid integer value"));
    return n;
}

std::string DateFrom(const Json& request, std::string_view key) {
    const std::string text = request.S(key);
    const auto date = DocumentDate(text);
    if (!date) throw Refusal(Zeros(2, "'" + text + "' is not a valid date"));
    return *date;
}

// The opening row (part 0): the sum of qcsj before the range, each kind of
// movement (the views ReceiptInvoice0414 is made of) summed apart, reading
// only its amounts. ?1 is the range's first day, ?3 the unit when `unit` is
// set.
std::string OpeningSql(bool unit) {
    std::string kinds;
    for (const char* kind : {"TaxOutputRows", "TaxDatedDeductionRows", "TaxUndatedDeductionRows", "TaxPaymentRows"})
        kinds += std::string(kinds.empty() ? "" : " UNION ALL ") + "SELECT total(qcsj) AS qcsj FROM " + kind +
                 " WHERE djdate < ?1" + (unit ? " AND kpdwdm = ?3" : "");
    return "SELECT 0 AS part, '' AS djdate, '' AS djtypebh, '期初' AS djname, '' AS fpbh, 0.0 AS fpje, "
           "0.0 AS xxsj, 0.0 AS jxdk, 0.0 AS sjtz, 0.0 AS yjsj, total(qcsj) AS wjsj, '' AS bz, '' AS djbh FROM (" +
           kinds + ")";
}

// The movements of the range (part 1) grouped by date, type, number,
// invoice, name and remark, in that order (the keys after date and type
// make the order total, so that pages neither lose nor repeat rows; grouped
// in the order listed, the rows are sorted once: the order names the view's
// own name column, as the grouping does, not the name shown). ?1 and ?2 are
// the range, ?3 the unit when `unit` is set.
std::string MovementsSql(bool unit) {
    return "SELECT 1 AS part, djdate, djtypebh, CASE WHEN djtypebh = '801' THEN '进项抵扣' ELSE djname END AS djname, "
           "fpbh, total(fpje) AS fpje, total(xxsj) AS xxsj, total(dkje) AS jxdk, total(tzsj) AS sjtz, "
           "total(yjsj) AS yjsj, 0.0 AS wjsj, bz, djbh "
           "FROM ReceiptInvoice0414 WHERE djdate >= ?1 AND djdate <= ?2" +
           std::string(unit ? " AND kpdwdm = ?3" : "") +
           " GROUP BY djdate, djtypebh, djbh, fpbh, djname, bz "
           "ORDER BY djdate, djtypebh, djbh, fpbh, ReceiptInvoice0414.djname, bz";
}

class Tp041401_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Zeros(2, msg::kBadInput), .failure = Zeros(2, kStatementFailed)};
        return RunAction(json, frame, [&](const Json& request) {
            if (request.S("sdate").empty() || request.S("edate").empty()) return NothingToShow();
            const std::string from = DateFrom(request, "sdate"), to = DateFrom(request, "edate");
            if (to < from) return NothingToShow();
            const std::int64_t page = WholeNumber(request, "page"), size = WholeNumber(request, "Rows");
            const std::string kpdwdm = request.S("kpdwdm");

            const bool unit = !kpdwdm.empty();
            const SqlParams params = unit ? SqlParams{from, to, kpdwdm} : SqlParams{from, to};
            DataSet opening, movements;
            if (db().ExeSQL(opening, OpeningSql(unit), unit ? params : SqlParams{from}) < 0 ||
                db().ExeSQL(movements, MovementsSql(unit), params) < 0)
                throw std::runtime_error("ledger statement failed");

            DataSet shown;
            for (const char* name : {"djdate", "djtypebh", "djname", "fpbh"}) shown.addField(name, FieldType::String);
            for (const char* name : kAmounts) shown.addField(name, FieldType::Float);
            shown.addField("wjsj", FieldType::Float);
            for (const char* name : {"bz", "djbh"}) shown.addField(name, FieldType::String);
            shown.addField("id", FieldType::Integer);

            // Positions first..last (0 the opening row) make the page.
            const bool paged = size > 0 && page > 0 && page <= INT64_MAX / size;
            const std::int64_t first = paged ? (page - 1) * size : 0, last = paged ? page * size - 1 : -1;
            ExactSum sums[std::size(kAmounts)];
            ExactSum balance;
            std::int64_t position = 0;
            for (DataSet* rows : {&opening, &movements}) {
                DataSet& ledger = *rows;
                for (ledger.first(); !ledger.eof(); ledger.next(), ++position) {
                    double amounts[std::size(kAmounts)];
                    for (std::size_t i = 0; i < std::size(kAmounts); ++i) {
                        amounts[i] = ledger.field(kAmounts[i]).asFloat();
                        sums[i].add(amounts[i]);
                    }
                    if (ledger.field("part").asInteger() == 0) {
                        balance = ExactSum();
                        balance.add(ledger.field("wjsj").asFloat());
                    } else {
                        balance.add(amounts[1]);   // output tax
                        balance.add(amounts[3]);   // adjustment
                        balance.add(-amounts[2]);  // deducted
                        balance.add(-amounts[4]);  // paid
                    }
                    if (position < first || position > last) continue;
                    shown.appendRow({ledger.field("djdate").value(), ledger.field("djtypebh").value(),
                                     ledger.field("djname").value(), ledger.field("fpbh").value(), Cell{amounts[0]},
                                     Cell{amounts[1]}, Cell{amounts[2]}, Cell{amounts[3]}, Cell{amounts[4]},
                                     Cell{balance.value()}, ledger.field("bz").value(), ledger.field("djbh").value(),
                                     Cell{position}});
                }
            }
            NameFiller().decrypted("bz").fill(shown);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(shown);
            for (std::size_t i = 0; i < std::size(kAmounts); ++i) reply[kAmounts[i]] = sums[i].value();
            reply["total"] = static_cast<std::int64_t>(opening.recordCount() + movements.recordCount());
            return reply;
        });
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp041401",
    .title = "往来税金核算-往来明细",
    .serves = {"GetList"},
    .makeDataAccess = [] { return std::make_unique<Tp041401_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
