// What the receivables query and the customer statement share: the
// movements of customer receivables (the view ShouldCollection), the
// filters a page sets on them and the date range they cover.
#pragma once

#include <optional>
#include <string>

#include "base/kit/action.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "common/json.h"

namespace orvo::accounts {

// The change a movement makes to the receivable balance, over the view's
// columns: sales raise it, returns lower it (their xsje is positive),
// discounts and receipts lower it, adjustments raise or lower it. The
// opening amount qcys is non-zero on opening entries only.
inline constexpr char kBalanceChange[] =
    "(qcys + CASE WHEN djtypebh IN ('201', '202') THEN xsje ELSE 0 - xsje END - hkyh - hkje + yszj - ysjs)";

// The page's filters on the movements: "khdm" a customer, or "_" + code for
// a category and every customer below it; "spdm" a product; "zydm" a
// salesman, "-1" for movements without one.
inline Filters MovementFilters(const Json& request) {
    Filters f;
    f.customer("khdm", request.S("khdm")).equals("spdm", request.S("spdm")).salesman("zydm", request.S("zydm"));
    return f;
}

// The range the page asks for: nothing when a bound is missing or the range
// is empty (edate before sdate); a bound that is no date is a malformed
// request.
struct DateRange {
    std::string sdate, edate;
};
inline std::optional<DateRange> RangeOf(const Json& request) {
    const std::string from = request.S("sdate"), to = request.S("edate");
    if (from.empty() || to.empty()) return std::nullopt;
    const auto s = DocumentDate(from), e = DocumentDate(to);
    if (!s || !e) throw MalformedRequest("no date range: " + from + " " + to);
    if (*e < *s) return std::nullopt;
    return DateRange{*s, *e};
}

// The frame of both lists: a request that is no JSON answers "Records" "{}"
// with the bad-input reply, a failure the list's failure reply.
inline ActionFrame ListFrame() {
    return {.badInput = NoRecordsReply(2, msg::kBadInput), .failure = NoRecordsReply(1, "取得失败")};
}

}  // namespace orvo::accounts
