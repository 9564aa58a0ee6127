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

    std::unordered_map<std::string, std::vector<std::size_t>> members;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        if (t.rows[r][fLevel] != "0") members[t.rows[r][fParent]].push_back(r);

    std::vector<FieldDef> defs = resultDefs(t.defs);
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
