#include "base/book/numbering.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "base/book/connection.h"
#include "base/book/schema_lookup.h"
#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"
#include "common/dataset.h"
#include "common/json.h"
#include "common/log.h"
#include "common/util.h"

namespace orvo {

using detail::catalogueTable;
using detail::schemaColumn;
using detail::tableHasRow;

namespace {

// 'yyyy-mm-dd' of a date text, "" when it is no date.
std::string dayOf(std::string_view date) {
    Cell cell;
    if (date.empty() || !DataSet::tryFromText(date, FieldType::DateTime, cell)) return {};
    const std::string text = DataSet::textForm(cell, FieldType::DateTime);
    return text.size() >= 10 ? text.substr(0, 10) : std::string();
}

}  // namespace

std::string MakeGuid() { return TORVO_DbAccess_Custom::MakeGuid(); }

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
    const std::string day = dayOf(date);
    if (day.empty()) {
        TLog::Error("单据日期无效：" + std::string(date));
        return {};
    }
    std::string d8 = day;
    d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());

    int level = 0;
    try {
        level = db.BeginTrans();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return {};
    }
    try {
        DataSet counter;
        const int n = db.ExeSQL(counter, "SELECT id, bhindex FROM t01a23 WHERE djtypebh = ? AND bhdate = ?",
                                SqlParams{type, day});
        if (n < 0) throw std::runtime_error("单据编号计数读取失败");
        std::string next;
        if (n == 0) {
            next = "001";
            if (!db.ExeSQL("INSERT INTO t01a23 (djtypebh, bhdate, bhindex) VALUES (?, ?, ?)", SqlParams{type, day, next}))
                throw std::runtime_error("单据编号计数保存失败");
        } else {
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
        if (db.TransactionLevel() >= level) db.RollbackTrans();
        TLog::Error(e.what());
        return {};
    }
}

std::string MakeTreeBH(std::string_view table, std::string_view parent, TORVO_BaseDataModule* dbp) {
    static const std::vector<std::string> trees = {"t01a02", "t01a05", "t01a08"};
    auto known = std::find_if(trees.begin(), trees.end(), [&](const std::string& t) { return SameText(t, table); });
    if (known == trees.end()) throw std::invalid_argument("not a tree table: " + std::string(table));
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
        suffix = StrInc(last.size() > prefix.size() ? last.substr(prefix.size()) : std::string());
    }
    // Children whose codes do not follow the pattern must not be repeated.
    for (int guard = 0; guard < 100000; ++guard) {
        DataSet hit;
        const int used = db.ExeSQL(hit, "SELECT 1 FROM " + t + " WHERE bh = ? LIMIT 1", SqlParams{prefix + suffix});
        if (used < 0) throw std::runtime_error("cannot read " + t);
        if (used == 0) return prefix + suffix;
        suffix = StrInc(suffix);
    }
    throw std::runtime_error("no free code below " + p);
}

std::string MakeBH(std::string_view parent, TORVO_BaseDataModule* db) { return MakeTreeBH("t01a08", parent, db); }

std::string MakeCustomBH(std::string_view table, std::string_view column, TORVO_BaseDataModule* dbp) {
    try {
        auto& db = UseDataModule(dbp);
        const std::string t = catalogueTable(table);
        const std::string c = t.empty() ? std::string() : schemaColumn(db, t, column);
        if (c.empty()) {
            TLog::Error("编号字段无效：" + std::string(table) + "." + std::string(column));
            return {};
        }
        // The values from the numerically largest down, as the expression
        // index on CAST(column AS REAL) keeps them: the first that is a
        // number is the largest number (a text that only starts like one,
        // "12a", reads as 12 there and is passed over). The walk reads a few
        // rows when the column holds numbers, every row only when none is.
        // (The cast keeps the column's NOCASE; the index is in BINARY order,
        // which numbers follow alike.)
        const std::string walk = "SELECT " + c + " AS v FROM " + t + " ORDER BY CAST(" + c +
                                 " AS REAL) COLLATE BINARY DESC LIMIT ? OFFSET ?";
        std::int64_t offset = 0;
        for (std::int64_t batch = 16;; offset += batch, batch *= 4) {
            DataSet q;
            const int n = db.ExeSQL(q, walk, SqlParams{batch, offset});
            if (n < 0) return {};
            for (std::size_t r = 0; r < q.recordCount(); ++r) {
                const Cell& cell = q.cell(static_cast<int>(r), 0);
                double v = 0;
                if (auto* i = std::get_if<std::int64_t>(&cell)) {
                    v = static_cast<double>(*i);
                } else if (auto* d = std::get_if<double>(&cell)) {
                    v = *d;
                } else if (!parseDoubleText(DataSet::textForm(cell, FieldType::String), v)) {
                    continue;
                }
                if (!std::isfinite(v)) continue;
                return StrInc(formatNumber15(v));
            }
            if (n < batch) return "1";
        }
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return {};
    }
}

bool CheckCustomBH(std::string_view table, std::string_view column, std::string_view value,
                   TORVO_BaseDataModule* dbp) {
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

}  // namespace orvo
