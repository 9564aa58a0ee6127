// What the receipt document and the allocation module share: how receipts
// are stored (head t03a04, allocation lines t03a05, salesman shares
// t03a06), the salesmen lists and the head's list kept from the lines.
// Included by both modules.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "common/dataset.h"
#include "data/datamodule.h"

namespace orvo::receipts {

inline constexpr char kReceiptType[] = "501";

// A receipt: its head and its allocation lines, joined by the number. The
// head's staff member, customer, account and remark come from the page.
inline const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t03a04",
        .lineTable = "t03a05",
        .types = {kReceiptType},
        .headColumns = {{"khdm", "khdm"}, {"kmdm", "kmdm"}, {"zydm", "zydm"}, {"a1", "bz"}},
        .encrypted = {"a1"},
        .lineColumns = {"xsdjbh", "djtypebh", "xsmxguid", "a1", "a2", "a3"},
    };
    return layout;
}

// A statement of a save; a failure stops the save (and so rolls it back).
inline void Exec(TORVO_BaseDataModule& db, std::string_view sql, const SqlParams& params) {
    if (!db.ExeSQL(sql, params)) throw std::runtime_error("statement failed");
}

// The codes of a "\"-joined (or "/"-joined) list, empty items left out.
inline std::vector<std::string> SplitCodes(std::string_view text, char separator) {
    std::vector<std::string> codes;
    std::string code;
    for (const char c : std::string(text) + separator) {
        if (c != separator) {
            code += c;
            continue;
        }
        if (!code.empty()) codes.push_back(code);
        code.clear();
    }
    return codes;
}

// A list of salesmen: staff codes joined by "\", each once, in the order
// first named. A code is compared whole, so "ZY-1" is added to a list that
// holds "ZY-10".
class SalesmenList {
public:
    void add(const std::string& code) {
        if (code.empty()) return;
        for (const auto& known : codes_)
            if (known == code) return;
        codes_.push_back(code);
    }
    void addAll(const std::vector<std::string>& codes) {
        for (const auto& c : codes) add(c);
    }
    bool empty() const { return codes_.empty(); }
    std::string text() const {
        std::string out;
        for (const auto& c : codes_) out += (out.empty() ? "" : "\\") + c;
        return out;
    }

private:
    std::vector<std::string> codes_;
};

// The head's salesmen list (a2) from its stored lines, in line order: the
// list always says who the receipt's lines name, however the lines were
// changed. NULL when no line names a salesman.
inline void KeepReceiptSalesmen(TORVO_BaseDataModule& db, const std::string& number) {
    DataSet lines;
    if (db.ExeSQL(lines, "SELECT a1 FROM t03a05 WHERE djbh = ? ORDER BY id", SqlParams{number}) < 0)
        throw std::runtime_error("cannot read the receipt's lines");
    SalesmenList list;
    for (lines.first(); !lines.eof(); lines.next()) list.addAll(SplitCodes(lines.field("a1").asString(), '\\'));
    const SqlValue value = list.empty() ? SqlValue{} : SqlValue{list.text()};
    if (!db.ExeSQL("UPDATE t03a04 SET a2 = ? WHERE djbh = ?", SqlParams{value, number}))
        throw std::runtime_error("the receipt's salesmen were not stored");
}

}  // namespace orvo::receipts
