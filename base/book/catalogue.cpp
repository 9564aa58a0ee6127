/*
 * Resolves each listed table name through the catalogue and the column through the schema, then
 * probes for one row holding the value. A table that fails either look-up is skipped, and the
 * first hit ends the loop.
 */
#include "base/book/catalogue.h"

#include "base/book/connection.h"
#include "base/book/schema_lookup.h"
#include "common/log.h"

namespace orvo {

using detail::catalogueTable;
using detail::schemaColumn;
using detail::tableHasRow;

bool IsCatalogueTable(std::string_view table) { return !catalogueTable(table).empty(); }

bool BaseInfoIsUsed(std::string_view column, std::string_view value, const std::vector<std::string>& tables,
                    TORVO_BaseDataModule* dbp) {
    if (tables.empty()) return false;
    auto& db = UseDataModule(dbp);
    for (const auto& table : tables) {
        const std::string t = catalogueTable(table);
        if (t.empty()) {
            TLog::Warn("引用检查跳过未知表：" + table);
            continue;
        }
        const std::string c = schemaColumn(db, t, column);
        if (c.empty()) continue;  // the table cannot hold the value
        // Identifiers cannot be bound as parameters, so the resolved t and c are joined into the
        // text and only the value is bound.
        if (tableHasRow(db, "SELECT 1 FROM " + t + " WHERE " + c + " = ? LIMIT 1", SqlParams{std::string(value)}))
            return true;
    }
    return false;
}

}  // namespace orvo
