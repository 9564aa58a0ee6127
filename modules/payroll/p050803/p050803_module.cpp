// The salary payment (type 1102): salaries paid out of one money account,
// one line per employee with the amount paid now. The head lies in t05a26,
// the lines in t05a27; the head's total (a1) is always the sum of the lines
// as stored.
//
// A new payment is proposed from what is payable to each employee on the
// payment's date (view yfgzcx); a saved payment shows each line with what
// was payable before it and the balance after it.
#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/payroll/common/payroll.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kType[] = "1102";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t05a26",
        .lineTable = "t05a27",
        .types = {kType},
        .lineColumns = {"zydm", "a1"},
        .totals = {{"a1", "total(a1)"}},
    };
    return layout;
}

// What is payable to each employee on the day ?1 (yfgzcx up to it), leaving
// out the rows of the payment ?3 ('' for none): the stored monthly totals of
// the salary ledger's movements for the months before the day's month ?2
// (each stored sum with what it leaves out), the movements of that month's
// days up to the day, and the payment's own lines dated before the month
// added back. Reading every salary, commission and payment row since the
// book began took seconds on a busy book.
const std::string kPayableByEmployee =
    "SELECT zydm, total(v) AS yfgz FROM (" + StoredMonthSums("payroll_month_totals", " WHERE months < ?2", "zydm, ") +
    " UNION ALL SELECT zydm, qcje FROM WageSearch0518 WHERE djdate >= ?2 || '-01' AND djdate <= ?1 "
    "AND (?3 = '' OR djbh <> ?3) "
    "UNION ALL SELECT l.zydm, ifnull(l.a1, 0) FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh "
    "WHERE h.djbh = ?3 AND h.djdate < ?2 || '-01') GROUP BY zydm";

// Every active employee, and every inactive one still owed something, with
// what is payable on the day.
const std::string kPayable =
    "SELECT zy.bmdm, '' AS bmmc, zy.zydm, '' AS zymc, ifnull(p.yfgz, 0) AS yfhj, '' AS sfgz, '' AS ye, "
    "'\u3000' AS cz, '1' AS flag "
    "FROM t01a06 zy "
    "LEFT JOIN (" + kPayableByEmployee + ") p ON p.zydm = zy.zydm "
    "WHERE zy.zt = 1 OR round(ifnull(p.yfgz, 0), 2) <> 0";

// The lines of the payment ?3 of employees still in the staff table, each
// with what was payable on the day without this payment's own rows, and the
// balance after the line.
const std::string kLines =
    "SELECT zy.bmdm, '' AS bmmc, b.zydm, '' AS zymc, ifnull(p.yfgz, 0) AS yfhj, b.a1 AS sfgz, "
    "ifnull(p.yfgz, 0) - ifnull(b.a1, 0) AS ye, '\u3000' AS cz, '2' AS flag, b.mxguid "
    "FROM t05a27 b "
    "JOIN t01a06 zy ON zy.zydm = b.zydm "
    "LEFT JOIN (" + kPayableByEmployee + ") p ON p.zydm = b.zydm "
    "WHERE b.djbh = ?3";

// A payment line of the page as t05a27 stores it; nothing for a row that
// pays nothing (an empty amount).
std::optional<Json> PaidLine(const Json& row, bool keyed) {
    if (!row.isObject()) throw MalformedRequest("a payment row that is no object");
    const std::string paid = TrimText(row.S("sfgz"));
    if (paid.empty()) return std::nullopt;
    Json line = Json::object();
    if (keyed) line["mxguid"] = row.S("mxguid");
    if (!keyed || row.has("zydm")) {
        const std::string zydm = ScalarText(row.find("zydm"), "a payment row's employee is no code");
        if (zydm.empty()) throw MalformedRequest("a payment row without its employee");
        line["zydm"] = zydm;
    }
    line["a1"] = paid;
    return line;
}

const std::vector<Json>& PaymentRows(const Json& request) {
    const auto* rows = LinesOf(request);
    if (!rows || rows->empty()) throw MalformedRequest("a payment without rows");
    return *rows;
}

class Tp050803_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json& request) {
            const std::string kind = request.S("cztype");
            if (kind != "1" && kind != "2") throw BadRequest("a list kind that is neither 1 nor 2");
            ExeAllYTGZ("2");
            if (request.S("djdate").empty()) return EmptyListReply();
            const std::string date = RequiredCalendarDate(request, "djdate");
            if (kind == "1") return NewPayment(date);
            if (request.S("djbh").empty()) return EmptyListReply();
            return SavedPayment(request.S("djbh"), date);
        });
    }

    std::string Add(const std::string& json) override {
        const ActionFrame frame{.required = {"djdate", "kmdm"}, .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            std::vector<Json> lines;
            for (const Json& row : PaymentRows(request))
                if (auto line = PaidLine(row, false)) lines.push_back(std::move(*line));
            if (lines.empty()) throw MalformedRequest("a payment that pays nobody");

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kType, date);
            save.InsertLines(number, lines);
            RowValues head;
            head.set("djtypebh", std::string(kType))
                .set("djdate", date)
                .set("kmdm", ScalarText(request.find("kmdm"), "the paying account is no code"))
                .set("czydm", USERINFO.Code)
                .set("zddate", LocalNowText())
                .set("a2", EncryptColumn(request.S("bz")));
            const std::int64_t id = save.InsertHead(number, Json::object(), head);
            save.KeepTotals(number);
            save.Commit();
            return payroll::SavedReply(id, number);
        });
    }

    // Each row by its flag: "1" a new line, "2" a changed line, anything
    // else a deleted line. Date, operator and making time stay as stored.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh", "djdate", "kmdm", "czydm"}, .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            const auto& rows = PaymentRows(request);
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);

            DocumentSave save(db(), Layout());
            for (const Json& row : rows) {
                const std::string flag = row.S("flag");
                if (flag == "1") {
                    if (auto line = PaidLine(row, false)) save.InsertLine(number, *line);
                } else if (flag == "2") {
                    if (auto line = PaidLine(row, true)) save.UpdateLine(number, *line);
                } else {
                    save.DeleteLine(number, row.S("mxguid"));
                }
            }
            RowValues head;
            head.set("kmdm", ScalarText(request.find("kmdm"), "the paying account is no code"))
                .set("a2", EncryptColumn(request.S("bz")));
            save.UpdateHead(number, Json::object(), head);
            save.KeepTotals(number);
            save.Commit();
            return payroll::SavedReply(stored->id, number);
        });
    }

private:
    // Reads `sql` over what is payable on `date` without the payment
    // `number`, from the stored monthly totals.
    int ReadPayable(DataSet& rows, const std::string& sql, const std::string& date, const std::string& number) {
        return ReadStoredTotals(db(), {FamilyTotals(AnalysisTotals::Payroll)},
                                [&] { return db().ExeSQL(rows, sql, SqlParams{date, date.substr(0, 7), number}); });
    }

    Json NewPayment(const std::string& date) {
        DataSet rows;
        if (ReadPayable(rows, kPayable, date, "") < 0)
            throw std::runtime_error("cannot read what is payable");
        if (rows.isEmpty()) return EmptyListReply();
        FillNames(rows);
        rows.sortBy("bmmc;zymc");
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = DataSetToJsonForGrid(rows);
        reply["kmdm"] = "";
        reply["djdate"] = "";
        reply["bz"] = "";
        reply["czydm"] = USERINFO.Code;
        reply["czymc"] = USERINFO.Name;
        return reply;
    }

    Json SavedPayment(const std::string& number, const std::string& date) {
        DataSet head;
        const int found = db().ExeSQL(head, "SELECT kmdm, czydm, a2 FROM t05a26 WHERE djbh = ? AND djtypebh = ?",
                                      SqlParams{number, std::string(kType)});
        if (found < 0) throw std::runtime_error("cannot read the payment");
        if (found == 0) return EmptyListReply();
        DataSet rows;
        if (ReadPayable(rows, kLines, date, number) < 0)
            throw std::runtime_error("cannot read the payment lines");
        if (rows.isEmpty()) return EmptyListReply();
        FillNames(rows);
        rows.sortBy("bmmc;zymc");

        head.first();
        const std::string kmdm = head.field("kmdm").asString();
        const std::string czydm = head.field("czydm").asString();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = DataSetToJsonForGrid(rows);
        reply["kmdm"] = kmdm;
        reply["zhmc"] = NameOf(*NameDictionary(NameSource::MoneyAccounts), kmdm);
        reply["czydm"] = czydm;
        reply["czymc"] = NameOf(*NameDictionary(NameSource::Operators), czydm);
        reply["djdate"] = date;
        reply["djbh"] = number;
        reply["bz"] = TORVO_Encoder::AesDecrypt(head.field("a2").asString());
        return reply;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050803",
    .title = "工资支付单",
    .serves = {"GetList", "Add", "Edit"},
    .makeDataAccess = [] { return std::make_unique<Tp050803_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
