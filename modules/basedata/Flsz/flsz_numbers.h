// The category numbers of a kind in the three-digit style ("001", "002",
// ...): the next free number and whether a number is still free. Routines
// of the categories' data class that no page action calls.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/kit/basedata.h"
#include "common/json.h"
#include "common/util.h"
#include "data/datamodule.h"

namespace orvo::flsz {

// The kind as the categories store it (a whole number); none for a text
// that is no whole number.
inline std::optional<std::int64_t> KindNumber(const std::string& kind) {
    std::int64_t n = 0;
    if (!parseInt64Text(TrimText(kind), n)) return std::nullopt;
    return n;
}

// The number after the kind's largest number in text order, counted up by
// StrInc ("009" -> "010"); "001" for an empty kind text or a kind without
// categories. Throws for a kind that is no whole number and when the table
// cannot be read.
inline std::string NextThreeDigitNumber(TORVO_BaseDataModule& db, const std::string& kind) {
    if (kind.empty()) return "001";
    const auto n = KindNumber(kind);
    if (!n) throw std::invalid_argument("the category kind '" + kind + "' is no whole number");
    DataSet rows;
    const int found =
        db.ExeSQL(rows, "SELECT a2 FROM t01a21 WHERE a5 = ? ORDER BY a2 DESC LIMIT 1", SqlParams{*n});
    if (found < 0) throw std::runtime_error("cannot read t01a21");
    if (found == 0) return "001";
    return StrInc(rows.field("a2").asString());
}

// True when no category of the kind carries the number. False when either
// text is empty, the kind is no whole number or the table cannot be read.
inline bool NumberIsFree(TORVO_BaseDataModule& db, const std::string& number, const std::string& kind) {
    if (number.empty() || kind.empty()) return false;
    const auto n = KindNumber(kind);
    if (!n) return false;
    DataSet rows;
    const int found = db.ExeSQL(rows, "SELECT a2 FROM t01a21 WHERE a5 = ? AND a2 = ? LIMIT 1", SqlParams{*n, number});
    return found == 0;
}

}  // namespace orvo::flsz
