// Filling the name columns of a page from the cache dictionaries.
#include <gtest/gtest.h>

#include "base/book/baseinfo.h"
#include "base/kit/names.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Fills name columns of small in-memory pages from the cache dictionaries and compares the
// resulting columns as text. The fixture puts a few rows into the base tables first, with names
// encrypted as the dictionaries expect them, so the pages can refer to known codes. A page then
// goes through FillNames, which knows the standard pairs of code and name columns, or through a
// NameFiller set up by hand for code lists, fallbacks, full account names and encrypted remarks.
// The last test needs no book, as it works on a dictionary of its own.
std::string enc(const std::string& plain) { return TORVO_Encoder::AesEncrypt(plain); }

class NamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.actAs("OP");
        auto& db = *ORVO_BaseDB;
        // SHARED is a customer code that no warehouse row here has; the fallback test relies on
        // that.
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a02 (khdm, bh, parent, a3, zt) VALUES ('C1', '001', '0', ?, 1), "
                              "('SHARED', '002', '0', ?, 1)",
                              SqlParams{enc("客户甲"), enc("客户乙")}));
        // B is inactive (zt 0) on purpose, to show that its name is still found.
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a03 (spdm, a3, zt) VALUES ('A', ?, 1), ('B', ?, 0)",
                              SqlParams{enc("品甲"), enc("品乙")}));
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a06 (zydm, a3, zt) VALUES ('Z1', ?, 1), ('Z2', ?, 1)",
                              SqlParams{enc("张三"), enc("李四")}));
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a09 (ckdm, a3, zt) VALUES ('W1', ?, 1)", SqlParams{enc("主仓")}));
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a01 (gysdm, a3, zt) VALUES ('G1', ?, 1)", SqlParams{enc("供甲")}));
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a07 (kpdwdm, a3, zt) VALUES ('K1', ?, 1)", SqlParams{enc("开甲")}));
        ASSERT_TRUE(db.ExeSQL("INSERT INTO t01a05 (bmdm, bh, a3) VALUES ('D1', '001', ?)", SqlParams{enc("销售部")}));
        // There is no WHERE, so every operator row gets this name; the rows themselves come with
        // the fresh book.
        ASSERT_TRUE(db.ExeSQL("UPDATE t01a12 SET a2 = ?", SqlParams{enc("管理员")}));
    }
    // A page with the given columns (all text) and rows.
    static DataSet page(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& rows) {
        DataSet ds;
        for (const auto& f : fields) ds.addField(f, FieldType::String);
        // Each row gives one value per field, in the order of the field list.
        for (const auto& r : rows) ds.appendRow(std::vector<Cell>(r.begin(), r.end()));
        return ds;
    }
    static std::vector<std::string> col(DataSet& ds, const std::string& f) {
        std::vector<std::string> out;
        // Reading a column moves the data set's cursor to the end, so a caller must go back to the
        // first row before reading fields itself.
        for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field(f).asString());
        return out;
    }
    FreshBook book;
};

TEST_F(NamesTest, StandardNameColumnsComeFromTheirCodes) {
    // The second row has only an unknown customer code and a leftover name, which must be cleared
    // and not kept. zydm and xsydm both draw on the same staff table, with different codes.
    DataSet ds = page({"khdm", "khmc", "spdm", "spmc", "zydm", "zymc", "xsydm", "xsy", "ckdm", "ckmc", "gysdm", "gysmc",
                       "kpdwdm", "kpdwmc", "kmdm", "kmmc", "czydm", "czymc", "bmdm", "bmmc"},
                      {{"C1", "", "B", "", "Z1", "", "Z2", "", "W1", "", "G1", "", "K1", "", "95d1fe1b-bf54-4fcf-8e2c-b86f2042645e",
                        "", "2F472676-61F3-4B17-A139-87A55D9829FB", "", "D1", ""},
                       {"nobody", "stale", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}});
    FillNames(ds);
    struct Case {
        std::string column, first, second;
    };
    for (const auto& c : std::vector<Case>{{"khmc", "客户甲", ""},  // a code the dictionary lacks: empty
                                           {"spmc", "品乙", ""},     // inactive products keep their names
                                           {"zymc", "张三", ""},
                                           {"xsy", "李四", ""},
                                           {"ckmc", "主仓", ""},
                                           {"gysmc", "供甲", ""},
                                           {"kpdwmc", "开甲", ""},
                                           {"kmmc", "现金", ""},
                                           {"czymc", "管理员", ""},
                                           {"bmmc", "销售部", ""}})
        EXPECT_EQ(col(ds, c.column), (std::vector<std::string>{c.first, c.second})) << c.column;
    EXPECT_EQ(col(ds, "khdm"), (std::vector<std::string>{"C1", "nobody"}));  // codes untouched
}

TEST_F(NamesTest, OnlyColumnsWhoseCodeTheQueryDeliversAreFilled) {
    // khmc comes without khdm, so there is nothing to look the name up by and the delivered text
    // must stay.
    DataSet ds = page({"khmc", "spdm"}, {{"as delivered", "A"}});
    FillNames(ds);
    EXPECT_EQ(col(ds, "khmc"), std::vector<std::string>{"as delivered"});
}

TEST_F(NamesTest, ProductListsOfDocumentHeads) {
    DataSet ds = page({"spmc"}, {{"A\\B\\A"}, {"A\\X\\B"}, {""}, {"\\\\A\\"}, {"X"}});
    NameFiller().codeList("spmc", NameSource::Products).fill(ds);
    EXPECT_EQ(col(ds, "spmc"), (std::vector<std::string>{"品甲\\品乙", "品甲\\品乙", "", "品甲", ""}));
}

TEST_F(NamesTest, FallbacksAccountNamesAndRemarks) {
    // The new account hangs below 1002, so its full name is the parent's name, a hyphen and its
    // own: 银行存款-工行. Unlike the names above, this one is stored plain.
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a08 (kmdm, bh, parent, level, a3) VALUES "
                                    "('B1', '1002001', '1002', 2, '工行')"));
    DataSet ds = page({"ckdm", "ckmc", "kmdm", "kmmc", "bz"},
                      {{"W1", "", "B1", "", enc("备注一")}, {"SHARED", "", "nokm", "", ""}});
    // Sources are tried in the order given: W1 is found among the warehouses, while SHARED is
    // missing there and gets its name from the customers. An account code that is not found gives
    // an empty name, and an empty remark stays empty.
    NameFiller()
        .column("ckmc", "ckdm", {NameSource::Warehouses, NameSource::Customers})
        .column("kmmc", "kmdm", {NameSource::AccountFullNames})
        .decrypted("bz")
        .fill(ds);
    EXPECT_EQ(col(ds, "ckmc"), (std::vector<std::string>{"主仓", "客户乙"}));
    EXPECT_EQ(col(ds, "kmmc"), (std::vector<std::string>{"银行存款-工行", ""}));
    EXPECT_EQ(col(ds, "bz"), (std::vector<std::string>{"备注一", ""}));

    // C1 is a known customer, so without the skip the delivered text would be replaced by 客户甲.
    DataSet kept = page({"khdm", "khmc"}, {{"C1", "as delivered"}});
    NameFiller().skip("khmc").fill(kept);
    EXPECT_EQ(col(kept, "khmc"), std::vector<std::string>{"as delivered"});
}

TEST(NameListTest, NamesOfCodeLists) {
    const NameDic dic{{"A", "甲"}, {"B", "乙"}};
    struct Case {
        std::string codes, names;
    };
    // Names follow the order of the codes, not that of the dictionary: B\A gives 乙\甲. A list with
    // no known code gives an empty text without stray separators.
    for (const auto& c : std::vector<Case>{
             {"A\\B\\A", "甲\\乙"}, {"B\\A", "乙\\甲"}, {"X\\A", "甲"}, {"", ""}, {"A\\\\B", "甲\\乙"}, {"X", ""}})
        EXPECT_EQ(NamesOfCodeList(c.codes, dic), c.names) << c.codes;
    EXPECT_EQ(NameOf(dic, "A"), "甲");
    EXPECT_EQ(NameOf(dic, "Z"), "");
}

}  // namespace
