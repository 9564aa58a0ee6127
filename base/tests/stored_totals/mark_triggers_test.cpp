// The mark triggers made from the family table's watches: the book holds
// exactly them, and they mark what the hand-written triggers they replaced
// marked, for every change of every column of every table they watch.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/book/mark_triggers.h"
#include "base/module/orvo_global.h"
#include "base/tests/stored_totals/layout_book.h"
#include "common/ascii_case.h"
#include "common/util.h"
#include "data/booklayout.h"
#include "data/bookversion.h"
#include "data/headershim.h"
#include "data/jet_functions.h"
#include "data/row_values.h"
#include "testkit/fresh_book.h"
#include "testkit/stored_totals.h"

using namespace orvo;

namespace {

// The step that replaced the hand-written mark triggers by the made ones,
// and the one that replaced the unit costs' own.
constexpr const char* kMarksStep = "0026-marks-from-one-declaration.sql";
constexpr const char* kUnitCostMarksStep = "0028-unit-cost-marks-from-the-declaration.sql";
// The step that gave the marks typed columns (a month, a day of it and
// what changed) in place of one text of several shapes.
constexpr const char* kTypedMarksStep = "0034-marks-in-typed-columns.sql";
// The step that gave the marks of generated lines the line's row id.
constexpr const char* kLineIdMarksStep = "0058-line-marks-carry-the-line-id.sql";

// A book's layout in memory (LayoutBook), with its marks read.
class MarksBook : public totalstest::LayoutBook {
public:
    using LayoutBook::LayoutBook;

    std::vector<std::string> markTables() {
        std::vector<std::string> tables;
        for (const auto& row : rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_stale' "
                                    "ESCAPE '\\' ORDER BY name"))
            tables.push_back(row[0]);
        return tables;
    }
    // Every mark, as "table: values" lines in order; the marks are taken.
    // `read` gives a table's marks as the case compares them (its every
    // column when it gives "").
    std::string takeMarks(const std::function<std::string(const std::string& table)>& read = {}) {
        std::vector<std::string> lines;
        for (const std::string& table : markTables()) {
            const std::string marks = read ? read(table) : "";
            for (const auto& row : rows(marks.empty() ? "SELECT * FROM " + table : marks)) {
                std::string line = table + ":";
                for (const std::string& value : row) line += " " + value;
                lines.push_back(line);
            }
            run("DELETE FROM " + table);
        }
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }
};

TEST(MarkTriggers, TheBookHoldsTheTriggersTheWatchesMakeAndNoOtherMarksOnTheirTables) {
    MarksBook book;
    const std::vector<MarkTrigger> made = MarkTriggers();
    ASSERT_FALSE(made.empty());
    std::set<std::string> tables, names;
    for (const MarkTrigger& trigger : made) {
        tables.insert(trigger.table);
        names.insert(trigger.name);
        EXPECT_EQ(book.unlikeMade(trigger.name, trigger.table, trigger.sql), "");
    }
    // A watched table's other triggers keep what is not a mark (the
    // purchase payment sums, a head's line totals), and nothing else writes
    // a mark table from it.
    for (const std::string& table : tables)
        for (const auto& row :
             book.rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '" + table + "'"))
            if (!names.count(row[0])) {
                EXPECT_EQ(row[1].find("_stale"), std::string::npos) << row[0];
            }
}

// The values a case gives a column: the row's first, then each change in
// turn (and back, so that the row's head and lines still find it). A
// change of letter case alone is a change.
std::vector<std::string> ValuesOf(const std::string& table, const std::string& column) {
    if (column.find("date") != std::string::npos) return {"2024-03-05", "2024-05-07", "2024-03-05"};
    // The unit costs' month key is 'yyyymm'.
    if (table == "t01a29" && column == "months") return {"202403", "202406", "202403"};
    if (column.find("month") != std::string::npos) return {"2024-03", "2024-06", "2024-03"};
    return {"K1", "K2", "K1", "k1", "K1"};
}

std::string Quoted(const std::string& value) { return "'" + value + "'"; }

// Whether the marks `more` holds every line of `fewer`.
bool HoldsEvery(const std::string& more, const std::string& fewer) {
    std::set<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = more.find('\n', at)) != std::string::npos; at = end + 1)
        lines.insert(more.substr(at, end - at));
    at = 0;
    for (std::size_t end; (end = fewer.find('\n', at)) != std::string::npos; at = end + 1)
        if (!lines.count(fewer.substr(at, end - at))) return false;
    return true;
}

// The book before the step `marksStep` and after it mark alike for every
// change of every table the made triggers watch. Where the replaced
// triggers compared a column under its collation, a change of letter case
// alone (which the made ones take as a change) may mark more.
// `replacedMarks` and `madeMarks` read a mark table of either book as the
// two are compared (see MarksBook::takeMarks).
using MarksRead = std::function<std::string(const std::string& table)>;
void MarksAsTheReplacedTriggers(const std::string& marksStep, bool caseAloneMayMarkMore,
                                const MarksRead& replacedMarks = {}, const MarksRead& madeMarks = {}) {
    const std::vector<UpgradeStep> steps = UpgradeSteps();
    ASSERT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const UpgradeStep& s) { return s.name == marksStep; }));
    std::string before;
    for (const UpgradeStep& step : steps) {
        if (step.name == marksStep) break;
        before = step.name;
    }
    MarksBook replaced(before), made(marksStep);

    // A row in every table, its codes alike and its dates on one day, so
    // that a line finds its head, a head its lines and payments, a product
    // its documents. A row's number (an integer key) is left to SQLite.
    std::map<std::string, std::vector<std::string>> columns;
    for (const auto& row : made.rows("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                     "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                     "AND NOT (p.pk > 0 AND upper(p.type) = 'INTEGER') ORDER BY m.name, p.cid"))
        columns[row[0]].push_back(row[1]);
    auto insert = [&](const std::string& table) {
        std::string names, values;
        for (const std::string& column : columns[table]) {
            names += (names.empty() ? "" : ", ") + column;
            values += (values.empty() ? "" : ", ") + Quoted(ValuesOf(table, column)[0]);
        }
        return "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
    };
    // No number is being renamed to (renumbered_documents stays empty but
    // for its own case below).
    for (const auto& [table, names] : columns) {
        if (table == "renumbered_documents") continue;
        replaced.tryRun(insert(table));
        made.tryRun(insert(table));
    }
    replaced.takeMarks(replacedMarks);
    made.takeMarks(madeMarks);

    // The tables the step's triggers watch, its triggers, and the columns
    // an update trigger fires on.
    std::set<std::string> watched, triggers, firing;
    for (const auto& trigger : made.rows("SELECT name, tbl_name, sql FROM sqlite_master "
                                         "WHERE type = 'trigger' AND name LIKE 'marks\\_%' ESCAPE '\\'")) {
        const std::string& sql = trigger[2];
        triggers.insert(trigger[0]);
        watched.insert(trigger[1]);
        const std::size_t of = sql.find("UPDATE OF "), on = sql.find(" ON ");
        if (of == std::string::npos) continue;
        std::string column;
        for (const char c : sql.substr(of + 10, on - of - 10) + ",")
            if (c == ',') firing.insert(trigger[1] + "." + std::exchange(column, {}));
            else if (c != ' ') column += c;
    }
    ASSERT_FALSE(watched.empty());
    int cases = 0;
    // A case marks on both sides alike; an insert, a delete and the change
    // of a column an update fires on must mark something.
    auto both = [&](const std::string& sql, bool marks, bool caseAlone = false) {
        EXPECT_EQ(replaced.tryRun(sql), made.tryRun(sql)) << sql;
        const std::string marked = made.takeMarks(madeMarks), replacedMarked = replaced.takeMarks(replacedMarks);
        if (caseAlone && caseAloneMayMarkMore) {
            EXPECT_TRUE(HoldsEvery(marked, replacedMarked)) << sql << "\n" << replacedMarked << "\n" << marked;
        } else {
            EXPECT_EQ(replacedMarked, marked) << sql;
        }
        if (marks) {
            EXPECT_NE(marked, "") << sql;
        }
        ++cases;
        return marked;
    };
    for (const std::string& table : watched) {
        // Each column of the table's row changed and back, then the row
        // deleted and written again (the heads' and lines' keys are
        // unique: the row is the only one).
        const std::string row = " WHERE rowid = (SELECT max(rowid) FROM " + table + ")";
        for (const std::string& column : columns[table]) {
            const std::vector<std::string> values = ValuesOf(table, column);
            for (std::size_t i = 1; i < values.size(); ++i)
                both("UPDATE " + table + " SET " + column + " = " + Quoted(values[i]) + row,
                     firing.count(table + "." + column) > 0, SameText(values[i], values[i - 1]));
        }
        both("DELETE FROM " + table + row, triggers.count("marks_" + table + "_delete") > 0);
        both(insert(table), triggers.count("marks_" + table + "_insert") > 0);
    }
    // A generated line renamed to the number the program renames its
    // document to marks nothing; renamed to another number, or changed
    // beside the rename, it marks.
    replaced.run("INSERT INTO renumbered_documents (djbh) VALUES ('K9')");
    made.run("INSERT INTO renumbered_documents (djbh) VALUES ('K9')");
    for (const std::string table : {"t05a13", "t05a22"}) {
        const std::string row = " WHERE rowid = (SELECT max(rowid) FROM " + table + ")";
        EXPECT_EQ(both("UPDATE " + table + " SET djbh = 'K9'" + row, false), "") << table;
        both("UPDATE " + table + " SET djbh = 'K1'" + row, true);
        both("UPDATE " + table + " SET djbh = 'K8'" + row, true);
        both("UPDATE " + table + " SET djbh = 'K1'" + row, true);
        both("UPDATE " + table + " SET djbh = 'K9', spdm = 'K5'" + row, true);
    }
    EXPECT_GT(cases, 100);
}

TEST(MarkTriggers, EveryChangeOfAWatchedTableMarksWhatTheReplacedTriggersMarked) {
    MarksAsTheReplacedTriggers(kMarksStep, false);
}

TEST(MarkTriggers, EveryChangeOfAUnitCostMarksWhatTheReplacedTriggersMarked) {
    MarksAsTheReplacedTriggers(kUnitCostMarksStep, true);
}

// The triggers that write the marks' month and day apart mark what those
// that wrote one text did: each mark read as what it names.
TEST(MarkTriggers, EveryChangeOfAWatchedTableMarksInTypedColumnsWhatItMarkedAsText) {
    const std::string named = testkit::kMarkNamed;
    MarksAsTheReplacedTriggers(
        kTypedMarksStep, false,
        [](const std::string& table) -> std::string {
            const std::string mark = "CASE WHEN months = '*' THEN 'every month' ELSE replace(months, '+', ' lines') END";
            if (table == "month_totals_stale" || table == "purchase_days_stale") return "SELECT " + mark + " FROM " + table;
            if (table == "analysis_totals_stale") return "SELECT family, " + mark + " FROM " + table;
            return "";
        },
        [&](const std::string& table) -> std::string {
            if (table == "month_totals_stale") return "SELECT " + named + " FROM " + table;
            if (table == "purchase_days_stale") return "SELECT iif(day = '', months, day) FROM " + table;
            if (table == "analysis_totals_stale") return "SELECT family, " + named + " FROM " + table;
            return "";
        });
}

// The first version's fixture book in place of the book file `file`; with
// `keptBefore` (a step's file name), the steps before it applied to it, as
// a book kept at the version before that step, then `keep` run on it and
// that version recorded.
void PlaceKeptBook(const std::filesystem::path& file, const std::string& keptBefore = {},
                   const std::function<void(sqlite3*)>& keep = {}) {
    std::filesystem::remove(file);
    ASSERT_TRUE(DecompressFile(std::filesystem::path(ORVO_SOURCE_DIR) / "data/tests/fixtures/book-v1.bak", file));
    if (keptBefore.empty()) return;
    sqlite3* raw = nullptr;
    ASSERT_EQ(OpenShimDatabase(file, SQLITE_OPEN_READWRITE, &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(raw, sqlite3_close);
    RegisterJetFunctions(raw);
    int version = 1;
    for (const UpgradeStep& step : UpgradeSteps()) {
        if (step.name == keptBefore) break;
        ASSERT_EQ(sqlite3_exec(raw, RewriteJetSql(step.sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << step.name << ": " << sqlite3_errmsg(raw);
        version = step.version;
    }
    if (keep) keep(raw);
    const std::string at = "PRAGMA user_version = " + std::to_string(version);
    ASSERT_EQ(sqlite3_exec(raw, at.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
}

// The book of `fresh` replaced by the kept book PlaceKeptBook places
// (`keptBefore`, `keep`) and opened as the program opens it, so brought
// forward; `stored` takes the stored tables first, as a rebuild of the
// delivered book writes them. False after a fatal failure.
bool OpenKeptBook(testkit::FreshBook& fresh, std::vector<std::string>& stored, const std::string& keptBefore,
                  const std::function<void(sqlite3*)>& keep) {
    stored = testkit::StoredTables(*ORVO_BaseDB);
    EXPECT_FALSE(stored.empty());
    ORVO_BaseDB.reset();
    PlaceKeptBook(fresh.dir() / "data" / "erpdb.mdb", keptBefore, keep);
    if (::testing::Test::HasFailure()) return false;
    ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    EXPECT_TRUE(ORVO_BaseDB->Connected()) << ORVO_BaseDB->BookRefusal();
    EXPECT_EQ(RecordedBookVersion(ORVO_BaseDB->Connection()), CurrentBookVersion());
    return !::testing::Test::HasFailure();
}

// A book kept from the first version (its documents written under the
// triggers of their time), or from the version before the made triggers
// with a change marked by the replaced ones still waiting, brought forward:
// its stored totals brought up to date are what a rebuild from nothing
// gives, and so they are after changes of the tables the made triggers
// watch.
void BroughtForwardKeepsItsTotals(bool keptAtTheVersionBefore) {
    testkit::FreshBook fresh;
    std::vector<std::string> stored;
    if (!OpenKeptBook(fresh, stored, keptAtTheVersionBefore ? kMarksStep : "", [](sqlite3* raw) {
            ASSERT_EQ(sqlite3_exec(raw, "UPDATE t02a02 SET a1 = a1 + 1 WHERE rowid = (SELECT min(rowid) FROM t02a02)",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(raw);
        }))
        return;
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    int lines = 0;
    db.ExeSQLRows("SELECT count(*) FROM t02a02", {}, [&](sqlite3_stmt* row) { lines = sqlite3_column_int(row, 0); });
    ASSERT_GT(lines, 0) << "the kept book's purchase lines";
    EXPECT_EQ(testkit::RefreshedUnlikeRebuilt(db, stored), "") << "as brought forward";

    const std::string first = " WHERE rowid = (SELECT min(rowid) FROM ";
    const std::string last = " WHERE rowid = (SELECT max(rowid) FROM ";
    for (const std::string& change : {
             "UPDATE t02a01 SET djdate = date(djdate, '+1 month')" + first + "t02a01)",
             "UPDATE t02a01 SET gysdm = (SELECT max(gysdm) FROM t02a01)" + last + "t02a01)",
             "UPDATE t02a02 SET a1 = a1 + 1, a2 = a2 * 2" + first + "t02a02)",
             "UPDATE t02a02 SET spdm = (SELECT max(spdm) FROM t02a02)" + first + "t02a02)",
             "DELETE FROM t02a02" + last + "t02a02)",
             "UPDATE t02a03 SET fkdate = date(fkdate, '-3 day'), a2 = a2 + 1" + first + "t02a03)",
             "UPDATE t03a11 SET a1 = a1 + 1" + first + "t03a11)",
             "UPDATE t03a13 SET a1 = a1 + 1, a2 = a2 + 1" + first + "t03a13)",
             "UPDATE t03a12 SET djdate = date(djdate, '+1 month')" + last + "t03a12)",
             "UPDATE t03a01 SET djdate = date(djdate, '+1 month'), khdm = (SELECT max(khdm) FROM t03a01)" + first +
                 "t03a01)",
             "UPDATE t03a02 SET a1 = a1 + 1, a3 = a3 + 1" + first + "t03a02)",
             "DELETE FROM t03a02" + last + "t03a02)",
             "UPDATE t03a05 SET a3 = a3 + 1" + first + "t03a05)",
             "UPDATE t04a01 SET djdate = date(djdate, '+1 month')" + first + "t04a01)",
             "UPDATE t04a02 SET a1 = a1 + 1" + first + "t04a02)",
             "UPDATE t05a02 SET a1 = a1 + 1" + first + "t05a02)",
             "UPDATE t05a01 SET djdate = date(djdate, '-1 month')" + last + "t05a01)",
             "UPDATE t01a08 SET a16 = ifnull(a16, 0) + 1" + first + "t01a08)",
         })
        ASSERT_TRUE(db.ExeSQL(change)) << change;
    EXPECT_EQ(testkit::RefreshedUnlikeRebuilt(db, stored), "") << "after the changes";
}

TEST(MarkTriggers, AFirstVersionBookBroughtForwardKeepsItsTotals) { BroughtForwardKeepsItsTotals(false); }

TEST(MarkTriggers, ABookOfTheVersionBeforeWithMarksWaitingKeepsItsTotals) { BroughtForwardKeepsItsTotals(true); }

// A book kept at the version before the marks were typed, with marks
// waiting that its documents' changes wrote (days of the ledger, its
// purchase days, a day of generated lines alone, the families' months) and
// marks an older program left (a family's day of generated lines, a mark
// of no month, or the mark of every month), brought forward: each mark
// comes over as what it named, and the stored totals brought up to date
// are what a rebuild from nothing gives.
struct KeptMarks {
    const char* what;
    std::vector<std::string> changes;   // of documents, on the kept book: the marks they write come over
    std::vector<std::string> older;     // marks written past the kept book's triggers
    std::vector<std::string> expected;  // of those, as testkit::kMarkNamed reads them ("table: mark")
};

void KeptMarksComeForward(const KeptMarks& kept) {
    SCOPED_TRACE(kept.what);
    std::vector<std::string> expected = kept.expected;
    testkit::FreshBook fresh;
    std::vector<std::string> stored;
    const bool opened = OpenKeptBook(fresh, stored, kTypedMarksStep, [&](sqlite3* raw) {
        const auto run = [&](const std::string& sql) {
            ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sql << ": " << sqlite3_errmsg(raw);
        };
        for (const std::string& sql : kept.changes) run(sql);
        // The marks the changes wrote, each a month, a day, or a day of
        // generated lines alone (the day followed by '+').
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw,
                                     "SELECT 'month_totals_stale: ' || replace(months, '+', ' lines') "
                                     "FROM month_totals_stale UNION ALL SELECT 'analysis_totals_stale: ' || family || "
                                     "' ' || replace(months, '+', ' lines') FROM analysis_totals_stale "
                                     "UNION ALL SELECT 'purchase_days_stale: ' || months FROM purchase_days_stale",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            expected.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const std::string& sql : kept.older) run(sql);
    });
    if (!opened) return;
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    std::vector<std::string> marks;
    const std::string named = testkit::kMarkNamed;
    db.ExeSQLRows("SELECT 'month_totals_stale: ' || " + named + " FROM month_totals_stale "
                  "UNION ALL SELECT 'analysis_totals_stale: ' || family || ' ' || " + named +
                      " FROM analysis_totals_stale "
                      "UNION ALL SELECT 'purchase_days_stale: ' || iif(day = '', months, day) FROM purchase_days_stale",
                  {}, [&](sqlite3_stmt* row) { marks.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))); });
    if (!kept.changes.empty()) {
        EXPECT_GT(expected.size(), kept.expected.size() + 3) << "the changes marked little";
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [](const std::string& mark) { return mark.ends_with(" lines"); }))
            << "no day of generated lines alone was marked";
    }
    for (const std::string& mark : expected)
        EXPECT_NE(std::find(marks.begin(), marks.end(), mark), marks.end())
            << mark << " not among\n" << ::testing::PrintToString(marks);
    EXPECT_EQ(testkit::RefreshedUnlikeRebuilt(db, stored), "");
}

TEST(MarkTriggers, AKeptBooksMarksOfEveryKindComeForwardTyped) {
    const std::string first = " WHERE rowid = (SELECT min(rowid) FROM ";
    for (const KeptMarks& kept : std::vector<KeptMarks>{
             {"changes of documents and older marks",
              {"UPDATE t03a02 SET a1 = a1 + 1" + first + "t03a02)",
               "UPDATE t02a02 SET a1 = a1 + 1" + first + "t02a02)",
               "UPDATE t05a13 SET a4 = a4 + 1" + first + "t05a13)",
               "UPDATE t05a25 SET a1 = a1 + 1" + first + "t05a25)"},
              {"DROP TRIGGER month_totals_stale_no_month",
               "INSERT INTO month_totals_stale (months) VALUES (''), ('2023-02-3')",
               "INSERT INTO analysis_totals_stale (family, months) VALUES ('expenses', '2023-05-31+'), "
               "('expenses', '2023-06-01'), ('sales', '2023-07')"},
              {"month_totals_stale: 1900-01", "month_totals_stale: 2023-02",
               "analysis_totals_stale: expenses 2023-05-31 lines", "analysis_totals_stale: expenses 2023-06-01",
               "analysis_totals_stale: sales 2023-07"}},
             {"the mark of every month",
              {},
              {"INSERT INTO month_totals_stale (months) VALUES ('*')"},
              {"month_totals_stale: every month"}}})
        KeptMarksComeForward(kept);
}

// A book kept at the version before the marks of generated lines carried
// the line's row id, with such marks waiting (an accrual document and a
// commission document written, one accrual line removed again), brought
// forward: each mark of a line still there takes that line's id, the
// removed line's none, and the stored totals brought up to date are what
// a rebuild from nothing gives.
TEST(MarkTriggers, AKeptBooksLineMarksTakeTheirLinesIds) {
    testkit::FreshBook fresh;
    std::vector<std::string> stored;
    const bool opened = OpenKeptBook(fresh, stored, kLineIdMarksStep, [&](sqlite3* raw) {
        for (const char* sql :
             {"INSERT INTO t05a12 (djbh, djtypebh, djdate, kmdm, a1) VALUES ('YT-K1', '1001', '2024-03-31', "
              "(SELECT kmdm FROM t01a08 WHERE bh LIKE '3002%' ORDER BY bh LIMIT 1), 30)",
              "INSERT INTO t05a13 (djbh, mxguid, khdm, spdm, zydm, a4) VALUES "
              "('YT-K1', 'KEPT-A1', 'K', 'S', 'Z', 10), ('YT-K1', 'KEPT-A2', 'K', 'S', 'Z', 20)",
              "INSERT INTO t05a21 (djbh, djtypebh, djdate, a1) VALUES ('TC-K1', '1103', '2024-03-31', 5)",
              "INSERT INTO t05a22 (djbh, mxguid, khdm, spdm, a4) VALUES ('TC-K1', 'KEPT-C1', 'K', 'S', 5)",
              "DELETE FROM t05a13 WHERE mxguid = 'KEPT-A2'"})
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(raw);
    });
    if (!opened) return;
    TORVO_BaseDataModule& db = *ORVO_BaseDB;
    // Each line mark's key and the line its id names now ("gone": none).
    std::vector<std::string> marks;
    db.ExeSQLRows("SELECT s.mxguid || ' ' || coalesce("
                  "(SELECT 'accrual ' || l.mxguid FROM t05a13 l WHERE l.id = s.line AND l.djbh = s.djbh), "
                  "(SELECT 'commission ' || l.mxguid FROM t05a22 l WHERE l.id = s.line AND l.djbh = s.djbh), 'gone') "
                  "FROM expense_lines_stale s WHERE s.mxguid <> '' ORDER BY 1",
                  {}, [&](sqlite3_stmt* row) { marks.emplace_back(ColumnText(row, 0)); });
    EXPECT_EQ(marks, (std::vector<std::string>{"KEPT-A1 accrual KEPT-A1", "KEPT-A2 gone",
                                               "KEPT-C1 commission KEPT-C1"}));
    EXPECT_EQ(testkit::RefreshedUnlikeRebuilt(db, stored), "");
}

}  // namespace
