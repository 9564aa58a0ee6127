// The reply text written straight from rows (RecordsText) against the same
// rows built as objects and dumped by the reply writer: the text must be
// the same to the byte, whatever the names and values hold.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/kit/kit.h"
#include "base/kit/period_analysis.h"
#include "common/json.h"

using namespace orvo;

namespace {

// The reply the writer gives for these rows.
std::string Dumped(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return EmptyListReply().dump();
    Json records = Json::array();
    for (const auto& row : rows) {
        Json record = Json::object();
        for (std::size_t i = 0; i < columns.size(); ++i) record[columns[i]] = row[i];
        records.push_back(std::move(record));
    }
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = std::move(records);
    return reply.dump();
}

std::string Written(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    RecordsText text(columns, rows.size());
    for (const auto& row : rows) {
        text.next() = row;
        text.put();
    }
    EXPECT_EQ(text.size(), rows.size());
    return std::move(text).ListReply();
}

TEST(PeriodRecordsText, WritesWhatTheReplyWriterWrites) {
    // Names whose hashes order them differently from their given order,
    // and names that need escaping themselves.
    const std::vector<std::string> columns = {"khmc", "bh", "parent", "isLeaf", "2023-01", "2023-02", "2023~4",
                                              "xh", "id", "名称", "a\"b", "c\\d", "e/f"};
    const std::vector<std::string> values = {
        "",
        "plain text 123",
        "0.333333333333333",
        "-1",
        "环比→",
        "北京医药-成都药房",
        "quote \" inside",
        "back\\slash",
        "a/b",
        "</script>",
        std::string("nul\0in", 6),
        "tab\tnew\nline\rcr\bbs\ffeed",
        "\x01\x1f\x7f",
        "emoji \xF0\x9F\x98\x80 outside the basic plane",
        "e\xCC\x81 combining",
        "\xE2\x80\xA8 line separator",
        "~ tilde and space at the ends ",
    };
    std::vector<std::vector<std::string>> rows;
    // Each value once in every column, shifted a place per row.
    for (std::size_t r = 0; r < values.size(); ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < columns.size(); ++c) row.push_back(values[(r + c) % values.size()]);
        rows.push_back(std::move(row));
    }
    struct Case {
        const char* what;
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;
    };
    const std::vector<Case> cases = {
        {"every value in every column", columns, rows},
        {"one row", columns, {rows.front()}},
        {"no rows: the empty list reply", columns, {}},
        {"one column", {"xh"}, {{"1"}, {"\""}, {""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(c.columns, c.rows), Dumped(c.columns, c.rows));
    }
}

TEST(PeriodRecordsText, ColumnsMustBeDistinct) {
    EXPECT_THROW(RecordsText({"xh", "id", "xh"}), std::logic_error);
}

}  // namespace
