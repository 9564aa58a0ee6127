// Fuzzes the request-reading kit of the modules: the page of a list request
// and the list filters built from request values. Values are always bound:
// the SQL text carries exactly one placeholder per bound value, whatever
// the request holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/kit/kit.h"
#include "common/json.h"

namespace {

using orvo::Json;

// Aborting rather than returning makes libFuzzer treat the input as a crash and keep it, so a
// broken rule can be replayed.
[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "kit fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A BadRequest is an accepted answer to a malformed page and ends the check. A page that was read
// must agree with the raw request values.
void readPage(const Json& request, std::string_view rowsKey) {
    orvo::PageRequest page;
    try {
        page = orvo::PageRequest::Read(request, rowsKey);
    } catch (const orvo::BadRequest&) {
        return;
    }
    if (page.page <= 0 || page.rows <= 0) fail("a page request was read with a page or size below 1", request.dump());
    if (page.sortField == "undefined") fail("\"undefined\" was kept as a sort field", request.dump());
    // Only a request that says "undefined" may come back with another sort field; any other text
    // must come through unchanged.
    if (page.sortField != request.S("sortfield") && request.S("sortfield") != "undefined")
        fail("the sort field differs from the request", request.dump());
    // The match is exact, so "DESC" must read as not descending.
    if (page.descending != (request.S("orderby") == "desc")) fail("the order differs from the request", request.dump());
}

// The subtree of a customer category: a few codes derived from the node.
std::vector<std::string> subtree(const std::string& node) {
    // Node "0102" gives "0", "01", "010" and "0102"; a longer node stops at four codes and an
    // empty one gives none. The cuts are by byte.
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < node.size() && i < 4; ++i) codes.push_back(node.substr(0, i + 1));
    return codes;
}

void buildFilters(const Json& request) {
    orvo::Filters filters;
    std::size_t expected = 0;  // lower bound of the conditions that apply
    int k = 0;
    for (const auto& [name, value] : request.members()) {
        const std::string text = value.asText();
        // A member's position picks the filter, not its name, so the seventh member goes to equals
        // again and filters repeat in long requests.
        switch (k++ % 6) {
            case 0: filters.equals("a1", text); break;
            case 1: filters.contains("a2", text); break;
            case 2: filters.salesman("ywy", text); break;
            case 3: filters.customer("khdm", text, subtree); break;
            case 4: filters.dateRange("rq", text, name); break;
            case 5: filters.add("a3 <> ? AND a3 <> ?", {text, name}); ++expected; break;
        }
    }
    const std::string where = filters.where();
    const std::string andClause = filters.andClause();
    // The column names and SQL passed above hold no other question mark, so a request value
    // spliced into the text instead of bound would upset this count.
    const auto placeholders = static_cast<std::size_t>(std::count(where.begin(), where.end(), '?'));
    if (placeholders != filters.params().size())
        fail("placeholders and bound values differ in number", where + "\n" + request.dump());
    if (where.empty() != andClause.empty()) fail("WHERE and AND forms disagree", where + "\n" + andClause);
    if (expected > 0 && where.empty()) fail("a module's own condition was dropped", request.dump());
    if (!where.empty() && (where.rfind(" WHERE ", 0) != 0 || andClause.rfind(" AND (", 0) != 0))
        fail("badly formed condition", where + "\n" + andClause);
    // Cutting " WHERE" (6 characters) and " AND" (4) leaves the same " (...)" on both sides. The
    // prefix check above guarantees both strings are long enough.
    if (!where.empty() && where.substr(6) != andClause.substr(4))
        fail("WHERE and AND forms carry different conditions", where + "\n" + andClause);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto request = Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!request) return 0;
    readPage(*request, "Rows");
    readPage(*request, "rows");
    (void)orvo::HasAll(*request, {"page", "Rows", "a1"});
    buildFilters(*request);
    return 0;
}
