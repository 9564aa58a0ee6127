// How a sales document and a sales return read the lines a page sends: the
// same columns, stored whole or refused whole. Included by both modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/kit/action.h"

#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "common/json.h"
#include "common/util.h"

namespace orvo::sales {

// What differs between the two documents' lines.
struct LineKind {
    const char* what;              // "sales line", "return line": for the log
    bool changedKeepsZeroRate;     // a changed uninvoiced line stores rate 0
};

// A document date as the tables keep it; a text that is no date, or no
// date a ledger holds, is a malformed request.
inline std::string DateOf(const std::string& text) {
    const auto date = LedgerDate(text);
    if (!date) throw MalformedRequest("no document date: " + text);
    return *date;
}

// A save's frame: a line value the tables cannot take fails the save.
inline ActionFrame SaveFrame(std::vector<std::string> required) {
    return {.required = std::move(required), .failure = Reply(2, msg::kSaveFailed), .badValueIsFailure = true};
}

// The reply of a saved document: its head's id and its number.
inline Json Saved(std::int64_t id, const std::string& number) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = id;
    reply["djbh"] = number;
    return reply;
}

// A document keeps at least one line: an edit that would leave none fails.
inline void RequireLines(TORVO_BaseDataModule& db, const DocumentLayout& layout, const std::string& number) {
    if (!HasLines(db, layout, number)) throw Refusal(2, msg::kSaveFailed);
}

// A number a line must carry (its quantity and unit price).
inline std::string RequiredNumber(const LineKind& kind, const Json& line, const char* key) {
    const std::string text = line.S(key);
    RequiredLedgerNumber(text, std::string("a ") + kind.what + "'s " + key + " is no number");
    return text;
}

// A number a line may leave empty (the invoice columns): empty stores null.
inline std::string OptionalNumber(const LineKind& kind, const Json& line, const char* key) {
    const std::string text = line.S(key);
    if (!text.empty()) RequiredLedgerNumber(text, std::string("a ") + kind.what + "'s " + key + " is no number");
    return text;
}

// A code a line names (a drug, an invoicing unit, a salesman, the line's
// own key): a text; a list or an object given for it is no line of ours.
inline std::string CodeOf(const LineKind& kind, const Json& line, const char* key) {
    return ScalarText(line.find(key), std::string("a ") + kind.what + "'s " + key + " is no code");
}

// Whether the page marks the line invoiced ("true"/"false"; nothing reads
// as not invoiced); any other text is no line of ours.
inline bool Invoiced(const LineKind& kind, const Json& line) {
    const std::string text = line.S("a3");
    if (text.empty()) return false;
    const auto invoiced = YesNoValue(text);
    if (!invoiced) throw BadRequest(std::string("a ") + kind.what + "'s a3 is neither true nor false");
    return *invoiced;
}

// A line of the page as the line table stores it, with the kit's flag
// ("1" new, "2" changed, "3" deleted). A line that is not invoiced keeps no
// invoice columns.
inline Json StoredLine(const LineKind& kind, const Json& line, const std::string& flag) {
    Json row = Json::object();
    row["flag"] = flag;
    row["mxguid"] = CodeOf(kind, line, "mxguid");
    if (flag != "1" && flag != "2") return row;
    const bool invoiced = Invoiced(kind, line);
    row["spdm"] = CodeOf(kind, line, "spdm");
    row["a1"] = RequiredNumber(kind, line, "a1");
    row["a2"] = RequiredNumber(kind, line, "a2");
    row["a3"] = invoiced ? "1" : "0";
    row["kpdwdm"] = invoiced ? CodeOf(kind, line, "kpdwdm") : "";
    row["a4"] = invoiced ? OptionalNumber(kind, line, "a4") : "";
    row["a5"] = invoiced ? OptionalNumber(kind, line, "a5") : "";
    row["a6"] = invoiced ? OptionalNumber(kind, line, "a6")
                         : (flag == "2" && kind.changedKeepsZeroRate ? "0" : "");
    row["zydm"] = CodeOf(kind, line, "xsydm");
    return row;
}

}  // namespace orvo::sales
