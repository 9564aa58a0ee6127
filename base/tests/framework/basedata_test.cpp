// What the base-data modules share: the member copy of a save, the upkeep
// of the tree tables, pages read by their row keys or placed by the values
// of their order's column, and the lines and follow-up of a document save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/module/dbaccess.h"
#include "base/kit/kit.h"
#include "base/kit/name_pages.h"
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
             {FieldType::Float, "-9999999999999.99", -9999999999999.99},  // the largest amount with cents
             {FieldType::Integer, "10000000000000", std::int64_t{10000000000000}},  // a count is no amount
             {FieldType::Boolean, "True", std::int64_t{1}},
             {FieldType::Boolean, "0", std::int64_t{0}},
             {FieldType::Boolean, "", std::monostate{}},
             {FieldType::DateTime, "2024/1/5", std::string("2024-01-05")},
             {FieldType::DateTime, "", std::monostate{}},
             // The first and the last day a ledger holds.
             {FieldType::DateTime, "1900-01-01", std::string("1900-01-01")},
             {FieldType::DateTime, "9998-12-31 23:59:59", std::string("9998-12-31 23:59:59")},
         })
        EXPECT_EQ(ColumnValue(FieldDef{"c", c.type}, c.text), c.value) << c.text;
    for (const auto& [type, text] : std::vector<std::pair<FieldType, const char*>>{
             {FieldType::Integer, "ten"}, {FieldType::Float, "17%"}, {FieldType::Boolean, "perhaps"},
             {FieldType::DateTime, "someday"},
             // Days a ledger cannot hold: before the openings' day, in the
             // last year a date can carry.
             {FieldType::DateTime, "1899-12-31"}, {FieldType::DateTime, "1899-12-30"},
             {FieldType::DateTime, "9999-01-01"}, {FieldType::DateTime, "9999-12-31"},
             // Amounts a ledger cannot keep: sums that overflow, cents a double loses.
             {FieldType::Float, "1e308"}, {FieldType::Float, "1e400"}, {FieldType::Float, "10000000000000"},
             {FieldType::Float, "-1e13"}})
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

// Pages in the back half of a list are read from its end in the turned
// order: every page, read either way, holds the rows the whole list holds
// there, with ties, NULLs and texts that differ only in case in the keys,
// codes with and without a place in the sort index, either direction.
TEST_F(BaseDataTest, PagesReadFromTheEndMatchTheListReadForward) {
    ASSERT_TRUE(db().ExeSQL("CREATE TEMP TABLE list_rows (id INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE, "
                            "grp TEXT COLLATE NOCASE, amount REAL)"));
    const char* codes[] = {"KA", "KB", "", "KC", "KD", "KB"};
    const char* groups[] = {nullptr, "x", "X", "y", nullptr, "x", "Y"};
    db().BeginTrans();
    for (int i = 0; i < 23; ++i) {
        SqlParams row{std::string(codes[i % 6]),
                      groups[i % 7] ? SqlValue(std::string(groups[i % 7])) : SqlValue(),
                      i % 5 == 0 ? SqlValue() : SqlValue(double(i % 4))};
        ASSERT_TRUE(db().ExeSQL("INSERT INTO list_rows (code, grp, amount) VALUES (?, ?, ?)", row));
    }
    // KD has no place in the sort index: its rows sort as those without a code.
    for (const auto& [code, place] : std::vector<std::pair<std::string, double>>{{"KA", 2}, {"KB", 0}, {"KC", 1.5}})
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a02', 'a3', ?, ?)",
                                SqlParams{code, place}));
    ASSERT_TRUE(db().CommitTrans());
    ListQuery whole;
    whole.inner = "SELECT id, code, '' AS name, grp, amount FROM list_rows";
    whole.sortable = {"code", "grp", "amount"};
    whole.nameSort = {{"name", "code"}};
    whole.thenBy = {"grp"};
    ListQuery byKey = whole;
    byKey.rowKey = "id";
    auto idsOf = [](DataSet& rows) {
        std::vector<std::int64_t> ids;
        for (rows.first(); !rows.eof(); rows.next()) ids.push_back(rows.field("id").asInteger());
        return ids;
    };
    for (const ListQuery* query : {&whole, &byKey})
        for (const char* sort : {"name", "grp", "amount", "code", ""})
            for (const bool descending : {false, true}) {
                PageRequest all{.page = 1, .rows = 100, .sortField = sort, .descending = descending};
                auto list = RunPagedList(db(), *query, all);
                const std::vector<std::int64_t> expected = idsOf(list.rows);
                ASSERT_EQ(expected.size(), 23u);
                std::vector<std::int64_t> paged;
                for (std::int64_t number = 1; number <= 7; ++number) {
                    PageRequest page{.page = number, .rows = 4, .sortField = sort, .descending = descending};
                    auto result = RunPagedList(db(), *query, page);
                    EXPECT_EQ(result.total, 23);
                    const auto ids = idsOf(result.rows);
                    EXPECT_EQ(ids.size(), number < 6 ? 4u : number == 6 ? 3u : 0u) << sort << descending << number;
                    paged.insert(paged.end(), ids.begin(), ids.end());
                }
                EXPECT_EQ(paged, expected) << sort << (descending ? " desc" : " asc") << (query->rowKey.empty() ? "" : " by key");
            }
}

// A page ordered by a column counted by value is placed by the rows of
// each value and reads only the values it reaches: every page, at any size
// and in both directions, holds what the list ordered whole holds there, with
// NULLs, ties, texts equal without case in a column compared without case
// and texts in every case in one compared as written, under a filter. A
// column holding a number besides its texts cannot be placed so and is
// ordered whole. The same list as two arms is counted arm by arm and placed
// the same way, by value and by name, and its pages' rows are read with
// their keys leading the join.
TEST_F(BaseDataTest, PagesPlacedByTheirColumnsValuesMatchTheListOrderedWhole) {
    ASSERT_TRUE(db().ExeSQL("CREATE TEMP TABLE value_rows (id INTEGER PRIMARY KEY, day TEXT, code TEXT COLLATE NOCASE, "
                            "doc TEXT COLLATE NOCASE, amount REAL, kind INTEGER, cust TEXT)"));
    const char* days[] = {"2024-01-02", nullptr, "2024-01-01", "2024-01-10", "2024-01-02", "a", "B", "b"};
    const char* codes[] = {"kb", "KA", "", "Kb", nullptr, "K_", "KC", "ka", "k["};
    const char* customers[] = {"VC-2", "VC-1", nullptr, "VC-3", "VC-1"};
    db().BeginTrans();
    for (int i = 0; i < 61; ++i) {
        const auto text = [](const char* t) { return t ? SqlValue(std::string(t)) : SqlValue(); };
        SqlParams row{text(days[i % 8]), text(codes[i % 9]), std::string(i % 3 == 0 ? "D" : "d") + std::to_string(i % 11),
                      double(i % 6) / 10, std::int64_t{i % 4}, text(customers[i % 5])};
        ASSERT_TRUE(db().ExeSQL("INSERT INTO value_rows (day, code, doc, amount, kind, cust) VALUES (?, ?, ?, ?, ?, ?)",
                                row));
    }
    // VC-2 and VC-3 share a place.
    for (const auto& [code, place] : std::vector<std::pair<std::string, double>>{{"VC-1", 3}, {"VC-2", 1}, {"VC-3", 1}})
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a02', 'a3', ?, ?)",
                                SqlParams{code, place}));
    ASSERT_TRUE(db().CommitTrans());
    const std::string columns = "SELECT id, day, code, doc, amount, cust, '' AS custname FROM value_rows";
    ListQuery whole;
    whole.inner = columns + " WHERE kind <> ?";
    whole.params = {std::int64_t{3}};
    whole.sortable = {"day", "code", "doc", "amount"};
    whole.nameSort = {{"custname", "cust"}};
    whole.thenBy = {"doc"};
    whole.rowKey = "id";
    whole.sums = {{"amount", "total(info.amount)"}};
    ListQuery counted = whole;
    counted.countsByValue = {{"day"}, {"code", true}, {"doc", true}, {"amount"}};
    counted.countsByName = true;
    ListQuery armed = counted;
    armed.inner.clear();
    armed.params.clear();
    armed.arms = {{columns + " WHERE kind < ?", {std::int64_t{2}}}, {columns + " WHERE kind = ?", {std::int64_t{2}}}};
    armed.keysLead = true;
    auto idsOf = [](DataSet& rows) {
        std::vector<std::int64_t> ids;
        for (rows.first(); !rows.eof(); rows.next()) ids.push_back(rows.field("id").asInteger());
        return ids;
    };
    for (const char* sort : {"day", "code", "doc", "amount", "custname"})
        for (const bool descending : {false, true}) {
            PageRequest all{.page = 1, .rows = 100, .sortField = sort, .descending = descending};
            auto list = RunPagedList(db(), whole, all);
            const std::vector<std::int64_t> expected = idsOf(list.rows);
            ASSERT_EQ(list.total, 46);
            for (const std::int64_t size : {1, 4, 7, 46}) {
                std::vector<std::int64_t> paged;
                for (std::int64_t number = 1; (number - 1) * size <= list.total; ++number) {
                    SCOPED_TRACE(std::string(sort) + (descending ? " desc" : " asc") + ", page " +
                                 std::to_string(number) + " of " + std::to_string(size));
                    PageRequest page{.page = number, .rows = size, .sortField = sort, .descending = descending};
                    auto a = RunPagedList(db(), whole, page);
                    for (const ListQuery* query : {&counted, &armed}) {
                        auto b = RunPagedList(db(), *query, page);
                        EXPECT_EQ(idsOf(b.rows), idsOf(a.rows)) << (query == &armed ? "arms" : "one select");
                        EXPECT_EQ(b.total, a.total);
                        EXPECT_DOUBLE_EQ(b.sums["amount"], a.sums["amount"]);
                    }
                    const auto column = std::find_if(counted.countsByValue.begin(), counted.countsByValue.end(),
                                                     [&](const auto& c) { return c.column == sort; });
                    const auto ids = idsOf(a.rows);
                    paged.insert(paged.end(), ids.begin(), ids.end());
                    if (column == counted.countsByValue.end()) continue;
                    DataSet rowsByValue;
                    ASSERT_EQ(db().ExeSQL(rowsByValue,
                                          std::string("SELECT ") + kRowsByCodeFunction + "(info." + sort +
                                              ") AS c FROM (" + counted.inner + ") info",
                                          counted.params),
                              1);
                    const bool past = (number - 1) * size >= list.total;
                    EXPECT_EQ(ValuePageKeys(db(), counted, *column, page, list.total, rowsByValue.field("c").asString())
                                  .has_value(),
                              std::string(sort) != "amount" && !past);
                }
                EXPECT_EQ(paged, expected) << sort << (descending ? " desc" : " asc") << ", pages of " << size;
            }
        }
}

const DocumentLayout& SaleLines() {
    static const DocumentLayout layout{.headTable = "t03a01", .lineTable = "t03a02",
                                       .lineColumns = {"spdm", "a1", "a2", "zydm"}};
    return layout;
}

std::int64_t CountOf(TORVO_BaseDataModule& db, const std::string& sql) {
    DataSet rows;
    EXPECT_EQ(db.ExeSQL(rows, sql), 1) << sql;
    return rows.field("n").asInteger();
}

// A document's new lines go in together: every line in its order with its
// own key, whatever columns it sets; a line the table does not take writes
// none of them.
TEST_F(BaseDataTest, NewLinesGoInTogetherInOrderWithTheirKeys) {
    std::vector<Json> lines;
    for (int i = 0; i < 230; ++i) {
        Json line = Json::object();
        line["spdm"] = "P" + std::to_string(i);
        line["a1"] = std::to_string(i);
        if (i % 3 != 0) line["a2"] = "1.5";
        if (i % 7 == 0) line["zydm"] = "ZY-" + std::to_string(i);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> keys;
    {
        DocumentSave save(db(), SaleLines());
        keys = save.InsertLines("D-1", lines);
        save.Commit();
    }
    ASSERT_EQ(keys.size(), lines.size());
    DataSet rows;
    ASSERT_EQ(db().ExeSQL(rows, "SELECT mxguid, spdm, a1, a2, zydm FROM t03a02 WHERE djbh = 'D-1' ORDER BY id"), 230);
    int i = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.field("mxguid").asString(), keys[i]);
        EXPECT_EQ(rows.field("spdm").asString(), "P" + std::to_string(i));
        EXPECT_EQ(rows.field("a1").asInteger(), i);
        EXPECT_EQ(rows.field("a2").isNull(), i % 3 == 0);
        EXPECT_EQ(rows.field("zydm").asString(), i % 7 == 0 ? "ZY-" + std::to_string(i) : "");
    }
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

    lines[150]["a1"] = "ten";
    {
        DocumentSave save(db(), SaleLines());
        EXPECT_THROW(save.InsertLines("D-2", lines), BadRequest);
    }
    EXPECT_EQ(CountOf(db(), "SELECT count(*) AS n FROM t03a02 WHERE djbh = 'D-2'"), 0);
}

// Keys made later sort later (a save's new rows sit together in the key
// indexes), and still read as GUIDs.
TEST(GuidTest, KeysMadeLaterSortLater) {
    std::vector<std::string> keys;
    for (int i = 0; i < 5; ++i) {
        keys.push_back(TORVO_DbAccess_Custom::MakeGuid());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (const std::string& key : keys) {
        ASSERT_EQ(key.size(), 36u);
        EXPECT_EQ(key[8], '-');
        EXPECT_EQ(key[14], '7') << key;
        EXPECT_NE(std::string("89AB").find(key[19]), std::string::npos) << key;
    }
}

// The follow-up of a save commits with it. When it fails (answers false,
// a statement of it fails, or it fails inside a level of its own as the
// rule engine does) only what it wrote is taken back; what it throws fails
// the save, and a save that never commits keeps neither.
TEST_F(BaseDataTest, AFollowUpOfASaveIsKeptWithItOrTakenBackAlone) {
    enum class Outcome { Done, Answers, BadStatement, InnerLevel, Throws, NoCommit };
    struct Case {
        Outcome outcome;
        bool documentKept, followUpKept;
    };
    int n = 0;
    for (const Case& c : std::vector<Case>{{Outcome::Done, true, true},
                                           {Outcome::Answers, true, false},
                                           {Outcome::BadStatement, true, false},
                                           {Outcome::InnerLevel, true, false},
                                           {Outcome::Throws, false, false},
                                           {Outcome::NoCommit, false, false}}) {
        const std::string number = "F-" + std::to_string(++n);
        SCOPED_TRACE(number);
        try {
            DocumentSave save(db(), SaleLines());
            Json line = Json::object();
            line["spdm"] = "P";
            save.InsertLines(number, {line});
            save.RunContained([&] {
                EXPECT_TRUE(db().ExeSQL("INSERT INTO t05a18 (gzguid, datetype, flag) VALUES (?, '2024-03-31', 1)",
                                        SqlParams{number}));
                switch (c.outcome) {
                case Outcome::Answers:
                    return false;
                case Outcome::BadStatement:
                    EXPECT_FALSE(db().ExeSQL("INSERT INTO t05a18 (nosuch) VALUES (1)"));
                    return true;
                case Outcome::InnerLevel:
                    db().BeginTrans();
                    EXPECT_TRUE(db().ExeSQL("UPDATE t05a18 SET flag = 0 WHERE gzguid = ?", SqlParams{number}));
                    db().RollbackTrans();
                    db().FailTransaction();
                    return false;
                case Outcome::Throws:
                    throw std::runtime_error("follow-up");
                default:
                    return true;
                }
            });
            if (c.outcome != Outcome::NoCommit) save.Commit();
        } catch (const std::runtime_error&) {
            EXPECT_EQ(c.outcome, Outcome::Throws);
        }
        EXPECT_FALSE(db().InTransaction());
        EXPECT_EQ(CountOf(db(), "SELECT count(*) AS n FROM t03a02 WHERE djbh = '" + number + "'"), c.documentKept);
        EXPECT_EQ(CountOf(db(), "SELECT count(*) AS n FROM t05a18 WHERE gzguid = '" + number + "' AND flag = 1"),
                  c.followUpKept);
    }
}

}  // namespace
