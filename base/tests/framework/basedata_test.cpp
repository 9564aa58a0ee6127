// What the base-data modules share: the member copy of a save, the upkeep
// of the tree tables, and pages read by their row keys.
#include <gtest/gtest.h>

#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

class BaseDataTest : public ::testing::Test {
protected:
    void SetUp() override { book.actAs("OP-1"); }
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }
    FreshBook book;
};

Json Req(const char* text) { return Json::parse(text).value(); }

const RecordLayout& Customers() {
    static const RecordLayout layout{.table = "t01a02",
                                     .writable = {"bh", "level", "a3", "a8", "zt"},
                                     .encrypted = {"a3", "a7"},
                                     .nameColumn = "a3",
                                     .initialsColumn = "a7"};
    return layout;
}

TEST_F(BaseDataTest, MemberCopyConvertsEncryptsAndPassesOverKeptColumns) {
    auto row = CopyMembers(db(), Req(R"({"ID":9,"A3":"阿莫西林","level":"2","zt":"true","a8":12.5,"cjrdm":"X","khdm":"K"})"),
                           Customers(), {"id", "khdm"});
    std::map<std::string, SqlValue> values(row.items().begin(), row.items().end());
    ASSERT_EQ(values.size(), 5u);  // a3, a7, level, zt, a8
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(std::get<std::string>(values.at("a3"))), "阿莫西林");
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(std::get<std::string>(values.at("a7"))), "AMXL");
    EXPECT_EQ(std::get<std::int64_t>(values.at("level")), 2);
    EXPECT_EQ(std::get<std::int64_t>(values.at("zt")), 1);
    EXPECT_EQ(std::get<std::string>(values.at("a8")), "12.5");  // a text column takes the text
}

TEST_F(BaseDataTest, MemberCopyRefusesUnknownColumnsAndValuesTheColumnDoesNotTake) {
    for (const char* request : {R"({"a3":"x","nosuch":1})", R"({"level":"two"})", R"({"zt":"perhaps"})",
                                R"({"a3; DROP TABLE t01a02":"x"})"})
        EXPECT_THROW(CopyMembers(db(), Req(request), Customers()), BadRequest) << request;
    RecordLayout outside = Customers();
    outside.table = "sqlite_master";
    EXPECT_THROW(CopyMembers(db(), Req("{}"), outside), std::invalid_argument);
}

TEST(ColumnValueTest, RequestTextsTakeTheColumnsType) {
    struct Case {
        FieldType type;
        const char* text;
        SqlValue value;
    };
    for (const auto& c : std::vector<Case>{
             {FieldType::String, "", std::string()},
             {FieldType::String, " 12 ", std::string(" 12 ")},
             {FieldType::Integer, "42", std::int64_t{42}},
             {FieldType::Integer, " ", std::monostate{}},
             {FieldType::Float, "0.17", 0.17},
             {FieldType::Float, "", std::monostate{}},
             {FieldType::Boolean, "True", std::int64_t{1}},
             {FieldType::Boolean, "0", std::int64_t{0}},
             {FieldType::Boolean, "", std::monostate{}},
             {FieldType::DateTime, "2024/1/5", std::string("2024-01-05")},
             {FieldType::DateTime, "", std::monostate{}},
         })
        EXPECT_EQ(ColumnValue(FieldDef{"c", c.type}, c.text), c.value) << c.text;
    for (const auto& [type, text] : std::vector<std::pair<FieldType, const char*>>{
             {FieldType::Integer, "ten"}, {FieldType::Float, "17%"}, {FieldType::Boolean, "perhaps"},
             {FieldType::DateTime, "someday"}})
        EXPECT_THROW(ColumnValue(FieldDef{"c", type}, text), BadRequest) << text;
}

// A form that sends its fields under keys of its own: the listed columns
// only, a missing key left alone or cleared as the caller says.
TEST_F(BaseDataTest, KeyedCopyReadsTheListedColumnsByTheirKeys) {
    const std::vector<ColumnKey> entry = {
        {"khdm", "khdm"}, {"a10", "kpsl"}, {"a6", "a6"}, {"a4", "a4"}, {"a2", "a2"}, {"a7", "a7"}};
    const Json request = Req(R"({"khdm":"K","kpsl":"0.17","a6":"2024/1/5","a7":"","a5":"3","djbh":"X"})");
    const RecordLayout table{.table = "t01a18"};

    auto cleared = CopyMembers(db(), request, table, entry, MissingKey::Cleared);
    std::map<std::string, SqlValue> values(cleared.items().begin(), cleared.items().end());
    EXPECT_EQ(values, (std::map<std::string, SqlValue>{{"khdm", std::string("K")},
                                                       {"a10", 0.17},
                                                       {"a6", std::string("2024-01-05")},
                                                       {"a4", std::monostate{}},
                                                       {"a2", std::string()},
                                                       {"a7", std::monostate{}}}));

    auto untouched = CopyMembers(db(), request, table, entry, MissingKey::Untouched);
    std::map<std::string, SqlValue> kept(untouched.items().begin(), untouched.items().end());
    EXPECT_EQ(kept.size(), 4u);  // a4 and a2 are not in the request
    EXPECT_FALSE(untouched.has("a4"));
    EXPECT_EQ(kept.at("a7"), SqlValue{});  // present but empty: cleared

    // The layout's encryption and initials apply as in the member walk.
    auto named =
        CopyMembers(db(), Req(R"({"name":"阿莫西林"})"), Customers(), {{"a3", "name"}}, MissingKey::Untouched);
    ASSERT_NE(named.find("a7"), nullptr);
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(std::get<std::string>(*named.find("a3"))), "阿莫西林");
    EXPECT_EQ(TORVO_Encoder::AesDecrypt(std::get<std::string>(*named.find("a7"))), "AMXL");

    EXPECT_THROW(CopyMembers(db(), Req(R"({"kpsl":"17%"})"), table, entry, MissingKey::Untouched), BadRequest);
    EXPECT_THROW(CopyMembers(db(), request, table, {{"nosuch", "khdm"}}, MissingKey::Cleared), std::invalid_argument);
}

TEST_F(BaseDataTest, TreeCodesAndChildCounts) {
    ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a05 (bmdm, bh, parent, isLeaf) VALUES "
                            "('A', '0001', '0', 1), ('B', '0001998', '0001', 0)"));
    TreeTable tree(db(), "t01a05");
    EXPECT_EQ(tree.NextChildCode("0", "0"), "0002");
    EXPECT_EQ(tree.NextChildCode("0001", "0001"), "0001999");
    EXPECT_EQ(tree.NextChildCode("0001998", "0001998"), "0001998001");
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a05 SET bh = '0001999' WHERE bmdm = 'B'"));
    EXPECT_EQ(tree.NextChildCode("0001", "0001"), std::nullopt);

    EXPECT_TRUE(tree.HasChildren("0001"));
    EXPECT_FALSE(tree.HasChildren("0001999"));
    EXPECT_FALSE(tree.HasChildren(""));

    EXPECT_EQ(tree.ChangeChildCount("0001", -1), TreeTable::CountChange::Changed);
    EXPECT_EQ(tree.ChangeChildCount("0001", -1), TreeTable::CountChange::Changed);
    DataSet count;
    db().ExeSQL(count, "SELECT isLeaf FROM t01a05 WHERE bh = '0001'");
    EXPECT_EQ(count.field("isLeaf").asInteger(), 0);  // never below none
    EXPECT_EQ(tree.ChangeChildCount("0009", 1), TreeTable::CountChange::NoSuchRow);
    EXPECT_THROW(TreeTable(db(), "t01a22"), std::invalid_argument);
}

// A page read by its row keys holds the same rows in the same order as one
// read whole, whatever the order, direction, page and filter.
TEST_F(BaseDataTest, PagesReadByRowKeyMatchPagesReadWhole) {
    db().BeginTrans();
    for (int i = 0; i < 37; ++i)
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', ?, ?)",
                                SqlParams{"k" + std::to_string(i % 7), TORVO_Encoder::AesEncrypt("值" + std::to_string(i))}));
    ASSERT_TRUE(db().CommitTrans());
    ListQuery whole;
    whole.inner = "SELECT id, a1, a2, a3 FROM t01a11 WHERE a1 = ?";
    whole.params = {std::string("9")};
    whole.sortable = {"a2"};
    whole.decrypt = {"a3"};
    ListQuery byKey = whole;
    byKey.rowKey = "id";
    for (const char* sort : {"", "a2"})
        for (const bool descending : {false, true})
            for (const std::int64_t number : {1, 2, 4, 9}) {
                PageRequest page;
                page.page = number;
                page.rows = 5;
                page.sortField = sort;
                page.descending = descending;
                auto a = RunPagedList(db(), whole, page);
                auto b = RunPagedList(db(), byKey, page);
                EXPECT_EQ(a.total, b.total);
                ASSERT_EQ(a.rows.recordCount(), b.rows.recordCount()) << sort << descending << number;
                for (std::size_t r = 0; r < a.rows.recordCount(); ++r) {
                    a.rows.moveTo(r);
                    b.rows.moveTo(r);
                    EXPECT_EQ(a.rows.field("id").asString(), b.rows.field("id").asString());
                    EXPECT_EQ(b.rows.field("a3").asString().substr(0, 3), "值");
                }
            }
}

}  // namespace
