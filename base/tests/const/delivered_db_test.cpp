// The delivered database and the shared table lists: a plain in-memory
// database is built from the same SQL files the build applies, and the lists
// of orvo_const.h are checked against it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/module/orvo_const.h"
#include "common/ascii_case.h"

namespace fs = std::filesystem;
using namespace orvo;

namespace {

// Applies the delivered SQL files to an in-memory SQLite database and checks the result, together
// with the constant lists compiled into the program, against literal expectations. The fixture
// builds the database once and its tests share it through a static pointer, so a test that inserts
// rows opens a savepoint first and rolls back at its end. Data checks read through rows and
// scalar, which turn values into text, while resultColumns and prepares only compile a statement
// to learn whether its tables and columns exist. Two plain tests need no database. A deliberate
// change to the SQL files or lists usually needs its counterpart here.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The SQL files in the order the build applies them: schema files, then row
// files, each group sorted by name.
std::vector<fs::path> deliveredSqlFiles() {
    std::vector<fs::path> all;
    for (const char* group : {"schema", "rows"}) {
        std::vector<fs::path> files;
        const fs::path dir = fs::path(ORVO_SOURCE_DIR) / "db" / group;
        // A group without a directory contributes nothing; directory_iterator would throw on a
        // missing path.
        if (fs::is_directory(dir)) {
            for (const auto& e : fs::directory_iterator(dir))
                if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
        }
        // directory_iterator promises no order, so this sort is what lets the file names decide
        // it. It runs per group: a row file named 01.sql still comes after a schema file named
        // 99.sql, so the tables are there before rows go in.
        std::sort(files.begin(), files.end());
        all.insert(all.end(), files.begin(), files.end());
    }
    return all;
}

// Owns one SQLite connection and closes it on destruction, which does nothing for a null handle.
// It is passed around by pointer only, since a copy would close the same handle twice.
struct Db {
    sqlite3* h = nullptr;
    std::string error;  // the file and message of the first failure
    ~Db() { sqlite3_close(h); }
};

// Runs the files one after another and stops at the first failure, returning the database with
// error filled in rather than throwing. A non-empty error is the only sign of failure, and SetUp
// turns it into a failed test.
std::unique_ptr<Db> buildDeliveredDb() {
    auto db = std::make_unique<Db>();
    sqlite3_open(":memory:", &db->h);
    // One transaction spans all files. SQLite does not nest BEGIN, so an SQL file that opens a
    // transaction of its own would fail here.
    sqlite3_exec(db->h, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& f : deliveredSqlFiles()) {
        char* msg = nullptr;
        // sqlite3_exec runs every statement of the file in turn and stops at the first that fails.
        // The message it hands back is allocated by SQLite, so it is copied into error before
        // sqlite3_free releases it.
        if (sqlite3_exec(db->h, readFile(f).c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            db->error = f.filename().string() + ": " + (msg ? msg : "?");
            sqlite3_free(msg);
            return db;
        }
    }
    sqlite3_exec(db->h, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

using Row = std::vector<std::string>;

// One connection serves the whole suite, so the SQL files are applied once and not again for each
// test. The helpers are static because they depend on nothing but the shared pointer.
class DeliveredDb : public ::testing::Test {
protected:
    // release hands ownership to the static pointer, and TearDownTestSuite deletes it after the
    // last test.
    static void SetUpTestSuite() { db_ = buildDeliveredDb().release(); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    // A fatal failure in SetUp makes the test framework skip the test body, so no test queries a
    // half-built database and buries the real cause under follow-up errors.
    void SetUp() override { ASSERT_EQ(db_->error, "") << "the SQL files do not apply"; }

    static sqlite3* h() { return db_->h; }

    // Rows of a query, every value as text ("" for NULL); fails the test when
    // the statement does not prepare.
    static std::vector<Row> rows(const std::string& sql) {
        std::vector<Row> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(h()) << "\n  in: " << sql;
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The pointer is valid only until the next step or finalize, so the text is copied
                // at once. SQLite converts numbers itself: an INTEGER 10 arrives as "10" but a
                // REAL 10 as "10.0", which decides how expected values must be spelled.
                const unsigned char* t = sqlite3_column_text(st, i);
                r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            out.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        return out;
    }
    static std::string scalar(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }
    // Lower-cased result column names of a statement, or the error text.
    static bool resultColumns(const std::string& sql, std::set<std::string>& cols, std::string& err) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            err = sqlite3_errmsg(h());
            return false;
        }
        // Preparing is enough, because SQLite resolves names and expands a.* at that point and
        // nothing has to run. The names are added to cols without clearing it, so a caller can
        // collect the columns of several statements in one set.
        for (int i = 0; i < sqlite3_column_count(st); ++i) cols.insert(LowerAscii(sqlite3_column_name(st, i)));
        sqlite3_finalize(st);
        return true;
    }
    // Throws the column set away and keeps only the verdict. err is written on failure alone, so
    // it says nothing after a success.
    static bool prepares(const std::string& sql, std::string& err) {
        std::set<std::string> cols;
        return resultColumns(sql, cols, err);
    }
    static bool tableExists(std::string_view t) {
        return scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + std::string(t) + "'") ==
               "1";
    }
    // An area (t01 .. t05) is present once its schema has landed.
    static bool areaPresent(std::string_view table) {
        // Only the first three characters count: t02 and t02a01 both look for t02a%. A single
        // table makes the area present, and from then on CatalogueTablesExist demands all of its
        // listed tables.
        return scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name LIKE '" +
                      std::string(table.substr(0, 3)) + "a%'") != "0";
    }
    // Sorted by name so that the result can be compared with a sorted literal list as a whole.
    static std::vector<std::string> t01Tables() {
        std::vector<std::string> out;
        for (auto& r : rows("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 't01a%' ORDER BY name"))
            out.push_back(r[0]);
        return out;
    }

    // Null before SetUpTestSuite and after TearDownTestSuite, so h and the query helpers work only
    // while the suite runs.
    static Db* db_;
};
Db* DeliveredDb::db_ = nullptr;

// The search goes on behind the inserted text, so a replacement containing the pattern is not
// replaced again: "a" to "aa" turns "a" into "aa" and stops. from must not be empty, as an empty
// pattern is found at every position and the loop would never end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

// Accepts 8-4-4-4-12 hexadecimal digits in either case, without braces. The pattern is static
// because building a regex is costly and some callers test every row of a table.
bool isGuid(const std::string& s) {
    static const std::regex re("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
    return std::regex_match(s, re);
}

}  // namespace

// ------------------------------------------------------------ schema

TEST_F(DeliveredDb, HasEveryBaseTable) {
    // The numbering has gaps, t01a17 and t01a28 among them. As the whole list is compared, an
    // extra t01a table fails the test just like a missing one, and a new base table has to be
    // entered here in its sorted place.
    const std::vector<std::string> expected = {
        "t01a01", "t01a02", "t01a03", "t01a04", "t01a05", "t01a06", "t01a07", "t01a08", "t01a09",
        "t01a10", "t01a11", "t01a12", "t01a13", "t01a14", "t01a15", "t01a16", "t01a18", "t01a19",
        "t01a20", "t01a21", "t01a22", "t01a23", "t01a24", "t01a25", "t01a26", "t01a27", "t01a29",
        "t01a30", "t01a31", "t01a32", "t01a33", "t01a34", "t01a35"};
    EXPECT_EQ(t01Tables(), expected);
    // This name lies outside the t01a pattern, so the comparison above would not notice it.
    EXPECT_FALSE(tableExists("grid_stage")) << "staging table left behind";
}

// Jet semantics the stored data relies on: an AutoNumber id, texts compared
// without case, Yes/No stored 0/1 with 0 as default, declared types the data
// module knows.
static void expectStorageConventions(sqlite3* db, const std::string& t) {
    static const std::set<std::string> knownTypes = {"INTEGER", "REAL", "BOOLEAN", "DATETIME", "TEXT"};
    SCOPED_TRACE(t);
    std::vector<Row> cols;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT name, type, dflt_value FROM pragma_table_info('" + t + "')").c_str(),
                                 -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        for (int i = 0; i < 3; ++i) {
            const unsigned char* v = sqlite3_column_text(st, i);
            r.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
        }
        cols.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    // A table that does not exist yields no columns instead of an error, so this catches a wrong
    // name and protects the access to the first row below.
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols[0][0], "id");
    for (const auto& c : cols) {
        SCOPED_TRACE(c[0]);
        const char *type = nullptr, *coll = nullptr;
        int notNull = 0, pk = 0, autoInc = 0;
        ASSERT_EQ(sqlite3_table_column_metadata(db, "main", t.c_str(), c[0].c_str(), &type, &coll, &notNull, &pk,
                                                &autoInc),
                  SQLITE_OK);
        EXPECT_TRUE(knownTypes.count(c[1])) << c[1];
        if (c[0] == "id") {
            EXPECT_EQ(c[1], "INTEGER");
            // autoInc is set only where AUTOINCREMENT was declared; an INTEGER PRIMARY KEY alone
            // is not enough. With the keyword SQLite does not hand out the id of a deleted row
            // again.
            EXPECT_TRUE(pk && autoInc);
        }
        if (c[1] == "TEXT") {
            // NOCASE folds the ASCII letters only, so other scripts still compare exactly.
            EXPECT_EQ(LowerAscii(coll), "nocase");
        }
        if (c[1] == "BOOLEAN") {
            // The default is reported as the SQL text of the declaration, not as a value: DEFAULT
            // 0 reads "0", while DEFAULT false would read "false" and fail.
            EXPECT_EQ(c[2], "0");
        }
        EXPECT_FALSE(notNull) << "an emptied column must stay storable";
    }
}

TEST_F(DeliveredDb, ColumnsFollowTheStorageConventions) {
    for (const auto& t : t01Tables()) expectStorageConventions(h(), t);
}

TEST_F(DeliveredDb, BusinessColumnsFollowTheStorageConventions) {
    // GLOB is used because LIKE has no character classes; the pattern takes t02a00 to t05a99 and
    // respects case.
    const auto tables = rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 't0[2-5]a[0-9][0-9]' "
                             "ORDER BY name");
    // Without the count an absent area would pass unnoticed, because the loop would simply have
    // fewer tables to check. Adding or removing a business table changes this number.
    EXPECT_EQ(tables.size(), 54u);
    for (const auto& t : tables) expectStorageConventions(h(), t[0]);
}

// Counters and balances that the code adds to start at 0 on a new row.
TEST_F(DeliveredDb, CountersAndBalancesStartAtZero) {
    // Outside a transaction a savepoint starts one. The probe rows live inside it and are gone
    // when it is rolled back, so other tests still see the delivered data.
    ASSERT_EQ(sqlite3_exec(h(), "SAVEPOINT probe", nullptr, nullptr, nullptr), SQLITE_OK);
    // Each insert names only key, code and parent, so the check sees what the column defaults
    // supply. The values are joined into one text, and a NULL among them makes the whole text
    // NULL, which rows turns into "" and the comparison rejects. a16 is compared with 0 in SQL
    // because a REAL zero would print as "0.0": "1|0|0" means a16 is zero and isLeaf and zt are 0.
    const struct {
        const char* insert;
        const char* check;
        const char* expected;
    } cases[] = {
        {"INSERT INTO t01a08 (kmdm, bh, parent) VALUES ('K', '2003999', '2003')",
         "SELECT (a16 = 0) || '|' || isLeaf || '|' || zt FROM t01a08 WHERE kmdm = 'K'", "1|0|0"},
        {"INSERT INTO t01a02 (khdm, bh, parent) VALUES ('C', '999', '0')",
         "SELECT isLeaf || '|' || level || '|' || zt FROM t01a02 WHERE khdm = 'C'", "0|0|0"},
        {"INSERT INTO t01a05 (bmdm, bh, parent) VALUES ('D', '0999', '0')",
         "SELECT isLeaf || '|' || level || '|' || a6 FROM t01a05 WHERE bmdm = 'D'", "0|0|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        ASSERT_EQ(sqlite3_exec(h(), c.insert, nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(scalar(c.check), c.expected);
    }
    // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it and
    // ends the transaction it started.
    sqlite3_exec(h(), "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
}

TEST_F(DeliveredDb, CodesCompareWithoutCaseAndKeysAreUnique) {
    ASSERT_EQ(sqlite3_exec(h(), "SAVEPOINT probe", nullptr, nullptr, nullptr), SQLITE_OK);
    // The constant is upper-cased on purpose: the row is found only because the column's own
    // collation ignores case.
    EXPECT_EQ(scalar("SELECT bh FROM t01a08 WHERE kmdm = upper('" + std::string(KMDM_XJ) + "')"), "1001");
    // The first insert brings a new kmdm with a used bh, so it can fail only on bh. The last one
    // writes the stored operator keys back in upper case, which a unique index that ignores case
    // must refuse.
    const char* dups[] = {
        "INSERT INTO t01a08 (kmdm, bh) VALUES ('NEW', '1001')",
        "INSERT INTO t01a24 (djtypebh) VALUES ('101')",
        "INSERT INTO t01a12 (czydm) SELECT upper(czydm) FROM t01a12",
    };
    // A refused insert undoes only its own statement. The savepoint stays open, so the remaining
    // inserts and the rollback still work.
    for (const char* sql : dups) EXPECT_NE(sqlite3_exec(h(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_exec(h(), "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
}

// ------------------------------------------------------------ catalogue

TEST_F(DeliveredDb, CatalogueNamesAreDistinctTableNames) {
    const std::regex tableName("^t0[1-5]a[0-9]{2}$");
    // tables is carried on into the second loop, so an uncatalogued table may repeat neither
    // another one nor a catalogued one. The sets hold views into the constant lists and copy no
    // text.
    std::set<std::string_view> records, tables;
    for (const auto& e : TableCatalogue) {
        EXPECT_EQ(e.record.substr(0, 4), "TBL_") << e.record;
        EXPECT_TRUE(std::regex_match(std::string(e.table), tableName)) << e.record;
        EXPECT_TRUE(records.insert(e.record).second) << e.record;
        EXPECT_TRUE(tables.insert(e.table).second) << e.table;
    }
    for (auto t : UncataloguedTables) {
        EXPECT_TRUE(std::regex_match(std::string(t), tableName)) << t;
        EXPECT_TRUE(tables.insert(t).second) << t;
    }
    // The loops above check only form and uniqueness and would accept two record names with their
    // tables swapped. These samples tie some names to their numbers.
    EXPECT_EQ(TBL_KHXX, "t01a02");
    EXPECT_EQ(TBL_GZQC, "t01a34");
    EXPECT_EQ(TBL_TCTZD, "t05a28");
}

// Every table of an area whose schema is present exists; the base area is
// always present.
TEST_F(DeliveredDb, CatalogueTablesExist) {
    // Without this an empty database would skip every table below and pass.
    ASSERT_TRUE(areaPresent("t01"));
    std::vector<std::string_view> all;
    for (const auto& e : TableCatalogue) all.push_back(e.table);
    all.insert(all.end(), UncataloguedTables.begin(), UncataloguedTables.end());
    for (auto t : all) {
        // Tables of an area that has no schema yet are passed over, so the catalogue may name them
        // ahead of their SQL files.
        if (areaPresent(t)) {
            EXPECT_TRUE(tableExists(t)) << t;
        }
    }
}

// ------------------------------------------------------------ encrypted columns

// Each list against the select lists its readers decrypt: every member must
// be a column of one of them.
TEST_F(DeliveredDb, EncryptedColumnsAreColumnsOfTheirReaders) {
    const std::string customers =
        "SELECT a.*, b.a3 AS lbmc FROM t01a02 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm";
    // Maps a list name to the statements whose result columns must contain the list's members. The
    // statements are only compiled, so stored rows play no part. Aliases count as columns: lbmc in
    // CkhxxArray is found only because the customer query selects b.a3 AS lbmc, so a renamed alias
    // here breaks the match.
    const std::map<std::string, std::vector<std::string>> readers = {
        {"CkhxxArray", {customers}},
        {"SpArray",
         {"SELECT a.*, b.a3 AS lbmc, c.a2 AS dwmc FROM t01a03 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm "
          "LEFT JOIN t01a04 c ON a.dwdm = c.dwdm"}},
        {"ZyArray", {"SELECT a.*, b.a3 AS bmmc FROM t01a06 a LEFT JOIN t01a05 b ON a.bmdm = b.bmdm"}},
        {"CgysArray", {"SELECT * FROM t01a01"}},
        {"CkArray", {"SELECT * FROM t01a09"}},
        {"CkpdwArray", {"SELECT * FROM t01a07"}},
        {"LbArray", {"SELECT * FROM t01a21"}},
        {"CzyArray", {"SELECT * FROM t01a12"}},
        {"YsqcArray",
         {"SELECT a.jldm, a.a4, a.a5, b.a3 AS b1, b.a7 AS b2, b.a6 AS b3, c.a3 AS c1, c.a4 AS c2, "
          "c.a6 AS c4, d.a3 AS d1, a.zydm AS d2, f.a3 AS kpdwmc FROM t01a18 a "
          "JOIN t01a02 b ON a.khdm = b.khdm JOIN t01a03 c ON a.spdm = c.spdm "
          "JOIN t01a06 d ON a.zydm = d.zydm LEFT JOIN t01a07 f ON a.kpdwdm = f.kpdwdm"}},
        {"YfqcArray",
         {"SELECT a.jldm, a.a4, a.a5, b.a3 AS b1, b.a5 AS b2, b.a4 AS b3, c.a3 AS c1, c.a4 AS c2, "
          "c.a6 AS c4, f.a3 AS kpdwmc FROM t01a19 a JOIN t01a01 b ON a.gysdm = b.gysdm "
          "JOIN t01a03 c ON a.spdm = c.spdm LEFT JOIN t01a07 f ON a.kpdwdm = f.kpdwdm"}},
        {"KcqcArray",
         {"SELECT a.id, a.jldm, a.a3, a.a4, b.a3 AS b1, b.a4 AS b2, c.a3 AS c1, c.a4 AS c2, c.a5 AS c3, "
          "c.a6 AS c4, c.dwdm, c.a9 AS c6, d.a2 AS c5 FROM t01a20 a JOIN t01a09 b ON a.ckdm = b.ckdm "
          "JOIN t01a03 c ON a.spdm = c.spdm LEFT JOIN t01a04 d ON c.dwdm = d.dwdm"}},
        {"comCkArray", {"SELECT ckdm AS dm, a2 AS newbh, a3 AS mc, a4 AS jp, '' AS jc FROM t01a09 WHERE zt=true"}},
        {"comSpArray",
         {"SELECT info.*, b.a2 AS a8 FROM (SELECT a.spdm AS dm, a.a2 AS newbh, a.a3 AS mc, a.a4 AS jc, "
          "a.a6 AS jp, a.a8 AS a7, a.a9, a.a13, a.a14, a.a15, a.a23, a.dwdm FROM t01a03 a WHERE a.zt=true) info "
          "LEFT JOIN t01a04 b ON info.dwdm = b.dwdm"}},
        {"comGysArray",
         {"SELECT gysdm AS dm, a2 AS newbh, a3 AS mc, a5 AS jp, a4 AS jc FROM t01a01 WHERE zt=true"}},
        {"comZyArray",
         {"SELECT zydm AS dm, a2 AS newbh, a3 AS mc, a5 AS jp, '' AS jc, bmdm FROM t01a06 WHERE zt=true"}},
        {"comKpdwArray",
         {"SELECT kpdwdm AS dm, a2 AS newbh, a3 AS mc, a4 AS jp, a5 AS jc, a10 AS dksl, a11 AS kpsl "
          "FROM t01a07 WHERE zt=true"}},
        {"comBmArray",
         {"SELECT bmdm AS dm, bh, a1 AS newbh, a3 AS mc, a5 AS jp, '' AS jc FROM t01a05",
          "SELECT id, bmdm, bh, a1, a3, a5, parent, level FROM t01a05"}},
        {"comKhArray",
         {"SELECT khdm AS dm, bh, a3 AS mc, a7 AS jp, a6 AS jc, parent, isLeaf, a1 AS newbh FROM t01a02",
          customers}},
        {"comKjkmArray",
         {"SELECT kmdm AS dm, bh, a3 AS mc, a4 AS jp, '' AS jc, bh AS newbh FROM t01a08 "
          "WHERE zt = true AND ((parent LIKE '1002%' AND isleaf=0) OR bh='1001')"}},
        {"KjArray", {"SELECT * FROM t01a08"}},
        {"GsArray", {"SELECT * FROM t01a10"}},
    };
    // Lists that nothing reads; their members name no fixed select list.
    const std::set<std::string> unread = {"QcArray", "CgfkArray", "CgflArray", "CgfhArray", "CgfxArray"};

    // Gathers the list names, both to catch a repeated name and for the closing count.
    std::set<std::string_view> names;
    for (const auto& list : EncryptedColumnLists) {
        SCOPED_TRACE(std::string(list.name));
        EXPECT_TRUE(names.insert(list.name).second);
        ASSERT_NE(list.columns, nullptr);
        EXPECT_FALSE(list.columns->empty());
        const std::string name(list.name);
        // Lists without a reader still had to pass the checks for a unique name and for content.
        if (unread.count(name)) continue;
        auto r = readers.find(name);
        ASSERT_NE(r, readers.end()) << "no reader given for the list";
        // Filled by all statements of the list, so a member needs to occur in just one of them.
        // comBmArray, for example, is read once with aliases such as mc and once with the plain
        // column a3.
        std::set<std::string> cols;
        for (const auto& sql : r->second) {
            std::string err;
            EXPECT_TRUE(resultColumns(sql, cols, err)) << err << "\n  in: " << sql;
        }
        // resultColumns stores lower-case names, so the member is lowered too and its spelling in
        // the list does not matter.
        for (const auto& m : *list.columns) EXPECT_TRUE(cols.count(LowerAscii(m))) << m;
    }
    // Each list was found either in readers or in unread, so equal counts mean that neither holds
    // a name that no longer exists. Here 21 lists with readers and 5 without make 26.
    EXPECT_EQ(names.size(), readers.size() + unread.size());
}

// The reader test shows that the members exist but would not notice one that is dropped from a
// list. Fixed contents and sizes catch that.
TEST(EncryptedColumnLists, HoldTheProtectedColumnsOfEachKind) {
    const std::vector<std::string> customers = {"a3", "a6", "a7", "a8", "a9", "a10", "a11",
                                                "a12", "a13", "a14", "a15", "a16", "lbmc"};
    // Vector equality includes the order, so moving a member fails as well.
    EXPECT_EQ(CkhxxArray, customers);
    EXPECT_EQ(CgysArray.size(), 13u);
    EXPECT_EQ(CkpdwArray.size(), 13u);
    // The size alone would not reveal a10 taking the place of another member, so both names are
    // ruled out explicitly.
    EXPECT_EQ(std::count(CkpdwArray.begin(), CkpdwArray.end(), "a10"), 0) << "rates are stored plain";
    EXPECT_EQ(std::count(CkpdwArray.begin(), CkpdwArray.end(), "a11"), 0) << "rates are stored plain";
    EXPECT_EQ(CzyArray, std::vector<std::string>{"a2"});
}

// ------------------------------------------------------------ delete searches

TEST_F(DeliveredDb, DeleteSearchesPrepare) {
    std::set<std::string_view> names;
    // Counts the searches that were really compiled, as absent areas are skipped.
    int checked = 0;
    for (const auto& list : DeleteSearchLists) {
        SCOPED_TRACE(std::string(list.name));
        EXPECT_TRUE(names.insert(list.name).second);
        ASSERT_NE(list.tables, nullptr);
        EXPECT_FALSE(list.tables->empty());
        EXPECT_FALSE(list.column.empty());
        for (const auto& t : *list.tables) {
            if (!areaPresent(t)) continue;
            // The placeholders are filled in before compiling, because SQLite cannot bind table or
            // column names as parameters. A statement that compiles shows that the table exists
            // and that its column can be searched.
            std::string sql = replaceAll(std::string(DeleteSearchSql), "{table}", t);
            sql = replaceAll(sql, "{column}", std::string(list.column));
            std::string err;
            EXPECT_TRUE(prepares(sql, err)) << err << "\n  in: " << sql;
            ++checked;
        }
    }
    // Guards against a run that skips everything: at least twelve searches must have been
    // compiled.
    EXPECT_GE(checked, 12) << "the base tables of the lists were not searched";
}

// The number of tables per list, as the deletes of each kind search them.
TEST(DeleteSearchLists, HoldEveryReferringTable) {
    // Expected number of entries per list. A new referring table has to be added to its list and
    // counted here.
    const std::map<std::string, size_t> sizes = {
        {"KhxxInfoDelSearchTable", 14}, {"KhxxInfoDelSearchTableXS", 1}, {"KhxxInfoDelSearchTableSR", 1},
        {"SpInfoDelSearchTable", 20},   {"ZyInfoDelSearchTable", 24},    {"JsrdmInfoDelSearchTable", 4},
        {"GysInfoDelSearchTable", 3},   {"CkInfoDelSearchTable", 3},     {"CkInfoDelSearchTableXS", 1},
        {"CkInfoDelSearchTableYRK", 1}, {"CkInfoDelSearchTableYCK", 1},  {"KpdwInfoDelSearchTable", 8},
        {"LbInfoDelSearchTable", 2},    {"BmInfoDelSearchTable", 1},     {"KjInfoDelSearchTable", 16},
        {"CzyInfoDelSearchTable", 22},  {"CgflInfoDelSearchTable", 1},   {"QcInfoDelSearchTable", 10},
        {"YpInfoDelSearchTable", 1}};
    // With equal lengths, each list looked up by name below, and repeated names refused by
    // DeleteSearchesPrepare, no entry of sizes can be left over.
    ASSERT_EQ(DeleteSearchLists.size(), sizes.size());
    for (const auto& list : DeleteSearchLists) {
        auto s = sizes.find(std::string(list.name));
        ASSERT_NE(s, sizes.end()) << list.name;
        EXPECT_EQ(list.tables->size(), s->second) << list.name;
    }
    // The repeated table is intended: it counts twice in the 14 entries of this list, so they
    // stand for at most 13 different tables.
    EXPECT_EQ(std::count(KhxxInfoDelSearchTable.begin(), KhxxInfoDelSearchTable.end(), "t05a19"), 2);
    EXPECT_EQ(BmInfoDelSearchTable, std::vector<std::string>{"t01a06"});
}

// ------------------------------------------------------------ sort index

TEST_F(DeliveredDb, SortIndexColumnsAreNameColumnsOfTheirTables) {
    EXPECT_EQ(SortIndexTables.size(), 7u);
    for (const auto& s : SortIndexTables) {
        SCOPED_TRACE(std::string(s.table));
        ASSERT_NE(s.columns, nullptr);
        EXPECT_EQ(*s.columns, std::vector<std::string>{"a3"});
        // For a key column k of table t this gives SELECT k, a3 FROM t, so one compilation checks
        // the table, the key and the name columns together.
        std::string sql = "SELECT " + std::string(s.keyColumn);
        for (const auto& c : *s.columns) sql += ", " + c;
        sql += " FROM " + std::string(s.table);
        std::string err;
        EXPECT_TRUE(prepares(sql, err)) << err;
        EXPECT_EQ(scalar("SELECT count(*) FROM pragma_index_list('" + std::string(s.table) +
                         "') l JOIN pragma_index_info(l.name) i WHERE l.[unique] AND i.name = '" +
                         std::string(s.keyColumn) + "'"),
                  "1")
            << "the key column is not unique";
    }
    // The customers' index joins on dm; rows of two tables never share a code.
    std::string err;
    EXPECT_TRUE(prepares("SELECT a.khdm FROM t01a02 a LEFT JOIN t01a22 px ON a.khdm = px.dm ORDER BY px.sortindex",
                         err))
        << err;
}

// ------------------------------------------------------------ document types

TEST_F(DeliveredDb, DocumentTypesCoverEveryCode) {
    // A multiset keeps repeats, so a code stored twice shows up where a set would hide it. The
    // codes are compared as text, and 001 must have kept its leading zeros. There are 33 of them.
    const std::multiset<std::string> codes = {
        "001", "002", "003", "101", "102", "103", "104", "201", "202", "203", "301", "302", "401", "501", "601",
        "602", "701", "702", "703", "801", "802", "803", "901", "902", "903", "904", "1001", "1002", "1003",
        "1101", "1102", "1103", "1104"};
    std::multiset<std::string> stored;
    for (auto& r : rows("SELECT djtypebh FROM t01a24")) stored.insert(r[0]);
    EXPECT_EQ(stored, codes);
}

TEST_F(DeliveredDb, DocumentNumberPrefixesTellTheKindsApart) {
    // Codes whose prefix must contain CG; the loop requires that no other code's prefix does.
    const std::set<std::string> purchases = {"101", "102", "103", "104"};
    // Codes whose lx must be 0; for the others it must differ from 0.
    const std::set<std::string> movingStock = {"001", "101", "102", "103", "201", "202",
                                               "203", "601", "602", "701", "702", "703"};
    std::set<std::string> prefixes;
    for (auto& r : rows("SELECT djtypebh, djname, djbhhead, lx FROM t01a24")) {
        const std::string &code = r[0], &name = r[1], &prefix = r[2], &lx = r[3];
        SCOPED_TRACE(code);
        EXPECT_FALSE(name.empty());
        ASSERT_FALSE(prefix.empty());
        // Lowered first, so two prefixes that differ only in case count as the same one.
        EXPECT_TRUE(prefixes.insert(LowerAscii(prefix)).second) << "prefix used twice: " << prefix;
        // Document numbers such as CGD-20240301-001 set the prefix off with a dash, so a dash
        // inside the prefix would blur where it ends.
        EXPECT_EQ(prefix.find('-'), std::string::npos);
        // Comparing two truth values checks both directions: a purchase prefix without CG fails,
        // and so does any other prefix that contains it.
        EXPECT_EQ(prefix.find("CG") != std::string::npos, purchases.count(code) == 1) << prefix;
        // rfind with position 0 looks only at the start of the text, so this asks whether the
        // prefix begins with TCTZD, which holds for 1104 alone.
        EXPECT_EQ(prefix.rfind("TCTZD", 0) == 0, code == "1104") << prefix;
        EXPECT_EQ(lx == "0", movingStock.count(code) == 1) << lx;
    }
    // 003 is the payable opening entry that the purchase list shows beside the purchases, so its
    // number must not look like that of a purchase.
    EXPECT_EQ(scalar("SELECT djbhhead FROM t01a24 WHERE djtypebh = '003'").find("CG"), std::string::npos);
}

// ------------------------------------------------------------ chart of accounts

TEST_F(DeliveredDb, ChartHoldsTheFixedAccounts) {
    // Levels count from 0 at a class: 3 is level 0, 3002 below it level 1 and 3002001 level 2. The
    // list is a minimum, and accounts beyond it are not refused here.
    const struct {
        const char *bh, *parent;
        int level;
    } fixed[] = {
        {"1", "0", 0},       {"1001", "1", 1},       {"1002", "1", 1},       {"1003", "1", 1},
        {"1004", "1", 1},    {"1005", "1", 1},       {"1006", "1", 1},       {"2", "0", 0},
        {"2001", "2", 1},    {"2002", "2", 1},       {"2003", "2", 1},       {"2004", "2", 1},
        {"3", "0", 0},       {"3001", "3", 1},       {"3002", "3", 1},       {"3002001", "3002", 2},
        {"3002002", "3002", 2}, {"3002003", "3002", 2}, {"3002004", "3002", 2}, {"3002005", "3002", 2},
        {"3003", "3", 1},    {"3004", "3", 1},       {"4", "0", 0},          {"4001", "4", 1},
        {"4002", "4", 1},    {"4002001", "4002", 2}, {"4002002", "4002", 2}, {"4002003", "4002", 2},
        {"4002004", "4002", 2}, {"4003", "4", 1},    {"5", "0", 0},          {"5001", "5", 1},
        {"5002", "5", 1},
    };
    for (const auto& f : fixed) {
        SCOPED_TRACE(f.bh);
        // The zero test runs in SQL, so it answers "1" whether the column prints as "0" or "0.0".
        auto r = rows(std::string("SELECT parent, level, zt, a16 = 0 FROM t01a08 WHERE bh = '") + f.bh + "'");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0], f.parent);
        EXPECT_EQ(r[0][1], std::to_string(f.level));
        EXPECT_EQ(r[0][2], "1");
        EXPECT_EQ(r[0][3], "1") << "opening balance";
    }
    // The voucher account list treats 2 with more than four children as
    // having user accounts.
    EXPECT_EQ(scalar("SELECT isLeaf FROM t01a08 WHERE bh = '2'"), "4");
}

TEST_F(DeliveredDb, PresetAccountKeysNameTheirAccounts) {
    const struct {
        std::string_view kmdm;
        const char* bh;
    } presets[] = {
        {KMDM_ZC, "1"},          {KMDM_XJ, "1001"},  {KMDM_GDZC, "1006"}, {KMDM_FZ, "2"},
        {KMDM_YJSJ, "2002"},     {KMDM_YFYTK, "2003"}, {KMDM_YFGZ, "2004"}, {KMDM_KPFY, "3002001"},
        {KMDM_SYZQY, "5"},       {KMDM_SSZB, "5001"},
    };
    for (const auto& p : presets) {
        SCOPED_TRACE(std::string(p.kmdm));
        // Stored exactly as the code spells the key.
        EXPECT_EQ(scalar("SELECT bh FROM t01a08 WHERE kmdm = '" + std::string(p.kmdm) + "' COLLATE BINARY"), p.bh);
    }
    // Goes over the whole chart, so accounts without a preset constant need a GUID key as well.
    for (auto& r : rows("SELECT kmdm, bh FROM t01a08")) EXPECT_TRUE(isGuid(r[0])) << r[1];
}

TEST_F(DeliveredDb, ProfitReportKeysAreTheInitialsOfTheirAccounts) {
    const std::map<std::string, std::string> keys = {{"4001", "xssr"}, {"4002", "flsr"}, {"4003", "qtsr"},
                                                     {"3001", "xscb"}, {"3002", "jyfy"}, {"3003", "ytfy"},
                                                     {"3004", "yysj"}};
    std::set<std::string> seen;
    // Takes only the direct children of 3 and 4. Deeper accounts such as 3002001 have 3002 as
    // parent and do not appear.
    for (auto& r : rows("SELECT bh, a4 FROM t01a08 WHERE parent = '3' OR parent = '4'")) {
        SCOPED_TRACE(r[0]);
        ASSERT_FALSE(r[1].empty());
        // Keys that differ only in case count as a repeat, because the lowered form is stored.
        EXPECT_TRUE(seen.insert(LowerAscii(r[1])).second) << "column key used twice";
        auto k = keys.find(r[0]);
        if (k != keys.end()) {
            EXPECT_EQ(LowerAscii(r[1]), k->second);
        }
    }
    // An account missing from keys is not compared in the loop, but it raises this count above 7.
    // A missing account lowers it, so the two sets must match exactly.
    EXPECT_EQ(seen.size(), keys.size());
}

// isLeaf counts the children; a child's code is its parent's code and its own
// digits (four below a class, three below that).
TEST_F(DeliveredDb, ChartTreeIsConsistent) {
    // The two subqueries deliver the counted children as r[4] and the parent's level as r[5]; r[5]
    // is empty when no row carries the parent's code.
    for (auto& r : rows("SELECT a.bh, a.parent, a.level, a.isLeaf, "
                        "(SELECT count(*) FROM t01a08 c WHERE c.parent = a.bh), "
                        "(SELECT p.level FROM t01a08 p WHERE p.bh = a.parent) FROM t01a08 a")) {
        SCOPED_TRACE(r[0]);
        EXPECT_EQ(r[3], r[4]) << "child count";
        // Classes name 0 as their parent, for which no row is expected, so the parent checks below
        // are left out for them.
        if (r[1] == "0") {
            EXPECT_EQ(r[0].size(), 1u);
            EXPECT_EQ(r[2], "0");
            continue;
        }
        EXPECT_EQ(r[0].rfind(r[1], 0), 0u);
        // The same step serves both depths: 1001 has 1 + 3 = 4 digits below class 1, and 3002001
        // has 4 + 3 = 7 below 3002.
        EXPECT_EQ(r[0].size(), r[1].size() + 3);
        // std::stoi throws on empty text, so a missing parent must end the test before the level
        // is read.
        ASSERT_FALSE(r[5].empty()) << "parent missing";
        EXPECT_EQ(std::stoi(r[2]), std::stoi(r[5]) + 1);
    }
}

// The cache's money accounts: the cash account, and the leaves below 1002
// once bank accounts are added.
TEST_F(DeliveredDb, MoneyAccountsStartWithCashOnly) {
    // The condition is the one of the comKjkmArray reader. isleaf=0 means an account without
    // children, and parent LIKE '1002%' reaches every depth below 1002. 1002 itself has parent 1
    // and is not taken, while cash comes in through the OR.
    const std::string sql =
        "SELECT kmdm FROM t01a08 WHERE zt = true AND ((parent LIKE '1002%' AND isleaf=0) OR bh='1001') ORDER BY id";
    auto r = rows(sql);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], KMDM_XJ);
}

// ------------------------------------------------------------ settings

TEST_F(DeliveredDb, SettingsRowsThatAreUpdatedInPlaceExist) {
    // Group, key and value match the columns a1, a2 and a3. The values are compared as text, so a
    // switch has to be stored as the word false and not as 0.
    const struct {
        const char *group, *key, *value;
    } settings[] = {
        {"0", "InitDBPassWord", ""},          {"0", "IsUsedInitDBPassWord", "false"},
        {"0", "IsUsedErrorTimeToDestoryDB", "false"}, {"0", "ErrorTimeToDestoryDB", ""},
        {"0", "IsBindMail", "false"},         {"0", "isshowtip", "false"},
        {"0", "money", "2"},                  {"0", "number", "0"},
        {"0", "pagecount", "20"},             {"0", "percent", "2"},
        {"1", "countmonth", "3"},             {"2", "MailUser", ""},
        {"2", "MailPassWord", ""},            {"2", "MailAddress", ""},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key);
        auto r = rows(std::string("SELECT a3 FROM t01a11 WHERE a2 = '") + s.key + "' AND a1 = '" + s.group + "'");
        // An UPDATE that finds no row changes nothing and reports no error, so each setting must
        // be there beforehand, and only once.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0], s.value);
    }
    // Keys match in any case, as the look-ups spell them differently.
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a11 WHERE a2 = 'InitDBPassword'"), "1");
    // Grouping follows the column's collation, so two spellings of one key that differ only in
    // case are counted as a duplicate.
    EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT a2 FROM t01a11 WHERE a1 = '0' GROUP BY a2 HAVING count(*) > 1)"),
              "0");
    // A fresh book has no identifier yet, so the set-up wizard runs.
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a11 WHERE a2 IN ('SoftID', 'from_date', 'InValidCount')"), "0");
}

// ------------------------------------------------------------ operators and rights

TEST_F(DeliveredDb, AdministratorRowAwaitsTheWizard) {
    auto r = rows("SELECT czydm, zt, a5, a6 FROM t01a12");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(isGuid(r[0][0]));
    EXPECT_EQ(r[0][1], "1") << "the login takes active operators only";
    EXPECT_EQ(r[0][2], "0");
    EXPECT_EQ(r[0][3], "0");
    // AdministratorRightsCoverEveryConfiguredModule finds the administrator by this same
    // condition, so it must match exactly one row.
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a12 WHERE a6 = false"), "1");
}

// The administrator may see every configured field of every configured
// module; the actions closed to new operators are granted to it so that the
// copy a new operator gets withholds exactly those.
TEST_F(DeliveredDb, AdministratorRightsCoverEveryConfiguredModule) {
    const std::string admin = scalar("SELECT czydm FROM t01a12 WHERE a6 = false");
    // Maps the lower-case module name to its rights text, in which each field appears as a pair
    // such as "bh":1. Lowering lets modules match however the tables spell them.
    std::map<std::string, std::string> rights;
    for (auto& r : rows("SELECT a4, a3, a2 FROM t01a13 WHERE czydm = '" + admin + "'")) {
        EXPECT_TRUE(rights.emplace(LowerAscii(r[0]), r[1]).second) << "two rows for " << r[0];
        EXPECT_EQ(r[2], "1");
    }
    auto fields = rows("SELECT modulename, zdmc FROM t01a15");
    ASSERT_FALSE(fields.empty());
    for (auto& f : fields) {
        auto it = rights.find(LowerAscii(f[0]));
        ASSERT_NE(it, rights.end()) << f[0];
        // The field name is searched with its quotes, so a1 is not found inside a pair for a11.
        EXPECT_NE(it->second.find("\"" + f[1] + "\":1"), std::string::npos) << f[0] << "." << f[1];
    }
    for (auto& c : rows("SELECT modulename, a1 FROM t01a33")) {
        auto it = rights.find(LowerAscii(c[0]));
        ASSERT_NE(it, rights.end()) << c[0];
        // Works on a copy, so that the text in rights keeps the administrator's own grants.
        std::string copied = it->second;
        // Commas become blanks and the stream splits at blanks, so "x,y" and "x, y" both yield x
        // and y.
        std::stringstream names(replaceAll(c[1], ",", " "));
        for (std::string n; names >> n;) {
            EXPECT_NE(copied.find("\"" + n + "\":1"), std::string::npos) << c[0] << "." << n;
            // Plays through what the copy for a new operator does: the pair must stand at 1 to be
            // found and is then switched to 0. As the changes build up in copied, a name listed
            // twice fails on its second turn.
            copied = replaceAll(copied, "\"" + n + "\":1", "\"" + n + "\":0");
            EXPECT_NE(copied.find("\"" + n + "\":0"), std::string::npos);
        }
    }
    // Password hashes and wrapped keys are never shown.
    const std::string& ops = rights.at("tczywh");
    // The field must be present with the value 0; leaving it out of the text is not enough.
    EXPECT_NE(ops.find("\"a4\":0"), std::string::npos);
    EXPECT_NE(ops.find("\"a11\":0"), std::string::npos);
}

TEST_F(DeliveredDb, NewOperatorsLoseTheSettingsModule) {
    // Pins the list, so any further module that is withheld has to be entered here on purpose.
    ASSERT_EQ(aNewUserNonAccessModule, std::vector<std::string>{"txtsz"});
    // The list spells the module in lower case while the grid table has TXtsz, hence lower() in
    // the query.
    for (const auto& m : aNewUserNonAccessModule)
        EXPECT_NE(scalar("SELECT count(*) FROM t01a15 WHERE lower(modulename) = '" + m + "'"), "0") << m;
}

// ------------------------------------------------------------ grid configuration

// Each module's configured fields against its list: every grid column is a
// column of the rows the list answers, footers are sums the reply carries.
TEST_F(DeliveredDb, GridColumnsAreColumnsOfTheModuleLists) {
    // The receivable and payable opening lists share these columns, and both insert the text into
    // their inner SELECT. It must begin and end without a comma, because the statements around it
    // supply them.
    const std::string openingTail =
        "ifnull(a.a4,0) AS a4, ifnull(a.a5,0) AS a5, ifnull(a.a4,0) * ifnull(a.a5,0) AS a10, a.a2, a.a6, a.a7, "
        "a.a8, a.a9, a.a8 * a.a9 AS a11, '' AS b1, '' AS c1";
    // Each entry pairs a module with the statement behind its list and the names of its footer
    // sums. Only the column names of the compiled statement matter, so constant columns such as ''
    // AS d1 are enough to satisfy a grid column.
    const struct {
        const char* module;
        std::string list;
        std::set<std::string> footers;
    } modules[] = {
        {"Tkhxx",
         "SELECT iif(a.isLeaf, 'false', 'true') AS isLeaf, a.parent, a.level, a.id, a.khdm, a.bh, a.a1, a.a3, "
         "a.lxdm, a.a8, a.a6, a.a7, a.a9, a.a10, a.a11, a.a12, a.a16, a.a14, a.a15, a.zt, a.a13, b.a3 AS lbmc, "
         "'　' AS idx FROM t01a02 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm",
         {}},
        {"Tbmxx",
         "SELECT id, bmdm, bh, a1, a3, a5, parent, level, iif(isLeaf > 0, 'false', 'true') AS isLeaf, '　' AS idx "
         "FROM t01a05",
         {}},
        {"Tkjkm",
         "SELECT id, kmdm, bh, a3, zt, a4, a6, a7, iif(isLeaf, 'false', 'true') AS isLeaf, parent, a10, xgrdm, a12, "
         "a13, cjrdm, level, a16, a17 FROM t01a08",
         {}},
        {"TSpxx",
         "SELECT a.*, b.a3 AS lbmc, c.a2 AS dwmc FROM t01a03 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm "
         "LEFT JOIN t01a04 c ON a.dwdm = c.dwdm",
         {}},
        {"Tzyxx", "SELECT a.*, b.a3 AS bmmc, 0 AS gl FROM t01a06 a LEFT JOIN t01a05 b ON a.bmdm = b.bmdm", {}},
        {"Tgysxx", "SELECT * FROM t01a01", {}},
        {"TCkxx", "SELECT * FROM t01a09", {}},
        {"Tkpdwxx", "SELECT a.* FROM t01a07 a", {}},
        {"TFlsz", "SELECT a.*, '　' AS cz FROM (SELECT * FROM t01a21 WHERE a4 <> true) a", {}},
        {"TCzywh", "SELECT * FROM t01a12 WHERE a5 <> true", {}},
        {"TBdjq", "SELECT *, '2' AS flag, '　' AS cz FROM t01a35", {}},
        {"TYsqc",
         "SELECT a.*, f.a3 AS kpdwmc FROM (SELECT a.id, a.jldm, a.kpdwdm, a.a10 AS kpsl, a.khdm, a.spdm, " +
             openingTail + ", '' AS d1, a.zydm, '' AS cz FROM t01a18 a) a LEFT JOIN t01a07 f ON a.kpdwdm = f.kpdwdm",
         {"sl", "wksl", "je", "wkje"}},
        {"TYfqc",
         "SELECT a.*, f.a3 AS kpdwmc FROM (SELECT a.id, a.jldm, a.kpdwdm, a.a10 AS kpsl, a.gysdm, a.spdm, " +
             openingTail + ", '' AS cz FROM t01a19 a) a LEFT JOIN t01a07 f ON a.kpdwdm = f.kpdwdm",
         {"sl", "wksl", "je", "wkje"}},
        {"TKcqc",
         "SELECT a.id, a.jldm, a.ckdm, a.spdm, a.a3, a.a4, a.a3 * a.a4 AS a10, b.a3 AS b1, b.a4 AS b2, "
         "c.a3 AS c1, c.a4 AS c2, c.a5 AS c3, c.a6 AS c4, c.dwdm, c.a9 AS c6, '　' AS cz, d.a2 AS c5 "
         "FROM t01a20 a JOIN t01a09 b ON a.ckdm = b.ckdm JOIN t01a03 c ON a.spdm = c.spdm "
         "LEFT JOIN t01a04 d ON c.dwdm = d.dwdm",
         {}},
        {"TGzqc",
         "SELECT a.id, a.jldm, a.zydm, '' AS zymc, a.a1, b.bmdm, '' AS bmmc, '　' AS cz "
         "FROM t01a34 a JOIN t01a06 b ON a.zydm = b.zydm",
         {}},
        {"TXtsz", "SELECT id, a2, a3 FROM t01a11 WHERE a1 = '0'", {}},
    };
    std::set<std::string> covered;
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module);
        covered.insert(LowerAscii(m.module));
        std::set<std::string> cols;
        std::string err;
        ASSERT_TRUE(resultColumns(m.list, cols, err)) << err;
        auto grid = rows(std::string("SELECT zdmc, flag FROM t01a15 WHERE modulename = '") + m.module + "'");
        // Without this a misspelled module name would give no rows and pass unchecked.
        EXPECT_FALSE(grid.empty()) << "no grid configured";
        for (auto& g : grid) {
            // Flag 0 marks a field that must be a column of the list. Other flags mark footers,
            // which are looked up by their exact spelling, while columns match in any case.
            if (g[1] == "0") {
                EXPECT_TRUE(cols.count(LowerAscii(g[0]))) << g[0];
            } else {
                EXPECT_TRUE(m.footers.count(g[0])) << g[0] << " (flag " << g[1] << ")";
            }
        }
    }
    // No grid of this area without a check above.
    for (auto& r : rows("SELECT DISTINCT modulename FROM t01a15 WHERE modulename IN (SELECT a3 FROM t01a14 "
                        "WHERE a4 = '基础资料') OR modulename = 'TBdjq'"))
        EXPECT_TRUE(covered.count(LowerAscii(r[0]))) << r[0];
}

TEST_F(DeliveredDb, GridRowsAreWellFormed) {
    // The LEFT JOIN keeps grid rows whose caption id leads nowhere; their t.id is NULL, so missing
    // and empty captions are counted together.
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a15 c LEFT JOIN t01a16 t ON c.xsmcid = t.id "
                     "WHERE t.id IS NULL OR t.a1 = ''"),
              "0")
        << "a column without caption";
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a15 WHERE flag NOT IN (0, 1, 2)"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT 1 FROM t01a15 GROUP BY modulename, showindex HAVING count(*) > 1)"),
              "0")
        << "two columns at one place";
    EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT 1 FROM t01a15 GROUP BY modulename, zdmc HAVING count(*) > 1)"),
              "0")
        << "a field configured twice";
    EXPECT_EQ(scalar("SELECT count(*) FROM (SELECT 1 FROM t01a16 GROUP BY a1 HAVING count(*) > 1)"), "0");
    // The configuration query of the grid, for two permitted fields.
    auto r = rows("SELECT t01a16.a1 AS xsmc, t01a15.* FROM t01a15 LEFT JOIN t01a16 ON t01a15.xsmcid = t01a16.id "
                  "WHERE (t01a15.modulename = 'Tkhxx') AND (t01a15.zdmc) IN ('bh', 'a3') ORDER BY t01a15.showindex");
    ASSERT_EQ(r.size(), 2u);
    // bh comes first because of showindex, not because of its place in the IN list.
    EXPECT_EQ(r[0][0], "编码");
    EXPECT_EQ(r[1][0], "客户名称");
}

// ------------------------------------------------------------ units and functions

TEST_F(DeliveredDb, UnitsHaveKeysAndNames) {
    auto r = rows("SELECT dwdm, a2 FROM t01a04");
    ASSERT_FALSE(r.empty());
    std::set<std::string> names;
    for (auto& u : r) {
        EXPECT_TRUE(isGuid(u[0])) << u[1];
        EXPECT_FALSE(u[1].empty());
        // Unit names are compared exactly here, so names that differ only in case pass as
        // different.
        EXPECT_TRUE(names.insert(u[1]).second) << u[1];
    }
}

TEST_F(DeliveredDb, FunctionListEnablesEveryModule) {
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a14"), "112");
    // The same number as the row count means that no two rows share a name in any case and that
    // none is NULL, since count(DISTINCT) leaves NULL out.
    EXPECT_EQ(scalar("SELECT count(DISTINCT lower(a2)) FROM t01a14"), "112");
    EXPECT_EQ(scalar("SELECT count(*) FROM t01a14 WHERE a8 <> 0 OR a1 = '' OR a3 NOT LIKE 'T%'"), "0");
    EXPECT_EQ(scalar("SELECT a3 FROM t01a14 WHERE a2 = 'xtsz'"), "TXtsz");
}

// ------------------------------------------------------------ business tables

// A document number names one head and a GUID one line, rule or item,
// whatever the case of its letters; lines share their head's number, and
// rows written without a key (NULL) do not collide.
TEST_F(DeliveredDb, KeysAreUniqueWhereTheyNameOneRow) {
    // first must always succeed, and accepted says whether second may join it. Where a conflict on
    // the key is expected, the other values often differ, as with D1 and D2 for the sales lines,
    // so that only the key can cause it.
    const struct {
        const char* what;
        const char* first;
        const char* second;
        bool accepted;
    } cases[] = {
        {"two heads with one number", "INSERT INTO t02a01 (djbh) VALUES ('CGD-20240301-001')",
         "INSERT INTO t02a01 (djbh) VALUES ('cgd-20240301-001')", false},
        {"two sales lines with one key", "INSERT INTO t03a02 (mxguid, djbh) VALUES ('9F1C-AB', 'D1')",
         "INSERT INTO t03a02 (mxguid, djbh) VALUES ('9f1c-ab', 'D2')", false},
        {"two payments with one key", "INSERT INTO t02a03 (mxguid, djbh) VALUES ('P', 'D1')",
         "INSERT INTO t02a03 (mxguid, djbh) VALUES ('P', 'D1')", false},
        {"two rules with one key", "INSERT INTO t05a10 (gzguid) VALUES ('R')",
         "INSERT INTO t05a10 (gzguid) VALUES ('r')", false},
        {"two openings of one rule", "INSERT INTO t05a16 (gzguid, a1) VALUES ('R', 1)",
         "INSERT INTO t05a16 (gzguid, a1) VALUES ('R', 2)", false},
        {"two salary items with one key", "INSERT INTO t05a23 (lmguid) VALUES ('I')",
         "INSERT INTO t05a23 (lmguid) VALUES ('I')", false},
        {"two carriers of one customer", "INSERT INTO t03a03 (khdm, ysdw) VALUES ('C', 'a')",
         "INSERT INTO t03a03 (khdm, ysdw) VALUES ('C', 'b')", false},
        {"lines of one head", "INSERT INTO t02a02 (mxguid, djbh) VALUES ('L1', 'D1')",
         "INSERT INTO t02a02 (mxguid, djbh) VALUES ('L2', 'D1')", true},
        {"lines written without a key", "INSERT INTO t03a13 (djbh, a1) VALUES ('D1', 1)",
         "INSERT INTO t03a13 (djbh, a1) VALUES ('D1', 2)", true},
        {"lines of one receivable adjustment", "INSERT INTO t03a07 (djbh, mxguid) VALUES ('YSZJ-1', 'A1')",
         "INSERT INTO t03a07 (djbh, mxguid) VALUES ('YSZJ-1', 'A2')", true},
        {"transfers written without a number", "INSERT INTO t05a05 (a1) VALUES (1)",
         "INSERT INTO t05a05 (a1) VALUES (2)", true},
        {"two deductions of one invoice", "INSERT INTO t04a03 (djbh, a2) VALUES ('JXFP-1', 1)",
         "INSERT INTO t04a03 (djbh, a2) VALUES ('JXFP-1', 2)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own savepoint, so codes such as D1 can be used again and no case
        // sees the rows of another.
        ASSERT_EQ(sqlite3_exec(h(), "SAVEPOINT probe", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h(), c.first, nullptr, nullptr, nullptr), SQLITE_OK);
        // Comparing success with accepted covers both kinds of case: a duplicate that gets in
        // fails the test, and so does a permitted row that is refused.
        EXPECT_EQ(sqlite3_exec(h(), c.second, nullptr, nullptr, nullptr) == SQLITE_OK, c.accepted);
        sqlite3_exec(h(), "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
    }
}

TEST_F(DeliveredDb, SalaryItemsHoldTheCommissionItem) {
    // The item is looked up by its fixed key, so giving the row a new GUID fails here even if its
    // content stays the same.
    auto r = rows("SELECT lb, zt FROM t05a23 WHERE lmguid = 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215'");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "0") << "an addition";
    EXPECT_EQ(r[0][1], "1") << "offered for new salary tables";
}

// The purchase list: one row per receipt, return and payable opening entry,
// amounts as stored (the list's totals negate returns), paid and discount
// from the payments plus, where the head names a money account, what was
// paid with the document.
TEST_F(DeliveredDb, PurchaseListViewShowsDocumentsAndOpeningsWithTheirPayments) {
    ASSERT_EQ(sqlite3_exec(h(), "SAVEPOINT probe", nullptr, nullptr, nullptr), SQLITE_OK);
    // Covers a receipt paid partly with the document, one without a money account, a return, a
    // document of type 103 and an opening entry. The raw string keeps the backslashes of the
    // product lists as they are. Some values are NULL on purpose, to show that they count as
    // nothing in a sum.
    const char* fixture = R"SQL(
        INSERT INTO t02a01 (djbh, djtypebh, djdate, gysdm, spdm, kmdm, a1, a2, a4, a5, a7, a8, a9, a11) VALUES
            ('CGD-1',  '101', '2024-03-01', 'G1', 'P1', 'CASH', 'P1\P2\', 10, 1000, 100, 1, 500, 'enc', 20),
            ('CGD-2',  '101', '2024-03-05', 'G2', 'P2', '',     'P2\',     4,  400,  50, 0, NULL, NULL, 7),
            ('CGTH-1', '102', '2024-03-10', 'G1', 'P1', 'CASH', 'P1',      2,  200, 200, 1, 80, NULL, NULL),
            ('CGFH-1', '103', '2024-03-12', 'G1', 'P1', '',     'P1',      1,   10, NULL, 0, NULL, NULL, NULL);
        INSERT INTO t02a02 (mxguid, djbh, spdm, a1, a2) VALUES
            ('L1', 'CGD-1', 'P1', 6, 100), ('L2', 'CGD-1', 'P2', 4, 100), ('L3', 'CGD-2', 'P2', 4, 100),
            ('L4', 'CGTH-1', 'P1', 2, 100), ('L5', 'CGFH-1', 'P1', 1, 10);
        INSERT INTO t01a19 (jldm, djbh, djtypebh, gysdm, spdm, a2, a4, a5, a6, a8, a9) VALUES
            ('E1', 'YFQC-1', '003', 'G1', 'P3', 'plain note', 5, 40, '2024-01-15', 10, 5);
        INSERT INTO t02a03 (mxguid, djbh, kmdm, a1, a2, fkdate) VALUES
            ('F1', 'CGD-1', 'CASH', 10, 300, '2024-03-02'), ('F2', 'CGD-1', 'CASH', NULL, 200, '2024-03-03'),
            ('F3', 'YFQC-1', 'CASH', 5, 60, '2024-02-01');
    )SQL";
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(h(), fixture, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");

    // CGD-1 names a money account, so paid is 100 + 300 + 200 = 600 and discount 20 + 10 = 30,
    // leaving 1000 - 600 - 30 = 370 open. CGD-2 has an empty account, so its 50 and 7 are ignored
    // and all 400 stay open. The opening entry is worth 5 * 40 = 200, of which 200 - 60 - 5 = 135
    // is open; its note does not appear as remark.
    const std::vector<Row> expected = {
        // djbh, type, date, products, qty, amount, invoiced, invoiced amount, remark, paid, discount, open
        {"CGD-1", "101", "2024-03-01", "P1\\P2\\", "10.0", "1000.0", "1", "500.0", "enc", "600.0", "30.0", "370.0"},
        {"CGD-2", "101", "2024-03-05", "P2\\", "4.0", "400.0", "0", "", "", "0.0", "0.0", "400.0"},
        {"CGTH-1", "102", "2024-03-10", "P1", "2.0", "200.0", "1", "80.0", "", "200.0", "0.0", "0.0"},
        {"YFQC-1", "003", "2024-01-15", "P3\\", "40.0", "200.0", "1", "150.0", "", "60.0", "5.0", "135.0"},
    };
    // The query has no filter, so it also shows that the view leaves out CGFH-1 of type 103.
    // Latest date first gives the order 2, 1, 0, 3 of the expected rows.
    EXPECT_EQ(rows("SELECT djbh, djtypebh, djdate, a1, a2, a4, a7, a8, a9, yifukuan, youhui, nopay FROM CGGL "
                   "ORDER BY djdate DESC, djbh"),
              std::vector<Row>({expected[2], expected[1], expected[0], expected[3]}));
    // The view draws on the document heads and the opening entries, whose ids are assigned
    // separately and could coincide. Four distinct ids for four rows rule that out.
    EXPECT_EQ(scalar("SELECT count(DISTINCT id) FROM CGGL"), "4") << "row keys repeat";
    EXPECT_EQ(scalar("SELECT spdm FROM CGGL WHERE djbh = 'YFQC-1'"), "P3");

    // The list's totals over a date range: returns counted negative.
    auto signedSum = [](const std::string& c) {
        // The minus sign is put directly before the text, so c has to be a plain column name; in a
        // sum such as x + y it would negate x only.
        return "sum(CASE WHEN djtypebh = '102' THEN -" + c + " ELSE " + c + " END)";
    };
    // The column order here fixes the order of the expected rows: count, quantity, amount, open,
    // paid, discount and invoiced amount.
    std::string totals = "SELECT count(djbh)";
    for (const char* c : {"a2", "a4", "nopay", "yifukuan", "youhui", "a8"}) totals += ", " + signedSum(c);
    totals += " FROM CGGL WHERE djdate >= '{s}' AND djdate <= '{e}' AND djtypebh IN ('101', '102', '003')";
    auto range = [&](const std::string& s, const std::string& e) {
        return rows(replaceAll(replaceAll(totals, "{s}", s), "{e}", e));
    };
    // The return CGTH-1 is subtracted: quantity 10 + 4 - 2 + 40 = 52, amount 1000 + 400 - 200 +
    // 200 = 1400, open 370 + 400 - 0 + 135 = 905, paid 600 + 0 - 200 + 60 = 460, discount 30 + 5 =
    // 35. The invoiced amount is 500 - 80 + 150 = 570, as sum skips the NULL of CGD-2.
    EXPECT_EQ(range("2024-01-01", "2024-12-31"),
              std::vector<Row>({{"4", "52.0", "1400.0", "905.0", "460.0", "35.0", "570.0"}}));
    // Only CGD-1 and CGD-2 fall into this range, giving 10 + 4 = 14 and 370 + 400 = 770. The
    // opening entry stays out although its payment is dated 2024-02-01, because the document date
    // decides. Dates written year first sort correctly as text.
    EXPECT_EQ(range("2024-02-01", "2024-03-09"),
              std::vector<Row>({{"2", "14.0", "1400.0", "770.0", "600.0", "30.0", "500.0"}}));
    // A product filter finds every document whose product list holds it.
    EXPECT_EQ(scalar("SELECT group_concat(djbh, ',') FROM (SELECT djbh FROM CGGL WHERE a1 LIKE '%P2%' ORDER BY djbh)"),
              "CGD-1,CGD-2");

    // The list reads the columns with the declared types of the documents,
    // so the flag of an opening entry prints as a Yes/No and dates as dates.
    sqlite3_stmt* st = nullptr;
    // The nested SELECT checks that the declared types survive two layers of subquery on top of
    // the view.
    ASSERT_EQ(sqlite3_prepare_v2(h(), "SELECT a.* FROM (SELECT a.* FROM CGGL AS a) AS a", -1, &st, nullptr),
              SQLITE_OK);
    std::map<std::string, std::string> declared;
    // SQLite reports a declared type only for a result column that leads straight back to a table
    // column. For an expression it returns null, which must not reach std::string, so it is stored
    // as "".
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        declared[sqlite3_column_name(st, i)] = sqlite3_column_decltype(st, i) ? sqlite3_column_decltype(st, i) : "";
    sqlite3_finalize(st);
    EXPECT_EQ(declared["a7"], "BOOLEAN");
    EXPECT_EQ(declared["djdate"], "DATETIME");
    EXPECT_EQ(declared["a4"], "REAL");

    sqlite3_exec(h(), "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
}
