// The base-data cache on a fresh book: lists, dictionaries, the rebuild by
// change flag and by empty cache, the customer arrangement and full account
// names.
#include <gtest/gtest.h>

#include <thread>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Encrypts text the way the book stores most names, so finding plain text in a list or dictionary
// shows that the cache decrypted the column.
std::string enc(const std::string& plain) { return TORVO_Encoder::AesEncrypt(plain); }

// gtest builds a new fixture object for each test, so every test starts with its own book and sees
// no rows of another.
class BaseInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.actAs("OP");
        cache = &EnsureBaseInfoGet();
    }
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }
    // A failed ASSERT returns from this helper only. The test goes on with the failure recorded
    // and the SQL text printed.
    void exec(const std::string& sql, const SqlParams& params = {}) { ASSERT_TRUE(db().ExeSQL(sql, params)) << sql; }

    // The number a2 stays plain while a3 and a4 are encrypted: W1 is stored with number N-W1, name
    // as given and initials JPW1. The insert goes straight to the table and raises no change flag,
    // so a test that wants a filled cache to notice it must set bCkChange itself.
    void warehouse(const std::string& ckdm, const std::string& name, bool active = true) {
        exec("INSERT INTO t01a09 (ckdm, a2, a3, a4, zt) VALUES (?, ?, ?, ?, ?)",
             SqlParams{ckdm, "N-" + ckdm, enc(name), enc("JP" + ckdm), std::int64_t{active}});
    }
    // children goes into the column isLeaf, where a value above 0 marks a category and 0 a plain
    // customer. parent holds the parent's bh, not its khdm, with "0" at the top; bh grows by three
    // digits per level, as in 001, 001001, 001001001.
    void customer(const std::string& khdm, const std::string& bh, const std::string& parent, int children,
                  const std::string& name, bool active = true) {
        exec("INSERT INTO t01a02 (khdm, bh, parent, isLeaf, a1, a3, a6, a7, zt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             SqlParams{khdm, bh, parent, std::int64_t{children}, "N" + bh, enc(name), enc("简" + name),
                       enc("JP"), std::int64_t{active}});
    }
    // Unlike the other helpers this stores the name unencrypted. parent is again a bh, and it may
    // name an account the fresh book already has, such as 1002.
    void account(const std::string& kmdm, const std::string& bh, const std::string& parent, int level, int children,
                 const std::string& name, bool active = true) {
        exec("INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, a4, zt) VALUES (?, ?, ?, ?, ?, ?, 'X', ?)",
             SqlParams{kmdm, bh, parent, std::int64_t{level}, std::int64_t{children}, name, std::int64_t{active}});
    }
    // Malformed text records a failure and yields an empty Json, so callers can go on reading
    // fields without a check of their own.
    static Json parse(const std::string& text) {
        auto j = Json::parse(text);
        EXPECT_TRUE(j) << text;
        return j ? *j : Json();
    }
    // One column of the reply's records.
    static std::vector<std::string> column(const std::string& reply, const std::string& field) {
        std::vector<std::string> out;
        const Json j = parse(reply);
        // A reply whose Records is not an array, such as the "{}" string of an empty list, gives
        // an empty column, so the comparison fails instead of the test crashing.
        if (const Json* records = j.find("Records"); records && records->isArray())
            for (const auto& r : records->items()) out.push_back(r.S(field));
        return out;
    }
    // The keys come in the dictionary's own iteration order, which the comparisons depend on.
    static std::vector<std::string> keys(const NameDic& dic) {
        std::vector<std::string> out;
        for (const auto& [k, v] : dic) out.push_back(k);
        return out;
    }

    FreshBook book;
    // Not owned: it points at the object held by the global BaseInfoGet and dangles once
    // FreeGlobals has run.
    TBaseInfoGet* cache = nullptr;
};

TEST_F(BaseInfoTest, ListIsCachedUntilItsEntityChanges) {
    warehouse("W1", "甲仓");
    warehouse("W2", "乙仓");
    warehouse("W3", "丙仓", false);

    const std::string first = cache->GetCkInfoList();
    const Json reply = parse(first);
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "取得成功！");
    // Fatal on purpose, since at(0) below needs a row. W3 is inactive and therefore not counted.
    ASSERT_EQ(reply.find("Records")->size(), 2u);
    const Json& row = reply.find("Records")->at(0);
    EXPECT_EQ(row.S("dm"), "W1");
    EXPECT_EQ(row.S("newbh"), "N-W1");
    EXPECT_EQ(row.S("mc"), "甲仓");
    EXPECT_EQ(row.S("jp"), "JPW1");
    EXPECT_EQ(row.S("jc"), "");

    // Taken before the change so that it can be compared after the rebuild. The load count is read
    // only now, when both the list and the dictionary are filled, so any later increase would mean
    // a new read.
    const NameDicPtr dic = cache->GetCkInfoDic();
    const auto loads = cache->LoadCount();
    warehouse("W4", "丁仓");
    EXPECT_EQ(cache->GetCkInfoList(), first);  // no flag: the cached text
    EXPECT_EQ(cache->LoadCount(), loads);

    cache->bCkChange = true;
    EXPECT_EQ(column(cache->GetCkInfoList(), "mc"), (std::vector<std::string>{"甲仓", "乙仓", "丁仓"}));
    EXPECT_FALSE(cache->bCkChange);
    // The flag renewed the entity's other list and its dictionary too.
    EXPECT_EQ(column(cache->GetAllCkInfoList(), "dm"), (std::vector<std::string>{"W1", "W2", "W3", "W4"}));
    EXPECT_EQ(keys(*cache->GetCkInfoDic()), (std::vector<std::string>{"W1", "W2", "W3", "W4"}));
    // The rebuild put a new dictionary in place and did not edit the old one, so the held snapshot
    // still lacks W4. It does contain the inactive W3, because dictionaries ignore the active
    // mark.
    EXPECT_EQ(keys(*dic), (std::vector<std::string>{"W1", "W2", "W3"}));
    const auto renewed = cache->LoadCount();
    cache->GetAllCkInfoList();
    cache->GetCkInfoDic();
    EXPECT_EQ(cache->LoadCount(), renewed);
}

TEST_F(BaseInfoTest, ListWithoutRowsIsReadAgainOnEveryRequest) {
    const Json reply = parse(cache->GetCkInfoList());
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    // Without rows the reply is still a success with code 0, but Records is the text "{}" and not
    // an array.
    EXPECT_EQ(reply.S("Records"), "{}");
    const auto loads = cache->LoadCount();
    cache->GetCkInfoList();
    EXPECT_GT(cache->LoadCount(), loads);
    EXPECT_TRUE(cache->GetCkInfoDic()->empty());

    warehouse("W1", "甲仓");  // no flag needed: nothing was cached
    EXPECT_EQ(column(cache->GetCkInfoList(), "dm"), std::vector<std::string>{"W1"});
    // The empty dictionary read above was not kept either, otherwise W1 would be missing here, as
    // no flag was set.
    EXPECT_EQ(keys(*cache->GetCkInfoDic()), std::vector<std::string>{"W1"});
}

TEST_F(BaseInfoTest, ProductFlagRebuildsDictionaryAndBothLists) {
    // The unit name in t01a04 is stored plain; the product refers to it through dwdm.
    exec("INSERT INTO t01a04 (dwdm, a2) VALUES ('U', '盒')");
    exec("INSERT INTO t01a03 (spdm, a2, a3, a4, a6, a8, a9, a13, dwdm, zt) VALUES "
         "('P1', '01', ?, ?, ?, ?, ?, 'plain', 'U', 1), ('P2', '02', ?, '', '', '', '', '', '', 0)",
         SqlParams{enc("阿莫西林"), enc("阿莫"), enc("AMXL"), enc("0.25g"), enc("国药"), enc("布洛芬")});

    NameDicPtr before = cache->GetSpInfoDic();
    EXPECT_EQ(*before, (NameDic{{"P1", "阿莫西林"}, {"P2", "布洛芬"}}));
    const Json active = parse(cache->GetSpInfoList());
    ASSERT_EQ(active.find("Records")->size(), 1u);  // the inactive product is only in the dictionary
    const Json& row = active.find("Records")->at(0);
    EXPECT_EQ(row.S("mc"), "阿莫西林");
    EXPECT_EQ(row.S("jc"), "阿莫");
    EXPECT_EQ(row.S("jp"), "AMXL");
    // Reply fields do not match the table columns of the same name: a7 carries the table's a8
    // (0.25g), while the reply's a8 is the unit name found through dwdm, here U giving 盒.
    EXPECT_EQ(row.S("a7"), "0.25g");
    EXPECT_EQ(row.S("a9"), "国药");
    EXPECT_EQ(row.S("a8"), "盒");
    EXPECT_EQ(row.S("a13"), "plain");
    EXPECT_EQ(column(cache->GetAllSpInfoList(), "dm"), (std::vector<std::string>{"P1", "P2"}));

    exec("UPDATE t01a03 SET a3 = ? WHERE spdm = 'P1'", SqlParams{enc("阿莫西林胶囊")});
    cache->bSpChange = true;
    NameDicPtr after = cache->GetSpInfoDic();
    EXPECT_FALSE(cache->bSpChange);
    EXPECT_EQ(after->at("P1"), "阿莫西林胶囊");
    EXPECT_EQ(before->at("P1"), "阿莫西林");  // a snapshot held by a reader never changes
    // The dictionary getter has already cleared the flag, so these lists show the new name only
    // because that one rebuild covered them too.
    EXPECT_EQ(column(cache->GetSpInfoList(), "mc"), std::vector<std::string>{"阿莫西林胶囊"});
    EXPECT_EQ(column(cache->GetAllSpInfoList(), "mc"), (std::vector<std::string>{"阿莫西林胶囊", "布洛芬"}));
    const auto loads = cache->LoadCount();
    EXPECT_EQ(cache->GetSpInfoDic(), after);  // the same snapshot, at once
    EXPECT_EQ(cache->LoadCount(), loads);
}

TEST_F(BaseInfoTest, CustomerListsFollowTheTree) {
    customer("C1", "001", "0", 2, "华东");
    customer("C11", "001001", "001", 1, "上海");
    customer("C12", "001002", "001", 0, "杭州");
    customer("C111", "001001001", "001001", 0, "浦东");  // third level: in no list
    customer("C13", "001003", "001", 0, "南京", false);
    customer("C2", "002", "0", 0, "散户");

    const std::string active = cache->GetKhInfoList();
    EXPECT_EQ(column(active, "dm"), (std::vector<std::string>{"C1", "C11", "C12", "C2"}));
    // Second-level names are indented for display with two &nbsp; entities. Only mc is changed;
    // the short name jc stays bare, and parent comes back empty for every row.
    EXPECT_EQ(column(active, "mc"),
              (std::vector<std::string>{"华东", "&nbsp;&nbsp;上海", "&nbsp;&nbsp;杭州", "散户"}));
    EXPECT_EQ(column(active, "jc"), (std::vector<std::string>{"简华东", "简上海", "简杭州", "简散户"}));
    EXPECT_EQ(column(active, "parent"), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(column(active, "newbh"), (std::vector<std::string>{"N001", "N001001", "N001002", "N002"}));

    EXPECT_EQ(column(cache->GetAllKhInfoList(), "dm"), (std::vector<std::string>{"C1", "C11", "C12", "C13", "C2"}));

    const std::string levels = cache->GetKhInfoListLevels();
    // A category appears twice here: first as a heading whose code gets a leading underscore
    // (_C1), then under its own code as the first indented entry below it. C2 has no children and
    // appears once, unindented. The inactive C13 is included.
    EXPECT_EQ(column(levels, "dm"), (std::vector<std::string>{"_C1", "C1", "C11", "C12", "C13", "C2"}));
    EXPECT_EQ(column(levels, "mc"), (std::vector<std::string>{"华东", "&nbsp;&nbsp;华东", "&nbsp;&nbsp;上海",
                                                              "&nbsp;&nbsp;杭州", "&nbsp;&nbsp;南京", "散户"}));
    EXPECT_EQ(column(levels, "bh")[0], "001");

    // The dictionary holds every customer by its plain name.
    EXPECT_EQ(cache->GetKhInfoDic()->size(), 6u);
    EXPECT_EQ(cache->GetKhInfoDic()->at("C111"), "浦东");
}

TEST_F(BaseInfoTest, MoneyAccountsAndFullAccountNames) {
    account("B1", "1002001", "1002", 2, 1, "工行");
    account("B11", "1002001001", "1002001", 3, 0, "东区");
    account("B2", "1002002", "1002", 2, 0, "农行", false);
    account("ORPHAN", "7001001", "7001", 2, 0, "孤立");

    // B1 has a sub-account and is left out, while its child B11 is listed. 现金 comes with the fresh
    // book. B2 is inactive and shows only in the full list; ORPHAN is in neither.
    EXPECT_EQ(column(cache->GetKjkmInfoList(), "mc"), (std::vector<std::string>{"现金", "东区"}));
    EXPECT_EQ(column(cache->GetAllKjkmInfoList(), "mc"), (std::vector<std::string>{"现金", "东区", "农行"}));
    const auto money = cache->GetKjkmInfoDic();
    EXPECT_EQ(money->size(), 3u);
    EXPECT_EQ(money->at("B2"), "农行");

    const auto full = cache->GetKjkmLevelsInfoDic();
    EXPECT_EQ(full->at("95d1fe1b-bf54-4fcf-8e2c-b86f2042645e"), "现金");
    EXPECT_EQ(full->at("B1"), "银行存款-工行");
    // The name is built by following parent to the row with that bh: 1002001001 leads to 1002001
    // (工行) and that to 1002 (银行存款), joined from the top down with "-".
    EXPECT_EQ(full->at("B11"), "银行存款-工行-东区");
    EXPECT_EQ(full->at("ORPHAN"), "孤立");  // a missing parent ends the chain, the rest stands
    EXPECT_EQ(full->count("d6e409e7-f30c-447e-98b4-225cedf610b3"), 0u);  // level 0

    // Any account getter that finds the flag renews the full names as well.
    exec("UPDATE t01a08 SET a3 = '工商银行' WHERE kmdm = 'B1'");
    cache->bKjkmChange = true;
    cache->GetAllKjkmInfoList();
    EXPECT_FALSE(cache->bKjkmChange);
    // Only B1 was renamed, yet B11 changes, because each full name contains the names of its
    // ancestors.
    EXPECT_EQ(cache->GetKjkmLevelsInfoDic()->at("B11"), "银行存款-工商银行-东区");
}

TEST_F(BaseInfoTest, OtherEntities) {
    exec("INSERT INTO t01a05 (bmdm, bh, a1, a3, a5) VALUES ('D1', '001', '1', ?, ?), ('D2', '002', '2', ?, ?)",
         SqlParams{enc("销售部"), enc("XSB"), enc("财务部"), enc("CWB")});
    exec("INSERT INTO t01a06 (zydm, a2, a3, a5, bmdm, zt) VALUES ('Z1', '1', ?, ?, 'D1', 1), ('Z2', '2', ?, '', 'D2', 0)",
         SqlParams{enc("张三"), enc("ZS"), enc("李四")});
    exec("INSERT INTO t01a01 (gysdm, a2, a3, a4, a5, zt) VALUES ('G1', '1', ?, ?, ?, 1)",
         SqlParams{enc("华北医药"), enc("华北"), enc("HBYY")});
    // a10 and a11 come back as the text fields dksl and kpsl, so 0.13 is compared as a string
    // below.
    exec("INSERT INTO t01a07 (kpdwdm, a2, a3, a4, a5, a10, a11, zt) VALUES ('K1', '1', ?, ?, ?, 0.13, 0.17, 1)",
         SqlParams{enc("开票甲"), enc("KPJ"), enc("甲")});
    // Has no WHERE and so renames every operator of the fresh book. No flag is needed, as this
    // test reads the operator dictionary only afterwards.
    exec("UPDATE t01a12 SET a2 = ?", SqlParams{enc("管理员")});

    EXPECT_EQ(column(cache->GetBmInfoList(), "mc"), (std::vector<std::string>{"销售部", "财务部"}));
    EXPECT_EQ(column(cache->GetBmInfoList(), "jp"), (std::vector<std::string>{"XSB", "CWB"}));
    EXPECT_EQ(*cache->GetBmInfoDic(), (NameDic{{"D1", "销售部"}, {"D2", "财务部"}}));
    EXPECT_EQ(column(cache->GetZyInfoList(), "bmdm"), std::vector<std::string>{"D1"});
    EXPECT_EQ(column(cache->GetAllZyInfoList(), "mc"), (std::vector<std::string>{"张三", "李四"}));
    EXPECT_EQ(cache->GetZyInfoDic()->at("Z2"), "李四");
    EXPECT_EQ(column(cache->GetGysInfoList(), "jc"), std::vector<std::string>{"华北"});
    EXPECT_EQ(column(cache->GetAllGysInfoList(), "jp"), std::vector<std::string>{"HBYY"});
    EXPECT_EQ(cache->GetGysInfoDic()->at("G1"), "华北医药");
    EXPECT_EQ(column(cache->GetKpdwInfoList(), "dksl"), std::vector<std::string>{"0.13"});
    EXPECT_EQ(column(cache->GetAllKpdwInfoList(), "kpsl"), std::vector<std::string>{"0.17"});
    EXPECT_EQ(cache->GetKpdwInfoDic()->at("K1"), "开票甲");
    EXPECT_EQ(cache->GetCzyInfoDic()->at("2F472676-61F3-4B17-A139-87A55D9829FB"), "管理员");

    exec("INSERT INTO t01a12 (czydm, a2) VALUES ('OP2', ?)", SqlParams{enc("会计")});
    EXPECT_EQ(cache->GetCzyInfoDic()->count("OP2"), 0u);
    cache->bCzyChange = true;
    EXPECT_EQ(cache->GetCzyInfoDic()->at("OP2"), "会计");
}

TEST_F(BaseInfoTest, AnotherThreadRebuildsOnlyOnItsOwnConnection) {
    warehouse("W1", "甲仓");
    // Fills the cache with one warehouse, so the other thread has contents to fall back on while
    // the flag is up.
    ASSERT_EQ(cache->GetCkInfoDic()->size(), 1u);
    warehouse("W2", "乙仓");
    cache->bCkChange = true;
    const auto loads = cache->LoadCount();

    std::size_t seen = 0;
    // Joined at once, so seen is never accessed by two threads at the same time.
    std::thread([&] { seen = cache->GetCkInfoDic()->size(); }).join();
    EXPECT_EQ(seen, 1u);  // the current contents, no SQL on the window thread's connection
    EXPECT_EQ(cache->LoadCount(), loads);
    // The flag must survive a read that could not rebuild, or the change to W2 would be lost for
    // later readers.
    EXPECT_TRUE(cache->bCkChange);

    ORVO_BaseDB_Thread = std::make_unique<TORVO_BaseDataModule>();
    // With a connection of its own passed in, the same call from a worker thread may rebuild: the
    // size goes from 1 to 2 and the flag is cleared.
    std::thread([&] { seen = cache->GetCkInfoDic(ORVO_BaseDB_Thread.get())->size(); }).join();
    EXPECT_EQ(seen, 2u);
    EXPECT_FALSE(cache->bCkChange);
    EXPECT_GT(cache->LoadCount(), loads);
}

TEST_F(BaseInfoTest, GlobalCacheIsCreatedOnceAndFreedWithTheGlobals) {
    EXPECT_EQ(&EnsureBaseInfoGet(), cache);
    EXPECT_EQ(BaseInfoGet.get(), cache);
    // From here on the fixture's cache pointer is dangling and must not be used.
    FreeGlobals();
    EXPECT_EQ(BaseInfoGet, nullptr);
}

// ------------------------------------------------------------ arrangements

TEST(KhLevelListTest, RowsBelowTheSecondLevelAndOrphansAreLeftOut) {
    DataSet rows;
    // appendRow fills the fields by position, so the rows below must keep this order.
    for (const char* f : {"dm", "bh", "newbh", "mc", "jp", "jc", "parent", "isLeaf"}) rows.addField(f, FieldType::String);
    rows.appendRow({"B", "002", "", "乙", "", "", "0", "1"});
    rows.appendRow({"A", "001", "", "甲", "", "", "0", "x"});  // no number: a customer
    rows.appendRow({"B1", "002001", "", "乙一", "", "", "002", "0"});
    rows.appendRow({"A1", "001001", "", "甲一", "", "", "001", "0"});  // its parent is no category
    rows.appendRow({"O", "009001", "", "孤", "", "", "009", "0"});
    // The input has B before A, but the result is ordered by bh. With false as the second argument
    // the category B appears once, without an extra _B heading row.
    DataSet out = ArrangeKhLevelList(rows, false);
    std::vector<std::string> dms;
    for (out.first(); !out.eof(); out.next()) dms.push_back(out.field("dm").asString());
    EXPECT_EQ(dms, (std::vector<std::string>{"A", "B", "B1"}));
}

TEST(KjkmLevelNamesTest, ParentCycleEnds) {
    DataSet rows;
    for (const char* f : {"kmdm", "bh", "kmmc", "parent", "level"}) rows.addField(f, FieldType::String);
    // Each row's parent is the other's bh, so a walk without a stop would never end. Level 2 is
    // used because accounts of level 0 get no entry.
    rows.appendRow({"K1", "1", "甲", "2", "2"});
    rows.appendRow({"K2", "2", "乙", "1", "2"});
    const NameDic names = BuildKjkmLevelNames(rows);
    ASSERT_EQ(names.size(), 2u);
    // Checks only that the account's own name is present, leaving open where in the cycle the walk
    // stops.
    EXPECT_NE(names.at("K1").find("甲"), std::string::npos);
}

}  // namespace
