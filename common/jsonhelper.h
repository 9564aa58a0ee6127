// Conversions between datasets and JSON.
//
// A dataset becomes the array of row objects that list replies carry: one
// object per row in the dataset's order, one member per field, every value
// a JSON string holding the field's text form (never a number, boolean or
// null; a null value is ""). Field names go through path access, so a name
// with a full stop ("a.b") becomes a nested object, and a repeated name
// overwrites the earlier member.
//
// An export request ({"Fields": [...], "Names": [...], "Records": [...]})
// becomes a dataset of text fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"

namespace orvo {

// All rows of the dataset, from its first row. The dataset is left after
// its last row (eof). A pending insert or edit is committed first, as any
// move in the dataset does. A row that cannot be read raises its error to
// the caller: a reply never carries a silently shortened list.
Json EncodeDataSetToJson(DataSet& ds);
// The same without the fields named in leaveOut (names compared without
// regard to case).
Json EncodeDataSetToJson(DataSet& ds, const std::vector<std::string>& leaveOut);
// The tree replies' entry point; identical to EncodeDataSetToJson(ds).
Json EncodeDataSetToJsonForComboTree(DataSet& ds);

// The size of the text fields EncodeJsonToDataset creates, in bytes.
inline constexpr int kExportFieldSize = 255;

// Fills `out` from an export request: one String field of 255 bytes per
// entry of "Fields" (in order), one row per entry of "Records" whose values
// are the row's members named like the fields (read by path, missing ones
// give ""; a value longer than 255 bytes is cut on a UTF-8 character
// boundary; a record that is not an object gives a row of empty values).
// Every row is posted, so the dataset ends in browse state on its last row.
// Returns the number of rows. Returns 0 and leaves `out` untouched when
// "Fields" and "Names" differ in length or either of them is not an array.
int EncodeJsonToDataset(const Json& request, DataSet& out);

// Non-strict parse of a JSON text; nothing when it does not parse. Never
// throws.
std::optional<Json> DecodeJsonToObj(std::string_view text);

// A new empty JSON object.
Json GetEmptyJobj();

}  // namespace orvo
