#include "base/book/schema_lookup.h"

#include "base/module/classregistry.h"
#include "base/module/orvo_const.h"
#include "common/dataset.h"

namespace orvo {

namespace detail {

// The table as the catalogue spells it; "" when it is not a table of the book.
std::string catalogueTable(std::string_view table) {
    for (const auto& e : TableCatalogue)
        if (SameText(e.table, table)) return std::string(e.table);
    for (const auto t : UncataloguedTables)
        if (SameText(t, table)) return std::string(t);
    return {};
}

// The column as the schema spells it; "" when the table does not exist in
// this book or has no such column. The table must come from the catalogue.
std::string schemaColumn(TORVO_BaseDataModule& db, const std::string& table, std::string_view column) {
    if (column.empty()) return {};
    DataSet q;
    if (db.ExeSQL(q, "SELECT name FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                  SqlParams{table, std::string(column)}) <= 0)
        return {};
    return q.field("name").asString();
}

bool tableHasRow(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params) {
    DataSet q;
    return db.ExeSQL(q, sql, params) > 0;
}

}  // namespace detail

}  // namespace orvo
