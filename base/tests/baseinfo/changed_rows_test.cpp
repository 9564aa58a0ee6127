// The base-data cache after a save that noted its rows: only those rows are
// read again, and every list and the dictionary come out as a cache that
// reads everything gives them.
#include <gtest/gtest.h>

#include <functional>

#include "base/book/baseinfo.h"
#include "base/kit/basedata.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/jsonhelper.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Checks that the base-data cache, told which rows changed, answers exactly as a complete read of
// the tables would. Each test changes rows by plain SQL, tells the cache about it, and then asks
// for the lists or the name dictionary again. The fixture builds the expected answers from its own
// statements, decrypts the rows and encodes them like a reply. The order matters: the cache has to
// be filled first, then the rows changed, then the change told, and only then is the cache read
// again. The load counter shows how many reads the cache needed for that.
std::string enc(const std::string& plain) { return TORVO_Encoder::AesEncrypt(plain); }

class ChangedRowsTest : public ::testing::Test {
protected:
    // The book is a member and so exists before this runs; the cache is borrowed by pointer and
    // never freed here.
    void SetUp() override {
        book.actAs("OP");
        cache = &EnsureBaseInfoGet();
    }
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }
    // A failing ASSERT leaves only this helper: the test is marked as failed, but its body goes on
    // with the next statement.
    void exec(const std::string& sql, const SqlParams& params = {}) { ASSERT_TRUE(db().ExeSQL(sql, params)) << sql; }

    // The code, number, unit code and state are stored plain, while a3, a4, a6, a8 and a9 are
    // stored encrypted, so a list has to decrypt them before they compare as text.
    void product(const std::string& spdm, const std::string& name, bool active = true, const std::string& unit = "") {
        exec("INSERT INTO t01a03 (spdm, a2, a3, a4, a6, a8, a9, a13, dwdm, zt) VALUES (?, ?, ?, ?, ?, ?, ?, '1', ?, ?)",
             SqlParams{spdm, "N-" + spdm, enc(name), enc("简"), enc("JP"), enc("规格"), enc("厂家"), unit,
                       std::int64_t{active}});
    }
    // The children argument lands in isLeaf, which thus holds a number of children and not a
    // yes/no. Nothing here updates the parent's row, so a test that adds or removes a child must
    // set the parent's isLeaf itself.
    void customer(const std::string& khdm, const std::string& bh, const std::string& parent, int children,
                  const std::string& name, bool active = true) {
        exec("INSERT INTO t01a02 (khdm, bh, parent, isLeaf, a1, a3, a6, a7, zt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             SqlParams{khdm, bh, parent, std::int64_t{children}, "N" + bh, enc(name), enc("简" + name), enc("JP"),
                       std::int64_t{active}});
    }

    // What the cache answers for products and customers.
    struct Seen {
        // The lists are whole reply texts, so row order and message count in a comparison too;
        // levels stays empty for products.
        std::string active, all, levels;
        NameDic dic;
        bool operator==(const Seen&) const = default;
    };
    // The dictionary is copied out of the shared pointer, so a Seen keeps its contents whatever
    // the cache does later.
    static Seen products(TBaseInfoGet& c, TORVO_BaseDataModule* db) {
        return {c.GetSpInfoList(db), c.GetAllSpInfoList(db), "", *c.GetSpInfoDic(db)};
    }
    static Seen customers(TBaseInfoGet& c, TORVO_BaseDataModule* db) {
        return {c.GetKhInfoList(db), c.GetAllKhInfoList(db), c.GetKhInfoListLevels(db), *c.GetKhInfoDic(db)};
    }
    // The same read from the lists' own statements, every row, and written
    // as a list reply is.
    std::string listOf(const std::string& sql, const std::vector<std::string>& decrypt, int arranged = 0) {
        DataSet raw, plain;
        Json reply = Json::object();
        reply["ReturnCode"] = 0;
        // No rows, or a failed query, still gives ReturnCode 0, and Records is then the text "{}"
        // and not an encoded data set.
        if (db().ExeSQL(raw, sql) <= 0) {
            reply["MSG"] = "没有信息返回";
            reply["Records"] = "{}";
            return reply.dump();
        }
        EXPECT_TRUE(TORVO_Encoder::DecryptDataSet(raw, decrypt, plain));
        // 0 keeps the query's order; 1 and 2 both arrange the customers as a tree, and 2 also
        // passes true as the second argument, which the levels list needs.
        DataSet rows = arranged ? ArrangeKhLevelList(plain, arranged == 2) : plain;
        reply["MSG"] = "取得成功！";
        reply["Records"] = EncodeDataSetToJson(rows);
        return reply.dump();
    }
    NameDic namesOf(const std::string& sql) {
        DataSet raw, plain;
        NameDic out;
        if (db().ExeSQL(raw, sql) <= 0) return out;
        EXPECT_TRUE(TORVO_Encoder::DecryptDataSet(raw, {"mc"}, plain));
        for (plain.first(); !plain.eof(); plain.next())
            out.emplace(plain.field("dm").asString(), plain.field("mc").asString());
        return out;
    }
    Seen productsReadWhole() {
        // The LEFT JOIN keeps products whose unit code matches no unit row; an inner join would
        // drop them from the expected lists.
        const std::string select =
            "SELECT a.spdm AS dm,a.a2 AS newbh,a.a3 AS mc,a.a4 AS jc,a.a6 AS jp,a.a8 AS a7,a.a9,a.a13,a.a14,a.a15,"
            "a.a23,a.dwdm,b.a2 AS a8 FROM t01a03 a LEFT JOIN t01a04 b ON a.dwdm = b.dwdm";
        // These are the aliases of the select, not the table's columns: a7 is the product's a8,
        // while the alias a8 is the unit's name, which is stored plain and so is not decrypted.
        const std::vector<std::string> decrypt = {"mc", "jp", "jc", "a9", "a7"};
        // Only the first list filters on zt; the full list and the dictionary keep inactive
        // products.
        return {listOf(select + " WHERE a.zt=1 ORDER BY a.id", decrypt), listOf(select + " ORDER BY a.id", decrypt),
                "", namesOf("select spdm AS dm,a3 AS mc from t01a03 order by id")};
    }
    Seen customersReadWhole() {
        const std::string select =
            "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02";
        // All three lists run in bh order, which puts a parent such as 001 ahead of its child
        // 001001.
        return {listOf(select + " WHERE zt=1 order by bh", comKhArray, 1),
                listOf(select + " order by bh", comKhArray, 1), listOf(select + " order by bh", comKhArray, 2),
                namesOf("select khdm AS dm,a3 AS mc from t01a02 order by bh")};
    }

    FreshBook book;
    TBaseInfoGet* cache = nullptr;
};

TEST_F(ChangedRowsTest, NotedProductChangesGiveWhatReadingEveryRowGives) {
    exec("INSERT INTO t01a04 (dwdm, a2) VALUES ('U1', '盒'), ('U2', '瓶')");
    // i % 3 leaves P0, P3 and P6 inactive, so making P3 active and P1 inactive below are real
    // changes.
    for (int i = 0; i < 8; ++i) product("P" + std::to_string(i), "品" + std::to_string(i), i % 3 != 0, "U1");
    // This first read also fills the cache; without it the noted changes would have no kept rows
    // to be merged into.
    ASSERT_EQ(products(*cache, nullptr), productsReadWhole());

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::vector<std::string> codes;
    };
    // The changes run one after another on the same book, so each starts from the rows the earlier
    // ones left behind.
    for (const auto& c : std::vector<Change>{
             {"a new row", [&] { product("P8", "新品", true, "U2"); }, {"P8"}},
             {"a rename", [&] { exec("UPDATE t01a03 SET a3 = ? WHERE spdm = 'P2'", SqlParams{enc("改名")}); },
              {"P2"}},
             {"a row made inactive", [&] { exec("UPDATE t01a03 SET zt = 0 WHERE spdm = 'P1'"); }, {"P1"}},
             {"a row made active", [&] { exec("UPDATE t01a03 SET zt = 1 WHERE spdm = 'P3'"); }, {"P3"}},
             {"another unit", [&] { exec("UPDATE t01a03 SET dwdm = 'U2' WHERE spdm = 'P4'"); }, {"P4"}},
             {"a deleted row", [&] { exec("DELETE FROM t01a03 WHERE spdm = 'P5'"); }, {"P5"}},
             {"two rows at once",
              [&] {
                  // P6 is inactive, so its new name shows in the full list and the dictionary but
                  // not in the active list; P9 appears in all of them.
                  exec("UPDATE t01a03 SET a3 = ? WHERE spdm = 'P6'", SqlParams{enc("六")});
                  product("P9", "九");
              },
              {"P6", "P9"}},
             {"a code no row has", [] {}, {"NO-SUCH"}},
         }) {
        SCOPED_TRACE(c.what);
        c.apply();
        // Taken just before the note, so the difference counts this change alone: one load,
        // whether one code is noted, two together, or one that no row has.
        const auto loads = cache->LoadCount();
        cache->NoteRowsChanged(&TBaseInfoGet::bSpChange, c.codes);
        const Seen seen = products(*cache, nullptr);
        // One read of the noted rows; the lists and the dictionary are
        // built from the kept rows.
        EXPECT_EQ(cache->LoadCount(), loads + 1);
        EXPECT_EQ(seen, productsReadWhole());
        EXPECT_EQ(products(*cache, nullptr), seen);  // cached, nothing read
        EXPECT_EQ(cache->LoadCount(), loads + 1);
    }
}

TEST_F(ChangedRowsTest, NotedCustomerChangesMoveTheTreeAsReadingEveryRowDoes) {
    // G1 starts with two children, one of them inactive, and C2 with none, so the cases can turn
    // C2 into a group and back.
    customer("G1", "001", "0", 2, "华东");
    customer("C11", "001001", "001", 0, "甲店");
    customer("C12", "001002", "001", 0, "乙店", false);
    customer("C2", "002", "0", 0, "散户");
    ASSERT_EQ(customers(*cache, nullptr), customersReadWhole());

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::string code;
    };
    for (const auto& c : std::vector<Change>{
             // A customer below a top-level one that had none: its parent
             // becomes a group (child count read again with it).
             {"a first child",
              [&] {
                  customer("C21", "002001", "002", 0, "新店");
                  exec("UPDATE t01a02 SET isLeaf = 1 WHERE bh = '002'");
              },
              "C21"},
             {"a renamed group", [&] { exec("UPDATE t01a02 SET a3 = ? WHERE khdm = 'G1'", SqlParams{enc("华南")}); },
              "G1"},
             {"a child made active", [&] { exec("UPDATE t01a02 SET zt = 1 WHERE khdm = 'C12'"); }, "C12"},
             {"the last child deleted",
              [&] {
                  // The noted row is gone from the table when the cache reads again, and the
                  // parent's child count has changed as well although only C21 is named.
                  exec("DELETE FROM t01a02 WHERE khdm = 'C21'");
                  exec("UPDATE t01a02 SET isLeaf = 0 WHERE bh = '002'");
              },
              "C21"},
         }) {
        SCOPED_TRACE(c.what);
        c.apply();
        FlagBaseInfoChange(&TBaseInfoGet::bKhChange, {c.code});
        const auto loads = cache->LoadCount();
        EXPECT_EQ(customers(*cache, nullptr), customersReadWhole());
        EXPECT_LE(cache->LoadCount(), loads + 2);  // the noted rows, then their parents
    }
}

TEST_F(ChangedRowsTest, ADictionaryACallerHoldsNeverChanges) {
    product("P1", "甲");
    product("P2", "乙");
    // Holding this pointer across the change is the point: the cache must put a new dictionary in
    // place and leave this one with its old name for P1.
    const NameDicPtr held = cache->GetSpInfoDic();
    exec("UPDATE t01a03 SET a3 = ? WHERE spdm = 'P1'", SqlParams{enc("甲一")});
    FlagBaseInfoChange(&TBaseInfoGet::bSpChange, {"P1"});
    const NameDicPtr next = cache->GetSpInfoDic();
    EXPECT_EQ(*held, (NameDic{{"P1", "甲"}, {"P2", "乙"}}));
    EXPECT_EQ(*next, (NameDic{{"P1", "甲一"}, {"P2", "乙"}}));
    // A dictionary still held is copied for the next change, not changed.
    exec("DELETE FROM t01a03 WHERE spdm = 'P2'");
    FlagBaseInfoChange(&TBaseInfoGet::bSpChange, {"P2"});
    EXPECT_EQ(*cache->GetSpInfoDic(), (NameDic{{"P1", "甲一"}}));
    EXPECT_EQ(*next, (NameDic{{"P1", "甲一"}, {"P2", "乙"}}));
}

TEST_F(ChangedRowsTest, AChangeWithoutANoteReadsEveryRow) {
    product("P1", "甲");
    product("P2", "乙");
    // Fills the dictionary before the changes, so that a merge of P1 alone would be possible and
    // would leave P2 with its old name.
    ASSERT_EQ(cache->GetSpInfoDic()->size(), 2u);
    // A noted row, then a change of another row told without a note: every
    // row is read again, the unnoted change too.
    exec("UPDATE t01a03 SET a3 = ? WHERE spdm = 'P1'", SqlParams{enc("甲一")});
    FlagBaseInfoChange(&TBaseInfoGet::bSpChange, {"P1"});
    exec("UPDATE t01a03 SET a3 = ? WHERE spdm = 'P2'", SqlParams{enc("乙二")});
    // Without codes the call outweighs the earlier note for P1, as nobody can tell which other
    // rows changed.
    FlagBaseInfoChange(&TBaseInfoGet::bSpChange);
    EXPECT_EQ(*cache->GetSpInfoDic(), (NameDic{{"P1", "甲一"}, {"P2", "乙二"}}));
    EXPECT_EQ(products(*cache, nullptr), productsReadWhole());
}

}  // namespace
