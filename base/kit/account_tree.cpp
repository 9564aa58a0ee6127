/*
 * Reads the accounts that the caller's condition selects, optionally prunes them with
 * GetActiveItem, and has GetComboTreeListData build the reply text. An empty selection returns
 * nullopt both before and after pruning, so that function's own no-row reply is not used here.
 */
#include "base/kit/account_tree.h"

#include <stdexcept>

#include "base/book/combo_tree.h"
#include "base/book/tree_rows.h"
#include "common/dataset.h"

namespace orvo {

std::optional<std::string> AccountTreeReply(TORVO_BaseDataModule& db, std::string_view where, const SqlParams& params,
                                            bool leavesOnly, std::string_view textField) {
    const std::string text(textField);
    // The name becomes a column alias inside the SQL text, where a '?' placeholder cannot stand,
    // so its characters are restricted before the statement is built.
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            throw std::invalid_argument("not a column name: " + text);
    DataSet rows;
    // Stored 0 or NULL becomes 'true', the text GetActiveItem takes for a leaf; other values
    // become 'false'.
    const int n = db.ExeSQL(rows,
                            "SELECT kmdm, bh, a3 AS " + text +
                                ", parent, level, CASE WHEN ifnull(isLeaf, 0) = 0 THEN 'true' ELSE 'false' END "
                                "AS isLeaf FROM t01a08 WHERE " +
                                std::string(where) + " ORDER BY bh, id",
                            params);
    if (n < 0) throw std::runtime_error("cannot read the chart of accounts");
    if (n == 0) return std::nullopt;
    if (!leavesOnly) return GetComboTreeListData(rows, text);
    DataSet kept;
    if (!GetActiveItem(rows, kept)) throw std::runtime_error("cannot keep the leaves of the chart");
    if (kept.isEmpty()) return std::nullopt;
    return GetComboTreeListData(kept, text);
}

}  // namespace orvo
