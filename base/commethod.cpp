/*
 * Draws document, tree and list numbers, collects subtree codes, checks references, rebuilds the
 * sort index and keeps the page engine's version text. Identifiers given by a caller are first
 * matched against the catalogue or a fixed list of tables and against the schema, and only the
 * matched spelling is joined into SQL, while values are bound. MakeDJBH and UpdataIndexTable open
 * a transaction level of their own and close just that level; UpDateKjkmTable leaves this to its
 * caller. Failures are mostly logged and answered with an empty value or false, whereas MakeTreeBH
 * throws, so its callers must catch.
 */
#include "base/commethod.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <stdexcept>

#include "base/classregistry.h"
#include "base/dbaccess.h"
#include "base/orvo_const.h"
#include "base/orvo_global.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/json.h"
#include "common/log.h"
#include "common/util.h"

namespace orvo {

// A passed connection is returned as it stands and is not opened here. Only the shared module is
// created and connected on demand, which is why a caller that passes its own must have opened it
// before.
TORVO_BaseDataModule& UseDataModule(TORVO_BaseDataModule* db) {
    if (db) return *db;
    if (!ORVO_BaseDB) ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    if (!ORVO_BaseDB->Connected()) ORVO_BaseDB->Open();
    return *ORVO_BaseDB;
}

namespace {

// The table as the catalogue spells it; "" when it is not a table of the book.
std::string catalogueTable(std::string_view table) {
    // The answer is the catalogue's own text and not the argument, so what callers join into SQL
    // is a constant of the program even when the argument differs in case.
    for (const auto& e : TableCatalogue)
        if (SameText(e.table, table)) return std::string(e.table);
    for (const auto t : UncataloguedTables)
        if (SameText(t, table)) return std::string(t);
    return {};
}

// The column as the schema spells it; "" when the table does not exist in
// this book or has no such column. The table must come from the catalogue.
std::string schemaColumn(TORVO_BaseDataModule& db, const std::string& table, std::string_view column) {
    if (column.empty()) return {};
    DataSet q;
    if (db.ExeSQL(q, "SELECT name FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                  SqlParams{table, std::string(column)}) <= 0)
        return {};
    return q.field("name").asString();
}

// Makes a text match itself under LIKE: "a_1%" becomes "a\_1\%". The backslash is escaped too,
// because the statement that uses the result names it as its ESCAPE character.
std::string escapeLike(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The codes of a tree row and of every row below it.
std::vector<std::string> subtreeCodes(TORVO_BaseDataModule& db, const char* table, const char* codeColumn,
                                      const std::string& code) {
    if (code.empty()) return {};
    // Works in two reads: the code gives the row's bh, then all rows whose bh starts with it are
    // taken. This rests on a child's bh being its parent's bh plus a suffix, as MakeTreeBH builds
    // it.
    try {
        DataSet q;
        const std::string t(table), c(codeColumn);
        // If several rows carry the code, the one with the lowest id decides which subtree is
        // read.
        if (db.ExeSQL(q, "SELECT bh FROM " + t + " WHERE " + c + " = ? ORDER BY id LIMIT 1", SqlParams{code}) <= 0)
            return {};  // an unknown code selects nothing
        const std::string bh = q.field("bh").asString();
        if (bh.empty()) return {code};  // no place in the tree: the row alone
        DataSet rows;
        // The "%" also matches nothing at all, so the row itself is among the results and needs no
        // separate handling.
        if (db.ExeSQL(rows, "SELECT " + c + " AS code FROM " + t + " WHERE bh LIKE ? ESCAPE '\\' ORDER BY id DESC",
                      SqlParams{escapeLike(bh) + "%"}) <= 0)
            return {};
        std::vector<std::string> codes;
        codes.reserve(rows.recordCount());
        for (std::size_t r = 0; r < rows.recordCount(); ++r)
            codes.push_back(DataSet::textForm(rows.cell(static_cast<int>(r), 0), FieldType::String));
        return codes;
    } catch (const std::exception& e) {
        // A failed read ends like an unknown code, with an empty list, so a filter built from it
        // selects no rows rather than all of them.
        TLog::Error(e.what());
        return {};
    }
}

// 'yyyy-mm-dd' of a date text, "" when it is no date.
std::string dayOf(std::string_view date) {
    // The text is parsed and written out again before it is cut, so the ten characters come from
    // the dataset's own date form and not from the caller's spelling.
    Cell cell;
    if (date.empty() || !DataSet::tryFromText(date, FieldType::DateTime, cell)) return {};
    const std::string text = DataSet::textForm(cell, FieldType::DateTime);
    return text.size() >= 10 ? text.substr(0, 10) : std::string();
}

bool tableHasRow(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params) {
    DataSet q;
    return db.ExeSQL(q, sql, params) > 0;
}

}  // namespace

// ------------------------------------------------------------ keys, numbers

std::string MakeGuid() { return TORVO_DbAccess_Custom::MakeGuid(); }

// Resolves the type's prefix and the day before a transaction is opened, so the early exits have
// nothing to roll back. With prefix "AB", date 2024-03-05 and a stored counter "007" the answer is
// "AB-20240305-008".
std::string MakeDJBH(std::string_view djtypebh, std::string_view date, TORVO_BaseDataModule* dbp) {
    if (djtypebh.empty()) return {};
    auto& db = UseDataModule(dbp);
    const std::string type(djtypebh);
    std::string head;
    try {
        DataSet q;
        if (db.ExeSQL(q, "SELECT djbhhead FROM t01a24 WHERE djtypebh = ?", SqlParams{type}) <= 0) {
            TLog::Error("单据编号类型不能为空!");
            return {};
        }
        head = q.field("djbhhead").asString();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return {};
    }
    // The normalised day serves both as the counter's key and as the source of the eight digits,
    // so a date with and without a time draws from the same counter.
    const std::string day = dayOf(date);
    if (day.empty()) {
        TLog::Error("单据日期无效：" + std::string(date));
        return {};
    }
    std::string d8 = day;
    d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());

    int level = 0;
    try {
        // Remembers the depth this call opened; the handler below compares against it to know
        // whether its own level is still there.
        level = db.BeginTrans();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return {};
    }
    try {
        DataSet counter;
        const int n = db.ExeSQL(counter, "SELECT id, bhindex FROM t01a23 WHERE djtypebh = ? AND bhdate = ?",
                                SqlParams{type, day});
        // A negative count means the read failed and must not be taken for zero, or a second
        // counter row would be started at "001".
        if (n < 0) throw std::runtime_error("单据编号计数读取失败");
        std::string next;
        if (n == 0) {
            next = "001";
            if (!db.ExeSQL("INSERT INTO t01a23 (djtypebh, bhdate, bhindex) VALUES (?, ?, ?)", SqlParams{type, day, next}))
                throw std::runtime_error("单据编号计数保存失败");
        } else {
            // bhindex holds the last number given out, not the next free one, so it is counted up
            // before use. It is kept as text, which preserves the leading zeros.
            next = StrInc(counter.field("bhindex").asString());
            if (!db.ExeSQL("UPDATE t01a23 SET bhindex = ? WHERE id = ?",
                           SqlParams{next, counter.field("id").asInteger()}))
                throw std::runtime_error("单据编号计数保存失败");
        }
        // Every statement of this level succeeded; at the outermost level the
        // commit itself can still fail.
        if (!db.CommitTrans()) return {};
        return head + "-" + d8 + "-" + next;
    } catch (const std::exception& e) {
        // Rolls back only while the level opened above still exists. If it was 2 and the depth is
        // already 1, a further rollback would undo the caller's work.
        if (db.TransactionLevel() >= level) db.RollbackTrans();
        TLog::Error(e.what());
        return {};
    }
}

// Finds the last child's code, counts its suffix up and then steps on until the table holds no
// such bh. Read failures are thrown and not answered with a code, since a guessed one could
// already be taken.
std::string MakeTreeBH(std::string_view table, std::string_view parent, TORVO_BaseDataModule* dbp) {
    static const std::vector<std::string> trees = {"t01a02", "t01a05", "t01a08"};
    auto known = std::find_if(trees.begin(), trees.end(), [&](const std::string& t) { return SameText(t, table); });
    if (known == trees.end()) throw std::invalid_argument("not a tree table: " + std::string(table));
    // The name joined into the statements is the entry of the fixed list, never the caller's text.
    const std::string& t = *known;
    auto& db = UseDataModule(dbp);
    const std::string p(parent);
    // Top-level codes carry no prefix: their parent "0" is a marker.
    const std::string prefix = p == "0" ? std::string() : p;

    // The longest code first: "1000" outranks "999" though it sorts before it.
    DataSet q;
    const int n = db.ExeSQL(q, "SELECT bh FROM " + t + " WHERE parent = ? ORDER BY length(bh) DESC, bh DESC LIMIT 1",
                            SqlParams{p});
    if (n < 0) throw std::runtime_error("cannot read the children of " + p);
    std::string suffix = "001";
    if (n > 0) {
        const std::string last = q.field("bh").asString();
        // The suffix is what follows the prefix by length: under "2003" the last child "2003009"
        // leaves "009", which becomes "010" and gives "2003010".
        suffix = StrInc(last.size() > prefix.size() ? last.substr(prefix.size()) : std::string());
    }
    // Children whose codes do not follow the pattern must not be repeated.
    for (int guard = 0; guard < 100000; ++guard) {
        DataSet hit;
        // The search covers the whole table and not only this parent's children, so a code held by
        // a row filed elsewhere is passed over as well.
        const int used = db.ExeSQL(hit, "SELECT 1 FROM " + t + " WHERE bh = ? LIMIT 1", SqlParams{prefix + suffix});
        if (used < 0) throw std::runtime_error("cannot read " + t);
        if (used == 0) return prefix + suffix;
        suffix = StrInc(suffix);
    }
    // Reached after 100000 taken codes in a row; the bound keeps the search from running on
    // without end.
    throw std::runtime_error("no free code below " + p);
}

std::string MakeBH(std::string_view parent, TORVO_BaseDataModule* db) { return MakeTreeBH("t01a08", parent, db); }

// Reads the whole column and compares in memory, because the values may be numbers or texts and
// text order would put "99" above "100". The values "7", "0099" and "A12" give 99 as the largest
// and "100" as the answer.
std::string MakeCustomBH(std::string_view table, std::string_view column, TORVO_BaseDataModule* dbp) {
    try {
        auto& db = UseDataModule(dbp);
        const std::string t = catalogueTable(table);
        const std::string c = t.empty() ? std::string() : schemaColumn(db, t, column);
        if (c.empty()) {
            TLog::Error("编号字段无效：" + std::string(table) + "." + std::string(column));
            return {};
        }
        DataSet q;
        if (db.ExeSQL(q, "SELECT " + c + " AS v FROM " + t) < 0) return {};
        bool any = false;
        double largest = 0;
        for (std::size_t r = 0; r < q.recordCount(); ++r) {
            const Cell& cell = q.cell(static_cast<int>(r), 0);
            double v = 0;
            // Numeric cells are used directly; only other cells are tried as text, and one that
            // does not parse as a number is left out of the comparison.
            if (auto* i = std::get_if<std::int64_t>(&cell)) {
                v = static_cast<double>(*i);
            } else if (auto* d = std::get_if<double>(&cell)) {
                v = *d;
            } else if (!parseDoubleText(DataSet::textForm(cell, FieldType::String), v)) {
                continue;
            }
            // A NaN taken as the first value would make every later comparison false, and an
            // infinity could never be exceeded, so neither may become the largest.
            if (!std::isfinite(v)) continue;
            // The flag lets the first number in whatever its sign: a column holding only -5 has -5
            // as its largest, not the initial 0.
            if (!any || v > largest) largest = v;
            any = true;
        }
        if (!any) return "1";
        return StrInc(formatNumber15(largest));
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return {};
    }
}

bool CheckCustomBH(std::string_view table, std::string_view column, std::string_view value,
                   TORVO_BaseDataModule* dbp) {
    // An empty value is accepted before the names are looked at, so this answer comes even for an
    // unknown table or column and without opening a connection.
    if (value.empty()) return true;
    auto& db = UseDataModule(dbp);
    const std::string t = catalogueTable(table);
    const std::string c = t.empty() ? std::string() : schemaColumn(db, t, column);
    if (c.empty()) {
        TLog::Error("编号字段无效：" + std::string(table) + "." + std::string(column));
        return false;
    }
    return !tableHasRow(db, "SELECT 1 FROM " + t + " WHERE " + c + " = ? LIMIT 1", SqlParams{std::string(value)});
}

// ------------------------------------------------------------ subtrees

std::vector<std::string> GetSonKhdm(const std::string& khdm, TORVO_BaseDataModule* db) {
    // Tested before the connection is fetched, so an empty code does not open the shared module.
    if (khdm.empty()) return {};
    return subtreeCodes(UseDataModule(db), "t01a02", "khdm", khdm);
}

std::vector<std::string> GetSubKmdmStr(const std::string& kmdm, TORVO_BaseDataModule* db) {
    if (kmdm.empty()) return {};
    return subtreeCodes(UseDataModule(db), "t01a08", "kmdm", kmdm);
}

// The placeholders and params have the same length and order; a caller must insert params at the
// point where the list stands among its own bound values.
SqlInList MakeSqlInList(const std::vector<std::string>& codes) {
    SqlInList list;
    if (codes.empty()) {
        // Comparing with NULL is never true, so both IN and NOT IN select nothing with this list.
        list.sql = "(NULL)";
        return list;
    }
    list.sql = "(";
    for (const auto& c : codes) {
        list.sql += list.params.empty() ? "?" : ",?";
        list.params.emplace_back(c);
    }
    list.sql += ")";
    return list;
}

std::string GetKhdmSubStr(std::string_view text) {
    // substr(1) on an empty view would throw, hence the test. The first character is cut whatever
    // it is, so a caller has to know that the prefix is there.
    return text.empty() ? std::string() : std::string(text.substr(1));
}

bool IsContainUnderline(std::string_view text) { return text.find('_') != std::string_view::npos; }

// ------------------------------------------------------------ months

retArray GetMonthList(int startYear, int startMonth, int endYear, int endMonth) {
    retArray months;
    if (startMonth < 1 || startMonth > 12) return months;
    // The month counter never passes 12, so an end month of 13 or more could not be reached and
    // the loop would run to its limit.
    endMonth = std::min(endMonth, 12);
    // A bound on absurd ranges: ten thousand years of months.
    constexpr std::size_t kLimit = 120000;
    int y = startYear, m = startMonth;
    while (months.size() < kLimit) {
        // The zero keeps months at two digits. From November 2023 to February 2024 the keys are
        // 202311, 202312, 202401 and 202402; adding before the end test is what puts the start
        // month in the list.
        months.push_back(std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m));
        if (y >= endYear && m >= endMonth) break;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return months;
}

// ------------------------------------------------------------ tables

bool IsCatalogueTable(std::string_view table) { return !catalogueTable(table).empty(); }

bool BaseInfoIsUsed(std::string_view column, std::string_view value, const std::vector<std::string>& tables,
                    TORVO_BaseDataModule* dbp) {
    if (tables.empty()) return false;
    auto& db = UseDataModule(dbp);
    for (const auto& table : tables) {
        // Each table is resolved on its own, so one that drops out leaves the search of the others
        // untouched.
        const std::string t = catalogueTable(table);
        if (t.empty()) {
            TLog::Warn("引用检查跳过未知表：" + table);
            continue;
        }
        const std::string c = schemaColumn(db, t, column);
        if (c.empty()) continue;  // the table cannot hold the value
        if (tableHasRow(db, "SELECT 1 FROM " + t + " WHERE " + c + " = ? LIMIT 1", SqlParams{std::string(value)}))
            return true;
    }
    return false;
}

// The values are stored encrypted, so SQL cannot order them: they are read, decrypted, sorted in
// memory and written back as positions. All names are checked before the transaction opens, and a
// wrong one leaves the old index in place.
bool UpdataIndexTable(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                      TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    // Only the base-data tables that keep a sort index.
    std::string t;
    for (const auto& s : SortIndexTables)
        if (SameText(s.table, table)) t = std::string(s.table);
    const std::string key = t.empty() ? std::string() : schemaColumn(db, t, keyColumn);
    std::vector<std::string> cols;
    for (const auto& c : columns) {
        const std::string sc = t.empty() ? std::string() : schemaColumn(db, t, c);
        if (sc.empty()) {
            TLog::Error("排序索引字段无效：" + std::string(table) + "." + c);
            return false;
        }
        // cols[i] is the schema's spelling of columns[i]; the insert loop below relies on the two
        // lists staying parallel.
        cols.push_back(sc);
    }
    if (key.empty()) {
        TLog::Error("排序索引字段无效：" + std::string(table) + "." + std::string(keyColumn));
        return false;
    }

    int level = 0;
    try {
        level = db.BeginTrans();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
    try {
        // Clears the entries of the table for all columns, not just the listed ones, so a call
        // must name every column that is to stay indexed.
        if (!db.ExeSQL("DELETE FROM t01a22 WHERE tname = ?", SqlParams{t})) throw std::runtime_error("排序索引删除失败");
        // The key has to come first because it is read back as column 0, and the id order decides
        // between equal names later.
        std::string select = "SELECT " + key;
        for (const auto& c : cols) select += ", " + c;
        select += " FROM " + t + " ORDER BY id";
        DataSet raw;
        if (db.ExeSQL(raw, select) < 0) throw std::runtime_error("排序索引读取失败");
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(raw, cols, plain)) {
            // This path leaves without an exception, so it must close its own level here; the
            // deletion above is undone with it.
            db.RollbackTrans();
            return false;
        }
        const std::size_t rows = plain.recordCount();
        std::vector<std::string> keys(rows);
        for (std::size_t r = 0; r < rows; ++r)
            keys[r] = DataSet::textForm(plain.cell(static_cast<int>(r), 0), FieldType::String);

        // Many rows per statement: a table of twenty thousand names is
        // indexed in a few hundred statements.
        constexpr std::size_t kRowsPerInsert = 200;
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const int column = plain.fieldIndex(cols[ci]);
            std::vector<std::string> names(rows);
            for (std::size_t r = 0; r < rows; ++r)
                names[r] = DataSet::textForm(plain.cell(static_cast<int>(r), column), FieldType::String);
            // Sorts row numbers instead of rows: names "c", "a", "b" give the order 1, 2, 0. The
            // stable sort keeps equal names in id order, so a rebuild over unchanged data gives
            // the same positions.
            std::vector<std::size_t> order(rows);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return comparePinyin(names[a], names[b]) < 0; });
            // 450 rows go out as 200, 200 and 50. A full batch binds 800 values, and SQLite limits
            // the bound values of a statement, so a larger batch or another column must stay below
            // that limit.
            for (std::size_t start = 0; start < rows; start += kRowsPerInsert) {
                const std::size_t end = std::min(rows, start + kRowsPerInsert);
                std::string sql = "INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ";
                SqlParams params;
                params.reserve((end - start) * 4);
                for (std::size_t i = start; i < end; ++i) {
                    sql += i == start ? "(?,?,?,?)" : ",(?,?,?,?)";
                    params.emplace_back(t);
                    // Stores the caller's spelling of the column, whereas the SELECT used the
                    // schema's.
                    params.emplace_back(columns[ci]);
                    params.emplace_back(keys[order[i]]);
                    // The position counts through the whole table and does not restart with each
                    // batch.
                    params.emplace_back(static_cast<std::int64_t>(i));
                }
                if (!db.ExeSQL(sql, params)) throw std::runtime_error("排序索引保存失败");
            }
        }
        return db.CommitTrans();
    } catch (const std::exception& e) {
        if (db.TransactionLevel() >= level) db.RollbackTrans();
        TLog::Error(e.what());
        return false;
    }
}

// Repeated calls add nothing, since an account already named in glkm ends the work at once. An
// unknown account is no failure either.
bool UpDateKjkmTable(const std::string& kmdm, TORVO_BaseDataModule* dbp) {
    if (kmdm.empty()) return true;
    auto& db = UseDataModule(dbp);
    if (tableHasRow(db, "SELECT 1 FROM t01a08 WHERE glkm = ? LIMIT 1", SqlParams{kmdm})) return true;
    DataSet account;
    const int n = db.ExeSQL(account, "SELECT a3 FROM t01a08 WHERE kmdm = ? LIMIT 1", SqlParams{kmdm});
    if (n < 0) return false;
    if (n == 0) return true;
    const std::string name = "应付" + account.field("a3").asString();
    std::string bh;
    try {
        // The same connection is handed on so that children added earlier in the caller's open
        // transaction are seen. A throw is turned into the false that callers of this routine
        // expect.
        bh = MakeBH("2003", &db);
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
    // The new row has no children, hence isLeaf 0: the column serves as a count of children here.
    const bool added = db.ExeSQL(
        "INSERT INTO t01a08 (kmdm, bh, a3, a4, parent, level, isLeaf, zt, cjrdm, a10, a6, a13, a17, glkm) "
        "VALUES (?, ?, ?, ?, '2003', 2, 0, 1, ?, now(), 0, 0, 0, ?)",
        SqlParams{MakeGuid(), bh, name, GetJP(name), USERINFO.Code, kmdm});
    // Runs only if the insert succeeded, so the count on "2003" does not run ahead of its rows. A
    // null count is taken as 0.
    return added && db.ExeSQL("UPDATE t01a08 SET isLeaf = ifnull(isLeaf, 0) + 1 WHERE bh = '2003'");
}

// ------------------------------------------------------------ page engine

namespace {
// Guards g_engineVersion; the setter and the getter both hold it while they touch the text.
std::mutex g_engineMutex;
std::string g_engineVersion;
}  // namespace

void SetBrowserEngineVersion(std::string version) {
    std::lock_guard lock(g_engineMutex);
    g_engineVersion = std::move(version);
}

std::string GetIEVersion() {
    std::lock_guard lock(g_engineMutex);
    // The result is a copy made under the lock, so a later change of the version cannot affect it.
    return g_engineVersion.empty() ? std::string("8.0") : g_engineVersion;
}

int CheckIE() {
    // "11.0.9" gives 11, the unset default "8.0" gives 8, and "11" without a dot gives 6.
    const std::string v = GetIEVersion();
    const auto dot = v.find('.');
    if (dot == std::string::npos) return 6;
    std::int64_t major = 0;
    // The range is checked on the 64-bit value, before the cast below could change a number too
    // large for int.
    if (!parseInt64Text(v.substr(0, dot), major) || major < INT32_MIN || major > INT32_MAX) return 6;
    return static_cast<int>(major);
}

}  // namespace orvo
