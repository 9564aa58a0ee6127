#include "base/book/tree_rows.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/book/text_table.h"
#include "common/ascii_case.h"

namespace orvo {

using detail::TextTable;
using detail::readTable;
using detail::resultDefs;
using detail::writeTable;
using detail::orderBy;

bool GetSortDataSet(const DataSet& source, DataSet& result, std::string_view sortField, std::string_view order) {
    const std::string field = sortField.empty() ? std::string("bh") : std::string(sortField);
    if (!source.hasField(field)) throw DataSetError("field '" + field + "' not found");
    DataSet sorted = source;
    sorted.sortBy(field + (order == "desc" ? " desc" : ""));
    const TextTable t = readTable(sorted);
    const int fLevel = t.need("level"), fParent = t.need("parent"), fBh = t.need("bh");

    // Members of each row by its bh, in the sorted order. A row below the
    // top whose parent is none of the rows (its category was not selected)
    // heads a branch of its own among the top rows, so that no row is lost.
    std::unordered_set<std::string> present;
    for (const auto& row : t.rows) present.insert(row[fBh]);
    std::unordered_map<std::string, std::vector<std::size_t>> members;
    std::vector<std::size_t> heads;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const auto& row = t.rows[r];
        if (row[fLevel] != "0" && present.count(row[fParent]) && row[fParent] != row[fBh])
            members[row[fParent]].push_back(r);
        else
            heads.push_back(r);
    }

    std::vector<FieldDef> defs = resultDefs(t.defs);
    defs.push_back({"sortIndex", FieldType::Integer, 0});
    std::vector<std::vector<std::string>> out;
    std::vector<bool> done(t.rows.size(), false);
    // Each row followed by its members, each of them by its own members in
    // turn, however deep the tree goes.
    std::vector<std::size_t> stack;
    auto emitBranch = [&](std::size_t head) {
        stack.assign(1, head);
        while (!stack.empty()) {
            const std::size_t r = stack.back();
            stack.pop_back();
            if (done[r]) continue;
            done[r] = true;
            std::vector<std::string> row = t.rows[r];
            row.push_back(std::to_string(out.size() + 1));
            out.push_back(std::move(row));
            if (auto it = members.find(t.rows[r][fBh]); it != members.end())
                for (auto m = it->second.rbegin(); m != it->second.rend(); ++m) stack.push_back(*m);
        }
    };
    for (std::size_t r : heads) emitBranch(r);
    // Rows that only point at each other (a loop of parents) still show.
    for (std::size_t r = 0; r < t.rows.size(); ++r) emitBranch(r);
    writeTable(defs, out, result);
    return true;
}

bool GetActiveItem(const DataSet& source, DataSet& result, bool orderByBh) {
    if (source.isEmpty()) return true;
    try {
        const TextTable t = readTable(source);
        const int fBh = t.need("bh"), fParent = t.need("parent"), fLeaf = t.need("isleaf");
        std::vector<std::size_t> order = orderByBh ? orderBy(t, fBh, false) : orderBy(t, -1, false);
        std::unordered_set<std::string> marked;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const auto& row = t.rows[*it];
            if (SameText(row[fLeaf], "true")) {
                marked.insert(row[fBh]);
                marked.insert(row[fParent]);
            } else if (marked.count(row[fBh]) && !row[fParent].empty()) {
                marked.insert(row[fParent]);
            }
        }
        std::vector<std::vector<std::string>> out;
        for (std::size_t r : order)
            if (marked.count(t.rows[r][fBh])) out.push_back(t.rows[r]);
        writeTable(resultDefs(t.defs), out, result);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orvo
