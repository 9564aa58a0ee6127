/*
 * Lays customer rows along the category tree and rolls their figures up. The arranging function
 * first adds missing categories, then numbers the rows in ascending bh order, and then walks them
 * in descending order, so that a category finds its members' sums ready when its turn comes. This
 * counts on a member's bh sorting after its category's. The rows gathered that way are sorted
 * ascending again before they are written.
 */
#include "base/book/customer_levels.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "base/book/baseinfo.h"
#include "base/book/connection.h"
#include "base/book/text_table.h"
#include "base/module/orvo_global.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

using detail::TextTable;
using detail::readTable;
using detail::resultDefs;
using detail::writeTable;
using detail::orderBy;
using detail::numberOf;

namespace {

bool isNan(const std::string& text) {
    return text.size() == 3 && (text[0] == 'N' || text[0] == 'n') && (text[1] == 'A' || text[1] == 'a') &&
           (text[2] == 'N' || text[2] == 'n');
}

}  // namespace

void GetAllKhInfoLevels(KhTree& tree, TORVO_BaseDataModule* db) {
    tree.clear();
    DataSet q;
    // The stored flag runs opposite to the node's: NULL or 0 comes out as "true", a customer
    // without members. A result of zero or less leaves the tree empty.
    if (UseDataModule(db).ExeSQL(q,
                                 "SELECT khdm, bh, parent, level, iif(isLeaf IS NULL OR isLeaf = 0, 'true', 'false') "
                                 "AS isLeaf FROM t01a02 ORDER BY id") <= 0)
        return;
    const TextTable t = readTable(q);
    for (const auto& row : t.rows) {
        const std::string& bh = row[t.need("bh")];
        // Of several rows with one bh, the one with the lowest id is kept.
        if (tree.count(bh)) continue;
        auto& node = tree[bh];
        for (const char* f : {"bh", "khdm", "parent", "level", "isLeaf"}) node[f] = row[t.need(f)];
    }
}

namespace {

int khLevels(const TextTable& t, std::map<std::string, int>& counts) {
    counts.clear();
    if (t.rows.empty()) return 1;
    const int fLevel = t.need("level"), fParent = t.need("parent"), fBh = t.need("bh");
    const std::string first = t.rows.front()[fLevel];
    int result = 1;
    for (const auto& row : t.rows) {
        // Counts rows, not distinct levels: levels 0, 1, 1 give 3. The arranging function only
        // asks whether the result is below 2.
        if (row[fLevel] != first) ++result;
        // A top-level "01" with two rows directly below it counts 3. A deeper row counts under its
        // direct parent, not under the top.
        ++counts[row[fParent] == "0" ? row[fBh] : row[fParent]];
    }
    return result;
}

}  // namespace

int GetKhLevels(const DataSet& rows, std::map<std::string, int>& counts) { return khLevels(readTable(rows), counts); }

bool GetDataSetByKhLevels(const DataSet& source, DataSet& result, const std::vector<std::string>& sumFields,
                          bool addParents, TORVO_BaseDataModule* db) {
    TextTable c = readTable(source);
    const int fBh = c.need("bh"), fParent = c.need("parent"), fLevel = c.need("level"),
              fIsLeaf = c.need("isLeaf"), fKhdm = c.need("khdm");
    std::vector<int> fSums;
    for (const auto& f : sumFields) fSums.push_back(c.need(f));
    // Runs parallel to c.rows, so each row appended there needs its entry here.
    std::vector<bool> added(c.rows.size(), false);

    // 1. Categories that rows point to but that the source lacks.
    if (addParents) {
        KhTree tree;
        GetAllKhInfoLevels(tree, db);
        std::set<std::string> missing;
        // In descending order a top-level category comes after the rows that name it, so its own
        // row can strike it from the missing ones.
        for (std::size_t r : orderBy(c, fBh, true)) {
            const auto& row = c.rows[r];
            if (row[fParent] != "0") missing.insert(row[fParent]);
            else missing.erase(row[fBh]);
        }
        // Every category above a row is shown, however deep the row lies,
        // and none that the source holds already (at whatever level).
        std::set<std::string> held;
        for (const auto& row : c.rows) held.insert(row[fBh]);
        for (std::vector<std::string> todo(missing.begin(), missing.end()); !todo.empty();) {
            const std::string bh = todo.back();
            todo.pop_back();
            auto node = tree.find(bh);
            if (node == tree.end()) continue;
            const std::string& parent = node->second["parent"];
            // The climb stops at the top and at a category the source holds, whose own parent the
            // pass over the rows has already gathered. A parent is queued only when newly
            // inserted, so the loop ends even if parents form a circle.
            if (parent != "0" && !parent.empty() && !held.count(parent) && missing.insert(parent).second)
                todo.push_back(parent);
        }
        // Strikes the held categories below the top, which the first pass leaves in.
        for (const auto& bh : held) missing.erase(bh);
        NameDicPtr names;
        // With a db given and no cache existing yet, none is made, and the added rows keep an
        // empty khmc.
        if (TBaseInfoGet* cache = BaseInfoGet ? BaseInfoGet.get() : (db ? nullptr : &EnsureBaseInfoGet()))
            names = cache->GetKhInfoDic(db);
        const int fKhmc = c.find("khmc");
        for (const auto& bh : missing) {
            std::vector<std::string> row(c.defs.size());
            row[fBh] = bh;
            // A category the tree lacks still gets its row, with only bh filled.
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
            added.push_back(true);
        }
    }

    // 2.-3. Numbering of the rows in bh order.
    TextTable b;
    // The column indexes found in c are used on b as well, so the fields must keep their
    // positions; xh, when new, goes at the end.
    b.defs = resultDefs(c.defs);
    int fXh = b.find("xh");
    if (fXh < 0) {
        b.defs.push_back({"xh", FieldType::Integer, 0});
        fXh = static_cast<int>(b.defs.size()) - 1;
    }
    std::map<std::string, int> counts;
    const int levels = khLevels(c, counts);
    std::vector<bool> bAdded;
    int n = 1;
    for (std::size_t r : orderBy(c, fBh, false)) {
        std::vector<std::string> row = c.rows[r];
        row.resize(b.defs.size());
        // Only level and xh are set here. Parent stays as it was, and the totals below go by
        // parent, not by level.
        if (levels < 2) {
            row[fLevel] = "0";
            row[fXh] = std::to_string(n++);
        } else if (row[fLevel] == "0") {
            row[fXh] = std::to_string(n++);
        } else {
            row[fXh].clear();
        }
        b.rows.push_back(std::move(row));
        // The flags are carried over in the new row order, since b's rows are no longer in the
        // order of c's.
        bAdded.push_back(added[r]);
    }

    // 4. Totals: children come before their category in descending bh order.
    std::map<std::string, ExactSum> totals;
    auto addTo = [&](const std::string& key, const std::string& text) {
        // The entry is made even for an empty or "NaN" figure, so a category whose members have no
        // numbers gets a total of zero.
        ExactSum& total = totals[key];
        if (!text.empty() && !isNan(text)) total.add(numberOf(text));
    };
    std::vector<std::vector<std::string>> out;
    for (std::size_t r : orderBy(b, fBh, true)) {
        const auto& row = b.rows[r];
        if (row[fParent] != "0") {
            std::vector<std::string> member = row;
            // A category below the top carries the totals of the rows below
            // it (its own figures included), which roll up in turn: deeper
            // customers count in every category above them.
            if (!SameText(row[fIsLeaf], "true")) {
                bool fed = false;
                for (std::size_t i = 0; i < fSums.size(); ++i) {
                    auto t = totals.find(row[fBh] + "_" + sumFields[i]);
                    if (t == totals.end()) continue;
                    fed = true;
                    // With own figure 5 and members of 2 and 3, the row shows 10. The sum is a
                    // copy, so the stored total stays that of the members alone.
                    ExactSum sum = t->second;
                    if (const std::string& own = row[fSums[i]]; !own.empty() && !isNan(own)) sum.add(numberOf(own));
                    member[fSums[i]] = formatNumber15(sum.value());
                }
                if (fed && bAdded[r]) member[fKhdm] = "_" + row[fKhdm];
            }
            // Passes on the member's figures, not the source row's, so that the sums of deeper
            // rows reach the parent too.
            for (std::size_t i = 0; i < fSums.size(); ++i) addTo(row[fParent] + "_" + sumFields[i], member[fSums[i]]);
            out.push_back(std::move(member));
            continue;
        }
        if (SameText(row[fIsLeaf], "true")) {
            out.push_back(row);
            continue;
        }
        const std::string& bh = row[fBh];
        // The count includes the category's own row, so only a count above 1 means rows directly
        // below it.
        const int count = counts.count(bh) ? counts[bh] : 0;
        if (!bAdded[r]) {
            std::vector<std::string> own = row;
            if (count > 1) {
                // "010" sorts after "01" and before a member such as "0101", which puts the
                // category's own figures right below its total.
                own[fBh] = bh + "0";
                own[fParent] = bh;
                std::int64_t level = 0;
                parseInt64Text(row[fLevel], level);
                own[fLevel] = std::to_string(level + 1);
                own[fXh].clear();
            }
            own[fIsLeaf] = "true";
            // The own figures must be added before the total row is built: own 4 with members of 2
            // and 3 gives a total of 9. An added category has none, and its total is that of its
            // members.
            for (std::size_t i = 0; i < fSums.size(); ++i) addTo(bh + "_" + sumFields[i], row[fSums[i]]);
            out.push_back(std::move(own));
        }
        if (count > 1) {
            std::vector<std::string> total = row;
            for (std::size_t i = 0; i < fSums.size(); ++i) {
                if (auto t = totals.find(bh + "_" + sumFields[i]); t != totals.end())
                    total[fSums[i]] = formatNumber15(t->second.value());
            }
            total[fKhdm] = "_" + row[fKhdm];
            out.push_back(std::move(total));
            // Drops the sums of the finished branch. This counts on the rows of a branch lying
            // together in bh order, with none of another branch's sums pending.
            totals.clear();
        }
    }

    // 5. The result in bh order.
    std::stable_sort(out.begin(), out.end(),
                     [&](const std::vector<std::string>& x, const std::vector<std::string>& y) { return x[fBh] < y[fBh]; });
    writeTable(b.defs, out, result);
    return true;
}

}  // namespace orvo
