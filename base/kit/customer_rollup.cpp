/*
 * Reshapes flat customer rows into a two-level listing with sums per parent. GetHzDataSet sorts
 * the rows by bh and walks them backwards, writing member rows to the target at once and adding
 * their values to a map of summaries. A top-level row is either copied or merged into the summary
 * its members have built. The summaries are written after the walk, so they follow the listed
 * rows. Sums and row counts are kept as text in the same map as the codes.
 */
#include "base/kit/customer_rollup.h"

#include <optional>

#include "base/book/connection.h"
#include "common/ascii_case.h"
#include "common/json.h"
#include "common/util.h"
#include "data/datamodule.h"

namespace orvo {

void GetAllKhdmAndBh(std::map<std::string, std::string>& dic, TORVO_BaseDataModule* db) {
    DataSet rows;
    if (UseDataModule(db).ExeSQL(rows, "SELECT khdm, bh, parent FROM t01a02 ORDER BY id") <= 0) {
        dic.clear();
        return;
    }
    // emplace leaves an existing entry alone, so the lowest id wins for a repeated bh, and entries
    // already in `dic` on entry also stay.
    for (rows.first(); !rows.eof(); rows.next()) dic.emplace(rows.field("bh").asString(), rows.field("khdm").asString());
}

namespace {

// The number of rows fed lies beside the sums under this key, so the output loop has to pass over
// it.
constexpr char kCount[] = "count";

// A value of a value column as a number: null 0, a text must read as one.
double NumberOf(const Cell& cell, FieldType type, const std::string& field) {
    if (std::holds_alternative<std::monostate>(cell)) return 0;
    if (const auto* d = std::get_if<double>(&cell)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*i);
    // Other kinds are read through their text form: "12.5" counts 12.5, an empty text 0, and "abc"
    // throws.
    double v = 0;
    const std::string text = DataSet::textForm(cell, type);
    if (text.empty()) return 0;
    if (!parseDoubleText(text, v)) throw DataSetError("value column " + field + " holds no number: " + text);
    return v;
}

// Adds a value to a sum kept as text (a missing entry starts at the value).
void AddTo(std::map<std::string, std::string>& sums, const std::string& field, double value) {
    double sum = value;
    if (auto it = sums.find(field); it != sums.end()) {
        double stored = 0;
        parseDoubleText(it->second, stored);
        sum = stored + value;
    }
    // Stored as text again after each addition; the output loop later recognises a zero sum by
    // comparing this text with "0".
    sums[field] = formatNumber15(sum);
}

void CountOne(std::map<std::string, std::string>& acc) {
    std::int64_t n = 0;
    if (auto it = acc.find(kCount); it != acc.end()) parseInt64Text(it->second, n);
    acc[kCount] = std::to_string(n + 1);
}

}  // namespace

bool GetHzDataSet(DataSet source, DataSet& target, const std::vector<std::string>& textColumns,
                  TORVO_BaseDataModule* db, const std::string& keyColumn) {
    DataSet rows = std::move(source);
    rows.sortBy("bh");

    // The target's fields: the source's, khdm last as a wide text.
    target.clear();
    const auto& defs = rows.fieldDefs();
    for (const auto& d : defs)
        if (!sameFieldName(d.name, "khdm")) target.addField(d.name, d.type, d.size);
    // Moving khdm shifts the field positions, so target fields are addressed by name below and
    // never by a source index. The wider field makes room for the composite code.
    if (rows.hasField("khdm")) target.addField("khdm", FieldType::String, 100);

    std::map<std::string, std::string> codes;
    GetAllKhdmAndBh(codes, db);
    const auto codeOf = [&](const std::string& bh) {
        const auto it = codes.find(bh);
        if (it == codes.end()) throw DataSetError("no customer has the bh " + bh);
        return it->second;
    };

    std::vector<bool> isText(defs.size());
    for (std::size_t f = 0; f < defs.size(); ++f) isText[f] = StrInArray(defs[f].name, textColumns);
    const int fBh = rows.fieldIndex("bh"), fParent = rows.fieldIndex("parent"), fLeaf = rows.fieldIndex("isLeaf"),
              fKhdm = rows.fieldIndex("khdm");
    if (fBh < 0 || fParent < 0 || fLeaf < 0 || fKhdm < 0) throw DataSetError("roll-up rows need khdm, bh, parent, isLeaf");
    const int fKey = keyColumn.empty() ? -1 : rows.fieldIndex(keyColumn);
    if (!keyColumn.empty() && fKey < 0) throw DataSetError("roll-up rows lack the key column " + keyColumn);

    std::map<std::string, std::map<std::string, std::string>> parents;
    const auto text = [&](int row, int f) { return DataSet::textForm(rows.cell(row, f), defs[f].type); };
    // The summary a row feeds: its parent's (or, for a top-level
    // customer's own row, its own), per key value when there is a key.
    const auto summaryKey = [&](int row, const std::string& bh) {
        // With key value "2023", parent "001" collects under "001_2023", apart from its other
        // years.
        return fKey < 0 ? bh : bh + "_" + text(row, fKey);
    };
    const auto copyRow = [&](int row) {
        target.append();
        for (std::size_t f = 0; f < defs.size(); ++f) target.field(defs[f].name).setString(text(row, static_cast<int>(f)));
        target.post();
    };

    // A child's bh extends its parent's and sorts after it, so going backwards meets the members
    // before their top-level row. Take 001 with 5, 001001 with 10 and 001002 with 20: the summary
    // grows 20, 30, 35 from three feeds, and the listing shows both members and one row of 35.
    for (int row = static_cast<int>(rows.recordCount()) - 1; row >= 0; --row) {
        const std::string bh = text(row, fBh), parent = text(row, fParent);
        if (parent != "0") {
            auto& acc = parents[summaryKey(row, parent)];
            // Looked up before append, so an unknown parent throws before a row is begun.
            const std::string parentCode = codeOf(parent);
            target.append();
            for (std::size_t f = 0; f < defs.size(); ++f) {
                const int c = static_cast<int>(f);
                // Whatever textColumns leaves out is summed, codes included, so callers must list
                // khdm, bh and the other text columns there.
                if (!isText[f]) AddTo(acc, defs[f].name, NumberOf(rows.cell(row, c), defs[f].type, defs[f].name));
                if (c == fKhdm)
                    target.field("khdm").setString(parentCode + "_" + text(row, c));
                else
                    target.field(defs[f].name).setString(text(row, c));
            }
            target.post();
            CountOne(acc);
            // Set after the column loop, so the parent's codes replace anything the loop stored
            // under these names.
            acc["khdm"] = parentCode;
            acc["bh"] = parent;
            if (fKey >= 0) acc[keyColumn] = text(row, fKey);
            continue;
        }
        const std::string leaf = text(row, fLeaf);
        // find is used because [] would create a summary without a count, and at(kCount) would
        // throw on it below.
        auto own = parents.find(summaryKey(row, bh));
        if (LowerAscii(leaf) == "true" || own == parents.end()) {
            copyRow(row);
            continue;
        }
        // A top-level customer with members below it: its own figures join
        // its summary.
        auto& acc = own->second;
        for (std::size_t f = 0; f < defs.size(); ++f) {
            const int c = static_cast<int>(f);
            if (isText[f])
                acc[defs[f].name] = text(row, c);
            else
                AddTo(acc, defs[f].name, NumberOf(rows.cell(row, c), defs[f].type, defs[f].name));
        }
        // The summary exists only because a member fed it, so this brings the count to at least 2
        // and the row's own figures are sure to be written.
        CountOne(acc);
        acc["khdm"] = codeOf(bh);
        acc["bh"] = bh;
    }

    for (const auto& [key, acc] : parents) {
        // A single feed without an own row would only repeat the figures of the member already
        // listed.
        if (acc.at(kCount) == "1") continue;
        target.append();
        for (const auto& [field, value] : acc) {
            if (field == kCount || !target.hasField(field)) continue;
            // Zero sums stay unset, but codes and the key are written even when they read "0".
            if (field == "khdm" || field == "bh" || field == keyColumn || value != "0")
                target.field(field).setString(value);
        }
        target.post();
    }
    target.first();
    return true;
}

}  // namespace orvo
