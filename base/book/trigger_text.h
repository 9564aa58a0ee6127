// Pieces of the text of the triggers the book's declarations make: the
// marks (mark_triggers.h) and the kept sums (kept_sums.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// A declaration's SQL with the row R written as `row` (NEW, OLD, or a
// table's name), and a value B.x of the row before the change as OLD.x of
// the old row and NULL of any other.
std::string OfRow(const std::string& sql, std::string_view row);

// Whether a column changed in an update: compared as stored, so that a
// change of letter case in a column compared without it counts.
std::string Differs(const char* column);

// The pieces after `lead`, wrapped to lines of about 110 characters, each
// new line indented by `indent`; a piece ";" closes the last without a
// blank.
std::string Wrapped(const std::string& lead, const std::vector<std::string>& pieces, const std::string& indent);

}  // namespace orvo
