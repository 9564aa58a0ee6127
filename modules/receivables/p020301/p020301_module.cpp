// The receipt document (type "501"): money received from one customer into
// one money account, allocated to the customer's open receivable items:
// the lines of sales documents, receivable adjustments and receivable
// opening entries. Each allocation line (t03a05) names the item by its
// document number and key, with the amount received now (a3), the discount
// granted now (a2) and the line's salesmen; a line may be split into
// salesman shares (t03a06), which the commission rules credit.
//
// The page asks for the customer's open items, enters what is received on
// each and saves the receipt (Add); a stored receipt is loaded with its
// lines and saved again (Edit). Receipts are listed and deleted by the
// receipt list. The commission derived from a receipt is regenerated after
// an Add and, after an Edit, when the page asks for it (DoOthers).
//
// A receipt is stored whole or not at all: a line or share whose amounts
// are no numbers, or that names no item, fails the save before anything
// is kept. Lines and shares are changed only within their own receipt.
#include <optional>
#include <string>
#include <vector>

#include "base/book/numbering.h"
#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/exact_sum.h"
#include "common/util.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/receivables/receipts.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;
using receipts::kReceiptType;
using receipts::Exec;
using receipts::Layout;

constexpr char kListFailed[] = "取得失败";
constexpr char kIdeographicSpace[] = "\u3000";

// ------------------------------------------------------------ the items

// The amount of an item of each source: a sales line, a receivable
// adjustment (a decrease "302" counts negative), an opening entry.
constexpr char kSalesAmount[] = "ifnull(b.a1, 0) * ifnull(b.a2, 0)";
constexpr char kAdjustmentAmount[] = "CASE WHEN djtypebh = '302' THEN -a3 ELSE a3 END";
constexpr char kOpeningAmount[] = "a4 * a5";

// Every receivable item, one row each, in the columns of an open item, with
// its row key (lineid) and its source (0, 1, 2 as above): the lines of sales
// documents, the receivable adjustments and the receivable opening entries.
// `salesWhere`, `adjustmentWhere` and `openingWhere` restrict each source.

std::string Items(const std::string& salesWhere, const std::string& adjustmentWhere, const std::string& openingWhere) {
    return std::string("SELECT a.djbh AS xsdjbh, a.djtypebh AS xsdjtypebh, a.djdate AS xsdjdate, b.mxguid AS xsmxguid, "
                       "a.khdm, b.zydm AS glxsy, b.spdm, b.a1 AS ypzsl, ") +
           kSalesAmount + " AS xsje, ifnull(b.a2, 0) AS dj, b.id AS lineid, 0 AS source "
           "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh " + salesWhere +
           " UNION ALL "
           "SELECT djbh, djtypebh, djdate, mxguid, khdm, zydm, spdm, CASE WHEN ifnull(a2, 0) = 0 THEN 0 ELSE a2 END, " +
           kAdjustmentAmount + ", CASE WHEN ifnull(a2, 0) = 0 THEN 0 ELSE ifnull(a3, 0) / a2 END, id, 1 "
           "FROM t03a07 " + adjustmentWhere +
           " UNION ALL "
           "SELECT djbh, djtypebh, a6, jldm, khdm, zydm, spdm, a5, " + kOpeningAmount + ", a4, id, 2 FROM t01a18 " +
           openingWhere;
}

// Whether an item's amount leaves something open after what it received
// (x.received): a remainder smaller than this is the rounding of the
// amounts' binary form, not money.
std::string IsOpen(const char* amount) {
    return std::string("abs(") + amount + " - x.received) > 0.000001";
}

// The open items of one customer: each item less the discounts and amounts
// every receipt allocated to it, items of a type the book does not name and
// items with nothing open left out. Returns are not items. What each item
// received is kept in receivable_item_sums by its document number, source
// and row id: the lines of each of the customer's sales documents are read
// with their sums by the document's number, the adjustments and openings
// find theirs by their own. Each open item's source, row and what it
// received are kept aside, once; only those are then read whole: a customer
// has many items and few open, and the whole rows of every item cost more
// than reading the open ones again by their row keys. The joins are written
// in the order they are walked (CROSS JOIN), so that the planner does not
// start from the kept sums of every customer.
std::string OpenItems() {
    return "WITH o AS MATERIALIZED (SELECT 0 AS source, b.id AS lineid, x.received AS ysk "
           "FROM t03a01 a CROSS JOIN receivable_item_sums x ON x.djbh = a.djbh AND x.source = 0 "
           "CROSS JOIN t03a02 b ON b.id = x.id AND b.djbh = a.djbh "
           "WHERE a.khdm = ?1 AND a.djtypebh <> '203' AND " + IsOpen(kSalesAmount) +
           " UNION ALL SELECT 1, t03a07.id, x.received FROM t03a07 CROSS JOIN receivable_item_sums x "
           "ON x.djbh = ifnull(t03a07.djbh, '') AND x.source = 1 AND x.id = t03a07.id "
           "WHERE khdm = ?1 AND " + IsOpen(kAdjustmentAmount) +
           " UNION ALL SELECT 2, t01a18.id, x.received FROM t01a18 CROSS JOIN receivable_item_sums x "
           "ON x.djbh = ifnull(t01a18.djbh, '') AND x.source = 2 AND x.id = t01a18.id "
           "WHERE khdm = ?1 AND " + IsOpen(kOpeningAmount) + ") "
           "SELECT i.xsdjbh, i.xsdjtypebh, i.xsdjdate, i.xsmxguid, t.djname AS ywlx, i.khdm, '' AS khmc, "
           "i.glxsy, i.glxsy AS glxsymc, i.spdm, i.spdm AS spmc, i.ypzsl, i.xsje, i.dj, o.ysk, "
           "i.xsje - o.ysk AS wsk, 0 AS bcyh, 0 AS bcsk, '' AS a1, ?2 AS cz, "
           "'' AS del, '' AS records, '' AS fpyh, '' AS fpss "
           "FROM (" +
           Items("WHERE b.id IN (SELECT lineid FROM o WHERE source = 0)",
                 "WHERE id IN (SELECT lineid FROM o WHERE source = 1)",
                 "WHERE id IN (SELECT lineid FROM o WHERE source = 2)") +
           ") i JOIN o ON o.source = i.source AND o.lineid = i.lineid "
           "JOIN t01a24 t ON t.djtypebh = i.xsdjtypebh "
           "ORDER BY i.xsdjdate, i.xsdjbh, i.lineid, i.source";
}

// The lines of one sales document with what receipts allocated to each,
// every line answered. Each line's allocations are added up by discount
// then amount, as its kept received sum is (receivable_item_sums_due).
std::string SalesDocumentLines() {
    return "SELECT i.xsdjbh, i.xsdjtypebh, i.xsdjdate, i.xsmxguid, t.djname AS ywlx, i.khdm, '' AS khmc, "
           "i.glxsy, i.glxsy AS glxsymc, i.spdm, i.spdm AS spmc, i.ypzsl, i.xsje, i.dj, "
           "ifnull(r.ysk, 0) AS ysk, i.xsje - ifnull(r.ysk, 0) AS wsk, 0 AS bcyh, 0 AS bcsk, ?2 AS cz, "
           "'' AS del, '' AS records, '' AS fpyh, '' AS fpss "
           "FROM (SELECT a.djbh AS xsdjbh, a.djtypebh AS xsdjtypebh, a.djdate AS xsdjdate, b.mxguid AS xsmxguid, "
           "a.khdm, b.zydm AS glxsy, b.spdm, b.a1 AS ypzsl, ifnull(b.a1, 0) * ifnull(b.a2, 0) AS xsje, "
           "ifnull(b.a2, 0) AS dj, b.id AS lineid FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh "
           "WHERE a.djbh = ?1) i "
           "JOIN t01a24 t ON t.djtypebh = i.xsdjtypebh "
           "LEFT JOIN (SELECT k.xsmxguid, (SELECT total(a2) + total(a3) FROM (SELECT a2, a3 FROM t03a05 "
           "WHERE xsdjbh = ?1 AND xsmxguid = k.xsmxguid ORDER BY a2, a3)) AS ysk "
           "FROM (SELECT DISTINCT xsmxguid FROM t03a05 WHERE xsdjbh = ?1) k) r ON r.xsmxguid = i.xsmxguid "
           "ORDER BY i.xsdjdate, i.lineid";
}

// The allocation lines of one receipt with its head, each with its item
// (a line whose item is gone is not answered) and the shares of the line
// that name a salesman. wsk is what the item leaves open after this line.
std::string ReceiptLines() {
    return "SELECT h.djbh, h.djtypebh, h.djdate, h.khdm, '' AS khmc, h.kmdm, '' AS zhmc, h.zydm, '' AS zymc, "
           "h.czydm, '' AS czymc, h.a1, l.mxguid, l.xsdjbh, l.djtypebh AS xsdjtypebh, l.xsmxguid, "
           "t.djname AS ywlx, replace(ifnull(l.a1, ''), '\\', '/') AS glxsy, l.a1 AS glxsymc, "
           "l.a2 AS bcyh, l.a3 AS bcsk, i.xsdjdate, i.spdm, i.spdm AS spmc, i.ypzsl, i.xsje, i.dj, "
           "i.xsje - ifnull(l.a2, 0) - ifnull(l.a3, 0) AS wsk, s.fpss, s.fpyh, ?2 AS cz, '' AS del, '' AS records "
           "FROM t03a04 h JOIN t03a05 l ON l.djbh = h.djbh "
           "JOIN t01a24 t ON t.djtypebh = l.djtypebh "
           "JOIN (" + Items("WHERE b.mxguid IN (SELECT xsmxguid FROM t03a05 WHERE djbh = ?1)",
                            "WHERE mxguid IN (SELECT xsmxguid FROM t03a05 WHERE djbh = ?1)",
                            "WHERE jldm IN (SELECT xsmxguid FROM t03a05 WHERE djbh = ?1)") +
           ") i ON i.xsdjbh = l.xsdjbh AND i.xsmxguid = l.xsmxguid "
           "LEFT JOIN (SELECT xsmxguid, total(a1) AS fpss, total(a2) AS fpyh FROM t03a06 "
           "WHERE djbh = ?1 AND ifnull(zydm, '') <> '' GROUP BY xsmxguid) s ON s.xsmxguid = l.xsmxguid "
           "WHERE h.djbh = ?1 ORDER BY i.xsdjdate, l.id";
}

// The rows of one of the three queries with their names filled: customers,
// staff, operators, the money account, the products and salesmen of each
// row's "\"-joined lists; the receipt's remark decrypted.
DataSet ReadItems(TORVO_BaseDataModule& db, const std::string& sql, const std::string& code) {
    DataSet rows;
    if (db.ExeSQL(rows, sql, SqlParams{code, std::string(kIdeographicSpace)}) < 0)
        throw std::runtime_error("cannot read the receivable items");
    NameFiller filler;
    filler.column("zhmc", "kmdm", {NameSource::MoneyAccounts})
        .codeList("spmc", NameSource::Products)
        .codeList("glxsymc", NameSource::Staff);
    // Only a receipt's lines carry its head, and with it the remark.
    if (rows.hasField("kmdm")) filler.decrypted("a1");
    filler.fill(rows);
    return rows;
}

// ------------------------------------------------------------ the request

// A salesman share of a line as the page sends it.
struct Share {
    std::string mxguid;  // a stored share's key (Edit)
    std::string zydm;
    double a1 = 0;
    std::optional<double> a2;
};

// An allocation line as the page sends it, checked before anything is
// written.
struct Line {
    std::string mxguid;  // a stored line's key (Edit); empty for a new line
    std::string xsdjbh, xsdjtypebh, xsmxguid;
    double bcsk = 0;
    std::optional<double> bcyh;
    std::vector<std::string> salesmen;  // "glxsy" split at "/"
    std::vector<Share> shares;
    std::vector<std::string> deletedShares;  // "del"
    bool dropUnnamedShares = false;          // "flag" "1"
};

double RequiredAmount(const Json& object, const char* key, const char* what) {
    return RequiredLedgerNumber(object.S(key), std::string(what) + "'s " + key + " is no number");
}

std::optional<double> OptionalAmount(const Json& object, const char* key, const char* what) {
    const std::string text = object.S(key);
    if (text.empty()) return std::nullopt;
    return RequiredLedgerNumber(text, std::string(what) + "'s " + key + " is no number");
}

std::vector<Line> ReadLines(const std::vector<Json>& records) {
    std::vector<Line> lines;
    for (const Json& record : records) {
        if (!record.isObject()) throw BadRequest("an allocation line is no object");
        Line line;
        line.mxguid = record.S("mxguid");
        line.xsdjbh = record.S("xsdjbh");
        line.xsdjtypebh = record.S("xsdjtypebh");
        line.xsmxguid = record.S("xsmxguid");
        if (line.xsdjbh.empty() || line.xsmxguid.empty()) throw BadRequest("an allocation line names no item");
        line.bcsk = RequiredAmount(record, "bcsk", "an allocation line");
        line.bcyh = OptionalAmount(record, "bcyh", "an allocation line");
        line.salesmen = receipts::SplitCodes(record.S("glxsy"), '/');
        if (const Json* shares = record.find("records"); shares && shares->isArray()) {
            for (const Json& s : shares->items()) {
                if (!s.isObject()) throw BadRequest("a salesman share is no object");
                line.shares.push_back({s.S("mxguid"), s.S("zydm"), RequiredAmount(s, "a1", "a salesman share"),
                                       OptionalAmount(s, "a2", "a salesman share")});
            }
        }
        line.deletedShares = receipts::SplitCodes(record.S("del"), '/');
        line.dropUnnamedShares = record.S("flag") == "1";
        lines.push_back(std::move(line));
    }
    return lines;
}

// The columns of an allocation line as the line table stores them.
Json LineRow(const Line& line) {
    receipts::SalesmenList salesmen;
    salesmen.addAll(line.salesmen);
    Json row = Json::object();
    if (!line.mxguid.empty()) row["mxguid"] = line.mxguid;
    row["xsdjbh"] = line.xsdjbh;
    row["djtypebh"] = line.xsdjtypebh;
    row["xsmxguid"] = line.xsmxguid;
    row["a1"] = salesmen.text();
    if (line.bcyh) row["a2"] = formatNumber15(*line.bcyh);
    row["a3"] = formatNumber15(line.bcsk);
    return row;
}

SqlValue Optional(const std::optional<double>& value) { return value ? SqlValue{*value} : SqlValue{}; }

// A new share of the line: a fresh key, the line's item and the line's key.
void InsertShare(TORVO_BaseDataModule& db, const std::string& number, const Line& line, const std::string& lineKey,
                 const Share& share) {
    const std::string key = MakeGuid();
    if (key.empty()) throw std::runtime_error("no share key");
    Exec(db, "INSERT INTO t03a06 (djbh, mxguid, xsmxguid, zydm, a1, a2, skmxguid) VALUES (?, ?, ?, ?, ?, ?, ?)",
         SqlParams{number, key, line.xsmxguid, share.zydm, share.a1, Optional(share.a2), lineKey});
}

// Every item a line names must be one of the book's: a sales line, an
// adjustment or an opening entry under that document number.
void RequireItems(TORVO_BaseDataModule& db, const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        DataSet found;
        const int n = db.ExeSQL(found,
                                "SELECT 1 FROM t03a02 WHERE djbh = ?1 AND mxguid = ?2 UNION ALL "
                                "SELECT 1 FROM t03a07 WHERE djbh = ?1 AND mxguid = ?2 UNION ALL "
                                "SELECT 1 FROM t01a18 WHERE djbh = ?1 AND jldm = ?2 LIMIT 1",
                                SqlParams{line.xsdjbh, line.xsmxguid});
        if (n < 0) throw std::runtime_error("cannot read the receivable items");
        if (n == 0) throw BadRequest("no receivable item " + line.xsmxguid + " of " + line.xsdjbh);
    }
}

Json Saved(const std::string& number, std::int64_t id) {
    Json reply = Reply(0, msg::kSaved);
    reply["djbh"] = number;
    reply["id"] = std::to_string(id);
    return reply;
}

// The frame of Add and Edit: a value the tables do not take fails the save.
ActionFrame SaveFrame(std::vector<std::string> required) {
    return {.required = std::move(required), .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
}

class Tp020301_db : public TORVO_DbAccess_Custom {
public:
    // A new receipt: number, lines with their shares, the head with the
    // logged-in operator and the salesmen of its lines; then the receipt's
    // commission rules.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame({"djdate", "khdm", "kmdm", "zydm", "czydm"}), [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            if (!request.has("Records")) throw MalformedRequest("a receipt without lines");
            const auto* records = LinesOf(request);
            // Nothing to store: refused before a number is drawn.
            if (!records || records->empty()) throw Refusal(2, msg::kSaveFailed);
            const std::vector<Line> lines = ReadLines(*records);
            RequireItems(db(), lines);

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kReceiptType, date);
            for (const Line& line : lines) {
                const std::string key = save.InsertLine(number, LineRow(line));
                for (const Share& share : line.shares) InsertShare(db(), number, line, key, share);
            }
            RowValues values;
            values.set("djtypebh", kReceiptType).set("djdate", date).set("czydm", USERINFO.Code)
                .set("zddate", LocalNowText());
            const std::int64_t id = save.InsertHead(number, request, values);
            receipts::KeepReceiptSalesmen(db(), number);
            // The rules commit with the receipt, which stays saved whatever
            // they make of it.
            save.RunContained([&] { return ExeYTByDJ(number, kReceiptType, false, &db()); });
            save.Commit();
            return Saved(number, id);
        });
    }

    // Changes a stored receipt: deletes the lines named in "delete" with
    // their shares, changes the stored lines and their shares, adds the new
    // lines with theirs, and sets the head's customer, account, staff
    // member, remark and salesmen. Number, date and operator stay.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame({"djbh", "khdm", "kmdm", "zydm", "czydm"}), [&](const Json& request) {
            const std::string number = request.S("djbh");
            if (number == "undefined") throw MalformedRequest("no receipt number");
            if (!request.has("Records")) throw MalformedRequest("an edit without lines");
            const auto* records = LinesOf(request);
            if (!records) throw BadRequest("the lines are no list");
            std::vector<std::string> deleted;
            if (const std::string text = request.S("delete"); text != "null") deleted = receipts::SplitCodes(text, '/');
            const std::vector<Line> lines = ReadLines(*records);
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(2, msg::kNotFound);
            RequireItems(db(), lines);

            DocumentSave save(db(), Layout());
            for (const std::string& key : deleted) {
                DataSet line;
                const int n = db().ExeSQL(line, "SELECT xsmxguid FROM t03a05 WHERE mxguid = ? AND djbh = ?",
                                          SqlParams{key, number});
                if (n < 0) throw std::runtime_error("cannot read the receipt's lines");
                if (n == 0) continue;
                Exec(db(), "DELETE FROM t03a06 WHERE djbh = ? AND xsmxguid = ?",
                        SqlParams{number, line.field("xsmxguid").asString()});
                save.DeleteLine(number, key);
            }
            for (const Line& line : lines) {
                if (line.mxguid.empty()) {
                    const std::string key = save.InsertLine(number, LineRow(line));
                    for (const Share& share : line.shares) InsertShare(db(), number, line, key, share);
                    continue;
                }
                DataSet old;
                const int n = db().ExeSQL(old, "SELECT xsmxguid FROM t03a05 WHERE mxguid = ? AND djbh = ?",
                                          SqlParams{line.mxguid, number});
                if (n < 0) throw std::runtime_error("cannot read the receipt's lines");
                if (n == 0) throw std::runtime_error("no line " + line.mxguid + " on receipt " + number);
                save.UpdateLine(number, LineRow(line));
                // The shares follow their line to the item it now names.
                if (const std::string item = old.field("xsmxguid").asString(); item != line.xsmxguid)
                    Exec(db(), "UPDATE t03a06 SET xsmxguid = ? WHERE djbh = ? AND xsmxguid = ?",
                            SqlParams{line.xsmxguid, number, item});
                for (const std::string& key : line.deletedShares)
                    Exec(db(), "DELETE FROM t03a06 WHERE mxguid = ? AND djbh = ?", SqlParams{key, number});
                if (line.dropUnnamedShares || !line.shares.empty())
                    Exec(db(), "DELETE FROM t03a06 WHERE djbh = ? AND xsmxguid = ? AND ifnull(zydm, '') = ''",
                            SqlParams{number, line.xsmxguid});
                for (const Share& share : line.shares) {
                    if (share.mxguid.empty()) {
                        InsertShare(db(), number, line, line.mxguid, share);
                        continue;
                    }
                    SqlParams values{line.xsmxguid, share.zydm, share.a1};
                    std::string sql = "UPDATE t03a06 SET xsmxguid = ?, zydm = ?, a1 = ?";
                    if (share.a2) {
                        sql += ", a2 = ?";
                        values.emplace_back(*share.a2);
                    }
                    values.emplace_back(share.mxguid);
                    values.emplace_back(number);
                    Exec(db(), sql + " WHERE mxguid = ? AND djbh = ?", values);
                    if (db().RowsAffected() == 0)
                        throw std::runtime_error("no share " + share.mxguid + " on receipt " + number);
                }
            }
            save.UpdateHead(number, request);
            receipts::KeepReceiptSalesmen(db(), number);
            save.Commit();
            return Saved(number, stored->id);
        });
    }

    // "cztype" "1": the open items of the customer "khdm"; "2": the lines of
    // the sales document "djbh"; "3": the lines of the receipt "djbh".
    std::string GetList(const std::string& json) override {
        const ActionFrame frame{.badInput = Reply(2, msg::kBadInput), .failure = NoRecordsReply(1, kListFailed)};
        return RunTextAction(json, frame, [&](const Json& request) {
            const std::string kind = request.S("cztype");
            const std::string code = request.S(kind == "1" ? "khdm" : "djbh");
            if ((kind != "1" && kind != "2" && kind != "3") || code.empty()) throw BadRequest("no list asked for");
            if (kind == "1") return GetListByKHDM(code);
            if (kind == "2") return GetListByXSDJBH(code);
            return GetListByDJBH(code);
        });
    }

    // The commission rules of the receipt, run again after an edit.
    std::string DoOthers(const std::string& json) override {
        return RunTextAction(json, {.badInput = NoReply(), .logBadInput = false, .failure = NoReply()},
                             [&](const Json& request) {
            if (const std::string number = request.S("djbh"); !number.empty())
                ExeYTByDJ(number, kReceiptType, false);
            return std::string();
        });
    }

    // The open items of a customer, with the logged-in operator.
    std::string GetListByKHDM(const std::string& khdm) {
        DataSet rows = ReadItems(db(), OpenItems(), khdm);
        if (rows.isEmpty()) return EmptyListReply().dump();
        Json reply = ItemsEnvelope();
        reply["khdm"] = khdm;
        reply["khmc"] = NameOf(*NameDictionary(NameSource::Customers), khdm);
        return GridReplyText(std::move(reply), rows);
    }

    // The lines of a sales document with what each has received.
    std::string GetListByXSDJBH(const std::string& xsdjbh) {
        DataSet rows = ReadItems(db(), SalesDocumentLines(), xsdjbh);
        if (rows.isEmpty()) return EmptyListReply().dump();
        Json reply = ItemsEnvelope();
        rows.first();
        reply["khdm"] = rows.field("khdm").asString();
        reply["khmc"] = rows.field("khmc").asString();
        return GridReplyText(std::move(reply), rows);
    }

    // The lines of a receipt with its head, for the entry form.
    std::string GetListByDJBH(const std::string& djbh) {
        DataSet rows = ReadItems(db(), ReceiptLines(), djbh);
        if (rows.isEmpty()) return EmptyListReply().dump();
        ExactSum total;
        for (rows.first(); !rows.eof(); rows.next()) total.add(rows.field("bcsk").asFloat());
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = DataSetToJsonForGrid(rows);
        rows.first();
        for (const auto& [key, column] : std::vector<std::pair<const char*, const char*>>{
                 {"khdm", "khdm"}, {"khmc", "khmc"}, {"kmdm", "kmdm"}, {"zhmc", "zhmc"}, {"zydm", "zydm"},
                 {"zymc", "zymc"}, {"czydm", "czydm"}, {"czymc", "czymc"}, {"djdate", "djdate"}, {"bz", "a1"}})
            reply[key] = rows.field(column).asString();
        reply["djzje"] = formatNumber15(total.value());
        return reply.dump();
    }

private:
    // The reply of the open items and of a sales document's lines, but for
    // its rows (GridReplyText writes them in place of "Records"): the
    // logged-in operator; no receipt head.
    Json ItemsEnvelope() {
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = Json::array();
        for (const char* key : {"kmdm", "zhmc", "zydm", "zymc", "djdate", "djzje", "bz", "djbh"}) reply[key] = "";
        reply["czydm"] = USERINFO.Code;
        reply["czymc"] = USERINFO.Name;
        return reply;
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp020301",
    .title = "收款单维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp020301_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
