// The tax ledger of the invoicing units over a date range: an opening row
// "期初" with the tax still to pay before the range, then one row per tax
// movement of the range (view ReceiptInvoice0414: output invoices, input
// tax deducted, tax paid) in date order, each with the balance of tax still
// to pay after it, one page at a time, with the range's sums. Optionally
// for one unit. The module writes nothing but the stored monthly tax
// totals it brings up to date.
//
// The balance of a page's first row carries everything before it: the rows
// of earlier pages are walked for it and for the sums, but only the page's
// rows are copied and decrypted.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "base/book/month_totals.h"
#include "base/book/stored_reads.h"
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
#include "data/row_values.h"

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

// The kinds of movement ReceiptInvoice0414 is made of, each a view of its
// own, so that a sum over a range reads only that kind's amounts.
constexpr const char* kKinds[] = {"TaxOutputRows", "TaxDatedDeductionRows", "TaxUndatedDeductionRows",
                                  "TaxPaymentRows"};

// The tax still to pay before the range (the opening row's balance), from
// every earlier movement: each kind of movement summed apart. ?1 is the
// range's first day, ?3 the unit when `unit` is set.
std::string OpeningSql(bool unit) {
    std::string kinds;
    for (const char* kind : kKinds)
        kinds += std::string(kinds.empty() ? "" : " UNION ALL ") + "SELECT total(qcsj) AS qcsj FROM " + kind +
                 " WHERE djdate < ?1" + (unit ? " AND kpdwdm = ?3" : "");
    return "SELECT total(qcsj) FROM (" + kinds + ")";
}

// The same from the stored monthly totals (tax_month_totals, each stored
// sum added with what it leaves out) for the months before the range's
// month, and from the movements for the days of that month before the
// range: ?1 the range's first day, ?2 its month, ?3 the unit when `unit` is
// set. The unit of a day's movement is compared as an expression, so that
// the days are found by their date rather than by walking the unit's rows.
std::string OpeningFromTotalsSql(bool unit, bool days) {
    const std::string ofUnit = unit ? " AND kpdwdm = ?3" : "";
    std::string sql = "SELECT total(v) FROM (" + StoredMonthSums("tax_month_totals", " WHERE months < ?2" + ofUnit);
    if (days)
        for (const char* kind : kKinds)
            sql += std::string(" UNION ALL SELECT qcsj FROM ") + kind + " WHERE djdate >= ?2 || '-01' AND djdate < ?1" +
                   (unit ? " AND +kpdwdm = ?3" : "");
    return sql + ")";
}

// The movements of the range grouped by date, type, number, invoice, name
// and remark, in that order (the keys after date and type make the order
// total, so that pages neither lose nor repeat rows; grouped in the order
// listed, the rows are sorted once: the order names the view's own name
// column, as the grouping does, not the name shown). ?1 and ?2 are the
// range, ?3 the unit when `unit` is set. Columns: 0 djdate, 1 djtypebh,
// 2 djname, 3 fpbh, 4 to 8 the amounts (kAmounts), 9 bz, 10 djbh.
std::string MovementsSql(bool unit) {
    return "SELECT djdate, djtypebh, CASE WHEN djtypebh = '801' THEN '进项抵扣' ELSE djname END AS djname, "
           "fpbh, total(fpje), total(xxsj), total(dkje), total(tzsj), total(yjsj), bz, djbh "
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
            const double opening = Opening(from, unit, kpdwdm);

            DataSet shown;
            for (const char* name : {"djdate", "djtypebh", "djname", "fpbh"}) shown.addField(name, FieldType::String);
            for (const char* name : kAmounts) shown.addField(name, FieldType::Float);
            shown.addField("wjsj", FieldType::Float);
            for (const char* name : {"bz", "djbh"}) shown.addField(name, FieldType::String);
            shown.addField("id", FieldType::Integer);

            // Positions first..last (0 the opening row) make the page; every
            // row before the page is walked for the balance and the sums.
            const bool paged = size > 0 && page > 0 && page <= INT64_MAX / size;
            const std::int64_t first = paged ? (page - 1) * size : 0, last = paged ? page * size - 1 : -1;
            ExactSum sums[std::size(kAmounts)];
            ExactSum balance;
            balance.add(opening);
            if (first == 0 && last >= 0)
                shown.appendRow({Cell{std::string()}, Cell{std::string()}, Cell{std::string("期初")},
                                 Cell{std::string()}, Cell{0.0}, Cell{0.0}, Cell{0.0}, Cell{0.0}, Cell{0.0},
                                 Cell{balance.value()}, Cell{std::string()}, Cell{std::string()},
                                 Cell{std::int64_t{0}}});
            std::int64_t position = 1;
            const SqlParams params = unit ? SqlParams{from, to, kpdwdm} : SqlParams{from, to};
            const bool read = db().ExeSQLRows(MovementsSql(unit), params, [&](sqlite3_stmt* st) {
                double amounts[std::size(kAmounts)];
                for (std::size_t i = 0; i < std::size(kAmounts); ++i) {
                    amounts[i] = sqlite3_column_double(st, 4 + static_cast<int>(i));
                    sums[i].add(amounts[i]);
                }
                balance.add(amounts[1]);   // output tax
                balance.add(amounts[3]);   // adjustment
                balance.add(-amounts[2]);  // deducted
                balance.add(-amounts[4]);  // paid
                const std::int64_t at = position++;
                if (at < first || at > last) return;
                shown.appendRow({ColumnCell(st, 0), ColumnCell(st, 1), ColumnCell(st, 2), ColumnCell(st, 3), Cell{amounts[0]},
                                 Cell{amounts[1]}, Cell{amounts[2]}, Cell{amounts[3]}, Cell{amounts[4]},
                                 Cell{balance.value()}, ColumnCell(st, 9), ColumnCell(st, 10), Cell{at}});
            });
            if (!read) throw std::runtime_error("ledger statement failed");
            NameFiller().decrypted("bz").fill(shown);

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(shown);
            for (std::size_t i = 0; i < std::size(kAmounts); ++i) reply[kAmounts[i]] = sums[i].value();
            reply["total"] = position;
            return reply;
        });
    }

private:
    // The opening row's balance: from the stored monthly totals when the
    // range starts after their first month, else from every movement before
    // the range.
    double Opening(const std::string& from, bool unit, const std::string& kpdwdm) {
        std::string sql;
        SqlParams params{from};
        std::vector<TotalsRead> reads;
        if (from >= "1900-02-01") {
            reads.push_back(FamilyTotals(AnalysisTotals::Tax));
            sql = OpeningFromTotalsSql(unit, from.substr(8) != "01");
            params.emplace_back(from.substr(0, 7));
        } else {
            sql = OpeningSql(unit);
            if (unit) params.emplace_back(std::string());  // ?2 is not read
        }
        if (unit) params.emplace_back(kpdwdm);
        DataSet found;
        if (ReadStoredTotals(db(), reads, [&] { return db().ExeSQL(found, sql, params); }) != 1)
            throw std::runtime_error("ledger statement failed");
        return found.field(0).asFloat();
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
