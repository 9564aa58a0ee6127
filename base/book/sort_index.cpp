#include "base/book/sort_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>

#include "base/book/connection.h"
#include "base/book/schema_lookup.h"
#include "base/module/classregistry.h"
#include "base/module/orvo_const.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/log.h"

namespace orvo {

using detail::schemaColumn;

namespace {

// The table (one of SortIndexTables) and its columns as the schema spells
// them; empty names when the table or a column is not one of them.
struct IndexedTable {
    std::string table, key;
    std::vector<std::string> columns;  // as the schema spells them
    bool ok = false;
};

IndexedTable resolve(TORVO_BaseDataModule& db, std::string_view table, std::string_view keyColumn,
                     const std::vector<std::string>& columns) {
    IndexedTable out;
    for (const auto& s : SortIndexTables)
        if (SameText(s.table, table)) out.table = std::string(s.table);
    out.key = out.table.empty() ? std::string() : schemaColumn(db, out.table, keyColumn);
    for (const auto& c : columns) {
        const std::string sc = out.table.empty() ? std::string() : schemaColumn(db, out.table, c);
        if (sc.empty()) {
            TLog::Error("排序索引字段无效：" + std::string(table) + "." + c);
            return out;
        }
        out.columns.push_back(sc);
    }
    if (out.key.empty()) {
        TLog::Error("排序索引字段无效：" + std::string(table) + "." + std::string(keyColumn));
        return out;
    }
    out.ok = true;
    return out;
}

// The values of sortindex are whole numbers after a rebuild and may be
// fractions after saves: bound as a whole number where they are one.
SqlValue indexValue(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 9.0e15) return static_cast<std::int64_t>(v);
    return v;
}

// Entries a save moves by one place to keep the values whole and without
// gaps; a save that would move more puts its row between its neighbours.
constexpr std::int64_t kShiftLimit = 128;
// Entries on each side of a place that are spread out afresh when two
// neighbours leave no room between them.
constexpr std::int64_t kSpreadWindow = 32;

// The entries of one column of one table, changed one row at a time inside
// the caller's transaction. Every entry of the column has a collation key
// and the values order the entries by (key, row id) (checked before).
class ColumnIndex {
public:
    ColumnIndex(TORVO_BaseDataModule& db, const IndexedTable& t, std::string name)
        : db_(db), t_(t), name_(std::move(name)) {}

    struct Entry {
        std::int64_t id = 0;
        double value = 0;
        std::string key;
    };

    // The row's entry; nothing when it has none. Throws when it has more.
    std::optional<Entry> entryOf(const std::string& code) {
        DataSet ds;
        // "+": the row's code finds the entry (index on dm), not the table's
        // name (which every entry of the table shares).
        read(ds, "SELECT id, sortindex, sortkey FROM t01a22 WHERE dm = ? AND +tname = ? AND +cname = ?",
             {code, t_.table, name_});
        if (ds.recordCount() > 1) throw Inconsistent();
        if (ds.isEmpty()) return std::nullopt;
        return Entry{ds.field("id").asInteger(), ds.field("sortindex").asFloat(), ds.field("sortkey").asString()};
    }

    // A new row (with no entry yet) of row id `rowId` and key `key`.
    void insert(const std::string& code, std::int64_t rowId, const std::string& key) {
        const double v = place(code, rowId, key);
        exec("INSERT INTO t01a22 (tname, cname, dm, sortindex, sortkey) VALUES (?, ?, ?, ?, ?)",
             {t_.table, name_, code, indexValue(v), key});
    }

    // The row's name changed: its entry moves.
    void move(const std::string& code, const Entry& e, std::int64_t rowId, const std::string& key) {
        if (e.key == key) return;
        // Still between the same neighbours: only the key changes.
        const auto prev = valueBefore(e.value, code);
        const auto next = valueFrom(e.value, code);
        if (before(prev, code, rowId, key) && after(next, code, rowId, key)) {
            exec("UPDATE t01a22 SET sortkey = ? WHERE id = ?", {key, e.id});
            return;
        }
        closeGap(e, code);
        const double v = place(code, rowId, key);
        exec("UPDATE t01a22 SET sortindex = ?, sortkey = ? WHERE id = ?", {indexValue(v), key, e.id});
    }

    // The row is gone: its entry too.
    void remove(const std::string& code, const Entry& e) {
        closeGap(e, code);
        exec("DELETE FROM t01a22 WHERE id = ?", {e.id});
    }

    struct Inconsistent : std::runtime_error {
        Inconsistent() : std::runtime_error("sort index not whole") {}
    };

private:
    TORVO_BaseDataModule& db_;
    const IndexedTable& t_;
    std::string name_;  // as the caller names it (t01a22.cname)

    void read(DataSet& ds, const std::string& sql, SqlParams params) {
        if (db_.ExeSQL(ds, sql, params) < 0) throw std::runtime_error("排序索引读取失败");
        ds.first();
    }
    void exec(const std::string& sql, SqlParams params) {
        if (!db_.ExeSQL(sql, params)) throw std::runtime_error("排序索引保存失败");
    }
    std::optional<double> single(const std::string& sql, SqlParams params) {
        DataSet ds;
        read(ds, sql, std::move(params));
        if (ds.isEmpty() || ds.field(0).isNull()) return std::nullopt;
        return ds.field(0).asFloat();
    }

    // The value of the entry just before / at or after a value, the row's
    // own entry left out.
    std::optional<double> valueBefore(double v, const std::string& code) {
        return single("SELECT sortindex FROM t01a22 WHERE tname = ? AND cname = ? AND sortindex < ? AND dm <> ? "
                      "ORDER BY sortindex DESC LIMIT 1",
                      {t_.table, name_, indexValue(v), code});
    }
    std::optional<double> valueFrom(double v, const std::string& code) {
        return single("SELECT sortindex FROM t01a22 WHERE tname = ? AND cname = ? AND sortindex >= ? AND dm <> ? "
                      "ORDER BY sortindex LIMIT 1",
                      {t_.table, name_, indexValue(v), code});
    }
    std::optional<double> lastValue(const std::string& code) {
        return single("SELECT sortindex FROM t01a22 WHERE tname = ? AND cname = ? AND dm <> ? "
                      "ORDER BY sortindex DESC LIMIT 1",
                      {t_.table, name_, code});
    }

    // The key and row id of the entry of a value (the row's own left out).
    std::pair<std::string, std::int64_t> orderOf(double v, const std::string& code) {
        DataSet ds;
        read(ds,
             "SELECT x.sortkey, b.id FROM t01a22 x LEFT JOIN " + t_.table + " b ON b." + t_.key +
                 " = x.dm WHERE x.tname = ? AND x.cname = ? AND x.sortindex = ? AND x.dm <> ?",
             {t_.table, name_, indexValue(v), code});
        if (ds.recordCount() != 1) throw Inconsistent();
        return {ds.field(0).asString(), ds.field(1).isNull() ? -1 : ds.field(1).asInteger()};
    }
    // Whether the entry of value `v` comes before / after (key, rowId).
    bool before(const std::optional<double>& v, const std::string& code, std::int64_t rowId, const std::string& key) {
        if (!v) return true;
        const auto [k, id] = orderOf(*v, code);
        return k < key || (k == key && id < rowId);
    }
    bool after(const std::optional<double>& v, const std::string& code, std::int64_t rowId, const std::string& key) {
        if (!v) return true;
        const auto [k, id] = orderOf(*v, code);
        return k > key || (k == key && id > rowId);
    }

    // How many entries have a value at or above v (counted up to limit + 1).
    std::int64_t countFrom(double v, const std::string& code, std::int64_t limit) {
        const auto n = single("SELECT count(*) FROM (SELECT 1 FROM t01a22 WHERE tname = ? AND cname = ? AND "
                              "sortindex >= ? AND dm <> ? LIMIT ?)",
                              {t_.table, name_, indexValue(v), code, limit + 1});
        return n ? static_cast<std::int64_t>(*n) : 0;
    }

    // The value for a row of key `key` and row id `rowId` at its place among
    // the other entries; entries after it move up by one when they are few.
    double place(const std::string& code, std::int64_t rowId, const std::string& key) {
        // The first entry after the row: an equal name of a later row, or
        // the first greater name.
        std::optional<double> next;
        DataSet ties;
        read(ties,
             "SELECT x.sortindex, b.id FROM t01a22 x LEFT JOIN " + t_.table + " b ON b." + t_.key +
                 " = x.dm WHERE x.tname = ? AND x.cname = ? AND x.sortkey = ? AND x.dm <> ?",
             {t_.table, name_, key, code});
        for (ties.first(); !ties.eof(); ties.next()) {
            if (ties.field(1).isNull() || ties.field(1).asInteger() < rowId) continue;
            const double v = ties.field(0).asFloat();
            if (!next || v < *next) next = v;
        }
        if (!next)
            next = single("SELECT sortindex FROM t01a22 WHERE tname = ? AND cname = ? AND sortkey > ? AND dm <> ? "
                          "ORDER BY sortkey, sortindex LIMIT 1",
                          {t_.table, name_, key, code});
        if (!next) {
            const auto last = lastValue(code);
            return last ? std::floor(*last) + 1 : 0;
        }
        if (countFrom(*next, code, kShiftLimit) <= kShiftLimit) {
            exec("UPDATE t01a22 SET sortindex = sortindex + 1 WHERE tname = ? AND cname = ? AND sortindex >= ? "
                 "AND dm <> ?",
                 {t_.table, name_, indexValue(*next), code});
            return *next;
        }
        const auto prev = valueBefore(*next, code);
        const double v = prev ? *prev + (*next - *prev) / 2 : *next - 1;
        if (v > (prev ? *prev : *next - 2) && v < *next) return v;
        return spread(*next, code);
    }

    // No room between two neighbours: the entries around the place are given
    // evenly spaced values between the entries beyond them, leaving room for
    // the new one just before `next`, whose value is answered.
    double spread(double next, const std::string& code) {
        for (std::int64_t w = kSpreadWindow;; w *= 2) {
            DataSet below, above;
            read(below,
                 "SELECT id, sortindex FROM t01a22 WHERE tname = ? AND cname = ? AND sortindex < ? AND dm <> ? "
                 "ORDER BY sortindex DESC LIMIT ?",
                 {t_.table, name_, indexValue(next), code, w + 1});
            read(above,
                 "SELECT id, sortindex FROM t01a22 WHERE tname = ? AND cname = ? AND sortindex >= ? AND dm <> ? "
                 "ORDER BY sortindex LIMIT ?",
                 {t_.table, name_, indexValue(next), code, w + 1});
            const auto nBelow = static_cast<std::int64_t>(below.recordCount());
            const auto nAbove = static_cast<std::int64_t>(above.recordCount());
            // The window's entries in order, with the new row's slot among them.
            std::vector<std::int64_t> ids;
            const std::int64_t keptBelow = std::min(nBelow, w), keptAbove = std::min(nAbove, w);
            for (std::int64_t i = keptBelow - 1; i >= 0; --i) {
                below.moveTo(static_cast<std::size_t>(i));
                ids.push_back(below.field("id").asInteger());
            }
            const std::size_t slot = ids.size();
            ids.push_back(0);
            for (std::int64_t i = 0; i < keptAbove; ++i) {
                above.moveTo(static_cast<std::size_t>(i));
                ids.push_back(above.field("id").asInteger());
            }
            auto valueAt = [](DataSet& ds, std::int64_t i) {
                ds.moveTo(static_cast<std::size_t>(i));
                return ds.field("sortindex").asFloat();
            };
            const auto m = static_cast<double>(ids.size());
            const double lo = nBelow > w ? valueAt(below, w) : (keptBelow ? valueAt(below, keptBelow - 1) : next) - m;
            const double hi = nAbove > w ? valueAt(above, w) : valueAt(above, keptAbove - 1) + m;
            const double step = (hi - lo) / (m + 1);
            const double scale = std::max({std::fabs(lo), std::fabs(hi), 1.0});
            if (step > scale * 1e-9) {
                double answer = 0;
                for (std::size_t i = 0; i < ids.size(); ++i) {
                    const double v = lo + step * static_cast<double>(i + 1);
                    if (i == slot) answer = v;
                    else exec("UPDATE t01a22 SET sortindex = ? WHERE id = ?", {indexValue(v), ids[i]});
                }
                return answer;
            }
            if (nBelow <= w && nAbove <= w) throw Inconsistent();  // the whole column is too close: rebuild
        }
    }

    // Before an entry leaves its place: when few entries follow it, they
    // move down into it, so whole numbers without gaps stay so.
    void closeGap(const Entry& e, const std::string& code) {
        const auto next = valueFrom(e.value, code);
        if (!next || countFrom(*next, code, kShiftLimit) > kShiftLimit) return;
        exec("UPDATE t01a22 SET sortindex = sortindex - ? WHERE tname = ? AND cname = ? AND sortindex >= ? "
             "AND dm <> ?",
             {indexValue(*next - e.value), t_.table, name_, indexValue(*next), code});
    }
};

}  // namespace

bool UpdataIndexTable(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                      TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    // Only the base-data tables that keep a sort index.
    const IndexedTable t = resolve(db, table, keyColumn, columns);
    if (!t.ok) return false;

    int level = 0;
    try {
        level = db.BeginTrans();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
    try {
        if (!db.ExeSQL("DELETE FROM t01a22 WHERE tname = ?", SqlParams{t.table}))
            throw std::runtime_error("排序索引删除失败");
        std::string select = "SELECT " + t.key;
        for (const auto& c : t.columns) select += ", " + c;
        select += " FROM " + t.table + " ORDER BY id";
        DataSet raw;
        if (db.ExeSQL(raw, select) < 0) throw std::runtime_error("排序索引读取失败");
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(std::move(raw), t.columns, plain)) {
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
        for (std::size_t ci = 0; ci < t.columns.size(); ++ci) {
            const int column = plain.fieldIndex(t.columns[ci]);
            // The rows come in id order, so equal names keep it.
            std::vector<std::string> sortKeys(rows);
            for (std::size_t r = 0; r < rows; ++r)
                sortKeys[r] =
                    pinyinSortKey(DataSet::textForm(plain.cell(static_cast<int>(r), column), FieldType::String));
            std::vector<std::size_t> order(rows);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return sortKeys[a] < sortKeys[b]; });
            for (std::size_t start = 0; start < rows; start += kRowsPerInsert) {
                const std::size_t end = std::min(rows, start + kRowsPerInsert);
                std::string sql = "INSERT INTO t01a22 (tname, cname, dm, sortindex, sortkey) VALUES ";
                SqlParams params;
                params.reserve((end - start) * 5);
                for (std::size_t i = start; i < end; ++i) {
                    sql += i == start ? "(?,?,?,?,?)" : ",(?,?,?,?,?)";
                    params.emplace_back(t.table);
                    params.emplace_back(columns[ci]);
                    params.emplace_back(keys[order[i]]);
                    params.emplace_back(static_cast<std::int64_t>(i));
                    params.emplace_back(sortKeys[order[i]]);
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

bool UpdateIndexRows(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                     const std::vector<std::string>& codes, TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    const IndexedTable t = resolve(db, table, keyColumn, columns);
    if (!t.ok) return false;
    const auto rebuild = [&] { return UpdataIndexTable(table, keyColumn, columns, &db); };

    int level = 0;
    try {
        level = db.BeginTrans();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
    try {
        // Each code once; an empty code names no row.
        std::vector<std::string> wanted;
        std::set<std::string> seen;
        for (const auto& c : codes)
            if (!c.empty() && seen.insert(c).second) wanted.push_back(c);

        // The rows as they are now, with their names decrypted.
        struct Row {
            bool exists = false;
            std::int64_t id = 0;
            std::string code;               // as stored
            std::vector<std::string> keys;  // per column
        };
        std::vector<Row> rows(wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            std::string select = "SELECT id, " + t.key;
            for (const auto& c : t.columns) select += ", " + c;
            DataSet raw;
            const int n =
                db.ExeSQL(raw, select + " FROM " + t.table + " WHERE " + t.key + " = ?", SqlParams{wanted[i]});
            if (n < 0) throw std::runtime_error("排序索引读取失败");
            if (n > 1) throw ColumnIndex::Inconsistent();  // one code, two rows
            if (n == 0) continue;
            DataSet plain;
            if (!TORVO_Encoder::DecryptDataSet(raw, t.columns, plain)) {
                db.RollbackTrans();
                return false;
            }
            rows[i].exists = true;
            rows[i].id = plain.field("id").asInteger();
            rows[i].code = plain.field(t.key).asString();
            for (const auto& c : t.columns) rows[i].keys.push_back(pinyinSortKey(plain.field(c).asString()));
        }

        DataSet count;
        if (db.ExeSQL(count, "SELECT count(*) FROM " + t.table) < 0)
            throw std::runtime_error("排序索引读取失败");
        const std::int64_t tableRows = count.field(0).asInteger();
        for (std::size_t ci = 0; ci < t.columns.size(); ++ci) {
            ColumnIndex index(db, t, columns[ci]);
            // Whole: every entry keyed, and as many entries as rows once the
            // rows of this save have theirs.
            DataSet entries;
            if (db.ExeSQL(entries,
                          "SELECT (SELECT count(*) FROM t01a22 WHERE tname = ?1 AND cname = ?2) AS n, EXISTS (SELECT 1 "
                          "FROM t01a22 WHERE tname = ?1 AND cname = ?2 AND sortkey IS NULL) AS unkeyed",
                          SqlParams{t.table, columns[ci]}) < 0)
                throw std::runtime_error("排序索引读取失败");
            const std::int64_t n = entries.field("n").asInteger();
            std::int64_t expected = n;
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                const bool entry = index.entryOf(wanted[i]).has_value();
                if (rows[i].exists && !entry) ++expected;
                if (!rows[i].exists && entry) --expected;
            }
            if (entries.field("unkeyed").asInteger() != 0 || expected != tableRows) throw ColumnIndex::Inconsistent();
            // One row after the other: each sees the places the ones before
            // it left.
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                const auto entry = index.entryOf(wanted[i]);
                if (rows[i].exists && !entry) {
                    index.insert(rows[i].code, rows[i].id, rows[i].keys[ci]);
                } else if (rows[i].exists) {
                    index.move(wanted[i], *entry, rows[i].id, rows[i].keys[ci]);
                } else if (entry) {
                    index.remove(wanted[i], *entry);
                }
            }
        }
        return db.CommitTrans();
    } catch (const ColumnIndex::Inconsistent&) {
        // Rows changed without their entries: the whole index is made again.
        if (db.TransactionLevel() >= level) db.RollbackTrans();
        TLog::Warn("排序索引不完整，重建：" + t.table);
        return rebuild();
    } catch (const std::exception& e) {
        if (db.TransactionLevel() >= level) db.RollbackTrans();
        TLog::Error(e.what());
        return false;
    }
}

}  // namespace orvo
