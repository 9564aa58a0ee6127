/*
 * Gives the accrual modules their common list replies, object names, deletes and rule openings.
 * Lists run a query into a DataSet, fill in names while the rows are still there, and then turn
 * them into the Records of a reply. A negative row count from ExeSQL is thrown as an error, while
 * zero rows is an ordinary empty result. Writes go through a SaveTransaction that commits only
 * after the last statement. The rule opening functions take their tables, SQL and recalculation
 * from a RuleOpenings, so the same code serves different kinds.
 */
#include "modules/accrual_payroll/accruals/accrual_common.h"

#include <stdexcept>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/kit/openingbalance.h"
#include "common/json.h"

namespace orvo::accruals {

namespace {

constexpr char kListFailed[] = "取得失败";

// What the rule openings move besides the named account: total
// liabilities, equity and paid-in capital.
const std::vector<FixedAccountMove> kLiabilityMoves = {{"2", 1, 0}, {"5", -1, 0}, {"5001", -1, 0}};

// A value as its text form carries it (15 significant digits), so summed
// amounts are written as the page shows them.
double Significant(double value) {
    // A sum of 0.1 and 0.2, held as 0.30000000000000004, comes back as 0.3. If the text cannot be
    // read, the value is returned unrounded.
    double out = value;
    return parseDoubleText(formatNumber15(value), out) ? out : value;
}

}  // namespace

// Turns a field of codes split by "|" into their names joined by "-". Codes found in no dictionary
// are dropped, so the name column may end up empty. The cursor is left on the first row.
void FillObjectNames(DataSet& rows, const std::string& codeColumn, const std::string& nameColumn) {
    if (rows.isEmpty()) return;
    // The order matters: a code known to several dictionaries takes its name from the first,
    // customers before products before staff.
    const NameDicPtr dics[] = {NameDictionary(NameSource::Customers), NameDictionary(NameSource::Products),
                               NameDictionary(NameSource::Staff)};
    for (rows.first(); !rows.eof(); rows.next()) {
        const std::string codes = rows.field(codeColumn).asString();
        std::string names;
        std::size_t start = 0;
        while (start <= codes.size()) {
            // At the last code find returns npos, which min turns into the text's length; start
            // then passes the end and the loop stops. An empty field makes one pass and adds
            // nothing.
            const std::size_t end = std::min(codes.find('|', start), codes.size());
            const std::string code = codes.substr(start, end - start);
            start = end + 1;
            if (code.empty()) continue;
            for (const NameDicPtr& dic : dics) {
                const auto it = dic->find(code);
                if (it == dic->end()) continue;
                if (!names.empty()) names += "-";
                names += it->second;
                break;
            }
        }
        rows.edit();
        rows.field(nameColumn).setString(names);
        rows.post();
    }
    rows.first();
}

std::function<Json(const Json&)> PickList(TORVO_DbAccess_Custom& owner, std::string sql,
                                          std::function<void(DataSet&)> names) {
    // The owner is captured by reference and must outlive the returned function, while the SQL and
    // the name filler are moved into it.
    return [&owner, sql = std::move(sql), names = std::move(names)](const Json&) {
        DataSet rows;
        const int n = owner.db().ExeSQL(rows, sql);
        if (n < 0) throw std::runtime_error("the pick list cannot be read");
        if (n == 0) return EmptyListReply();
        names(rows);
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = owner.DataSetToJsonForGrid(rows);
        return reply;
    };
}

Json SummedPage(const TORVO_DbAccess_Custom& owner, PagedResult& result) {
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = owner.DataSetToJsonForGrid(result.rows);
    reply["total"] = result.total;
    // The sum goes out as text of 15 significant digits, whereas EmptySummedList sends the number
    // 0.
    reply["je"] = formatNumber15(result.sums["je"]);
    return reply;
}

Json EmptySummedList(int code, std::string_view message) {
    Json reply = NoRecordsReply(code, message);
    reply["total"] = 0;
    reply["je"] = 0;
    return reply;
}

Json DeleteByNumber(TORVO_BaseDataModule& db, const std::string& djbh, const std::vector<std::string>& tables) {
    SaveTransaction tx(db);
    // Table names are joined into the SQL and must come from code, never from a request; the
    // number itself is bound. One transaction covers all the tables.
    for (const std::string& table : tables) tx.exec("DELETE FROM " + table + " WHERE djbh = ?", {djbh});
    if (!tx.Commit()) throw std::runtime_error("the delete did not commit");
    return Reply(0, msg::kDeleted);
}

double OpeningAmount(const Json& element) {
    return RequiredLedgerNumber(element.S("je"), "an opening amount that is no number");
}

void MoveLiabilityOpening(TORVO_BaseDataModule& db, const std::string& kmdm, double total) {
    // The total is rounded first so that leftovers of floating-point summing do not reach the
    // balances.
    if (!MoveOpeningBalances(db, kmdm, Significant(total), 0.0, kLiabilityMoves))
        throw std::runtime_error("the opening balances of the chart cannot be moved");
}

double QueryNumber(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params) {
    DataSet rows;
    const int n = db.ExeSQL(rows, sql, params);
    if (n < 0) throw std::runtime_error("query failed: " + sql);
    // No row reads as 0.0, which a caller cannot tell from a stored zero.
    if (n == 0) return 0.0;
    rows.first();
    return rows.field(0).asFloat();
}

std::string ListRuleOpenings(TORVO_DbAccess_Custom& owner, const RuleOpenings& kind, const std::string& json) {
    return RunAction(json, {.failure = NoRecordsReply(2, kListFailed)}, [&](const Json&) {
        DataSet rows;
        const int n = owner.db().ExeSQL(rows, kind.listSql);
        if (n < 0) throw std::runtime_error("the rule openings cannot be read");
        if (n == 0) return NoRecordsReply(0, " ");
        // Staff names go into jsrmc by the code in jsrdm. Object names need the separate call
        // because one field can hold several codes.
        NameFiller().skip("kmmc").column("jsrmc", "jsrdm", {NameSource::Staff}).fill(rows);
        FillObjectNames(rows);
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = owner.DataSetToJsonForGrid(rows);
        return reply;
    });
}

std::string ReplaceRuleOpenings(TORVO_DbAccess_Custom& owner, const RuleOpenings& kind, const std::string& json) {
    const ActionFrame frame{.failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
    return RunAction(json, frame, [&](const Json& request) {
        const std::vector<Json>* elements = LinesOf(request);
        // Without lines the reply is "saved" before a transaction is opened, so the stored
        // openings stay as they are.
        if (!elements || elements->empty()) return Reply(0, msg::kSaved);
        TORVO_BaseDataModule& db = owner.db();
        SaveTransaction tx(db);
        // The whole table is replaced, so a request must carry every opening to be kept; a rule it
        // leaves out loses its own.
        tx.exec("DELETE FROM " + kind.openings);
        for (const Json& element : *elements) {
            if (!element.isObject()) throw BadRequest("an opening that is no object");
            const std::string gzguid = element.S("gzguid");
            const double je = OpeningAmount(element);
            // The empty test comes first and spares the query. A refused element throws before
            // Commit is reached, after the old rows were already deleted inside the transaction.
            if (gzguid.empty() || QueryNumber(db, "SELECT count(*) FROM " + kind.rules + " WHERE gzguid = ?",
                                              {gzguid}) == 0)
                throw BadRequest("an opening of no rule: " + gzguid);
            tx.exec("INSERT INTO " + kind.openings + " (gzguid, a1) VALUES (?, ?)", {gzguid, je});
        }
        // Runs after the inserts, so it can work from the new openings, and before Commit, so an
        // exception from it keeps them from being committed.
        kind.recalculate(db);
        if (!tx.Commit()) throw std::runtime_error("the openings did not commit");
        return Reply(0, msg::kSaved);
    });
}

}  // namespace orvo::accruals
