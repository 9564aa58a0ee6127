// A small generated book, checked against what the program and the modules
// expect of a book: it opens and logs in as the administrator; receipts'
// heads carry their lines' totals; numbers and counters are MakeDJBH's;
// names decrypt with the book's key; the sort index and the last prices
// are what the modules' routines leave; paid receipts name a money account.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "base/book/last_prices.h"
#include "base/book/numbering.h"
#include "base/book/sort_index.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "bench/bookgen/bookgen.h"
#include "bench/bookgen/names.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/util.h"
#include "data/datamodule.h"

using namespace orvo;
using namespace orvo::bookgen;
namespace fs = std::filesystem;

namespace {

// Only makes up a name; the folder is not created here. The two random numbers at the end keep
// suites and parallel runs from sharing a folder.
fs::path TempDir(const std::string& stem) {
    std::random_device rd;
    return fs::temp_directory_path() / (stem + std::to_string(rd()) + std::to_string(rd()));
}

fs::path DeliveredDb() { return orvo::DeliveredBookFile(ORVO_PROGRAM_DIR); }

// Generates a book into <dir>/data/erpdb.mdb with <dir> as its program folder.
fs::path Generate(const fs::path& dir, const BookSpec& spec) {
    GenerateOptions options;
    options.spec = spec;
    options.deliveredDb = DeliveredDb();
    options.programDir = dir;
    // OpenBook is given only the program folder, so the book has to lie at this place below it to
    // be found.
    options.out = dir / "data" / "erpdb.mdb";
    GenerateBook(options);
    return options.out;
}

// The expected counts and dates in the tests follow from these values: one year ending on
// 2024-06-30 means the 182 days from 2024-01-01, and the 500 lines make about 50 receipts. Fields
// not set here keep the defaults of BookSpec.
BookSpec SmallSpec() {
    BookSpec spec;
    spec.years = 1;
    spec.endDate = "2024-06-30";
    spec.products = 50;
    spec.suppliers = 20;
    spec.customers = 20;
    spec.purchaseLines = 500;
    spec.seed = 7;
    return spec;
}

// Opens the book in <dir> as the program does and logs in.
LoginResult OpenBook(const fs::path& dir, const std::string& login = "admin", const std::string& password = "admin") {
    // The folder is set before the data module is created, and the module before Login, since each
    // step works on what the one before it set up.
    SetProgramDir(dir);
    ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    LoginRequest request;
    request.loginName = login;
    request.password = password;
    return Login(request);
}

// Undoes OpenBook in reverse: the user is logged out while the globals still exist, and the
// program folder is cleared last.
void CloseBook() {
    Logout();
    FreeGlobals();
    SetProgramDir({});
}

// Returns the rows with the cursor already on the first one, so callers loop with eof and next and
// need no call of first. A failing statement is recorded with its SQL, but the test goes on with
// whatever the data set holds.
DataSet Query(const std::string& sql, const SqlParams& params = {}) {
    DataSet q;
    EXPECT_GE(ORVO_BaseDB->ExeSQL(q, sql, params), 0) << sql;
    q.first();
    return q;
}

// Gives -1 when there is no row, which no count can be, so a missing result is not mistaken for
// zero.
std::int64_t Count(const std::string& sql, const SqlParams& params = {}) {
    DataSet q = Query(sql, params);
    return q.isEmpty() ? -1 : q.field(0).asInteger();
}

// Takes no key, as the encoder works with that of the open book; call it between OpenBook and
// CloseBook.
std::string Dec(const std::string& stored) { return TORVO_Encoder::AesDecrypt(stored); }

// Accepts upper-case hex digits in groups of 8-4-4-4-12 and nothing around them: regex_match has
// to cover the whole text, so braces or lower-case letters fail.
bool IsGuid(const std::string& text) {
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(text, form);
}

// ------------------------------------------------------------ one small book

class GeneratedBook : public ::testing::Test {
protected:
    // One book serves the whole suite. A test that changes it has to do so between BeginTrans and
    // RollbackTrans, or later tests see the change.
    static void SetUpTestSuite() {
        dir_ = new fs::path(TempDir("orvo-bookgen-test-"));
        Generate(*dir_, SmallSpec());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // With the error code passed in, a folder that cannot be removed does not throw out of the
        // teardown.
        fs::remove_all(*dir_, ec);
        delete dir_;
    }
    void SetUp() override {
        login_ = OpenBook(*dir_);
        // A fatal failure here skips the test's body, while TearDown still runs and closes the
        // book.
        ASSERT_TRUE(login_.ok()) << login_.message;
    }
    void TearDown() override { CloseBook(); }

    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }

    static fs::path* dir_;
    LoginResult login_;
};
fs::path* GeneratedBook::dir_ = nullptr;

TEST_F(GeneratedBook, OpensSetUpAndLogsInAsTheAdministrator) {
    EXPECT_TRUE(IsBookSetUp());
    EXPECT_EQ(USERINFO.LogInName, "admin");
    // The administrator is the operator whose a6 is 0; the generated code is looked up rather than
    // assumed.
    EXPECT_EQ(USERINFO.Code, Query("SELECT czydm FROM t01a12 WHERE a6 = 0").field("czydm").asString());
    EXPECT_EQ(USERINFO.Name, "系统管理员");
    // The period starts on the first day the documents may fall on.
    EXPECT_EQ(Query("SELECT a1 FROM t01a30").field("a1").asString().substr(0, 10), "2024-01-01");

    // The wrong password is tried on a freshly opened book. The failed login leaves its data
    // module in place, and TearDown frees it.
    CloseBook();
    EXPECT_FALSE(OpenBook(*dir_, "admin", "wrong").ok());
}

TEST_F(GeneratedBook, HoldsTheAskedSizes) {
    // The number of receipts is compared with the distinct numbers in the lines, as the
    // specification fixes only the lines. A query ending in a comparison gives 1 when it holds and
    // 0 when not. The paid share is kept in whole numbers: with 50 receipts, sum * 10 must lie
    // between 150 and 350, so 15 to 35 of them are paid.
    const struct {
        const char* sql;
        std::int64_t expected;
    } cases[] = {
        {"SELECT count(*) FROM t01a03", 50},
        {"SELECT count(*) FROM t01a01", 20},
        {"SELECT count(*) FROM t01a02", 20},
        {"SELECT count(*) FROM t01a09", 4},
        {"SELECT count(*) FROM t01a06", 40},
        {"SELECT count(*) FROM t01a07", 4},
        {"SELECT count(*) FROM t01a08 WHERE parent = '1002'", 2},
        {"SELECT count(*) FROM t02a02", 500},
        {"SELECT count(*) FROM t02a01 WHERE djtypebh = '101'", Count("SELECT count(DISTINCT djbh) FROM t02a02")},
        // Every receipt has 1 to 30 lines, about ten on average.
        {"SELECT count(*) FROM (SELECT djbh FROM t02a02 GROUP BY djbh HAVING count(*) NOT BETWEEN 1 AND 30)", 0},
        {"SELECT count(*) BETWEEN 35 AND 70 FROM t02a01", 1},
        // About a third of the lines invoiced, about half the receipts paid.
        {"SELECT total(a3) BETWEEN 100 AND 250 FROM t02a02", 1},
        {"SELECT sum(a5 <> 0) * 10 BETWEEN count(*) * 3 AND count(*) * 7 FROM t02a01", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Count(c.sql), c.expected) << c.sql;
}

// Works out each head again from its lines, read in the order they were stored, and compares the
// two. The order matters for spdm, the first line's product, and for a1, the products in the order
// they first appear.
TEST_F(GeneratedBook, HeadTotalsAreTheirLines) {
    DataSet heads = Query("SELECT djbh, spdm, a1, a2, a4, a7, a8 FROM t02a01 ORDER BY id");
    ASSERT_GT(heads.recordCount(), 0u);
    std::size_t repeated = 0;
    for (; !heads.eof(); heads.next()) {
        const std::string djbh = heads.field("djbh").asString();
        DataSet lines = Query("SELECT spdm, a1, a2, a3, a4, a5 FROM t02a02 WHERE djbh = ? ORDER BY id", {djbh});
        double quantity = 0, amount = 0, invoiced = 0;
        bool anyInvoiced = false;
        std::string list, first;
        for (; !lines.eof(); lines.next()) {
            const std::string spdm = lines.field("spdm").asString();
            if (first.empty()) first = spdm;
            if (list.find(spdm) == std::string::npos) list += spdm + "\\";
            else ++repeated;
            quantity += lines.field("a1").asFloat();
            amount += lines.field("a1").asFloat() * lines.field("a2").asFloat();
            // Only invoiced lines count towards a8, with their own quantity and price, a4 and a5,
            // and one such line is enough to set the head's a7.
            if (lines.field("a3").asBoolean()) {
                anyInvoiced = true;
                invoiced += lines.field("a4").asFloat() * lines.field("a5").asFloat();
            }
        }
        SCOPED_TRACE(djbh);
        EXPECT_EQ(heads.field("spdm").asString(), first);
        EXPECT_EQ(heads.field("a1").asString(), list);
        // Quantities are whole numbers, so their sum is exact. The amounts add up products with
        // decimal prices and get a small tolerance for rounding.
        EXPECT_DOUBLE_EQ(heads.field("a2").asFloat(), quantity);
        EXPECT_NEAR(heads.field("a4").asFloat(), amount, 0.001);
        EXPECT_EQ(heads.field("a7").asBoolean(), anyInvoiced);
        EXPECT_NEAR(heads.field("a8").asFloat(), invoiced, 0.001);
    }
    // Some receipt lists a product twice and names it once in a1.
    EXPECT_GT(repeated, 0u);
}

TEST_F(GeneratedBook, LinesAreStoredAsTheReceiptStoresThem) {
    // Collects the keys over the whole book, so a key shared by lines of two different receipts is
    // caught as well.
    std::set<std::string> keys;
    std::map<std::string, double> rates;
    for (DataSet u = Query("SELECT kpdwdm, a10 FROM t01a07"); !u.eof(); u.next())
        rates[u.field("kpdwdm").asString()] = u.field("a10").asFloat();
    // The left join keeps a line whose product does not exist; its productEnabled is then NULL and
    // the check below fails, where an inner join would drop the line unseen.
    DataSet lines = Query(
        "SELECT l.mxguid, l.a1, l.a2, l.a3, l.kpdwdm, l.a4, l.a5, l.a6, l.a7, l.a8, p.zt AS productEnabled "
        "FROM t02a02 l LEFT JOIN t01a03 p ON p.spdm = l.spdm ORDER BY l.id");
    for (; !lines.eof(); lines.next()) {
        const std::string mxguid = lines.field("mxguid").asString();
        SCOPED_TRACE(mxguid);
        EXPECT_TRUE(IsGuid(mxguid));
        EXPECT_TRUE(keys.insert(mxguid).second) << "line key used twice";
        EXPECT_TRUE(lines.field("productEnabled").asBoolean()) << "a line names a missing or disabled product";
        const double qty = lines.field("a1").asFloat(), price = lines.field("a2").asFloat();
        EXPECT_GT(qty, 0);
        EXPECT_EQ(qty, std::floor(qty));
        // A price with two decimals has no exact binary form, so its hundredfold may miss the
        // whole number by a rounding error; a third decimal would miss it by far more than the
        // tolerance.
        EXPECT_NEAR(price * 100, std::round(price * 100), 1e-6) << "unit price with more than 2 decimals";
        EXPECT_TRUE(lines.field("a7").isNull());
        if (lines.field("a3").asBoolean()) {
            const std::string unit = lines.field("kpdwdm").asString();
            // Stops at an unknown unit, because rates[unit] further down would quietly add it with
            // a rate of 0.
            ASSERT_TRUE(rates.count(unit)) << "invoicing unit " << unit;
            // A line is invoiced in full: the invoiced quantity equals the received one, a6 is
            // that quantity times the invoice price, and a8 repeats the rate the unit has in its
            // a10.
            EXPECT_EQ(lines.field("a4").asFloat(), qty);
            EXPECT_NEAR(lines.field("a6").asFloat(), lines.field("a4").asFloat() * lines.field("a5").asFloat(), 0.001);
            EXPECT_EQ(lines.field("a8").asFloat(), rates[unit]);
        } else {
            // A line without an invoice leaves these columns NULL; a stored zero would fail here.
            for (const char* c : {"kpdwdm", "a4", "a5", "a6", "a8"}) EXPECT_TRUE(lines.field(c).isNull()) << c;
        }
    }
}

TEST_F(GeneratedBook, HeadsNameEnabledBaseDataAndTheOperator) {
    const std::string admin = USERINFO.Code;
    // Each query counts offending heads. Left joins with ifnull catch a code that names no record
    // along with one that names a disabled record, and IS NOT catches a missing operator. The
    // length is tested too because dates are compared as text: 2024-03-05 00:00:00 would lie
    // within the range.
    const struct {
        const char* what;
        std::string sql;
    } cases[] = {
        {"supplier", "SELECT count(*) FROM t02a01 h LEFT JOIN t01a01 s ON s.gysdm = h.gysdm WHERE ifnull(s.zt, 0) = 0"},
        {"buyer", "SELECT count(*) FROM t02a01 h LEFT JOIN t01a06 e ON e.zydm = h.zydm WHERE ifnull(e.zt, 0) = 0"},
        {"warehouse", "SELECT count(*) FROM t02a01 h LEFT JOIN t01a09 w ON w.ckdm = h.ckdm WHERE ifnull(w.zt, 0) = 0"},
        {"operator", "SELECT count(*) FROM t02a01 WHERE czydm IS NOT '" + admin + "'"},
        {"type", "SELECT count(*) FROM t02a01 WHERE djtypebh <> '101'"},
        {"later payments", "SELECT count(*) FROM t02a01 WHERE a6 <> 0 OR a10 <> 0"},
        {"date", "SELECT count(*) FROM t02a01 WHERE djdate NOT BETWEEN '2024-01-01' AND '2024-06-30' "
                 "OR length(djdate) <> 10"},
    };
    for (const auto& c : cases) EXPECT_EQ(Count(c.sql), 0) << c.what;
    // Spread over the days, not piled on a few.
    EXPECT_GT(Count("SELECT count(DISTINCT djdate) FROM t02a01"), 25);
}

TEST_F(GeneratedBook, NumbersAndCountersAreMakeDjbhs) {
    // The prefix is read from the type's own record in the book, so the test holds whatever the
    // delivered file uses there.
    const std::string prefix = Query("SELECT djbhhead FROM t01a24 WHERE djtypebh = '101'").field(0).asString();
    const std::regex form(prefix + "-(\\d{8})-(\\d{3,})");
    std::map<std::string, std::vector<int>> counters;  // day -> counters used
    std::set<std::string> numbers;
    for (DataSet h = Query("SELECT djbh, djdate FROM t02a01 ORDER BY id"); !h.eof(); h.next()) {
        const std::string djbh = h.field("djbh").asString(), day = h.field("djdate").asString();
        // The match keeps iterators into djbh, so it may only be used while that string lives; a
        // temporary could not be passed to regex_match here.
        std::smatch m;
        ASSERT_TRUE(std::regex_match(djbh, m, form)) << djbh;
        // The number carries the day without dashes: 2024-03-05 must appear as 20240305.
        std::string d8 = day;
        d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());
        EXPECT_EQ(m[1].str(), d8) << djbh;
        EXPECT_TRUE(numbers.insert(djbh).second) << djbh << " used twice";
        // The receipts are read by id, so each day's list holds its counters in the order they
        // were stored.
        counters[day].push_back(std::stoi(m[2].str()));
    }
    for (const auto& [day, used] : counters) {
        SCOPED_TRACE(day);
        // 1, 2, ... n in the order the receipts were stored.
        for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], static_cast<int>(i) + 1);
        char last[16];
        // With the counters proved to run from 1 to n, their number is also the last one used. The
        // stored text has at least three digits: seven receipts leave 007.
        std::snprintf(last, sizeof last, "%03d", static_cast<int>(used.size()));
        EXPECT_EQ(Query("SELECT bhindex FROM t01a23 WHERE djtypebh = '101' AND bhdate = ?", {day})
                      .field(0)
                      .asString(),
                  last);
    }
    // No type is given, so a counter of another type or for a day without receipts would show up
    // as an extra row.
    EXPECT_EQ(Count("SELECT count(*) FROM t01a23"), static_cast<std::int64_t>(counters.size()));

    // A save on a generated day gets the next number, one on a day without
    // receipts the first; the counters go back with the transaction.
    std::string quietDay = "2024-01-01";
    // Steps forward a day at a time to the first one without receipts. There is one within the
    // period, as some 50 receipts cannot fill its 182 days.
    while (counters.count(quietDay)) {
        quietDay = Query("SELECT date(?, '+1 day')", {quietDay}).field(0).asString();
    }
    // The dates are written year first, so the map's text order is the calendar order and the last
    // entry is the latest day with receipts.
    const auto& [busyDay, busyCounters] = *counters.rbegin();
    // MakeDJBH moves the stored counters on, so both calls run in a transaction that is rolled
    // back and the shared book keeps its state.
    db().BeginTrans();
    char next[16];
    // A day that has used n counters must get n + 1 next: after 002 comes 003.
    std::snprintf(next, sizeof next, "%03d", static_cast<int>(busyCounters.size()) + 1);
    std::string busy8 = busyDay, quiet8 = quietDay;
    busy8.erase(std::remove(busy8.begin(), busy8.end(), '-'), busy8.end());
    quiet8.erase(std::remove(quiet8.begin(), quiet8.end(), '-'), quiet8.end());
    EXPECT_EQ(MakeDJBH("101", busyDay), prefix + "-" + busy8 + "-" + next);
    EXPECT_EQ(MakeDJBH("101", quietDay), prefix + "-" + quiet8 + "-001");
    db().RollbackTrans();
}

TEST_F(GeneratedBook, NamesDecryptWithTheBooksKey) {
    // Table, name, initials, short name (the short name is the name's start).
    const struct {
        const char* table;
        const char* name;
        const char* initials;
        const char* shortName;
    } cases[] = {
        {"t01a03", "a3", "a6", "a4"}, {"t01a01", "a3", "a5", "a4"}, {"t01a02", "a3", "a7", "a6"},
        {"t01a07", "a3", "a4", "a5"}, {"t01a06", "a3", "a5", nullptr}, {"t01a09", "a3", "a4", nullptr},
    };
    // The key is fetched only to build a wrong one from it below; the names themselves are read
    // through Dec.
    const std::string key = GetMasterKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The short name is selected only for the tables that have one; employees and warehouses
        // are queried without the column s.
        DataSet rows = Query(std::string("SELECT ") + c.name + " AS n, " + c.initials + " AS i" +
                             (c.shortName ? std::string(", ") + c.shortName + " AS s" : std::string()) + " FROM " +
                             c.table);
        ASSERT_GT(rows.recordCount(), 0u);
        for (; !rows.eof(); rows.next()) {
            const std::string stored = rows.field("n").asString();
            const std::string name = Dec(stored);
            ASSERT_FALSE(name.empty());
            EXPECT_NE(name, stored);
            // These three bytes are the UTF-8 form of U+FFFD, the character put in place of bytes
            // that cannot be decoded.
            EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << "undecodable name " << name;
            // Common Chinese characters take three bytes in UTF-8, the first of them 0xE0 or
            // above. The cast is needed because char may be signed and would then compare as a
            // negative number.
            EXPECT_GE(static_cast<unsigned char>(name[0]), 0xE0) << "name does not start with a CJK character";
            // Decrypting with another key must not give the name, which shows that the stored text
            // really depends on the key.
            EXPECT_NE(crypt::AesDecrypt(key + "x", stored), name);
            EXPECT_EQ(Dec(rows.field("i").asString()), GetJP(name)) << name;
            if (c.shortName) {
                const std::string shortName = Dec(rows.field("s").asString());
                EXPECT_FALSE(shortName.empty());
                // Searching backwards from position 0 can match only at the start, so this tests
                // whether the name begins with the short name.
                EXPECT_EQ(name.rfind(shortName, 0), 0u) << shortName << " / " << name;
            }
        }
    }
    // Remarks are encrypted, the empty ones as AesEncrypt leaves the empty text.
    const auto& remarks = names::Remarks();
    std::set<std::string> seen;
    for (DataSet h = Query("SELECT a9 FROM t02a01"); !h.eof(); h.next()) {
        const std::string stored = h.field("a9").asString();
        const std::string remark = Dec(stored);
        EXPECT_NE(std::find(remarks.begin(), remarks.end(), remark), remarks.end()) << remark;
        // Encrypting the remark again must give the stored text exactly, which works because the
        // same text and key give the same result.
        EXPECT_EQ(stored, TORVO_Encoder::AesEncrypt(remark));
        seen.insert(remark);
    }
    EXPECT_TRUE(seen.count(""));
    EXPECT_GT(seen.size(), 2u);
}

TEST_F(GeneratedBook, SortIndexIsWhatTheSavesLeave) {
    // Lists a table's index rows by column, position and code. The code settles equal positions,
    // so two snapshots can be compared whatever order the rows were written in.
    auto snapshot = [&](std::string_view table) {
        std::vector<std::string> rows;
        for (DataSet q = Query("SELECT cname, dm, sortindex FROM t01a22 WHERE tname = ? ORDER BY cname, sortindex, dm",
                               {std::string(table)});
             !q.eof(); q.next())
            rows.push_back(q.field(0).asString() + "|" + q.field(1).asString() + "|" + q.field(2).asString());
        return rows;
    };
    for (const auto& s : SortIndexTables) {
        if (s.table == "t01a05") continue;  // no departments are generated
        SCOPED_TRACE(std::string(s.table));
        const auto generated = snapshot(s.table);
        // The index holds one row per record and indexed column, so a table of 50 records with two
        // such columns would need 100.
        EXPECT_EQ(static_cast<std::int64_t>(generated.size()),
                  Count("SELECT count(*) FROM " + std::string(s.table)) * static_cast<std::int64_t>(s.columns->size()));
        // The program's own routine rebuilds the index over the generated one. If both agree, the
        // generator left what a save would have left; the rollback then restores the book.
        db().BeginTrans();
        ASSERT_TRUE(UpdataIndexTable(s.table, s.keyColumn, *s.columns));
        EXPECT_EQ(snapshot(s.table), generated);
        db().RollbackTrans();
    }
    // And the index orders the names by pinyin.
    std::vector<std::string> names;
    for (DataSet q = Query("SELECT p.a3 FROM t01a22 i JOIN t01a03 p ON p.spdm = i.dm "
                           "WHERE i.tname = 't01a03' AND i.cname = 'a3' ORDER BY i.sortindex");
         !q.eof(); q.next())
        names.push_back(Dec(q.field(0).asString()));
    // Comparing neighbours is enough to prove the whole order. Names that sort as equal are
    // allowed.
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LE(comparePinyin(names[i - 1], names[i]), 0) << names[i];
}

TEST_F(GeneratedBook, PaidReceiptsNameAMoneyAccountAndDate) {
    std::set<std::string> money;
    for (DataSet a = Query("SELECT kmdm FROM t01a08 WHERE bh = '1001' OR parent = '1002'"); !a.eof(); a.next())
        money.insert(a.field(0).asString());
    // Cash, 1001, and the two bank accounts below 1002 make three; the checks on kmdm below mean
    // little if this set is wrong.
    ASSERT_EQ(money.size(), 3u);
    std::set<std::string> used;
    int paid = 0, unpaid = 0, discounted = 0;
    for (DataSet h = Query("SELECT djbh, djdate, kmdm, sfkdate, a4, a5, a11 FROM t02a01"); !h.eof(); h.next()) {
        SCOPED_TRACE(h.field("djbh").asString());
        const double amount = h.field("a4").asFloat(), paidNow = h.field("a5").asFloat(),
                     discount = h.field("a11").asFloat();
        EXPECT_GE(paidNow, 0);
        EXPECT_GE(discount, 0);
        // Payment and discount together may not exceed the receipt's amount; the tolerance covers
        // rounding in the sum.
        EXPECT_LE(paidNow + discount, amount + 0.001);
        if (paidNow != 0) {
            ++paid;
            EXPECT_TRUE(money.count(h.field("kmdm").asString())) << h.field("kmdm").asString();
            used.insert(h.field("kmdm").asString());
            EXPECT_EQ(h.field("sfkdate").asString(), h.field("djdate").asString());
            // A discount closes the receipt: on an amount of 100 with 2 off, 98 must have been
            // paid.
            if (discount != 0) {
                ++discounted;
                EXPECT_NEAR(paidNow + discount, amount, 0.001) << "a discount on a receipt not paid in full";
            }
        } else {
            // A receipt not paid on entry has neither account nor payment date, both NULL, and no
            // discount.
            ++unpaid;
            EXPECT_TRUE(h.field("kmdm").isNull());
            EXPECT_TRUE(h.field("sfkdate").isNull());
            EXPECT_EQ(discount, 0);
        }
    }
    // Each kind of receipt must occur at least once, otherwise the checks in its branch would have
    // passed without running.
    EXPECT_GT(paid, 0);
    EXPECT_GT(unpaid, 0);
    EXPECT_GT(discounted, 0);
    EXPECT_GT(used.size(), 1u) << "cash and bank both used";
}

TEST_F(GeneratedBook, LastPricesAreWhatTheSavesLeave) {
    // Reads by id, so the comparison covers the order in which the rows were first written and not
    // just their values. A missing invoicing unit is shown as a dash to tell it from an empty
    // text.
    auto snapshot = [&] {
        std::vector<std::string> rows;
        for (DataSet q = Query("SELECT djtypebh, spdm, wldwdm, a1, ifnull(kpdwdm, '-'), a2 FROM t01a31 ORDER BY id");
             !q.eof(); q.next())
            rows.push_back(q.field(0).asString() + "|" + q.field(1).asString() + "|" + q.field(2).asString() + "|" +
                           q.field(3).asString() + "|" + q.field(4).asString() + "|" + q.field(5).asString());
        return rows;
    };
    const auto generated = snapshot();
    ASSERT_FALSE(generated.empty());
    // Replay every line through the routine the receipt's save calls, in the
    // order the receipts were saved.
    db().BeginTrans();
    // The table is emptied first so that the replay starts as the first save would; the rollback
    // at the end brings the generated rows back.
    ASSERT_TRUE(db().ExeSQL("DELETE FROM t01a31"));
    // A later line overwrites the price of an earlier one for the same product and supplier, so
    // the lines have to be replayed by receipt and then by line.
    DataSet lines = Query("SELECT l.spdm, h.gysdm, l.a2, l.a3, l.kpdwdm, l.a5 FROM t02a02 l "
                          "JOIN t02a01 h ON h.djbh = l.djbh ORDER BY h.id, l.id");
    for (; !lines.eof(); lines.next()) {
        const bool invoiced = lines.field("a3").asBoolean();
        char price[32], invoicePrice[32];
        // The routine takes prices as text, written here with two decimals, so 12.5 is passed as
        // 12.50. The invoice price is formatted for each line but handed over only when the line
        // is invoiced.
        std::snprintf(price, sizeof price, "%.2f", lines.field("a2").asFloat());
        std::snprintf(invoicePrice, sizeof invoicePrice, "%.2f", lines.field("a5").asFloat());
        ASSERT_TRUE(UpdateSpdjAndKpdjInfo("101", lines.field("spdm").asString(), lines.field("gysdm").asString(), price,
                                          invoiced ? lines.field("kpdwdm").asString() : "",
                                          invoiced ? invoicePrice : ""));
    }
    EXPECT_EQ(snapshot(), generated);
    db().RollbackTrans();
}

TEST_F(GeneratedBook, CustomerTreeIsShapedAsTheCustomerModuleKeepsIt) {
    // The tree is kept in the numbers: a group has three characters at level 0, and a member has
    // six that begin with its group's, such as 001002 below 001. Despite its name, isLeaf holds
    // the number of direct children. Each query counts the records that break its rule.
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"groups at the top", "SELECT count(*) FROM t01a02 WHERE parent = '0' AND (level <> 0 OR length(bh) <> 3)"},
        {"members below a group",
         "SELECT count(*) FROM t01a02 c LEFT JOIN t01a02 p ON p.bh = c.parent WHERE c.parent <> '0' "
         "AND (p.id IS NULL OR c.level <> p.level + 1 OR substr(c.bh, 1, 3) <> p.bh OR length(c.bh) <> 6)"},
        {"child counts", "SELECT count(*) FROM t01a02 p WHERE isLeaf <> (SELECT count(*) FROM t01a02 c "
                         "WHERE c.parent = p.bh)"},
        {"numbers", "SELECT count(*) - count(DISTINCT a1) FROM t01a02"},
        {"bank accounts counted below 1002",
         "SELECT count(*) FROM t01a08 p WHERE p.bh = '1002' AND p.isLeaf <> (SELECT count(*) FROM t01a08 c "
         "WHERE c.parent = '1002')"},
    };
    for (const auto& c : cases) EXPECT_EQ(Count(c.sql), 0) << c.what;
    // The one group is among the 20 customers asked for, which leaves 19 members below it.
    EXPECT_EQ(Count("SELECT count(*) FROM t01a02 WHERE parent = '0'"), 1);
}

// ------------------------------------------------------------ two books of one seed

class GeneratedTwice : public ::testing::Test {
protected:
    // Both books come from the same specification, seed included, and differ only in their folder.
    // No SetUp opens them: each test opens the one it needs, as only one book can be open at a
    // time.
    static void SetUpTestSuite() {
        spec_ = new BookSpec(SmallSpec());
        spec_->years = 2;
        spec_->endDate = "";  // this year, up to today
        spec_->purchaseLines = 120;
        first_ = new fs::path(TempDir("orvo-bookgen-a-"));
        second_ = new fs::path(TempDir("orvo-bookgen-b-"));
        Generate(*first_, *spec_);
        Generate(*second_, *spec_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*first_, ec);
        fs::remove_all(*second_, ec);
        delete first_;
        delete second_;
        delete spec_;
    }
    void TearDown() override {
        // Contents closes the books it reads, so there may be nothing left to close after a test.
        if (ORVO_BaseDB) CloseBook();
    }

    // What the book holds, names decrypted with its own key.
    static std::vector<std::string> Contents(const fs::path& dir) {
        std::vector<std::string> out;
        EXPECT_TRUE(OpenBook(dir).ok());
        // Encrypted columns are missing here because their stored text depends on the key of each
        // book; product names and remarks are added below after decryption. Reading by id makes
        // the order of the rows part of the comparison.
        const char* sqls[] = {
            "SELECT djbh, djdate, gysdm, zydm, ckdm, kmdm, sfkdate, spdm, a1, a2, a4, a5, a7, a8, a11 FROM t02a01 "
            "ORDER BY id",
            "SELECT mxguid, djbh, spdm, a1, a2, a3, kpdwdm, a4, a5, a6, a8 FROM t02a02 ORDER BY id",
            "SELECT djtypebh, spdm, wldwdm, a1, kpdwdm, a2 FROM t01a31 ORDER BY id",
            "SELECT djtypebh, bhdate, bhindex FROM t01a23 ORDER BY id",
        };
        for (const char* sql : sqls) {
            for (DataSet q = Query(sql); !q.eof(); q.next()) {
                std::string row;
                for (int f = 0; f < q.fieldCount(); ++f) row += q.field(f).asString() + "|";
                out.push_back(row);
            }
        }
        for (DataSet q = Query("SELECT spdm, a2, a3 FROM t01a03 ORDER BY id"); !q.eof(); q.next())
            out.push_back(q.field(0).asString() + "|" + q.field(1).asString() + "|" + Dec(q.field(2).asString()));
        for (DataSet q = Query("SELECT a9 FROM t02a01 ORDER BY id"); !q.eof(); q.next())
            out.push_back(Dec(q.field(0).asString()));
        // Closed before returning, so that the next call can open the other book.
        CloseBook();
        return out;
    }

    static BookSpec* spec_;
    static fs::path* first_;
    static fs::path* second_;
};
BookSpec* GeneratedTwice::spec_ = nullptr;
fs::path* GeneratedTwice::first_ = nullptr;
fs::path* GeneratedTwice::second_ = nullptr;

TEST_F(GeneratedTwice, TheSameSeedGivesTheSameBook) {
    // The first book is read and closed before the second is opened, as declarations in one
    // statement are initialised from left to right.
    const auto a = Contents(*first_), b = Contents(*second_);
    // The 120 receipt lines alone give 120 entries and heads, prices and names come on top, so two
    // empty books cannot pass as equal.
    EXPECT_GT(a.size(), 120u);
    EXPECT_EQ(a, b);
}

TEST_F(GeneratedTwice, ReceiptsFallInTheYearsEndingToday) {
    ASSERT_TRUE(OpenBook(*first_).ok());
    const std::string today = TodayText();
    // Two years ending today start on 1 January of last year: for a today of 2024-06-30 that is
    // 2023-01-01.
    const std::string start = std::to_string(std::stoi(today.substr(0, 4)) - 1) + "-01-01";
    EXPECT_EQ(Query("SELECT a1 FROM t01a30").field("a1").asString().substr(0, 10), start);
    EXPECT_EQ(Count("SELECT count(*) FROM t02a01 WHERE djdate < ? OR djdate > ?", {start, today}), 0);
    // Without receipts the check above would hold as well, so there must be some.
    EXPECT_GT(Count("SELECT count(*) FROM t02a01"), 0);
}

TEST_F(GeneratedTwice, AnExistingFileIsLeftAlone) {
    GenerateOptions options;
    options.spec = *spec_;
    options.deliveredDb = DeliveredDb();
    options.programDir = *first_;
    options.out = *first_ / "data" / "erpdb.mdb";
    const auto size = fs::file_size(options.out);
    // The output path is that of the finished first book, and the generator has to refuse it by
    // throwing instead of overwriting.
    EXPECT_THROW(GenerateBook(options), std::runtime_error);
    EXPECT_EQ(fs::file_size(options.out), size);
    // An equal size does not prove that the content is intact, so the book is also opened, logged
    // in to and read.
    ASSERT_TRUE(OpenBook(*first_).ok());
    EXPECT_GT(Count("SELECT count(*) FROM t02a02"), 0);
}

}  // namespace
