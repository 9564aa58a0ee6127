// Internal to base/book: datasets read as texts, the form the report
// routines (costs, customer levels, tree rows, combo trees) work in, and
// the few helpers they share. Not for modules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"

namespace orvo {

namespace detail {

// A dataset as texts: the form the report routines work in.
struct TextTable {
    std::vector<FieldDef> defs;
    std::vector<std::vector<std::string>> rows;

    int find(std::string_view name) const {
        for (std::size_t i = 0; i < defs.size(); ++i)
            if (sameFieldName(defs[i].name, name)) return static_cast<int>(i);
        return -1;
    }
    int need(std::string_view name) const {
        const int i = find(name);
        if (i < 0) throw DataSetError("field '" + std::string(name) + "' not found");
        return i;
    }
};

TextTable readTable(const DataSet& ds);

// Result fields: the given ones, id as an integer field.
std::vector<FieldDef> resultDefs(std::vector<FieldDef> defs);

// Fills `out` with the rows; a text the field's type cannot take raises.
void writeTable(const std::vector<FieldDef>& defs, const std::vector<std::vector<std::string>>& rows, DataSet& out);

// The number a text holds; 0 when it holds none.
double numberOf(const std::string& text);

// Row indices ordered by one text column (byte order; equal values keep
// their order), ascending or descending; column -1 keeps the row order.
std::vector<std::size_t> orderBy(const TextTable& t, int column, bool descending);

}  // namespace detail

}  // namespace orvo
