#include "base/book/text_table.h"

#include <algorithm>
#include <numeric>

#include "common/json.h"

namespace orvo {

namespace detail {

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
        if (sameFieldName(d.name, "id")) {
            d.type = FieldType::Integer;
            d.size = 0;
        }
    }
    return defs;
}

// Fills `out` with the rows; a text the field's type cannot take raises.
void writeTable(const std::vector<FieldDef>& defs, const std::vector<std::vector<std::string>>& rows, DataSet& out) {
    out.clear();
    for (const auto& d : defs) out.addField(d.name, d.type, d.size);
    for (const auto& row : rows) {
        std::vector<Cell> cells;
        cells.reserve(defs.size());
        for (std::size_t c = 0; c < defs.size(); ++c) {
            Cell cell;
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
    return parseDoubleText(text, v) ? v : 0.0;
}

// Row indices ordered by one text column (byte order; equal values keep
// their order), ascending or descending; column -1 keeps the row order.
std::vector<std::size_t> orderBy(const TextTable& t, int column, bool descending) {
    std::vector<std::size_t> order(t.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (column < 0) return order;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? t.rows[a][column] > t.rows[b][column] : t.rows[a][column] < t.rows[b][column];
    });
    return order;
}

}  // namespace detail

}  // namespace orvo
