// Stock losses (701) and overflows (702): one head row in t03a12, one row
// per line in t03a13, each line a quantity of a product valued at a unit
// price (a2) and, on a loss, the customer and the employee it concerns.
// Gifts (703) live in the same tables; no document page writes them. The
// loss and the overflow packages are the same module with a few
// differences (AdjustmentKind); the loss and overflow list deletes them.
//
// A line is valued at the product's monthly unit cost of the document's
// month when the page leaves its price out. The head's product list and, on
// a loss, its customer and staff lists are those of its stored lines. Every
// save asks for the monthly costs to be recomputed from the document's date.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/book/costs.h"
#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/dbaccess.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::stock_adjustment {

struct AdjustmentKind {
    std::string type;  // "701" loss, "702" overflow
    // The head's customer (a2) and staff (a3) lists come from the lines;
    // otherwise the page sends them with the head, and an edit keeps a3.
    bool partnersFromLines = true;
    // An edit moves the document to the request's date.
    bool editChangesDate = false;
    // The loaded lines carry the names of their customer and employee.
    bool linePartnerNames = true;
    // The loaded lines carry the document's type.
    bool typeOnLines = false;
    // The loaded document's reply names its type and the first known
    // customer of its lines.
    bool replyTypeAndCustomer = true;
    // Replies of the loader: a request that does not parse, a number that
    // names no document of the kind.
    Json loaderBadInput;
    Json notFound;
};

constexpr char kLoadFailed[] = "取得失败";

// The member of a line whose name is `name` in any letter case.
inline const Json* LineMember(const Json& line, std::string_view name) {
    for (const auto& [key, value] : line.members())
        if (sameFieldName(key, name)) return &value;
    return nullptr;
}

// The month 'yyyymm' of a date 'yyyy-mm-dd'.
inline std::string MonthOf(const std::string& date) { return date.substr(0, 4) + date.substr(5, 2); }

// A new line as it is stored: a line without a price takes the product's
// unit cost of the month.
inline Json Valued(const Json& line, const std::string& month) {
    if (!line.isObject()) return line;
    const Json* price = LineMember(line, "a2");
    if (price && !TrimText(price->asText()).empty()) return line;
    const Json* product = LineMember(line, "spdm");
    const std::string spdm = product ? product->asText() : std::string();
    Json valued = Json::object();
    for (const auto& [key, value] : line.members())
        if (!sameFieldName(key, "a2")) valued[key] = value;
    if (!spdm.empty()) valued["a2"] = GetMonthCBJJ(spdm, month);
    return valued;
}

inline std::string DateOf(const Json& request) {
    return RequiredDate(request, "djdate");
}

class AdjustmentDb : public TORVO_DbAccess_Custom {
public:
    explicit AdjustmentDb(const AdjustmentKind& kind) : kind_(kind) {
        layout_.headTable = "t03a12";
        layout_.lineTable = "t03a13";
        layout_.types = {kind.type};
        layout_.headColumns = {{"ckdm", "ckdm"}, {"zydm", "zydm"}, {"a4", "a4"}};
        if (!kind.partnersFromLines) {
            layout_.headColumns.emplace_back("a2", "a2");
            layout_.headColumns.emplace_back("a3", "a3");
        }
        layout_.encrypted = {"a4"};
        layout_.lineColumns = {"spdm", "a1", "a2", "khdm", "zydm"};
        layout_.lineFlag = "flag";
        layout_.unknownFlagFails = false;  // a line with another flag is left as it is
        layout_.codeList = {"a1", "spdm"};
        if (kind.partnersFromLines) layout_.codeLists = {{"a2", "khdm"}, {"a3", "zydm"}};
        layout_.lineReferences = {"t01a25"};
        layout_.documentReferences = {"t01a25"};
    }

    // A new document: its number from the date, the lines with fresh keys,
    // the head with the logged-in operator and the lists of its lines.
    std::string Add(const std::string& json) override {
        return RunAction(json, SaveFrame(), [&](const Json& request) {
            const auto date = LedgerDate(request.S("djdate"));
            if (!date) throw BadRequest("no document date");
            if (const std::string type = request.S("djtypebh"); !type.empty() && type != kind_.type)
                throw BadRequest("not a document of type " + kind_.type + ": " + type);
            const auto* lines = LinesOf(request);
            if (!lines) throw BadRequest("no lines");

            DocumentSave save(db(), layout_);
            const std::string number = save.NewNumber(kind_.type, *date);
            const std::string month = MonthOf(*date);
            for (const Json& line : *lines) save.InsertLine(number, Valued(line, month));
            RowValues values;
            values.set("djtypebh", kind_.type).set("djdate", *date).set("czydm", USERINFO.Code);
            save.InsertHead(number, request, values);
            save.KeepTotals(number);
            save.Commit(*date);
            return Reply(0, msg::kEdited);
        });
    }

    // Changes the flagged lines ("flag": 1 new, 2 changed, 3 deleted; a line
    // with another flag is left alone) and the head's values; the number
    // stays, and so does the date of a loss.
    std::string Edit(const std::string& json) override {
        return RunAction(json, SaveFrame(), [&](const Json& request) {
            const std::string number = request.S("djbh");
            const auto stored = FindDocument(db(), layout_, number);
            if (!stored) throw Refusal(1, msg::kEditFailed);
            const std::string date = kind_.editChangesDate ? DateOf(request) : stored->date;
            const auto* sent = LinesOf(request);
            if (!sent) throw BadRequest("no lines");

            const std::string month = MonthOf(date);
            std::vector<Json> lines;
            lines.reserve(sent->size());
            for (const Json& line : *sent) lines.push_back(line.S("flag") == "1" ? Valued(line, month) : line);
            Json head = request;
            if (!kind_.partnersFromLines) head.remove("a3");  // the staff list stays as first saved
            RowValues values;
            values.set("czydm", USERINFO.Code);
            if (kind_.editChangesDate) values.set("djdate", date);

            DocumentSave save(db(), layout_);
            save.ApplyLineEdits(number, lines);
            save.UpdateHead(number, head, values);
            save.KeepTotals(number);
            // Costs change from the earlier of the old and the new date.
            save.Commit(std::min(stored->date, date));
            return Reply(0, msg::kEdited);
        });
    }

    // One document for the entry form: its lines, each marked as a changed
    // line and valued at the product's unit cost of the document's month
    // read from the monthly cost table (dj, and je = sl x dj), and the
    // head's values with their names.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.badInput = kind_.loaderBadInput, .failure = NoRecordsReply(2, kLoadFailed)},
                         [&](const Json& request) {
            const std::string number = request.S("djbh");
            DataSet lines;
            const int found = db().ExeSQL(lines, kDocumentLines, SqlParams{number, kind_.type});
            if (found < 0) throw std::runtime_error("cannot read the document's lines");
            DataSet head;
            if (db().ExeSQL(head, kDocumentHead, SqlParams{number, kind_.type}) < 0)
                throw std::runtime_error("cannot read the document");
            if (found == 0 || head.isEmpty()) return kind_.notFound;

            NameFiller lineNames;
            for (const char* name : {"zymc", "ckmc", "czymc"}) lineNames.skip(name);  // head values stay out
            if (kind_.linePartnerNames) {
                lineNames.column("mxzymc", "mxzydm", {NameSource::Staff});
            } else {
                lineNames.skip("khmc");
            }
            lineNames.fill(lines);
            std::string firstCustomer;
            for (lines.first(); !lines.eof(); lines.next()) {
                if (kind_.typeOnLines) {
                    lines.edit();
                    lines.field("djtypebh").setString(kind_.type);
                    lines.post();
                }
                if (firstCustomer.empty()) firstCustomer = lines.field("khmc").asString();
            }
            NameFiller().decrypted("a4").fill(head);
            head.first();

            Json reply = Reply(0, msg::kGot);
            reply["Records"] = DataSetToJsonForGrid(lines);
            for (const char* key : {"zymc", "zydm", "czymc", "czydm", "ckmc", "ckdm", "djdate", "a4"})
                reply[key] = head.field(key).asString();
            if (kind_.replyTypeAndCustomer) {
                reply["djtypebh"] = head.field("djtypebh").asString();
                reply["khmc"] = firstCustomer;
            }
            return reply;
        });
    }

    // "fb": "2" asks for the costs to be recomputed from "djdate"; "1"
    // answers the unit cost of "spdm" in the month "months" as plain text.
    std::string DoOthers(const std::string& json) override {
        return RunOption(json, "fb",
                         {{"2",
                           [&](const Json& request) {
                               const std::string text = request.S("djdate");
                               const auto date = DocumentDate(text);
                               if (!text.empty() && !date) throw MalformedRequest("no document date");
                               SetDjChange(date.value_or(""));
                               Json reply = Reply(0, msg::kEdited);
                               reply["strDjDate"] = text;
                               return reply;
                           }},
                          {"1", {}, std::nullopt,
                           [&](const Json& request) { return GetMonthCBJJ(request.S("spdm"), request.S("months")); }}},
                         {.badInput = NoReply(), .failure = Reply(1, msg::kEditFailed)});
    }

private:
    // A save answers 1 "修改失败！" for whatever it cannot store, a value its
    // tables do not take included; only a request that does not parse, or
    // an edit without its date, is bad input.
    static ActionFrame SaveFrame() {
        return {.badInput = Reply(2, msg::kBadInput), .failure = Reply(1, msg::kEditFailed), .badValueIsFailure = true};
    }

    // The lines of one document with the head's lists, each valued at its
    // product's unit cost of the document's month as the monthly cost table
    // holds it (0 without a row for that month); the head's own values are
    // answered beside them.
    static constexpr char kDocumentLines[] =
        "SELECT l.mxguid, l.zydm AS mxzydm, '' AS mxzymc, l.khdm, '' AS khmc, h.a1, h.a2, h.a3, '' AS spmc, "
        "'' AS djdate, '' AS djtypebh, h.djbh, '' AS ckdm, '' AS ckmc, '' AS zydm, '' AS zymc, '' AS czydm, "
        "'' AS czymc, '' AS a4, '2' AS flag, l.a1 AS sl, l.spdm, strftime('%Y%m', h.djdate) AS months, "
        "l.a1 * ifnull(c.cb, 0) AS je, ifnull(c.cb, 0) AS dj "
        "FROM t03a13 l JOIN t03a12 h ON h.djbh = l.djbh "
        "LEFT JOIN t01a29 c ON c.spdm = l.spdm AND c.months = strftime('%Y%m', h.djdate) "
        "WHERE h.djbh = ? AND h.djtypebh = ? ORDER BY l.id";
    static constexpr char kDocumentHead[] =
        "SELECT zydm, '' AS zymc, czydm, '' AS czymc, ckdm, '' AS ckmc, djtypebh, djdate, a4 "
        "FROM t03a12 WHERE djbh = ? AND djtypebh = ?";

    const AdjustmentKind& kind_;
    DocumentLayout layout_;
};

}  // namespace orvo::stock_adjustment
