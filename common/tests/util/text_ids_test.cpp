// Ids of texts and of id pairs in the order they first come.
#include "common/text_ids.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orvo {
namespace {

// Product-like codes that differ only in their last characters, enough of
// them to grow the table several times over.
std::vector<std::string> Codes(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "SP%05d", i);
        out.emplace_back(code);
    }
    return out;
}

TEST(TextIdsTest, IdsFollowFirstArrivalAndSurviveGrowth) {
    const std::vector<std::string> codes = Codes(5000);
    TextIds ids;
    EXPECT_EQ(ids.find("SP00000"), kNoId);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        ASSERT_EQ(ids.idOf(codes[i]), i) << codes[i];
        // A text seen again keeps its id, also right after a growth.
        ASSERT_EQ(ids.idOf(codes[i / 2]), i / 2) << codes[i / 2];
    }
    EXPECT_EQ(ids.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        ASSERT_EQ(ids.find(codes[i]), i) << codes[i];
        ASSERT_EQ(ids.text(static_cast<std::uint32_t>(i)), codes[i]);
    }
    // Texts that are prefixes, extensions or near misses of known ones.
    for (const char* absent : {"", "SP", "SP0000", "SP000000", "SP00000 ", "sp00001", "SP05000"})
        EXPECT_EQ(ids.find(absent), kNoId) << '"' << absent << '"';
    // The empty text and one with a zero byte are texts like any other.
    const std::uint32_t empty = ids.idOf("");
    const std::uint32_t zero = ids.idOf(std::string_view("SP\0" "1", 4));
    EXPECT_EQ(empty, codes.size());
    EXPECT_EQ(zero, codes.size() + 1);
    EXPECT_EQ(ids.find(""), empty);
    EXPECT_EQ(ids.find(std::string_view("SP\0" "1", 4)), zero);
    EXPECT_EQ(ids.find("SP"), kNoId);
}

TEST(TextIdsTest, PairsAreOrderedAndIdsFollowFirstArrival) {
    PairIds pairs;
    EXPECT_EQ(pairs.find(0, 0), kNoId);
    std::uint32_t next = 0;
    for (std::uint32_t a = 0; a < 60; ++a)
        for (std::uint32_t b = 0; b < 60; ++b) ASSERT_EQ(pairs.idOf(a, b), next++) << a << ", " << b;
    EXPECT_EQ(pairs.size(), next);
    for (std::uint32_t a = 0; a < 60; ++a)
        for (std::uint32_t b = 0; b < 60; ++b) ASSERT_EQ(pairs.find(a, b), a * 60 + b) << a << ", " << b;
    EXPECT_EQ(pairs.find(60, 0), kNoId);
    EXPECT_EQ(pairs.find(0, 60), kNoId);
    EXPECT_EQ(pairs.idOf(59, 59), 60u * 60 - 1);
}

}  // namespace
}  // namespace orvo
