/*
 * Tells whether a salary item still has amounts in the salary tables, turns a month text into the
 * two forms the book keeps, and builds the reply to a save. The functions share no state. Text
 * that is no month gives an empty result, while a failed query throws, so a read error is never
 * taken for an unused item.
 */
#include "modules/payroll/common/payroll.h"

#include <cctype>
#include <stdexcept>

#include "base/kit/kit.h"
#include "common/dataset.h"

namespace orvo::payroll {

bool ItemInUse(TORVO_BaseDataModule& db, const std::string& lmguid) {
    DataSet found;
    const int n = db.ExeSQL(found, "SELECT 1 FROM t05a25 WHERE lmguid = ? AND a1 <> 0 LIMIT 1", SqlParams{lmguid});
    if (n < 0) throw std::runtime_error("cannot read the salary table lines");
    return n > 0;
}

namespace {
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}
}  // namespace

std::optional<SalaryMonth> ReadSalaryMonth(const std::string& text) {
    if (!Digits(text, 0, 4) || text.size() < 6 || text[4] != '-') return std::nullopt;
    std::size_t end = 5;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const std::size_t width = end - 5;
    // Limiting the width to two digits also keeps the number conversion below from overflowing.
    if (width < 1 || width > 2) return std::nullopt;
    // A whole date may follow the month ('2015-03-31'); nothing else may.
    if (end != text.size() && !(text[end] == '-' && Digits(text, end + 1, 1))) return std::nullopt;
    const int month = std::stoi(text.substr(5, width));
    if (month < 1 || month > 12) return std::nullopt;
    // Both forms need a two-digit month: "2015-3" gives "2015-03" and "201503".
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    return SalaryMonth{text.substr(0, 4) + "-" + mm, text.substr(0, 4) + mm};
}

Json SavedReply(std::int64_t id, const std::string& number) {
    Json reply = Reply(0, msg::kSaved);
    reply["id"] = id;
    reply["djbh"] = number;
    return reply;
}

}  // namespace orvo::payroll
