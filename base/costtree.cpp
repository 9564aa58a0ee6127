/*
 * Shapes report rows: grouped sums with cost amounts, totals per customer category, category
 * ordering, pruned trees and combo-tree JSON; it also stores and reads last prices. The report
 * routines copy a DataSet into a table of texts, work on column indices and row orders, and hand
 * the outcome to writeTable, which converts each text back to its field's type. Amounts pass
 * through round15 after each addition. The tree steps rely on a child's bh beginning with its
 * parent's, so that byte order puts a parent before its children and descending order puts it
 * after them. A missing required field raises DataSetError, which some routines pass on and others
 * turn into a failure answer.
 */
#include "base/costtree.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/baseinfo.h"
#include "base/commethod.h"
#include "base/kit.h"
#include "base/orvo_global.h"
#include "data/datamodule.h"

namespace orvo {

namespace {

// A dataset as texts: the form the report routines work in.
struct TextTable {
    // Cell c of a row belongs to defs[c]; whoever adds a field must widen the rows too.
    std::vector<FieldDef> defs;
    std::vector<std::vector<std::string>> rows;

    // Answers -1 for a missing field, for columns a routine can do without.
    int find(std::string_view name) const {
        for (std::size_t i = 0; i < defs.size(); ++i)
            if (sameFieldName(defs[i].name, name)) return static_cast<int>(i);
        return -1;
    }
    // Raises instead of answering -1, so an index obtained here can be used on a row without a
    // test.
    int need(std::string_view name) const {
        const int i = find(name);
        if (i < 0) throw DataSetError("field '" + std::string(name) + "' not found");
        return i;
    }
};

// The field definitions are kept beside the texts because writeTable needs the types to turn the
// texts back into cells.
TextTable readTable(const DataSet& ds) {
    TextTable t;
    t.defs = ds.fieldDefs();
    t.rows.reserve(ds.recordCount());
    for (std::size_t r = 0; r < ds.recordCount(); ++r) {
        std::vector<std::string> row;
        row.reserve(t.defs.size());
        for (std::size_t c = 0; c < t.defs.size(); ++c)
            row.push_back(DataSet::textForm(ds.cell(static_cast<int>(r), static_cast<int>(c)), t.defs[c].type));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Result fields: the given ones, id as an integer field.
std::vector<FieldDef> resultDefs(std::vector<FieldDef> defs) {
    for (auto& d : defs) {
        // As the id becomes an integer field whatever the source declared, its texts must be
        // readable as integers when the result is written.
        if (sameFieldName(d.name, "id")) {
            d.type = FieldType::Integer;
            d.size = 0;
        }
    }
    return defs;
}

// Fills `out` with the rows; a text the field's type cannot take raises.
void writeTable(const std::vector<FieldDef>& defs, const std::vector<std::vector<std::string>>& rows, DataSet& out) {
    // Clears the target first, so an exception on a later row leaves it with the rows written up
    // to then.
    out.clear();
    for (const auto& d : defs) out.addField(d.name, d.type, d.size);
    for (const auto& row : rows) {
        std::vector<Cell> cells;
        cells.reserve(defs.size());
        for (std::size_t c = 0; c < defs.size(); ++c) {
            Cell cell;
            // A row shorter than the field list has its missing last cells treated as empty texts.
            const std::string& text = c < row.size() ? row[c] : std::string();
            if (!DataSet::tryFromText(text, defs[c].type, cell))
                throw DataSetError("'" + text + "' is not a valid value for field '" + defs[c].name + "'");
            cells.push_back(std::move(cell));
        }
        out.appendRow(std::move(cells));
    }
    out.first();
}

double numberOf(const std::string& text) {
    double v = 0;
    // Text that is no number counts as 0, so a blank amount does not stop a sum.
    return parseDoubleText(text, v) ? v : 0.0;
}

// Sums are carried as their 15-digit text between additions, so the
// figures never show binary residue (0.1 + 0.2 reads 0.3).
double round15(double v) {
    double r = 0;
    // Falls back to the unrounded value if the text form cannot be read back.
    return parseDoubleText(formatNumber15(v), r) ? r : v;
}

bool isNan(const std::string& text) {
    return text.size() == 3 && (text[0] == 'N' || text[0] == 'n') && (text[1] == 'A' || text[1] == 'a') &&
           (text[2] == 'N' || text[2] == 'n');
}

// The casts are needed because tolower is undefined for negative char values, which bytes of UTF-8
// text can be.
bool sameAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool inList(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameFieldName(n, name); });
}

// Row indices ordered by one text column (byte order; equal values keep
// their order), ascending or descending; column -1 keeps the row order.
std::vector<std::size_t> orderBy(const TextTable& t, int column, bool descending) {
    // Returns indices and leaves the rows where they are. In byte order a text comes before its
    // own extensions, "001" before "001002" before "002", which is the property the tree routines
    // build on.
    std::vector<std::size_t> order(t.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (column < 0) return order;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? t.rows[a][column] > t.rows[b][column] : t.rows[a][column] < t.rows[b][column];
    });
    return order;
}

}  // namespace

// ------------------------------------------------------------ costs

std::string GetMonthCBJJ(const std::string& spdm, const std::string& month) {
    // Looks for a cost in falling order of fit: the month itself, the latest earlier month, the
    // opening entry "190001", then "0". With entries 190001, 202401 and 202403, month 202404 takes
    // 202403, 202402 takes 202401 and 202312 takes the opening entry.
    const auto costs = GetSpCbDic();
    if (!costs) return "0";
    const auto product = costs->find(spdm);
    if (product == costs->end()) return "0";
    const auto& months = product->second;
    if (auto own = months.find(month); own != months.end()) return own->second;
    std::int64_t wanted = 0;
    // A month that is no whole number has no earlier months to compare with, so it goes straight
    // to the opening entry.
    if (parseInt64Text(month, wanted)) {
        const std::string* best = nullptr;
        std::int64_t bestMonth = 0;
        for (const auto& [key, cost] : months) {
            std::int64_t m = 0;
            // The opening entry is kept out of the search because it is the last resort below;
            // keys that are not numbers, and the wanted month or later ones, are passed over.
            if (key == "190001" || !parseInt64Text(key, m) || m >= wanted) continue;
            // Keeps the largest month seen, so the search does not depend on the order of the
            // entries.
            if (!best || m > bestMonth) {
                best = &cost;
                bestMonth = m;
            }
        }
        if (best) return *best;
    }
    if (auto opening = months.find("190001"); opening != months.end()) return opening->second;
    return "0";
}

// Gives one row per value of the group field: listed fields are summed, and the others show the
// text of the group's last row. A listed cbje is computed from sl and the month's cost and not
// read from the source. The return value is true throughout; problems surface as exceptions.
bool GetCBJE(const DataSet& source, DataSet& result, std::string_view groupField,
             const std::vector<std::string>& sumFields) {
    const TextTable src = readTable(source);
    const int fGroup = src.need(groupField);
    const bool costed = inList(sumFields, "cbje");
    // Only a computed cbje needs spdm, month and sl, so sources without them still work for plain
    // sums.
    int fSpdm = -1, fMonth = -1, fSl = -1;
    if (costed) {
        fSpdm = src.need("spdm");
        fMonth = src.need("month");
        fSl = src.need("sl");
    }
    // Checks every summed field before any grouping. cbje is exempt because it need not exist in
    // the source.
    for (const auto& f : sumFields)
        if (!sameFieldName(f, "cbje")) src.need(f);

    // Result fields: the source's, cbje moved to the end as a float field.
    std::vector<FieldDef> defs;
    for (const auto& d : src.defs)
        if (!sameFieldName(d.name, "cbje")) defs.push_back(d);
    defs = resultDefs(std::move(defs));
    // A source that has cbje keeps the field even if it is not to be summed; it is then copied
    // like any other text.
    if (costed || src.find("cbje") >= 0) defs.push_back({"cbje", FieldType::Float, 0});

    struct Column {
        int source;  // -1: cbje, computed
        bool sum;
    };
    // Runs parallel to defs, so index c means the same column in the definitions, the group's
    // texts and sums, and the finished row.
    std::vector<Column> columns;
    for (const auto& d : defs) {
        const bool isCbje = sameFieldName(d.name, "cbje");
        if (isCbje && costed) columns.push_back({-1, true});
        else columns.push_back({src.find(d.name), inList(sumFields, d.name)});
    }

    struct Group {
        std::vector<std::string> texts;
        std::vector<double> sums;
    };
    std::map<std::string, Group> groups;
    // The ordering is stable, so within a group the rows come in source order and the last one
    // leaves its texts.
    for (std::size_t r : orderBy(src, fGroup, false)) {
        const auto& row = src.rows[r];
        Group& g = groups[row[fGroup]];
        // Empty texts mark a group met for the first time; from then on the vector has one entry
        // per column.
        if (g.texts.empty()) {
            g.texts.assign(columns.size(), std::string());
            g.sums.assign(columns.size(), 0.0);
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& col = columns[c];
            if (col.source < 0) {
                // Quantity 3 at cost 2.5 gives 7.5, and a further 2 at cost 4 brings it to 15.5.
                // The cost is looked up per row, since the months within a group can differ.
                g.sums[c] = round15(g.sums[c] + numberOf(row[fSl]) * numberOf(GetMonthCBJJ(row[fSpdm], row[fMonth])));
            } else if (col.sum) {
                g.sums[c] = round15(g.sums[c] + numberOf(row[col.source]));
            } else {
                g.texts[c] = row[col.source];
            }
        }
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(groups.size());
    // The map hands out the groups in byte order of their key text, which fixes the order of the
    // result.
    for (auto& [key, g] : groups) {
        std::vector<std::string> row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            row[c] = columns[c].sum ? formatNumber15(g.sums[c]) : std::move(g.texts[c]);
        rows.push_back(std::move(row));
    }
    writeTable(defs, rows, result);
    return true;
}

// ------------------------------------------------------------ customer levels

void GetAllKhInfoLevels(KhTree& tree, TORVO_BaseDataModule* db) {
    // Emptied before the read, so a failed or empty query leaves no nodes of an earlier call
    // behind.
    tree.clear();
    DataSet q;
    // The stored isLeaf is a number where 0 or null means no children; the statement turns it into
    // the texts "true" and "false" that the level routines compare with.
    if (UseDataModule(db).ExeSQL(q,
                                 "SELECT khdm, bh, parent, level, iif(isLeaf IS NULL OR isLeaf = 0, 'true', 'false') "
                                 "AS isLeaf FROM t01a02 ORDER BY id") <= 0)
        return;
    const TextTable t = readTable(q);
    for (const auto& row : t.rows) {
        const std::string& bh = row[t.need("bh")];
        // When several rows share a bh, the one with the lowest id stays.
        if (tree.count(bh)) continue;
        auto& node = tree[bh];
        for (const char* f : {"bh", "khdm", "parent", "level", "isLeaf"}) node[f] = row[t.need(f)];
    }
}

namespace {

// The result is one plus the number of rows whose level differs from the first row's: levels 0, 1,
// 1 give 3, and 1 means that all rows share a level. In counts a top row counts for itself and a
// lower row for its parent, so a category present with two children reaches 3.
int khLevels(const TextTable& t, std::map<std::string, int>& counts) {
    counts.clear();
    if (t.rows.empty()) return 1;
    const int fLevel = t.need("level"), fParent = t.need("parent"), fBh = t.need("bh");
    const std::string first = t.rows.front()[fLevel];
    int result = 1;
    for (const auto& row : t.rows) {
        if (row[fLevel] != first) ++result;
        ++counts[row[fParent] == "0" ? row[fBh] : row[fParent]];
    }
    return result;
}

}  // namespace

int GetKhLevels(const DataSet& rows, std::map<std::string, int>& counts) { return khLevels(readTable(rows), counts); }

// Adds a total row to each category with children and keeps the category's own amounts as an extra
// child. Take 001 with 5 and its children 001001 with 10 and 001002 with 20: the children collect
// 30, the own row 0010 adds 5, and the total row 001 shows 35.
bool GetDataSetByKhLevels(const DataSet& source, DataSet& result, const std::vector<std::string>& sumFields,
                          bool addParents, TORVO_BaseDataModule* db) {
    TextTable c = readTable(source);
    const int fBh = c.need("bh"), fParent = c.need("parent"), fLevel = c.need("level"),
              fIsLeaf = c.need("isLeaf"), fKhdm = c.need("khdm");
    std::vector<int> fSums;
    for (const auto& f : sumFields) fSums.push_back(c.need(f));
    // Runs parallel to c.rows and tells categories filled in below, which have no amounts of their
    // own, from rows of the source.
    std::vector<bool> added(c.rows.size(), false);

    // 1. Categories that rows point to but that the source lacks.
    if (addParents) {
        KhTree tree;
        GetAllKhInfoLevels(tree, db);
        std::set<std::string> missing;
        // Descending order meets the children first: they enter their parent, and the parent's own
        // row removes it again if the source has one. The other way round, the removal would come
        // too early and present categories would be added twice.
        for (std::size_t r : orderBy(c, fBh, true)) {
            const auto& row = c.rows[r];
            if (row[fParent] != "0") missing.insert(row[fParent]);
            else missing.erase(row[fBh]);
        }
        NameDicPtr names;
        // A missing name cache is created only for the shared connection. With a passed connection
        // and no cache, names stays null and the added rows keep an empty khmc.
        if (TBaseInfoGet* cache = BaseInfoGet ? BaseInfoGet.get() : (db ? nullptr : &EnsureBaseInfoGet()))
            names = cache->GetKhInfoDic(db);
        const int fKhmc = c.find("khmc");
        for (const auto& bh : missing) {
            std::vector<std::string> row(c.defs.size());
            row[fBh] = bh;
            if (auto node = tree.find(bh); node != tree.end()) {
                row[fParent] = node->second["parent"];
                row[fKhdm] = node->second["khdm"];
                row[fLevel] = node->second["level"];
                row[fIsLeaf] = node->second["isLeaf"];
                if (fKhmc >= 0 && names) {
                    if (auto n = names->find(row[fKhdm]); n != names->end()) row[fKhmc] = n->second;
                }
            }
            c.rows.push_back(std::move(row));
            // Must follow each row appended, or the flags would no longer fit the rows.
            added.push_back(true);
        }
    }

    // 2.-3. Numbering of the rows in bh order.
    TextTable b;
    b.defs = resultDefs(c.defs);
    int fXh = b.find("xh");
    if (fXh < 0) {
        b.defs.push_back({"xh", FieldType::Integer, 0});
        fXh = static_cast<int>(b.defs.size()) - 1;
    }
    std::map<std::string, int> counts;
    // Counted after the missing categories were appended, so they take part in both the level test
    // and the counts.
    const int levels = khLevels(c, counts);
    std::vector<bool> bAdded;
    int n = 1;
    for (std::size_t r : orderBy(c, fBh, false)) {
        std::vector<std::string> row = c.rows[r];
        // Makes room for xh in case it was appended to the fields above.
        row.resize(b.defs.size());
        // With a single level there are no categories to show, so every row becomes a top row and
        // is numbered. Otherwise only level "0" rows get a number: 001, 001001 and 002 read 1,
        // blank and 2.
        if (levels < 2) {
            row[fLevel] = "0";
            row[fXh] = std::to_string(n++);
        } else if (row[fLevel] == "0") {
            row[fXh] = std::to_string(n++);
        } else {
            row[fXh].clear();
        }
        b.rows.push_back(std::move(row));
        // The flags are rewritten in the new row order, because the totals step looks them up by
        // index in b.
        bAdded.push_back(added[r]);
    }

    // 4. Totals: children come before their category in descending bh order.
    std::map<std::string, double> totals;
    // Keys are a bh, "_" and a field name, so several categories and fields share one map. Empty
    // and NaN texts add nothing but still create the entry, so such a total reads 0.
    auto addTo = [&](const std::string& key, const std::string& text) {
        auto it = totals.find(key);
        const bool skip = text.empty() || isNan(text);
        if (it == totals.end()) totals[key] = skip ? 0.0 : numberOf(text);
        else if (!skip) it->second = round15(it->second + numberOf(text));
    };
    std::vector<std::vector<std::string>> out;
    for (std::size_t r : orderBy(b, fBh, true)) {
        const auto& row = b.rows[r];
        if (row[fParent] != "0") {
            out.push_back(row);
            for (std::size_t i = 0; i < fSums.size(); ++i) addTo(row[fParent] + "_" + sumFields[i], row[fSums[i]]);
            continue;
        }
        // A top row without children goes out unchanged and feeds no total.
        if (sameAscii(row[fIsLeaf], "true")) {
            out.push_back(row);
            continue;
        }
        const std::string& bh = row[fBh];
        // A count of 1 is the category's own row alone; above 1 there are children and a total is
        // needed.
        const int count = counts.count(bh) ? counts[bh] : 0;
        if (!bAdded[r]) {
            std::vector<std::string> own = row;
            if (count > 1) {
                // The appended "0" sorts directly behind the category and before its numbered
                // children: 001, 0010, 001001. The level goes up by one to match its new place as
                // a child.
                own[fBh] = bh + "0";
                own[fParent] = bh;
                std::int64_t level = 0;
                parseInt64Text(row[fLevel], level);
                own[fLevel] = std::to_string(level + 1);
                own[fXh].clear();
            }
            own[fIsLeaf] = "true";
            // The own amounts have to be added before the total is written just below.
            for (std::size_t i = 0; i < fSums.size(); ++i) addTo(bh + "_" + sumFields[i], row[fSums[i]]);
            out.push_back(std::move(own));
        }
        if (count > 1) {
            std::vector<std::string> total = row;
            for (std::size_t i = 0; i < fSums.size(); ++i) {
                if (auto t = totals.find(bh + "_" + sumFields[i]); t != totals.end())
                    total[fSums[i]] = formatNumber15(t->second);
            }
            // The leading "_" is the form of a category filter value, from which GetKhdmSubStr
            // gets the plain code back.
            total[fKhdm] = "_" + row[fKhdm];
            out.push_back(std::move(total));
            totals.clear();
        }
    }

    // 5. The result in bh order.
    std::stable_sort(out.begin(), out.end(),
                     [&](const std::vector<std::string>& x, const std::vector<std::string>& y) { return x[fBh] < y[fBh]; });
    writeTable(b.defs, out, result);
    return true;
}

// Sorts all rows by the field, then puts each level "0" row in front of its direct members. The
// order inside each member group is that of the sort, and the result holds just these two kinds of
// rows.
bool GetSortDataSet(const DataSet& source, DataSet& result, std::string_view sortField, std::string_view order) {
    const std::string field = sortField.empty() ? std::string("bh") : std::string(sortField);
    if (!source.hasField(field)) throw DataSetError("field '" + field + "' not found");
    DataSet sorted = source;
    // Only the exact text "desc" reverses the order; any other value sorts ascending.
    sorted.sortBy(field + (order == "desc" ? " desc" : ""));
    const TextTable t = readTable(sorted);
    const int fLevel = t.need("level"), fParent = t.need("parent"), fBh = t.need("bh");

    std::unordered_map<std::string, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        if (t.rows[r][fLevel] != "0") members[t.rows[r][fParent]].push_back(r);

    std::vector<FieldDef> defs = resultDefs(t.defs);
    // Has to be the last field, because emit appends the running number, starting at 1, at the end
    // of each row.
    defs.push_back({"sortIndex", FieldType::Integer, 0});
    std::vector<std::vector<std::string>> out;
    int n = 1;
    auto emit = [&](std::size_t r) {
        std::vector<std::string> row = t.rows[r];
        row.push_back(std::to_string(n++));
        out.push_back(std::move(row));
    };
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (t.rows[r][fLevel] != "0") continue;
        emit(r);
        if (auto it = members.find(t.rows[r][fBh]); it != members.end())
            for (std::size_t m : it->second) emit(m);
    }
    writeTable(defs, out, result);
    return true;
}

// ------------------------------------------------------------ trees

bool GetActiveItem(const DataSet& source, DataSet& result, bool orderByBh) {
    // For an empty source the answer is true and the result is left as it was, without fields
    // being set up.
    if (source.isEmpty()) return true;
    try {
        const TextTable t = readTable(source);
        const int fBh = t.need("bh"), fParent = t.need("parent"), fLeaf = t.need("isleaf");
        std::vector<std::size_t> order = orderByBh ? orderBy(t, fBh, false) : orderBy(t, -1, false);
        std::unordered_set<std::string> marked;
        // Going backwards meets children before their parents, so one pass carries a mark from a
        // leaf up to the top. With rows 1, 11 (a leaf below 1) and 2, row 11 marks itself and 1,
        // and 2 is dropped. The rows must therefore have parents standing before their children.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const auto& row = t.rows[*it];
            if (sameAscii(row[fLeaf], "true")) {
                marked.insert(row[fBh]);
                marked.insert(row[fParent]);
            } else if (marked.count(row[fBh]) && !row[fParent].empty()) {
                marked.insert(row[fParent]);
            }
        }
        std::vector<std::vector<std::string>> out;
        // Walks forwards again, so the kept rows stay in the chosen order.
        for (std::size_t r : order)
            if (marked.count(t.rows[r][fBh])) out.push_back(t.rows[r]);
        writeTable(resultDefs(t.defs), out, result);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Json ComboTreeNodes(const DataSet& rows, std::string_view textField, bool orderByBh) {
    const TextTable t = readTable(rows);
    const int fId = t.need("kmdm"), fBh = t.need("bh"), fParent = t.need("parent"), fLevel = t.need("level"),
              fText = t.need(textField);
    const std::vector<std::size_t> order = orderByBh ? orderBy(t, fBh, false) : orderBy(t, -1, false);

    // Each bh once, from its last row; children by parent in row order.
    std::unordered_map<std::string, std::size_t> byBh;
    // Later rows overwrite earlier ones, so a repeated bh shows the contents of its last row,
    // while the pass below gives it the position and parent of its first.
    for (std::size_t r : order) byBh[t.rows[r][fBh]] = r;
    std::unordered_map<std::string, std::vector<std::string>> children;
    std::vector<std::string> rowsInOrder;
    std::unordered_set<std::string> seen;
    for (std::size_t r : order) {
        const std::string& bh = t.rows[r][fBh];
        if (!seen.insert(bh).second) continue;
        rowsInOrder.push_back(bh);
        children[t.rows[r][fParent]].push_back(bh);
    }

    std::int64_t smallest = 0;
    std::string smallestText;
    bool first = true;
    // The smallest level found decides which rows are roots, so a part of a tree that starts at
    // level 2 still gets its roots. A level that is no whole number raises.
    for (std::size_t r : order) {
        std::int64_t level = 0;
        if (!parseInt64Text(t.rows[r][fLevel], level))
            throw DataSetError("level '" + t.rows[r][fLevel] + "' is not a whole number");
        if (first || level < smallest) {
            smallest = level;
            smallestText = t.rows[r][fLevel];
            first = false;
        }
    }

    std::unordered_set<std::string> onPath;  // a parent cycle ends the branch
    std::function<Json(const std::string&)> node = [&](const std::string& bh) {
        const auto& row = t.rows[byBh.at(bh)];
        Json n = Json::object();
        n["id"] = row[fId];
        n["text"] = row[fText];
        n["bh"] = bh;
        // Only the nodes between the root and this one are on the path, as each is taken off again
        // once its children are built; a child that is already its own ancestor is skipped.
        onPath.insert(bh);
        Json kids = Json::array();
        if (auto it = children.find(bh); it != children.end())
            for (const auto& child : it->second)
                if (!onPath.count(child)) kids.push_back(node(child));
        onPath.erase(bh);
        // A node without children has no such key, rather than an empty array.
        if (kids.size() > 0) n["children"] = std::move(kids);
        return n;
    };
    Json roots = Json::array();
    // Compares the level as text with the first smallest one found.
    for (const auto& bh : rowsInOrder)
        if (t.rows[byBh.at(bh)][fLevel] == smallestText) roots.push_back(node(bh));
    return roots;
}

std::string GetComboTreeListData(const DataSet& rows, std::string_view textField, bool orderByBh) {
    if (rows.isEmpty()) return EmptyListReply().dump();
    // A missing field or an unreadable level ends in a reply with code 1, whose Records is the
    // text "{}" and not an array.
    try {
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = ComboTreeNodes(rows, textField, orderByBh);
        return reply.dump();
    } catch (const std::exception&) {
        Json reply = Reply(1, "取得失败");
        reply["Records"] = "{}";
        return reply.dump();
    }
}

// ------------------------------------------------------------ last prices

bool UpdateSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm, const std::string& wldwdm,
                           const std::string& a1, const std::string& kpdwdm, const std::string& a2,
                           TORVO_BaseDataModule* dbp) {
    if (djtypebh.empty() || spdm.empty() || wldwdm.empty()) return false;
    try {
        // Both prices are parsed before the database is touched, so a text that is no number
        // refuses the call with nothing written.
        double price = 0, invoicePrice = 0;
        if (!a1.empty() && !parseDoubleText(a1, price)) return false;
        if (!a2.empty() && !parseDoubleText(a2, invoicePrice)) return false;
        auto& db = UseDataModule(dbp);
        DataSet q;
        const int n = db.ExeSQL(q, "SELECT id FROM t01a31 WHERE djtypebh = ? AND spdm = ? AND wldwdm = ? LIMIT 1",
                                SqlParams{djtypebh, spdm, wldwdm});
        if (n < 0) return false;
        // Column names and values grow in step, and only for arguments that are not empty, so an
        // empty argument leaves the stored value of an existing row alone.
        std::vector<std::string> columns;
        SqlParams values;
        if (!a1.empty()) {
            columns.emplace_back("a1");
            values.emplace_back(price);
        }
        if (!kpdwdm.empty()) {
            columns.emplace_back("kpdwdm");
            values.emplace_back(kpdwdm);
        }
        if (!a2.empty()) {
            columns.emplace_back("a2");
            values.emplace_back(invoicePrice);
        }
        if (n == 0) {
            std::string names = "djtypebh, spdm, wldwdm", marks = "?, ?, ?";
            SqlParams params{djtypebh, spdm, wldwdm};
            // Name, mark and parameter are added together, which keeps every "?" matched to its
            // column.
            for (std::size_t i = 0; i < columns.size(); ++i) {
                names += ", " + columns[i];
                marks += ", ?";
                params.push_back(values[i]);
            }
            return db.ExeSQL("INSERT INTO t01a31 (" + names + ") VALUES (" + marks + ")", params);
        }
        // The row exists and nothing new was given: a success without a statement, since an UPDATE
        // with an empty SET would not be valid SQL.
        if (columns.empty()) return true;
        std::string set;
        for (const auto& c : columns) set += (set.empty() ? "" : ", ") + c + " = ?";
        // The id is bound last to match the final "?". With a1 "12.5" and the other two empty, the
        // statement is UPDATE t01a31 SET a1 = ? WHERE id = ?, bound to 12.5 and the id.
        values.emplace_back(q.field("id").asInteger());
        return db.ExeSQL("UPDATE t01a31 SET " + set + " WHERE id = ?", values);
    } catch (const std::exception&) {
        return false;
    }
}

std::string GetTheLastSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm,
                                      const std::string& wldwdm, TORVO_BaseDataModule* dbp) {
    if (djtypebh.empty() || spdm.empty() || wldwdm.empty()) {
        Json reply = Reply(1, msg::kNoInfo);
        reply["Records"] = "{}";
        return reply.dump();
    }
    auto& db = UseDataModule(dbp);
    DataSet q;
    if (db.ExeSQL(q,
                  "SELECT djtypebh, spdm, wldwdm, a1, kpdwdm, a2 FROM t01a31 WHERE djtypebh = ? AND spdm = ? "
                  "AND wldwdm = ? ORDER BY id LIMIT 1",
                  SqlParams{djtypebh, spdm, wldwdm}) <= 0)
        return EmptyListReply().dump();
    std::string unit = q.field("kpdwdm").asString();
    // The stored unit is offered again only if t01a07 still has it with zt 1; otherwise the field
    // goes out empty while the prices stay.
    if (!unit.empty()) {
        DataSet active;
        if (db.ExeSQL(active, "SELECT 1 FROM t01a07 WHERE kpdwdm = ? AND zt = 1 LIMIT 1", SqlParams{unit}) <= 0)
            unit.clear();  // the unit was disabled since
    }
    Json row = Json::object();
    row["id"] = "";
    for (const char* f : {"djtypebh", "spdm", "wldwdm", "a1", "a2"}) row[f] = q.field(f).asString();
    row["kpdwdm"] = unit;
    Json reply = Reply(0, msg::kGot);
    // Records is an array even for the single row.
    Json records = Json::array();
    records.push_back(std::move(row));
    reply["Records"] = std::move(records);
    return reply.dump();
}

}  // namespace orvo
