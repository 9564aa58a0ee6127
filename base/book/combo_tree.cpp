/*
 * Turns flat account rows into nested JSON nodes and wraps them in a selector's reply. Rows are
 * linked by parent, which holds another row's bh, and one row order governs both the roots and the
 * children. Errors thrown while the nodes are built become the failure reply in
 * GetComboTreeListData.
 */
#include "base/book/combo_tree.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/book/text_table.h"
#include "base/kit/kit.h"
#include "common/json.h"

namespace orvo {

using detail::TextTable;
using detail::readTable;
using detail::orderBy;

Json ComboTreeNodes(const DataSet& rows, std::string_view textField, bool orderByBh) {
    const TextTable t = readTable(rows);
    const int fId = t.need("kmdm"), fBh = t.need("bh"), fParent = t.need("parent"), fLevel = t.need("level"),
              fText = t.need(textField);
    const std::vector<std::size_t> order = orderByBh ? orderBy(t, fBh, false) : orderBy(t, -1, false);

    // Each bh once, from its last row; children by parent in row order.
    std::unordered_map<std::string, std::size_t> byBh;
    for (std::size_t r : order) byBh[t.rows[r][fBh]] = r;
    std::unordered_map<std::string, std::vector<std::string>> children;
    std::vector<std::string> rowsInOrder;
    std::unordered_set<std::string> seen;
    for (std::size_t r : order) {
        const std::string& bh = t.rows[r][fBh];
        // For a repeated bh, the first row fixes the position and the parent, while byBh supplies
        // the id, text and level from the last one.
        if (!seen.insert(bh).second) continue;
        rowsInOrder.push_back(bh);
        children[t.rows[r][fParent]].push_back(bh);
    }

    std::int64_t smallest = 0;
    std::string smallestText;
    bool first = true;
    for (std::size_t r : order) {
        std::int64_t level = 0;
        if (!parseInt64Text(t.rows[r][fLevel], level))
            throw DataSetError("level '" + t.rows[r][fLevel] + "' is not a whole number");
        if (first || level < smallest) {
            smallest = level;
            // The text is kept beside the number because the roots are picked by comparing level
            // texts. With levels 2, 1 and 3 it ends as 1.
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
        onPath.insert(bh);
        Json kids = Json::array();
        if (auto it = children.find(bh); it != children.end())
            for (const auto& child : it->second)
                if (!onPath.count(child)) kids.push_back(node(child));
        // Removing the node on the way out leaves only the ancestors of the current node in the
        // set. If A and B name each other as parent, starting at A gives A with child B, and A is
        // not entered again below B.
        onPath.erase(bh);
        if (kids.size() > 0) n["children"] = std::move(kids);
        return n;
    };
    Json roots = Json::array();
    for (const auto& bh : rowsInOrder)
        if (t.rows[byBh.at(bh)][fLevel] == smallestText) roots.push_back(node(bh));
    return roots;
}

std::string GetComboTreeListData(const DataSet& rows, std::string_view textField, bool orderByBh) {
    // No rows is a normal answer, not a failure, so it is settled before the nodes are built.
    if (rows.isEmpty()) return EmptyListReply().dump();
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

}  // namespace orvo
