// The sort index kept up to date row by row: after any run of adds, renames
// and deletes it orders the names exactly as a rebuild does, on short lists
// with the positions 0, 1, 2, ... and on long ones without renumbering them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "base/book/sort_index.h"
#include "base/kit/kit.h"
#include "base/kit/name_pages.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

class SortIndexTest : public ::testing::Test {
protected:
    void SetUp() override { book.actAs("OP-1"); }
    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }

    // A customer row stored as a module stores it (name encrypted), without
    // its entry.
    void store(const std::string& khdm, const std::string& name) {
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t01a02 (khdm, bh, parent, a3, zt) VALUES (?, ?, '0', ?, 1)",
                                SqlParams{khdm, khdm, TORVO_Encoder::AesEncrypt(name)}));
    }
    void rename(const std::string& khdm, const std::string& name) {
        ASSERT_TRUE(db().ExeSQL("UPDATE t01a02 SET a3 = ? WHERE khdm = ?",
                                SqlParams{TORVO_Encoder::AesEncrypt(name), khdm}));
    }
    void drop(const std::string& khdm) {
        ASSERT_TRUE(db().ExeSQL("DELETE FROM t01a02 WHERE khdm = ?", SqlParams{khdm}));
    }
    // The save's own step: the entries of the rows it changed.
    bool update(const std::vector<std::string>& codes) {
        return UpdateIndexRows("t01a02", "khdm", KhIndexColArray, codes);
    }
    bool rebuild() { return UpdataIndexTable("t01a02", "khdm", KhIndexColArray); }

    struct Entry {
        std::string dm;
        double value;
        std::int64_t id;
    };
    std::vector<Entry> entries() {
        DataSet q;
        std::vector<Entry> out;
        db().ExeSQL(q, "SELECT dm, sortindex, id FROM t01a22 WHERE tname = 't01a02' AND cname = 'a3' "
                       "ORDER BY sortindex");
        for (q.first(); !q.eof(); q.next())
            out.push_back({q.field(0).asString(), q.field(1).asFloat(), q.field(2).asInteger()});
        return out;
    }
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (const auto& e : entries()) out.push_back(e.dm);
        return out;
    }
    // The order a rebuild gives, the book left as it was.
    std::vector<std::string> rebuiltOrder() {
        db().BeginTrans();
        EXPECT_TRUE(rebuild());
        auto out = order();
        db().RollbackTrans();
        return out;
    }
    std::map<std::string, double> values() {
        std::map<std::string, double> out;
        for (const auto& e : entries()) out[e.dm] = e.value;
        return out;
    }
    std::set<std::int64_t> entryIds() {
        std::set<std::int64_t> out;
        for (const auto& e : entries()) out.insert(e.id);
        return out;
    }
    // Every entry's value differs from the others'.
    void expectDistinctValues() {
        const auto all = entries();
        for (std::size_t i = 1; i < all.size(); ++i)
            EXPECT_LT(all[i - 1].value, all[i].value) << all[i - 1].dm << " / " << all[i].dm;
    }
    // Customers K000 .. K<n-1> named 名0000 .. in that order, indexed.
    void longList(int n) {
        db().BeginTrans();
        for (int i = 0; i < n; ++i) {
            char code[8], name[16];
            std::snprintf(code, sizeof code, "K%03d", i);
            std::snprintf(name, sizeof name, "名%04d", i * 10);
            store(code, name);
        }
        ASSERT_TRUE(db().CommitTrans());
        ASSERT_TRUE(rebuild());
    }

    FreshBook book;
};

TEST_F(SortIndexTest, ANameBetweenTwoOthersLandsInItsPlace) {
    // A short list keeps the positions 0, 1, 2, ...
    store("Z", "张三");
    ASSERT_TRUE(update({"Z"}));
    store("A", "阿里");
    ASSERT_TRUE(update({"A"}));
    store("B", "北京");
    ASSERT_TRUE(update({"B"}));
    EXPECT_EQ(order(), (std::vector<std::string>{"A", "B", "Z"}));
    EXPECT_EQ(values(), (std::map<std::string, double>{{"A", 0}, {"B", 1}, {"Z", 2}}));

    // A long one puts the new name between its neighbours and leaves the
    // others where they are.
    longList(400);
    const auto before = values();
    store("NEW", "名1005");  // between 名1000 (K100) and 名1010 (K101)
    ASSERT_TRUE(update({"NEW"}));
    const auto after = values();
    EXPECT_GT(after.at("NEW"), after.at("K100"));
    EXPECT_LT(after.at("NEW"), after.at("K101"));
    for (const auto& [dm, v] : before) EXPECT_EQ(after.at(dm), v) << dm;
    EXPECT_EQ(order(), rebuiltOrder());
}

TEST_F(SortIndexTest, EqualNamesKeepTheOrderOfTheirRows) {
    longList(300);
    // A name equal to one in the list goes after it (a later row), and
    // before it once an earlier row takes that name.
    store("LATER", "名0500");
    ASSERT_TRUE(update({"LATER"}));
    auto o = order();
    EXPECT_EQ(std::find(o.begin(), o.end(), "LATER") - std::find(o.begin(), o.end(), "K050"), 1);
    rename("K010", "名0500");
    ASSERT_TRUE(update({"K010"}));
    o = order();
    const auto k010 = std::find(o.begin(), o.end(), "K010") - o.begin();
    EXPECT_EQ(std::find(o.begin(), o.end(), "K050") - o.begin(), k010 + 1);
    EXPECT_EQ(o, rebuiltOrder());
    expectDistinctValues();
}

TEST_F(SortIndexTest, ManyNamesAtOnePlaceSpreadTheirNeighboursWithoutARebuild) {
    longList(300);
    const auto ids = entryIds();
    // Eighty names between the same two neighbours leave no room between
    // halves of a number: the entries around the place are spread out.
    std::vector<std::string> added;
    for (int i = 0; i < 80; ++i) {
        const std::string code = "N" + std::to_string(100 + i);
        store(code, "名1005-" + std::to_string(100 + i));
        ASSERT_TRUE(update({code}));
        added.push_back(code);
    }
    EXPECT_EQ(order(), rebuiltOrder());
    expectDistinctValues();
    // No rebuild: the first entries are the ones the list started with.
    const auto now = entryIds();
    for (const auto id : ids) EXPECT_TRUE(now.count(id)) << id;
}

TEST_F(SortIndexTest, AnyRunOfSavesOrdersAsARebuildDoes) {
    // Names from a small set, so many are equal.
    const std::vector<std::string> names = {"阿莫西林", "布洛芬", "北京医药", "张家药房", "Apple", "apple", "",
                                            "赵氏", "阿胶", "银翘片", "维生素C", "维生素c", "藿香正气"};
    std::mt19937 rng(20240611);
    auto anyName = [&] {
        return names[rng() % names.size()] + (rng() % 3 == 0 ? std::to_string(rng() % 50) : std::string());
    };
    for (const int size : {12, 260}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(db().ExeSQL("DELETE FROM t01a02"));
        ASSERT_TRUE(rebuild());
        std::vector<std::string> live;
        int next = 0;
        db().BeginTrans();
        for (; next < size; ++next) {
            store("C" + std::to_string(next), anyName());
            live.push_back("C" + std::to_string(next));
        }
        ASSERT_TRUE(db().CommitTrans());
        ASSERT_TRUE(rebuild());
        for (int step = 0; step < 150; ++step) {
            const int what = static_cast<int>(rng() % 4);
            std::vector<std::string> changed;
            if (what == 0 || live.size() < 4) {
                const std::string code = "C" + std::to_string(next++);
                store(code, anyName());
                live.push_back(code);
                changed.push_back(code);
            } else if (what == 3) {
                const std::size_t k = rng() % live.size();
                drop(live[k]);
                changed.push_back(live[k]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                // One save may change two rows.
                for (int n = 0; n < what; ++n) {
                    const std::string& code = live[rng() % live.size()];
                    rename(code, anyName());
                    changed.push_back(code);
                }
            }
            db().BeginTrans();
            ASSERT_TRUE(update(changed)) << step;
            ASSERT_TRUE(db().CommitTrans());
            if (step % 30 == 29) {
                EXPECT_EQ(order(), rebuiltOrder()) << step;
                expectDistinctValues();
                EXPECT_EQ(entries().size(), live.size());
            }
        }
        if (size < 100) {
            // A short list stays numbered from 0 without gaps.
            const auto all = entries();
            for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].value, static_cast<double>(i));
        }
    }
}

TEST_F(SortIndexTest, AnIndexThatIsNotWholeIsRebuilt) {
    store("A", "阿里");
    store("Z", "张三");
    ASSERT_TRUE(rebuild());
    const std::vector<std::string> whole = {"A", "Z"};
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    for (const auto& c : std::vector<Case>{
             {"a row stored without its entry", [&] { store("M", "明"); }},
             {"an entry without its row", [&] { drop("M"); }},
             {"entries without a collation key", [&] {
                  ASSERT_TRUE(db().ExeSQL("UPDATE t01a22 SET sortkey = NULL"));
              }},
         }) {
        SCOPED_TRACE(c.what);
        c.damage();
        store("B", "北京");
        ASSERT_TRUE(update({"B"}));
        EXPECT_EQ(order(), rebuiltOrder());
        const auto all = entries();
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].value, static_cast<double>(i));
        drop("B");
        ASSERT_TRUE(update({"B"}));
    }
    EXPECT_EQ(order(), whole);
}

TEST_F(SortIndexTest, NameOrderedPagesOfATableWalkItsIndex) {
    // Pages read along the index from either end give what the sorted list
    // gives, filtered or not, in both directions, and a page past the end is
    // empty.
    longList(57);
    ASSERT_TRUE(db().ExeSQL("UPDATE t01a02 SET zt = 0 WHERE id % 3 = 0"));
    store("SAME", "名0100");  // equal to K010's name: the row ids decide
    ASSERT_TRUE(update({"SAME"}));
    auto codes = [](PagedResult& r) {
        std::vector<std::string> out;
        for (r.rows.first(); !r.rows.eof(); r.rows.next()) out.push_back(r.rows.field("khdm").asString());
        return out;
    };
    for (const std::string filter : {"", " WHERE a.zt = ?"}) {
        ListQuery sorted;
        sorted.inner = "SELECT a.id, a.khdm, a.a3 FROM t01a02 a" + filter;
        if (!filter.empty()) sorted.params = {std::int64_t{1}};
        sorted.nameSort = {{"a3", "khdm"}};
        sorted.rowKey = "id";
        ListQuery walked = sorted;
        walked.ownTable = "t01a02";
        for (const bool descending : {false, true})
            for (std::int64_t p = 1; p <= 10; ++p) {
                SCOPED_TRACE(filter + (descending ? " desc page " : " asc page ") + std::to_string(p));
                PageRequest page;
                page.page = p;
                page.rows = 7;
                page.sortField = "a3";
                page.descending = descending;
                auto a = RunPagedList(db(), sorted, page);
                auto b = RunPagedList(db(), walked, page);
                EXPECT_EQ(codes(b), codes(a));
                EXPECT_EQ(b.total, a.total);
                EXPECT_EQ(codes(b).empty(), (p - 1) * 7 >= a.total);
            }
    }
    // A customer stored without its entry is not lost: the list is sorted.
    store("LOST", "名0005");
    ListQuery walked;
    walked.inner = "SELECT a.id, a.khdm, a.a3 FROM t01a02 a";
    walked.nameSort = {{"a3", "khdm"}};
    walked.rowKey = "id";
    walked.ownTable = "t01a02";
    PageRequest page;
    page.page = 1;
    page.rows = 100;
    page.sortField = "a3";
    auto all = RunPagedList(db(), walked, page);
    EXPECT_EQ(codes(all).front(), "LOST");  // no entry: first, as the sorted list puts it
    EXPECT_EQ(all.total, 59);
}

TEST_F(SortIndexTest, NamePagesOfDocumentsArePlacedByCountingEachRecordsRows) {
    // Receipts of twelve customers, a customer's receipts not adjacent in
    // entry order: a list that counts by name gives, page by page at any
    // size and in both directions, what the list ordered whole gives, and
    // its pages read forward make one big page. The cases change the sort
    // index on top of the ones before; the last ones cannot be placed and
    // are ordered whole (a code in two tables' indexes gives its rows twice,
    // so that no page size but the largest reads them all). Receipts naming
    // no customer have no place and are ordered by the further keys.
    longList(12);
    db().BeginTrans();
    for (int i = 0; i < 61; ++i) {
        char code[8], number[8], day[16];
        std::snprintf(code, sizeof code, "K%03d", i * 7 % 12);
        std::snprintf(number, sizeof number, "R%03d", i);
        std::snprintf(day, sizeof day, "2024-01-%02d", 1 + i % 28);
        ASSERT_TRUE(db().ExeSQL("INSERT INTO t03a04 (djbh, djtypebh, djdate, khdm) VALUES (?, '501', ?, ?)",
                                SqlParams{std::string(number), std::string(day), std::string(code)}));
    }
    ASSERT_TRUE(db().CommitTrans());
    auto numbers = [](DataSet& rows) {
        std::vector<std::string> out;
        for (rows.first(); !rows.eof(); rows.next()) out.push_back(rows.field("djbh").asString());
        return out;
    };
    struct Case {
        const char* what;
        const char* change;
        bool placed;
        bool rowsOnce;
        const char* undo = "SELECT 1";
    };
    for (const Case& c : std::vector<Case>{
             {"every customer at a place of its own", "SELECT 1", true, true},
             // A code matched without regard to case cannot be told from its
             // bytes: ordered whole.
             {"a receipt's code in another case than its customer's",
              "UPDATE t03a04 SET khdm = lower(khdm) WHERE id = 10", false, true,
              "UPDATE t03a04 SET khdm = upper(khdm) WHERE id = 10"},
             {"two customers' codes differing in case alone",
              "INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a02', 'a3', 'k002', 99)", false, false,
              "DELETE FROM t01a22 WHERE dm = 'k002' COLLATE BINARY"},
             {"two customers at one place",
              "UPDATE t01a22 SET sortindex = (SELECT sortindex FROM t01a22 WHERE dm = 'K003') WHERE dm = 'K004'", true,
              true},
             {"customers without a place", "UPDATE t01a22 SET sortindex = NULL WHERE dm IN ('K005', 'K009')", true,
              true},
             {"receipts naming no customer (empty and no code)",
              "UPDATE t03a04 SET khdm = CASE WHEN id % 2 = 0 THEN '' ELSE NULL END WHERE id % 5 = 0", true, true},
             {"the empty code in an index",
              "INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a06', 'a3', '', 4)", false, true},
             {"a customer without its entry", "DELETE FROM t01a22 WHERE tname = 't01a02' AND dm = 'K007'", false,
              true},
             {"a code in two tables' indexes",
              "INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ('t01a03', 'a3', 'K008', 5)", false, false},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db().ExeSQL(c.change));
        for (const auto& [filter, thenBy] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"", {}}, {" WHERE a.djdate >= ?", {}}, {" WHERE a.djdate >= ?", {"djdate", "djbh"}}}) {
            ListQuery whole;
            whole.inner = "SELECT a.id, a.djbh, a.djdate, a.khdm FROM t03a04 a" + filter;
            if (!filter.empty()) whole.params = {std::string("2024-01-06")};
            whole.nameSort = {{"khmc", "khdm"}};
            whole.rowKey = "id";
            whole.thenBy = thenBy;
            ListQuery counted = whole;
            counted.countsByName = true;
            for (const bool descending : {false, true}) {
                PageRequest all;
                all.rows = 100;
                all.sortField = "khmc";
                all.descending = descending;
                auto big = RunPagedList(db(), whole, all);
                ASSERT_GT(big.total, 40);
                for (const std::int64_t size : {1, 7, 20}) {
                    std::vector<std::string> forward;
                    for (std::int64_t p = 1; (p - 1) * size <= big.total; ++p) {
                        SCOPED_TRACE(filter + (thenBy.empty() ? "" : " then by date") +
                                     (descending ? " desc" : " asc") + ", page " + std::to_string(p) + " of " +
                                     std::to_string(size));
                        PageRequest page = all;
                        page.page = p;
                        page.rows = size;
                        auto a = RunPagedList(db(), whole, page);
                        auto b = RunPagedList(db(), counted, page);
                        EXPECT_EQ(numbers(b.rows), numbers(a.rows));
                        EXPECT_EQ(b.total, a.total);
                        const bool past = (p - 1) * size >= big.total;
                        DataSet rowsByCode;
                        ASSERT_EQ(db().ExeSQL(rowsByCode,
                                              std::string("SELECT ") + kRowsByCodeFunction + "(info.khdm) AS c FROM (" +
                                                  counted.inner + ") info",
                                              counted.params),
                                  1);
                        EXPECT_EQ(NamePageKeys(db(), counted, "khdm", page, big.total,
                                               rowsByCode.field("c").asString())
                                      .has_value(),
                                  c.placed && !past);
                        for (const auto& n : numbers(b.rows)) forward.push_back(n);
                    }
                    if (c.rowsOnce) {
                        EXPECT_EQ(forward, numbers(big.rows)) << "pages of " << size;
                    }
                }
            }
        }
        ASSERT_TRUE(db().ExeSQL(c.undo));
    }
}

TEST_F(SortIndexTest, AnUnknownTableOrColumnIsRefused) {
    EXPECT_FALSE(UpdateIndexRows("t01a08", "kmdm", {"a3"}, {"X"}));
    EXPECT_FALSE(UpdateIndexRows("t01a02", "khdm", {"nosuch"}, {"X"}));
    EXPECT_FALSE(UpdateIndexRows("t01a02", "nosuch", {"a3"}, {"X"}));
}

}  // namespace
