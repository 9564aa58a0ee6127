/*
 * Builds SQL text by plain scanning and joining, without parsing the SQL.
 */
#include "base/book/trigger_text.h"

#include <cctype>

namespace orvo {

std::string OfRow(const std::string& sql, std::string_view row) {
    std::string out;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const unsigned char before = i > 0 ? static_cast<unsigned char>(sql[i - 1]) : ' ';
        // In BAR.x the A before R. marks it as part of a longer name, so it is copied unchanged.
        const bool wordBefore = std::isalnum(before) || before == '_' || before == '.';
        if (!wordBefore && sql.compare(i, 2, "R.") == 0) {
            out += row;
            out += '.';
            ++i;
        } else if (!wordBefore && sql.compare(i, 2, "B.") == 0 && row == "OLD") {
            out += "OLD.";
            ++i;
        } else if (!wordBefore && sql.compare(i, 2, "B.") == 0) {
            out += "NULL";
            for (i += 2; i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_');) ++i;
            // The scan stops one past the column name, and the loop's own ++i would skip that
            // character.
            --i;
        } else {
            out += sql[i];
        }
    }
    return out;
}

std::string Differs(const char* column) {
    // IS NOT treats NULL as a value, so a change to or from NULL counts and NULL to NULL does not.
    return std::string("NEW.") + column + " IS NOT OLD." + column + " COLLATE BINARY";
}

std::string Wrapped(const std::string& lead, const std::vector<std::string>& pieces, const std::string& indent) {
    std::string out = lead;
    // Only the text after the last line break in lead takes up width.
    std::size_t width = lead.size() - (lead.rfind('\n') == std::string::npos ? 0 : lead.rfind('\n') + 1);
    for (const std::string& piece : pieces) {
        if (width + 1 + piece.size() > 110 && piece != ";") {
            out += "\n" + indent;
            width = indent.size();
        }
        out += (piece == ";" ? "" : " ") + piece;
        width += 1 + piece.size();
    }
    return out;
}

}  // namespace orvo
